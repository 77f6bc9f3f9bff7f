// Images of the image folder ("%temp%" paths) that are not there when
// zv-render draws: a carried image without bytes is an empty image, which
// the reader never writes; it is left out as a damaged image is, silently,
// in the tool as in the window. An image text that names a file the drawing
// does not carry makes the picture incomplete, and the line says so.
// First: the builder has a member named emit, which Qt's headers define away.
#include "support/JwsBuilder.h"

#include "ViewerHarness.h"
#include "support/PngBytes.h"
#include "support/qt/ToolProcess.h"

#include <QDir>

using zv::test::Drawing;
using zv::test::Line;
using zv::test::TempFolder;
using zv::test::Viewer;

namespace {

QString Bin(const char* tool) { return QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/") + tool; }

struct Run {
  int exit = -1;
  QByteArray err;
};

// A tool run in dir, so that it is given (and names) the files by their
// names alone.
Run RunIn(const TempFolder& dir, const char* tool, const QStringList& args) {
  zv::test::ToolProcess p;
  p.setWorkingDirectory(dir.Path());
  p.start(Bin(tool), args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
  return {p.exitCode(), p.readAllStandardError()};
}

// zv-render of one drawing at full strength, 200 x 100 pixels.
Run Render(const TempFolder& dir, const QString& in, const QString& out) {
  return RunIn(dir, "zv-render", {in, out, "--size", "200x100", "--opacity1", "1", "--opacity2", "0"});
}

void Save(const TempFolder& dir, const QString& name, const std::vector<uint8_t>& bytes) {
  dir.Write(name, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size())));
}

zv::TEntJwwMoji ImageText(const std::u16string& text) {
  zv::TEntJwwMoji t{};
  t.att.nPenStyle = 1, t.att.nPenColor = 1;
  t.start_x = -40, t.start_y = -20;
  t.str = text;
  return t;
}

// A line across the view and one image text naming the image of the image
// folder given (the text's size fields after the name).
zv::test::JwwBuilder LineAndImage(const std::u16string& image, int32_t ver = 700) {
  auto b = Drawing(0x000000, 0xFFFFFF, ver);
  b.line(Line(-100, 0, 100, 0)).text(ImageText(u"^@BM%temp%" + image));
  return b;
}

// A small image that decodes: 4 x 4 opaque red.
std::vector<uint8_t> RedPng() {
  const zv::test::PngHeader header{.width = 4, .height = 4};
  std::vector<uint8_t> rows;
  for (int i = 0; i < 16; ++i) rows.insert(rows.end(), {0xFF, 0x00, 0x00, 0xFF});
  return zv::test::PngBytes(header, rows);
}

// Whether the picture shows the line: dark pixels in the columns at both
// ends of the line, left and right of the image's box.
bool ShowsTheLine(const QImage& picture) {
  const auto dark = [&](int x) {
    for (int y = 0; y < picture.height(); ++y)
      if (qRed(picture.pixel(x, y)) < 128) return true;
    return false;
  };
  return !picture.isNull() && dark(picture.width() / 10) && dark(picture.width() * 9 / 10);
}

}  // namespace

class RenderImagesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void leavesAnEmptyCarriedImageOut_data();
  void leavesAnEmptyCarriedImageOut();
  void saysAnImageTheDrawingDoesNotCarry_data();
  void saysAnImageTheDrawingDoesNotCarry();
  void windowLeavesAnEmptyCarriedImageOut();
};

void RenderImagesTest::initTestCase() {
  if (!QFileInfo::exists(Bin("zv-render")) || !QFileInfo::exists(Bin("zv-save")))
    QSKIP("the tools are not built");
}

// Each kind of image, carried with no bytes: exit 0, the picture written
// with the rest of the drawing, nothing said.
void RenderImagesTest::leavesAnEmptyCarriedImageOut_data() {
  QTest::addColumn<QString>("carried");
  QTest::addColumn<QString>("text");
  QTest::newRow("PNG") << "i1_pic.png" << "i1_pic.png,80,40";
  QTest::newRow("BMP") << "i1_pic.bmp" << "i1_pic.bmp,80,40";
  QTest::newRow("JPEG") << "i1_pic.jpg" << "i1_pic.jpg,80,40";
  QTest::newRow("GIF") << "i1_pic.gif" << "i1_pic.gif,80,40";
  QTest::newRow("PNG cropped and turned") << "i1_pic.png" << "i1_pic.png,80,40,0.25,0,0.5,30";
  QTest::newRow("PNG packed") << "i1_pic.png.gz" << "i1_pic.png,80,40";
  QTest::newRow("PNG named in other letter case") << "i1_pic.png" << "I1_PIC.PNG,80,40";
}

void RenderImagesTest::leavesAnEmptyCarriedImageOut() {
  QFETCH(QString, carried);
  QFETCH(QString, text);
  TempFolder dir;
  auto b = LineAndImage(text.toStdU16String());
  b.carried(carried.toStdU16String(), {});
  Save(dir, "e.jww", b.build());
  const Run run = Render(dir, "e.jww", "o.png");
  QCOMPARE(run.err, QByteArray());
  QCOMPARE(run.exit, 0);
  QVERIFY(ShowsTheLine(QImage(dir.File("o.png"))));
}

// An image text naming a "%temp%" file that the drawing does not carry:
// exit 3, the picture written without it, one line naming the image.
void RenderImagesTest::saysAnImageTheDrawingDoesNotCarry_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QByteArray>("said");
  const QByteArray notCarried = " names image %temp%photo.png but does not carry it; drawn without it\n";
  QTest::newRow("saved at version 600") << "p600.jww" << "zv-render: p600.jww" + notCarried;
  QTest::newRow("version 700 carrying another image")
      << "other.jww" << "zv-render: other.jww" + notCarried;
  QTest::newRow("a JWS part") << "part.jws" << "zv-render: part.jws" + notCarried;
}

void RenderImagesTest::saysAnImageTheDrawingDoesNotCarry() {
  QFETCH(QString, in);
  QFETCH(QByteArray, said);
  TempFolder dir;
  // p.jww carries the image its text names and is drawn with it; version
  // 600 has no place for carried files.
  auto p = LineAndImage(u"photo.png,80,40");
  p.carried(u"photo.png", RedPng());
  Save(dir, "p.jww", p.build());
  const Run whole = Render(dir, "p.jww", "p.png");
  QCOMPARE(whole.err, QByteArray());
  QCOMPARE(whole.exit, 0);
  QCOMPARE(RunIn(dir, "zv-save", {"p.jww", "p600.jww", "--version", "600"}).exit, 0);
  auto other = LineAndImage(u"photo.png,80,40");
  other.carried(u"other.png", RedPng());
  Save(dir, "other.jww", other.build());
  zv::test::JwsBuilder part(700);
  part.objects.line(Line(-100, 0, 100, 0)).text(ImageText(u"^@BM%temp%photo.png,80,40"));
  Save(dir, "part.jws", part.build());

  const Run run = Render(dir, in, "o.png");
  QCOMPARE(run.err, said);
  QCOMPARE(run.exit, 3);
  QVERIFY(ShowsTheLine(QImage(dir.File("o.png"))));
}

// The window opens a drawing carrying an empty image without a word, draws
// the rest, and writes no file for it.
void RenderImagesTest::windowLeavesAnEmptyCarriedImageOut() {
  auto b = LineAndImage(u"i1_pic.png,80,40");
  b.carried(u"i1_pic.png", {});
  Viewer v;
  v.Choose(1, v.Save("e.jww", b));
  QCOMPARE(v.messages, QStringList());
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  QVERIFY(v.Near(1, Viewer::PixelOf(-80, 0), 0xFF000000u));
  QCOMPARE(QDir(v.dir.File("TEMP1")).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(RenderImagesTest)
#include "render_images_test.moc"
