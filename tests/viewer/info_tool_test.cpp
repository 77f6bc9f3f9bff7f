// zv-info tells JWS parts from JWW drawings by their first bytes, whatever
// the file is called, and prints the same keys for both plus the format; a
// JWS part's extent starts at its base point.
#include "support/JwsBuilder.h"

#include "ProgramFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

QString Tool() { return QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/zv-info"); }

QByteArray Bytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// The tool's JSON object and exit status.
std::pair<QJsonObject, int> Info(const QString& path) {
  QProcess p;
  p.start(Tool(), {path});
  if (!p.waitForFinished(60000)) return {{}, -1};
  return {QJsonDocument::fromJson(p.readAllStandardOutput()).object(), p.exitCode()};
}

}  // namespace

class InfoToolTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (!QFileInfo::exists(Tool())) QSKIP("zv-info is not built");
  }
  void tellsTheFormatByTheFirstBytes();
};

void InfoToolTest::tellsTheFormatByTheFirstBytes() {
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

QTEST_MAIN(InfoToolTest)
#include "info_tool_test.moc"
