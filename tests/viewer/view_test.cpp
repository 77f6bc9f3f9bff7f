// View control on the real window: the wheel about the pointer, right clicks
// and right drags in each direction, the left drag with its moving preview,
// the keys (also while a file list has the focus), the status texts and the
// guards against views that cannot be drawn. The drawing area starts at
// 320 x 166 pixels, the view (-160, -83)-(160, 83) at 1 pixel per unit, the
// extent (-200, -200)-(200, 200).
#include "ViewerHarness.h"

#include <QLocale>
#include <QSignalSpy>

using zv::test::Drawing;
using zv::test::Line;
using zv::test::View;
using zv::test::Viewer;

namespace {

const View kStart{-160, -83, 160, 83, 1};

// The view centred on (cx, cy) at scale s, in the 320 x 166 area.
View Centred(double cx, double cy, double s) {
  return {cx - 160 / s, cy - 83 / s, cx + 160 / s, cy + 83 / s, s};
}

}  // namespace

class ViewTest : public QObject {
  Q_OBJECT
 private slots:
  void wheelZoomsAboutThePointer();
  void rightClickCentresOnThePressPoint();
  void rightDragZoomsIntoTheRectangle();
  void rightDragModes_data();
  void rightDragModes();
  void paperOfDrawingOne();
  void leftDragMovesLayerOneThenTheView();
  void keys();
  void keysReachTheWindowWhenAListHasTheFocus();
  void coordinatesInTheStatusBar();
  void chordActsOnceAsARightDrag();
  void viewsThatCannotBeDrawnAreRefused();
};

void ViewTest::wheelZoomsAboutThePointer() {
  Viewer v;
  v.Move({80, 40});
  QCOMPARE(v.Status(), QStringLiteral("X:-80，Y:43"));
  v.Wheel({80, 40}, {0, 120});
  QCOMPARE(v.Mode(), QStringLiteral("[ホイール拡大]"));
  QCOMPARE_VIEW(View::Now(), (View{-120, -20, 40, 63, 2}));
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  v.Move({80, 40});
  QCOMPARE(v.Status(), QStringLiteral("X:-80，Y:43"));  // the point stayed under the pointer

  v.Wheel({80, 40}, {0, -120});
  QCOMPARE(v.Mode(), QStringLiteral("[ホイール縮小]"));
  QCOMPARE_VIEW(View::Now(), kStart);

  v.Wheel({80, 40}, {120, 0});  // sideways: nothing
  v.Wheel({80, 40}, {0, 0});
  QCOMPARE_VIEW(View::Now(), kStart);
  v.Wheel({80, 40}, {0, 60});  // half a notch, then the other half
  QCOMPARE_VIEW(View::Now(), kStart);
  v.Wheel({80, 40}, {0, 60});
  QCOMPARE(zv::ViewScale, 2.0);
  v.Wheel({0, 0}, {0, -360});  // three notches at once
  QCOMPARE(zv::ViewScale, 0.25);
}

void ViewTest::rightClickCentresOnThePressPoint() {
  Viewer v;
  v.Mouse(QEvent::MouseButtonPress, {100, 50}, Qt::RightButton, Qt::RightButton);
  v.Mouse(QEvent::MouseButtonRelease, {100, 50}, Qt::RightButton, Qt::NoButton);
  QCOMPARE(v.Mode(), QStringLiteral("[画面移動]"));
  QCOMPARE_VIEW(View::Now(), Centred(-60, 33, 1));
  // 100 pixels wide but 3 high: a click at the press point too.
  v.Drag(Qt::RightButton, {160, 83}, {260, 86});
  QCOMPARE(v.Mode(), QStringLiteral("[画面移動]"));
  QCOMPARE_VIEW(View::Now(), Centred(-60, 33, 1));
  v.Drag(Qt::RightButton, {10, 10}, {15, 100});  // 5 pixels is still a click
  QCOMPARE_VIEW(View::Now(), Centred(-60 - 150, 33 + 73, 1));
}

void ViewTest::rightDragZoomsIntoTheRectangle() {
  Viewer v;
  v.Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
  v.Move({110, 60}, Qt::RightButton);
  QCOMPARE(v.Mode(), QStringLiteral("[画面拡大]"));
  QVERIFY(v.form->Selection1->isVisible());
  QCOMPARE(v.form->Selection1->geometry(), QRect(10, 60, 100, 50));
  QCOMPARE(QRect(v.form->Selection1->mapToGlobal(QPoint()), QSize(100, 50)),
           QRect(v.Area()->mapToGlobal(QPoint(10, 10)), QSize(100, 50)));
  v.Mouse(QEvent::MouseButtonRelease, {110, 60}, Qt::RightButton, Qt::NoButton);
  QCOMPARE_VIEW(View::Now(), (View{-150, 22.0625, -50, 73.9375, 3.2}));
  QVERIFY(!v.form->Selection1->isVisible());
  QCOMPARE(v.form->MouseBtnState, 0);
}

void ViewTest::rightDragModes_data() {
  QTest::addColumn<QPointF>("from");
  QTest::addColumn<QPointF>("to");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<double>("cx");
  QTest::addColumn<double>("cy");
  QTest::addColumn<double>("scale");
  // Zoom out: twice the view about the rectangle's centre, whatever its size.
  QTest::newRow("left and up") << QPointF(110, 60) << QPointF(10, 10) << "[画面縮小]" << -100.0
                               << 48.0 << 0.5;
  QTest::newRow("left and up, small") << QPointF(30, 30) << QPointF(20, 20) << "[画面縮小]"
                                      << -135.0 << 58.0 << 0.5;
  // The whole extent (-200, -200)-(200, 200) in 90 % of the height.
  QTest::newRow("right and up") << QPointF(10, 60) << QPointF(110, 10) << "[全体表示]" << 0.0
                                << 0.0 << 166 / 400.0 * 0.9;
  // Before any load the paper is the extent with a margin of 5 %.
  QTest::newRow("left and down") << QPointF(110, 10) << QPointF(10, 60) << "[用紙範囲表示]"
                                 << 0.0 << 0.0 << 166 / 420.0;
}

void ViewTest::rightDragModes() {
  QFETCH(QPointF, from);
  QFETCH(QPointF, to);
  QFETCH(QString, mode);
  QFETCH(double, cx);
  QFETCH(double, cy);
  QFETCH(double, scale);
  Viewer v;
  v.Mouse(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
  v.Move(to, Qt::RightButton);
  QCOMPARE(v.Mode(), mode);
  QCOMPARE(v.form->Selection1->geometry(),
           QRectF(QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y()) + 50),
                  QSizeF(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())))
               .toRect());
  v.Mouse(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
  QCOMPARE_VIEW(View::Now(), Centred(cx, cy, scale));
  QVERIFY(!v.form->Selection1->isVisible());
}

// The paper zoom shows drawing 1's paper centred on the origin, whichever
// drawing was loaded last; an unknown paper code is A0.
void ViewTest::paperOfDrawingOne() {
  Viewer v;
  auto paper = [](int code) {
    auto b = Drawing();
    b.header.hd.nZumen = code;
    b.line(Line(0, 0, 10, 10));
    return b;
  };
  auto zoomPaper = [&] { v.Drag(Qt::RightButton, {110, 10}, {10, 60}); };
  auto scaleFor = [](double w, double h) { return std::min(320 / (w * 1.05), 166 / (h * 1.05)); };
  v.Choose(2, v.Save("a3-2.jww", paper(3)));
  zoomPaper();  // drawing 1 is empty: paper code 0
  QCOMPARE_VIEW(View::Now(), Centred(0, 0, scaleFor(1189, 841)));
  v.Choose(1, v.Save("a3.jww", paper(3)));
  zoomPaper();
  QCOMPARE_VIEW(View::Now(), Centred(0, 0, scaleFor(420, 297)));
  v.Choose(2, v.Save("a4.jww", paper(4)));
  zoomPaper();
  QCOMPARE_VIEW(View::Now(), Centred(0, 0, scaleFor(420, 297)));
  const struct {
    int code;
    double w, h;
  } papers[] = {{0, 1189, 841}, {1, 841, 594}, {2, 594, 420}, {4, 297, 210}, {6, 1189, 841},
                {8, 1682, 1189}, {11, 4756, 3364}, {14, 100000, 70732}, {15, 1189, 841}};
  for (const auto& p : papers) {
    v.Choose(1, v.Save(QStringLiteral("p%1.jww").arg(p.code), paper(p.code)));
    zoomPaper();
    QCOMPARE_VIEW(View::Now(), Centred(0, 0, scaleFor(p.w, p.h)));
  }
}

// Layer 1 follows the pointer from a snapshot (white where it uncovers the
// area), layer 2 waits; the release moves the view and draws.
void ViewTest::leftDragMovesLayerOneThenTheView() {
  Viewer v;
  v.Choose(1, v.Save("dark.jww", [] {
    auto b = Drawing(0xFFFFFF, 0x000000);  // black background: both layers black
    b.line(Line(0, 0, 10, 0));
    return b;
  }()));
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  const View before = View::Now();
  const qint64 layer2 = v.form->im2().cacheKey();
  v.Mouse(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::LeftButton);
  v.Move({130, 70}, Qt::LeftButton);
  QCOMPARE(v.Mode(), QStringLiteral("[ドラッグ移動]"));
  QCOMPARE(v.Pixel(1, {29, 100}), 0xFFFFFFFFu);  // uncovered on the left
  QCOMPARE(v.Pixel(1, {200, 19}), 0xFFFFFFFFu);  // and at the top
  QCOMPARE(v.Pixel(1, {30, 20}), 0xFF000000u);
  QCOMPARE(v.Pixel(1, {319, 165}), 0xFF000000u);
  QCOMPARE(v.form->im2().cacheKey(), layer2);
  QCOMPARE(v.Pixel(2, {5, 5}), 0xFF000000u);
  // Repaints during the drag leave the preview alone, also after a resize.
  v.form->resize(400, 300);
  v.Area()->grab();
  QCOMPARE(v.form->im1().size(), QSize(320, 166));
  QCOMPARE(v.Pixel(1, {29, 100}), 0xFFFFFFFFu);
  v.form->resize(320, 240);

  v.Mouse(QEvent::MouseButtonRelease, {130, 70}, Qt::LeftButton, Qt::NoButton);
  const double s = before.scale;
  QCOMPARE_VIEW(View::Now(), (View{before.minX - 30 / s, before.minY + 20 / s,
                                   before.maxX - 30 / s, before.maxY + 20 / s, s}));
  QVERIFY(v.form->WrkBmp.isNull());
  QCOMPARE(v.Pixel(1, {5, 5}), 0xFF000000u);  // drawn anew
}

void ViewTest::keys() {
  Viewer v;
  auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(v.form.get(), k, m); };
  key(Qt::Key_Right);
  QCOMPARE_VIEW(View::Now(), (View{0, -83, 320, 83, 1}));
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  key(Qt::Key_Right, Qt::ShiftModifier);  // a tenth of the view
  QCOMPARE_VIEW(View::Now(), (View{32, -83, 352, 83, 1}));
  key(Qt::Key_Left, Qt::ShiftModifier);
  key(Qt::Key_Left);
  QCOMPARE_VIEW(View::Now(), kStart);
  key(Qt::Key_Up);
  QCOMPARE_VIEW(View::Now(), (View{-160, 0, 160, 166, 1}));
  key(Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE_VIEW(View::Now(), (View{-160, -16.6, 160, 149.4, 1}));
  key(Qt::Key_End);  // the extent's centre at the same scale
  QCOMPARE_VIEW(View::Now(), kStart);
  key(Qt::Key_Right);
  key(Qt::Key_Insert);
  QCOMPARE_VIEW(View::Now(), kStart);
  // The Page keys zoom about the pointer, as the wheel does.
  QCursor::setPos(v.Area()->mapToGlobal(QPoint(80, 40)));
  key(Qt::Key_PageDown);
  QCOMPARE_VIEW(View::Now(), (View{-120, -20, 40, 63, 2}));
  key(Qt::Key_PageUp);
  QCOMPARE_VIEW(View::Now(), kStart);
  key(Qt::Key_Home);  // fit
  const View fitted = Centred(0, 0, 166 / 400.0 * 0.9);
  QCOMPARE_VIEW(View::Now(), fitted);
  const QString mode = v.Mode();
  key(Qt::Key_A);  // not a view key
  QCOMPARE_VIEW(View::Now(), fitted);
  QCOMPARE(v.Mode(), mode);
}

void ViewTest::keysReachTheWindowWhenAListHasTheFocus() {
  Viewer v;
  v.Choose(1, v.Save("a.jww", [] { auto b = Drawing(); b.line(Line(0, 0, 10, 0)); return b; }()));
  v.Choose(1, v.Save("b.jww", [] { auto b = Drawing(); b.line(Line(0, 0, 20, 0)); return b; }()));
  QCOMPARE(v.form->ComboBox1->currentIndex(), 1);
  const int loads = v.form->LoadCount();
  v.form->ComboBox1->setFocus();
  for (QWidget* w : std::initializer_list<QWidget*>{v.form->ComboBox1, v.form->ColorComboBox2}) {
    QTest::keyClick(w, Qt::Key_Up);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Home);
    QTest::keyClick(w, Qt::Key_PageUp);
    QTest::keyClick(w, Qt::Key_End);
  }
  QCOMPARE(v.form->ComboBox1->currentIndex(), 1);
  QCOMPARE(v.form->ColorComboBox2->currentIndex(), -1);
  QCOMPARE(v.form->LoadCount(), loads);
  const View start = View::Now();
  QTest::keyClick(v.form->ComboBox1, Qt::Key_Left);
  QCOMPARE(View::Now().minX, start.minX - (start.maxX - start.minX) / 2);
  // The wheel over a closed list changes nothing either.
  QWheelEvent wheel(QPointF(5, 5), v.form->ComboBox1->mapToGlobal(QPointF(5, 5)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(v.form->ComboBox1, &wheel);
  QCOMPARE(v.form->ComboBox1->currentIndex(), 1);
  QCOMPARE(v.form->LoadCount(), loads);
}

void ViewTest::coordinatesInTheStatusBar() {
  Viewer v;
  v.Move({0, 0});
  QCOMPARE(v.Status(), QStringLiteral("X:-160，Y:83"));
  v.Move({320, 166});
  QCOMPARE(v.Status(), QStringLiteral("X:160，Y:-83"));
  v.Move({147.65433, 80});
  QCOMPARE(v.Status(), QStringLiteral("X:-12.3457，Y:3"));
  v.Move({159.99996, 83});  // rounds to 0, shown without a sign
  QCOMPARE(v.Status(), QStringLiteral("X:0，Y:0"));
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German));
  v.Move({147.65433, 80});
  QCOMPARE(v.Status(), QStringLiteral("X:-12,3457，Y:3"));
  QLocale::setDefault(saved);
  for (int i = 0; i < 24; ++i) QTest::keyClick(v.form.get(), Qt::Key_PageUp);
  v.Move({0, 0});
  QVERIFY2(!v.Status().contains('e') && v.Status().startsWith(QStringLiteral("X:-")),
           qPrintable(v.Status()));
}

// A right press during a left drag keeps the first press point; the first
// release acts as a right drag and ends the press, the second does nothing.
void ViewTest::chordActsOnceAsARightDrag() {
  Viewer v;
  v.Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  v.Mouse(QEvent::MouseButtonPress, {60, 60}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
  QCOMPARE(v.form->MouseBtnX, 10.0);
  v.Move({110, 60}, Qt::LeftButton | Qt::RightButton);
  QCOMPARE(v.Mode(), QStringLiteral("[画面拡大]"));
  v.Mouse(QEvent::MouseButtonRelease, {110, 60}, Qt::RightButton, Qt::LeftButton);
  QCOMPARE_VIEW(View::Now(), (View{-150, 22.0625, -50, 73.9375, 3.2}));
  QCOMPARE(v.form->MouseBtnState, 0);
  const qint64 drawn = v.form->RepBmp1.cacheKey();
  v.Mouse(QEvent::MouseButtonRelease, {200, 100}, Qt::LeftButton, Qt::NoButton);
  QCOMPARE_VIEW(View::Now(), (View{-150, 22.0625, -50, 73.9375, 3.2}));
  QCOMPARE(v.form->RepBmp1.cacheKey(), drawn);
}

void ViewTest::viewsThatCannotBeDrawnAreRefused() {
  Viewer v;
  // An extent of one point: shown in the middle at a very large scale.
  zv::ZahyoMinX = zv::ZahyoMaxX = 5;
  zv::ZahyoMinY = zv::ZahyoMaxY = -7;
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  QCOMPARE(zv::ViewScale, 166 / 1e-12 * 0.9);
  QCOMPARE((zv::ViewMinX + zv::ViewMaxX) / 2, 5.0);
  QCOMPARE((zv::ViewMinY + zv::ViewMaxY) / 2, -7.0);
  // Zooming in or out without end stops while the window still matches the
  // scale and the numbers are finite.
  auto drawable = [] {
    const View now = View::Now();
    return std::isfinite(now.scale) && now.scale > 0 && std::isfinite(now.minX) &&
           std::isfinite(now.maxY) && std::abs((now.maxX - now.minX) * now.scale - 320) < 1 &&
           std::abs((now.maxY - now.minY) * now.scale - 166) < 1;
  };
  QCursor::setPos(v.Area()->mapToGlobal(QPoint(100, 100)));
  for (int i = 0; i < 100; ++i) QTest::keyClick(v.form.get(), Qt::Key_PageDown);
  QVERIFY(drawable());
  QVERIFY(zv::ViewScale < 1e20);  // (5, -7) cannot be resolved much finer
  zv::ZahyoMinX = zv::ZahyoMaxX = zv::ZahyoMinY = zv::ZahyoMaxY = 0;
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  for (int i = 0; i < 1100; ++i) QTest::keyClick(v.form.get(), Qt::Key_PageDown);
  QVERIFY(drawable());
  QVERIFY(zv::ViewScale > 1e20);
  for (int i = 0; i < 2200; ++i) QTest::keyClick(v.form.get(), Qt::Key_PageUp);
  QVERIFY(drawable());
  QVERIFY(zv::ViewScale < 1e-290);
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  QCOMPARE(zv::ViewScale, 166 / 1e-12 * 0.9);
  // A drawing area of no size gives no scale: the view stays.
  zv::ZahyoMinX = zv::ZahyoMinY = -200;
  zv::ZahyoMaxX = zv::ZahyoMaxY = 200;
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  const View fitted = View::Now();
  v.form->Layout1->resize(0, 0);
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  v.Drag(Qt::RightButton, {10, 10}, {110, 60});
  QCOMPARE_VIEW(View::Now(), fitted);
}

QTEST_MAIN(ViewTest)
#include "view_test.moc"
