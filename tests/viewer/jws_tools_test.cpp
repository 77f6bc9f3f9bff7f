// The tools take JWS parts, told from JWW drawings by their first bytes
// whatever the file is called: zv-info prints the same keys for both plus
// the format (a part's extent starts at its base point), zv-save writes a
// part through the JWS writer.
#include "support/JwsBuilder.h"

#include "ProgramFolder.h"
#include "support/qt/ToolProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QString Tool(const char* name = "zv-info") {
  return QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/") + QLatin1String(name);
}

QByteArray Bytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// The tool's JSON object and exit status.
std::pair<QJsonObject, int> Info(const QString& path) {
  zv::test::ToolProcess p;
  p.start(Tool(), {path});
  if (!p.waitForFinished(60000)) return {{}, -1};
  return {QJsonDocument::fromJson(p.readAllStandardOutput()).object(), p.exitCode()};
}

}  // namespace

class JwsToolsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (!QFileInfo::exists(Tool()) || !QFileInfo::exists(Tool("zv-save"))) QSKIP("tools not built");
  }
  void tellsTheFormatByTheFirstBytes();
  void savesAPartThroughTheJwsWriter();
};

void JwsToolsTest::tellsTheFormatByTheFirstBytes() {
  zv::test::TempFolder dir;
  zv::test::JwsBuilder part(600);
  part.header.hd.BasePoint_x = 10;
  part.header.hd.BasePoint_y = 20;
  const auto bytes = part.build();
  dir.Write("PART.JWS", Bytes(bytes));
  dir.Write("part.jww", Bytes(bytes));
  dir.Write("cut.jws", Bytes(bytes).left(450));
  dir.Write("plan.jws", Bytes(zv::test::JwwBuilder(600).build()));

  const auto [jww, jwwStatus] = Info(dir.File("plan.jws"));
  QCOMPARE(jwwStatus, 0);
  QCOMPARE(jww["format"].toString(), QStringLiteral("JWW"));
  for (const char* name : {"PART.JWS", "part.jww"}) {
    const auto [jws, status] = Info(dir.File(name));
    QCOMPARE(status, 0);
    QCOMPARE(jws["format"].toString(), QStringLiteral("JWS"));
    QCOMPARE(jws.keys(), jww.keys());
    QCOMPARE(jws["version"].toInt(), 600);
    QCOMPARE(jws["BindImageN"].toInt(), 0);
    QCOMPARE(jws["extent"].toArray().toVariantList(), (QVariantList{10, 20, 10, 20}));
  }
  const auto [cut, cutStatus] = Info(dir.File("cut.jws"));
  QCOMPARE(cutStatus, 1);
  QCOMPARE(cut["format"].toString(), QStringLiteral("JWS"));
  QCOMPARE(cut["message"].toString(), QStringLiteral("File I/O Error"));
}

// Written at 300, read back as 351 with the same objects; a version above
// 700 is refused and leaves no file.
void JwsToolsTest::savesAPartThroughTheJwsWriter() {
  zv::test::TempFolder dir;
  zv::test::JwsBuilder part(700);
  part.objects.line({.att = {.nPenStyle = 1, .nPenColor = 2}, .end_x = 10});
  dir.Write("部品 A.JWS", Bytes(part.build()));
  auto save = [&](const QStringList& args) {
    zv::test::ToolProcess p;
    p.start(Tool("zv-save"), args);
    return p.waitForFinished(60000) ? p.exitCode() : -1;
  };
  QCOMPARE(save({dir.File("部品 A.JWS"), dir.File("out.jws"), "--version", "300"}), 0);
  const auto [info, status] = Info(dir.File("out.jws"));
  QCOMPARE(status, 0);
  QCOMPARE(info["format"].toString(), QStringLiteral("JWS"));
  QCOMPARE(info["version"].toInt(), 351);
  QCOMPARE(info["EntLineN"].toInt(), 1);
  QCOMPARE(save({dir.File("部品 A.JWS"), dir.File("bad.jws"), "--version", "701"}), 2);  // no such version
  QVERIFY(!dir.Exists("bad.jws"));
}

QTEST_MAIN(JwsToolsTest)
#include "jws_tools_test.moc"
