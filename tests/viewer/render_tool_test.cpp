// zv-render shows two drawings as the window does: the same drawings, colours
// and opacities give the same pixels as the window's drawing area; wrong
// arguments and files that are not drawings are refused.
// First: the builder has a member named emit, which Qt's headers define away.
#include "support/JwsBuilder.h"

#include "ViewerHarness.h"
#include "support/qt/ToolProcess.h"

using zv::test::Drawing;
using zv::test::Line;
using zv::test::Viewer;

namespace {

QString Tool() { return QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/zv-render"); }

int Run(const QStringList& args) {
  zv::test::ToolProcess p;
  p.start(Tool(), args);
  if (!p.waitForFinished(60000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int MaxDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

}  // namespace

class RenderToolTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void composesAsTheWindowDoes();
  void drawsAJwsPartWithItsBasePointCircle();
  void refusesWhatItCannotUse();
};

void RenderToolTest::initTestCase() {
  if (!QFileInfo::exists(Tool())) QSKIP("zv-render is not built");
}

void RenderToolTest::composesAsTheWindowDoes() {
  Viewer v;
  v.form->Antialiasing = true;  // as zv-render draws
  auto a = Drawing(0x000000);
  a.header.col[1].anPrtPenWidth = 40;  // 3.4 mm: several pixels wide
  a.line(Line(-100, -40, 100, 40)).line(Line(-100, 0, 100, 0));
  auto b = Drawing(0x00FF00, 0x101010);  // drawing 2 brings a dark background
  b.line(Line(0, -60, 0, 60)).line(Line(-80, -50, 60, 30));
  const QString pathA = v.Save("a.jww", a), pathB = v.Save("b.jww", b);
  v.Choose(1, pathA);
  v.Choose(2, pathB);
  v.form->ColorComboBox1->setCurrentIndex(zv::NamedColorIndex(u"Red"));
  v.form->SmallScrollBar1->SetValue(0.7);
  v.form->SmallScrollBar2->SetValue(0.4);
  QSignalSpy closed(v.form->ColorComboBox1, &zv::TColorComboBox::ClosePopup);
  v.form->ColorComboBox1->showPopup();
  v.form->ColorComboBox1->hidePopup();
  zv::test::Until([&] { return closed.count() > 0; });  // the window draws again on it
  const QImage window = v.Area()->grab().toImage();
  QCOMPARE(window.size(), QSize(320, 166));

  const QString out = v.drawings.File("out.png");
  QCOMPARE(Run({pathA, pathB, out, "--size", "320x166", "--color1", "red", "--color2", "Null",
                "--opacity1", "0.7", "--opacity2", "0.4"}),
           0);
  const QImage tool(out);
  QCOMPARE(tool.size(), window.size());
  QVERIFY2(MaxDifference(tool, window) <= 1, qPrintable(QString::number(MaxDifference(tool, window))));

  // Drawing 1 alone, at full strength: its layer image.
  QCOMPARE(Run({pathA, out, "--size", "320x166", "--opacity1", "1", "--opacity2", "0"}), 0);
  const QImage alone(out);
  const QPointF origin = Viewer::PixelOf(0, 0);  // the view is drawing 1's fit
  QCOMPARE(alone.pixel(origin.toPoint() + QPoint(0, 30)), 0xFFFFFFFFu);
  int darkest = 255;
  for (int dy = -1; dy <= 1; ++dy)
    darkest = std::min(darkest, qRed(alone.pixel(origin.toPoint() + QPoint(60, dy))));
  QVERIFY(darkest < 40);  // the line in its pen colour, not blended
}

// A part whose base point lies above its one line: the view fits both, the
// line is drawn in its pen and the base point gets a hollow red circle.
void RenderToolTest::drawsAJwsPartWithItsBasePointCircle() {
  zv::test::TempFolder dir;
  zv::test::JwsBuilder part(700);
  part.header.hd.BasePoint_y = 50;
  part.objects.line(Line(-100, -50, 100, -50, 2));
  const auto bytes = part.build();
  dir.Write("PART.JWS", QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size())));
  const QString out = dir.File("out.png");
  QCOMPARE(Run({dir.File("PART.JWS"), out, "--size", "200x200", "--opacity1", "1", "--opacity2", "0"}),
           0);
  const QImage img(out);
  // Scale 0.9 about the origin: the base point at (100, 55), the line at y 145.
  auto red = [&](QPoint at) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const QRgb p = img.pixel(at + QPoint(dx, dy));
        if (qRed(p) > 200 && qGreen(p) < 100 && qBlue(p) < 100) return true;
      }
    return false;
  };
  for (const QPoint ring : {QPoint(100, 50), QPoint(105, 55), QPoint(100, 60), QPoint(95, 55)})
    QVERIFY2(red(ring), qPrintable(QStringLiteral("%1,%2").arg(ring.x()).arg(ring.y())));
  QCOMPARE(img.pixel(100, 55), 0xFFFFFFFFu);
  QVERIFY(qRed(img.pixel(100, 145)) < 128 || qRed(img.pixel(100, 144)) < 128);
}

void RenderToolTest::refusesWhatItCannotUse() {
  zv::test::TempFolder dir;
  dir.Write("text.jww", "not a drawing");
  const QString out = dir.File("out.png");
  QCOMPARE(Run({dir.File("text.jww"), out}), 1);
  QVERIFY(!QFileInfo::exists(out));
  QCOMPARE(Run({out}), 2);
  QCOMPARE(Run({"a.jww", "b.jww", "c.jww", out}), 2);
  QCOMPARE(Run({"a.jww", out, "--color1", "Mauve"}), 2);
  QCOMPARE(Run({"a.jww", out, "--opacity2", "1.5"}), 2);
  QCOMPARE(Run({"a.jww", out, "--size", "0x10"}), 2);
  QCOMPARE(Run({"a.jww", out, "--size"}), 2);
}

QTEST_MAIN(RenderToolTest)
#include "render_tool_test.moc"
