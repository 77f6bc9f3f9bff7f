// The full draw of both layers and the repaint on the real window: layer
// images in their pen colours or in the colour chosen in their list, the
// blend of the two opacities, the repaint from the stored copies after a
// resize (no new draw, no paint loop), and the elapsed-time text; also the
// layer drawing and blending on their own, as zv-render uses them; an image
// that cannot be had is left out of the layer and the rest is drawn.
#include "ViewerHarness.h"

#include "support/PngBytes.h"
#include "support/TempDir.h"

#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "platform/MemoryRoom.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/LayerDraw.h"

#include <QAbstractItemView>
#include <QRegularExpression>
#include <QSignalSpy>

using zv::test::Drawing;
using zv::test::Line;
using zv::test::Settle;
using zv::test::Until;
using zv::test::View;
using zv::test::Viewer;

namespace {

constexpr QRgb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
constexpr int kRed119 = 119, kBlue9 = 9, kNull147 = 147;

// A horizontal black line through the origin, 200 units long.
zv::test::JwwBuilder BlackLine(int32_t paper = 0xFFFFFF) {
  auto b = Drawing(0x000000, paper);
  b.line(Line(-100, 0, 100, 0));
  return b;
}

bool Uniform(const QImage& im, QRgb c) {
  for (int y = 0; y < im.height(); y += 7)
    for (int x = 0; x < im.width(); x += 7)
      if (im.pixel(x, y) != c) return false;
  return true;
}

// Closes the colour list's drop-down as the user would and waits for the
// close event, which the window redraws on before the spy hears of it.
void ClosePopup(zv::TColorComboBox* list) {
  QSignalSpy closed(list, &zv::TColorComboBox::ClosePopup);
  list->showPopup();
  list->hidePopup();
  Until([&] { return closed.count() > 0; });
}

// Lets the window finish what it has to do and watches it for more: ten
// passes of the event loop, in each of which a paint that asks for another
// paint would show, and at least 300 ms besides, for a repeat on a timer.
// Both are lower bounds; a slower machine only watches longer.
void WatchPaints() {
  QTest::qWait(300);
  Settle(10);
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

class DrawingTest : public QObject {
  Q_OBJECT
 private slots:
  void fullDrawBeforeAnyLoad();
  void eachLayerInItsListsColour();
  void closingEitherListRedrawsBothLayers();
  void colourClickedInTheDropDownIsDrawn();
  void slidersChangeOnlyTheBlend();
  void resizeRepaintsFromTheStoredCopies();
  void paintsDoNotCauseMorePaints();
  void layerDrawingAndBlendWithoutAWindow();
  void aHugeDamagedImageIsLeftOutOfTheLayer();
};

void DrawingTest::fullDrawBeforeAnyLoad() {
  Viewer v;
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  QVERIFY(Uniform(v.form->im1(), kWhite) && Uniform(v.form->im2(), kWhite));
  QCOMPARE(v.form->im1().size(), QSize(320, 166));
  QVERIFY(QRegularExpression(QStringLiteral("^描画完了：\\d+:\\d\\d:\\d\\d$")).match(v.Status()).hasMatch());
  QCOMPARE(v.form->RepBmp1, v.form->im1());
  QCOMPARE(v.form->RepBmp2, v.form->im2());
  QVERIFY(!v.form->Selection1->isVisible());
  QVERIFY(zv::Graph != nullptr);  // the renderer stays, bound to layer 2
}

// Drawing 1 red, drawing 2 blue; "Null" or nothing selected: the pens.
void DrawingTest::eachLayerInItsListsColour() {
  Viewer v;
  const QString path = v.Save("line.jww", BlackLine());
  v.Choose(1, path);
  v.Choose(2, path);
  const QPointF onLine = Viewer::PixelOf(50, 0), off = Viewer::PixelOf(50, 30);
  QVERIFY(v.Near(1, onLine, kBlack) && v.Near(2, onLine, kBlack));
  v.form->ColorComboBox1->setCurrentIndex(kRed119);
  v.form->ColorComboBox2->setCurrentIndex(kBlue9);
  ClosePopup(v.form->ColorComboBox1);
  QVERIFY(v.Near(1, onLine, kRed) && !v.Near(1, onLine, kBlack));
  QVERIFY(v.Near(2, onLine, kBlue) && !v.Near(2, onLine, kBlack));
  QCOMPARE(v.Pixel(1, off), kWhite);  // the background stays
  v.form->ColorComboBox1->setCurrentIndex(kNull147);
  ClosePopup(v.form->ColorComboBox2);
  QVERIFY(v.Near(1, onLine, kBlack));
  QVERIFY(v.Near(2, onLine, kBlue));
  // One colour also on a dark background; the background is not coloured.
  v.Choose(1, v.Save("dark.jww", BlackLine(0x000000)));
  QCOMPARE(v.Pixel(2, off), kBlack);
  QVERIFY(v.Near(2, onLine, kBlue));
}

void DrawingTest::closingEitherListRedrawsBothLayers() {
  Viewer v;
  const QString path = v.Save("line.jww", BlackLine());
  v.Choose(1, path);
  v.Choose(2, path);
  QCOMPARE(v.form->ColorComboBox1->currentIndex(), -1);
  v.form->ColorComboBox2->setCurrentIndex(kRed119);
  const qint64 copy1 = v.form->RepBmp1.cacheKey(), copy2 = v.form->RepBmp2.cacheKey();
  ClosePopup(v.form->ColorComboBox2);
  QVERIFY(v.form->RepBmp1.cacheKey() != copy1 && v.form->RepBmp2.cacheKey() != copy2);
  const QPointF onLine = Viewer::PixelOf(50, 0);
  QVERIFY(v.Near(1, onLine, kBlack));
  QVERIFY(v.Near(2, onLine, kRed));
  // Closing without a change (Esc, a click outside) redraws as well.
  const qint64 again = v.form->RepBmp1.cacheKey();
  ClosePopup(v.form->ColorComboBox1);
  QVERIFY(v.form->RepBmp1.cacheKey() != again);
}

// The platform takes the clicked entry only after the drop-down has gone:
// the redraw must see the new entry.
void DrawingTest::colourClickedInTheDropDownIsDrawn() {
  Viewer v;
  v.Choose(1, v.Save("line.jww", BlackLine()));
  zv::TColorComboBox* list = v.form->ColorComboBox1;
  QSignalSpy closed(list, &zv::TColorComboBox::ClosePopup);
  list->showPopup();
  QAbstractItemView* view = list->view();
  Until([&] { return view->isVisible(); });
  const QModelIndex red = list->model()->index(kRed119, 0);
  // The drop-down ignores a click within the double-click interval of its
  // opening. This wait is a lower bound: a slower machine only lets more
  // time pass before the click.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  view->scrollTo(red, QAbstractItemView::PositionAtCenter);
  QApplication::processEvents();
  const QRect cell = view->visualRect(red);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  Until([&] { return closed.count() > 0; });  // gone, and drawn again
  QCOMPARE(list->currentIndex(), kRed119);
  QVERIFY(zv::GAtt->GetAll1ColorState());  // drawing 2 is empty: layer 1 set it last
  QCOMPARE(zv::GAtt->GetAll1Color(), kRed);
  QVERIFY(v.Near(1, Viewer::PixelOf(50, 0), kRed));
}

// o2 x layer 2 + (1 - o2) x (o1 x layer 1 + (1 - o1) x white).
void DrawingTest::slidersChangeOnlyTheBlend() {
  Viewer v;
  v.Choose(2, v.Save("line.jww", BlackLine()));
  QPoint line;
  const QImage& im2 = v.form->im2();
  for (int x = 100; x < 200 && line.isNull(); ++x)
    for (int y = 0; y < im2.height(); ++y)
      if (im2.pixel(x, y) == kBlack) line = {x, y};
  QVERIFY(!line.isNull());
  const QString status = v.Status();
  const qint64 copy = v.form->RepBmp2.cacheKey(), image = v.form->im2().cacheKey();
  v.form->SmallScrollBar1->SetValue(0.8);
  v.form->SmallScrollBar2->SetValue(0.25);
  auto grey = [&](QPoint p) { return qRed(v.Area()->grab().toImage().pixel(p)); };
  QVERIFY(qAbs(grey(line) - 191) <= 2);  // 0.25 black over white
  QVERIFY(qAbs(grey(line + QPoint(0, 20)) - 255) <= 1);
  v.form->SmallScrollBar2->SetValue(1.0);
  QVERIFY(grey(line) <= 2);
  QCOMPARE(v.Status(), status);
  QCOMPARE(v.form->RepBmp2.cacheKey(), copy);
  QCOMPARE(v.form->im2().cacheKey(), image);
}

// The view keeps its top-left corner and scale; the stored copies come back
// on white, the new strip stays white (also on a dark background) until the
// next full draw.
void DrawingTest::resizeRepaintsFromTheStoredCopies() {
  Viewer v;
  v.Choose(1, v.Save("dark.jww", BlackLine(0x000000)));
  QTest::keyClick(v.form.get(), Qt::Key_Right);
  const View before = View::Now();
  const QString status = v.Status();
  const qint64 copy = v.form->RepBmp1.cacheKey();
  v.form->resize(420, 290);
  v.Area()->grab();
  QCOMPARE(v.form->im1().size(), QSize(420, 216));
  QCOMPARE_VIEW(View::Now(), (View{before.minX, before.maxY - 216 / before.scale,
                                   before.minX + 420 / before.scale, before.maxY, before.scale}));
  QCOMPARE(zv::ViewW, 420.0);
  for (int layer : {1, 2}) {
    QCOMPARE(v.Pixel(layer, {10, 10}), kBlack);
    QCOMPARE(v.Pixel(layer, {400, 10}), kWhite);
    QCOMPARE(v.Pixel(layer, {10, 200}), kWhite);
  }
  QCOMPARE(v.Status(), status);
  QCOMPARE(v.form->RepBmp1.cacheKey(), copy);
  QTest::keyClick(v.form.get(), Qt::Key_Left);
  QCOMPARE(v.Pixel(1, {400, 200}), kBlack);
  QCOMPARE(v.form->RepBmp1.size(), QSize(420, 216));
}

void DrawingTest::paintsDoNotCauseMorePaints() {
  Viewer v;
  PaintCounter counter;
  v.Area()->installEventFilter(&counter);
  WatchPaints();
  QVERIFY2(counter.paints <= 2, qPrintable(QString::number(counter.paints)));
  QTest::keyClick(v.form.get(), Qt::Key_Home);
  Settle();  // the paints of the full draw
  counter.paints = 0;
  WatchPaints();
  QCOMPARE(counter.paints, 0);
  v.form->resize(400, 300);
  WatchPaints();
  QVERIFY2(counter.paints <= 2, qPrintable(QString::number(counter.paints)));
}

void DrawingTest::layerDrawingAndBlendWithoutAWindow() {
  QCOMPARE(zv::TLayerImage(10.5, 11.5, false).Image().size(), QSize(10, 12));  // halves to even
  QCOMPARE(zv::TLayerImage(0, -3, false).Image().size(), QSize(1, 1));

  QImage black(4, 4, QImage::Format_ARGB32_Premultiplied), white = black;
  black.fill(Qt::black);
  white.fill(Qt::white);
  const QImage mixed = zv::ComposeLayers(black, 0.25, white, 0.5);
  QVERIFY(qAbs(qRed(mixed.pixel(1, 1)) - 223) <= 1);  // 0.5 white + 0.5 (0.25 black + 0.75 white)
  QVERIFY(qAbs(qRed(zv::ComposeLayers(black, 1.0, QImage(), 0.0).pixel(0, 0))) <= 1);

  // A layer of an empty drawing is the background only.
  zv::TgraAttribute att;
  zv::SetViewerDefaults(att, 1);
  zv::GAtt = &att;
  zv::TLayerImage layer(8, 8, false);
  zv::TJwwData empty;
  zv::DrawLayer(layer, &empty, kRed);
  QVERIFY(Uniform(layer.Image(), kBlack));
  QCOMPARE(zv::Graph->C, &layer.Canvas());
  QVERIFY(!att.GetAll1ColorState());  // nothing drawn: the switch is left alone
  delete zv::Graph;
  zv::Graph = nullptr;
  zv::GAtt = nullptr;
}

// A carried PNG whose header tells 60000 x 60000 and whose pixels are cut
// off after the first data chunk: the layer is drawn without it, even with
// no room for pixels of that size, and no failure comes out of it.
void DrawingTest::aHugeDamagedImageIsLeftOutOfTheLayer() {
  zv::test::TempDir images;
  auto b = Drawing();
  zv::TEntJwwMoji image{};
  image.att.nPenColor = 1, image.att.nPenStyle = 1;
  image.start_x = -40, image.start_y = -20;
  image.str = u"^@BM%temp%huge.png,80,40";
  b.line(Line(-100, 0, 100, 0)).text(image);
  b.carried(u"huge.png", zv::test::CutPngBytes({60000, 60000}));
  zv::TJwwData doc;
  doc.BindImageFolder = images.folder();
  doc.BindImageExp = true;
  QVERIFY(doc.ReadFromMemory(b.build()));
  QVERIFY(QFile::exists(QString::fromStdString((images.path() / "huge.png").string())));

  zv::TgraAttribute att;
  zv::SetViewerDefaults(att, 1);
  zv::GAtt = &att;
  doc.SetGAttLayer();
  zv::InstallQtImageDecoder();
  zv::ViewMinX = -100, zv::ViewMaxX = 100, zv::ViewMinY = -50, zv::ViewMaxY = 50;
  zv::ViewScale = 1, zv::ViewW = 200, zv::ViewH = 100;
  zv::TLayerImage layer(200, 100, false);
  zv::SetMemoryRoomCap(zv::kLibraryReserve + (uint64_t{256} << 20));
  zv::DrawLayer(layer, &doc, kRed);
  bool finished = true;
  try {
    layer.Finish();
  } catch (...) {
    finished = false;
  }
  zv::SetMemoryRoomCap(UINT64_MAX);
  QVERIFY(finished);
  QCOMPARE(layer.Image().pixel(100, 50), kRed);  // the line
  QCOMPARE(layer.Image().pixel(100, 40), kBlack);  // the background where the image would be
  delete zv::Graph;
  zv::Graph = nullptr;
  zv::GAtt = nullptr;
}

QTEST_MAIN(DrawingTest)
#include "drawing_test.moc"
