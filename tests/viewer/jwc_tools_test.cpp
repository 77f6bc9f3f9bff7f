// zv-info, zv-render and zv-save take JWC drawings and JWK symbols, told
// apart from JWW drawings by their first bytes.
#include "ProgramFolder.h"

#include "support/JwcBuilder.h"
#include "support/qt/ToolProcess.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Builds the path of a tool from the test build folder, one level up and into bin, so every tool
// is taken from the same build as the tests.
QString Tool(const char* name) {
  return QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/") + QLatin1String(name);
}

// The defaults, exit -1 and empty output, are what a tool that timed out or crashed reports, so
// any comparison of its exit code then fails.
struct Result {
  int exit = -1;
  QByteArray out;
};

// Waits up to 60 seconds; a timeout or an abnormal exit gives the default Result instead of a
// partial output.
Result Run(const char* tool, const QStringList& args) {
  zv::test::ToolProcess p;
  p.start(Tool(tool), args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
  return {p.exitCode(), p.readAllStandardOutput()};
}

QByteArray Bytes(const std::vector<uint8_t>& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// One millimetre per stored unit: paper 10000 mm over a drawing width of 10000.
zv::test::JwcBuilder Drawing() {
  // Lines from the origin to (100, 0) and (0, 40) and a point at (50, 20); the info table expects
  // the extent to start at x = -10, which only the virtual point set below supplies.
  zv::test::JwcBuilder b;
  b.unit(10000);
  b.line({0, 0, 100, 0, 1, 1, 0}).line({0, 0, 0, 40, 1, 1, 0});
  b.point({50, 20, 0, 2});
  b.field(2, 4, "1");  // one virtual point
  b.vx[1] = -10;
  return b;
}

// Its lines reach 200 and 80 stored units, yet the info table expects the extent (0, 0)-(100, 40)
// for it, with field 8 set to 2.
zv::test::JwkBuilder Symbol() {
  zv::test::JwkBuilder b;
  b.field(8, "2");
  b.line({0, 0, 200, 0, 1, 1, 0}).line({0, 0, 0, 80, 1, 1, 0});
  return b;
}

}  // namespace

class JwcToolsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void infoPrintsTheKindTheCountsAndTheExtent();
  void renderDrawsDrawingsAndSymbols();
  void saveWritesWhatItRead();
};

// One missing tool skips the whole suite, as each test runs at least one of the three.
void JwcToolsTest::initTestCase() {
  if (!QFileInfo::exists(Tool("zv-info")) || !QFileInfo::exists(Tool("zv-render")) ||
      !QFileInfo::exists(Tool("zv-save")))
    QSKIP("the tools are not built");
}

void JwcToolsTest::infoPrintsTheKindTheCountsAndTheExtent() {
  zv::test::TempFolder dir;
  const QByteArray jwc = Bytes(Drawing().build());
  dir.Write("plan.jwc", jwc);
  dir.Write("door.jwk", Bytes(Symbol().build()));
  dir.Write("cut.jwc", jwc.left(jwc.size() - 10));

  // The cut drawing lacks its last 10 bytes: it must still print every key, its counts and its
  // extent, with exit 1, ok false and the I/O message.
  const struct {
    const char* file;
    int exit;
    QStringList keys;
    QList<double> extent;
  } table[] = {
      {"plan.jwc", 0,
       {"format", "ok", "message", "lineN", "arcN", "mojiN", "tenN", "vtenCount", "extent"},
       {-10, 0, 100, 40}},
      {"door.jwk", 0,
       {"format", "ok", "message", "lineN", "arcN", "mojiN", "tenN", "extent"},
       {0, 0, 100, 40}},
      {"cut.jwc", 1,
       {"format", "ok", "message", "lineN", "arcN", "mojiN", "tenN", "vtenCount", "extent"},
       {-10, 0, 100, 40}},
  };
  for (const auto& t : table) {
    const Result r = Run("zv-info", {dir.File(t.file)});
    QCOMPARE(r.exit, t.exit);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // Both key lists are sorted, so the order in which the tool writes its JSON keys does not
    // matter.
    QStringList keys = o.keys(), want = t.keys;
    keys.sort();
    want.sort();
    QCOMPARE(keys, want);
    QCOMPARE(o["format"].toString(), QString(t.file).endsWith("jwk") ? "JWK" : "JWC");
    QCOMPARE(o["ok"].toBool(), t.exit == 0);
    QCOMPARE(o["lineN"].toInt(), 2);
    QCOMPARE(o["tenN"].toInt(), QString(t.file).endsWith("jwc") ? 1 : 0);  // before the names
    QCOMPARE(o["message"].toString(), t.exit == 0 ? "" : "File I/O Error");
    const QJsonArray e = o["extent"].toArray();
    QCOMPARE(e.size(), 4);
    for (int i = 0; i < 4; ++i) QCOMPARE(e[i].toDouble(), t.extent[i]);
  }
}

// Pen colour 1 is red and layer 2 fully transparent, so only the file's own lines can make a pixel
// red.
void JwcToolsTest::renderDrawsDrawingsAndSymbols() {
  zv::test::TempFolder dir;
  dir.Write("plan.jwc", Bytes(Drawing().build()));
  dir.Write("door.jwk", Bytes(Symbol().build()));
  for (const char* file : {"plan.jwc", "door.jwk"}) {
    const QString out = dir.File("out.png");
    QCOMPARE(Run("zv-render", {dir.File(file), out, "--size", "400x300", "--color1", "Red",
                               "--opacity1", "1", "--opacity2", "0"})
                 .exit,
             0);
    const QImage image(out);
    QCOMPARE(image.size(), QSize(400, 300));
    // Both drawings fill 90 % of the width around (45, 20) mm: 3.2 pixels per
    // mm. The horizontal line runs along y = 0 mm.
    const double scale = 400 * 0.9 / (QString(file).endsWith("jwc") ? 110 : 100);
    const double cx = QString(file).endsWith("jwc") ? 45 : 50;
    const int row = qRound(150 + 20 * scale);
    const int col = qRound(200 + (75 - cx) * scale);
    int redness = 0;  // red over green, whatever the antialiasing left of it
    // Checking the rows just above and below tolerates the line landing one pixel off the computed
    // row.
    for (int dy = -1; dy <= 1; ++dy) {
      const QRgb p = image.pixel(col, row + dy);
      redness = std::max(redness, qRed(p) - qGreen(p));
    }
    QVERIFY2(redness > 100, file);
    // Forty pixels above the line is background, so a solid red fill cannot pass.
    QCOMPARE(image.pixel(col, row - 40), 0xFFFFFFFFu);
  }
}

void JwcToolsTest::saveWritesWhatItRead() {
  zv::test::TempFolder dir;
  // Pen 7 is no JWC pen: the writer puts pen 1 in its place.
  zv::test::JwcBuilder bad = Drawing();
  bad.line({1, 1, 2, 2, 1, 7, 0});
  const QByteArray jwc = Bytes(Drawing().build()), jwk = Bytes(Symbol().build());
  dir.Write("plan.jwc", jwc);
  dir.Write("door.jwk", jwk);
  dir.Write("pen.jwc", Bytes(bad.build()));
  // The copy cut by 10 bytes must fail with exit 1, while the first 300 bytes alone must be
  // refused with exit 2; neither leaves an output file.
  dir.Write("cut.jwc", jwc.left(jwc.size() - 10));
  dir.Write("head.jwc", jwc.left(300));
  const struct {
    const char* in;
    QStringList more;
    int exit;
    QByteArray written;  // empty: nothing written
  } table[] = {
      {"plan.jwc", {}, 0, jwc},
      {"door.jwk", {}, 0, jwk},
      {"plan.jwc", {"--version", "700"}, 2, {}},
      {"cut.jwc", {}, 1, {}},
      {"head.jwc", {}, 2, {}},
  };
  for (const auto& t : table) {
    const QString out = dir.File("out");
    // Removing the output first makes the existence check reflect this run only.
    QFile::remove(out);
    QCOMPARE(Run("zv-save", QStringList{dir.File(t.in), out} + t.more).exit, t.exit);
    QCOMPARE(QFileInfo::exists(out), t.exit == 0);
    if (!t.written.isEmpty()) QCOMPARE(dir.Read("out"), t.written);
  }
  QCOMPARE(Run("zv-save", {dir.File("pen.jwc"), dir.File("out")}).exit, 0);
  const QByteArray pen = dir.Read("out");
  // The two earlier line records take 22 bytes each, so the third starts 44 bytes past 2389; byte
  // 17 of it must read pen 1.
  const int thirdLine = 2389 + 2 * 22;  // the records follow the settings (word scales)
  // An equal size shows the pen was replaced in place and the record was kept.
  QCOMPARE(pen.size(), Bytes(bad.build()).size());
  QCOMPARE(int(pen[thirdLine + 17]), 1);
}

QTEST_MAIN(JwcToolsTest)
#include "jwc_tools_test.moc"
