// zv-save never loses a carried file while it reports success: it refuses
// (exit 1, one line naming the file and why, the target as it was, nothing
// left behind) when the output would not hold a file that the input carried
// and an image text names, and it says on one line what the format itself
// leaves out. Run as a subprocess under the limits that make extraction or
// copying fail (a file-size limit, an open-file limit).
#include "support/JwwBuilder.h"  // before Qt, whose "emit" it would meet

#include "ProgramFolder.h"
#include "jww/JwwUnit.h"
#include "support/qt/ToolProcess.h"

#include <QtTest>

#include <cstring>
#include <functional>

namespace {

using zv::test::JwwBuilder;

QString Tool() { return QStringLiteral(QT_TESTCASE_BUILDDIR "/../bin/zv-save"); }

QByteArray Bytes(const std::vector<uint8_t>& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

zv::TEntJwwMoji Image(const std::u16string& name) {
  zv::TEntJwwMoji t{};
  t.dSizeX = t.dSizeY = 2.5;
  t.str = u"^@BM%temp%" + name + u",100,100";
  return t;
}

// A drawing whose image texts name the files carried (as names), each of size
// bytes.
JwwBuilder Carrying(const std::vector<std::u16string>& names, size_t size) {
  JwwBuilder b(700);
  for (size_t k = 0; k < names.size(); ++k) {
    b.text(Image(names[k]));
    b.carried(names[k], std::vector<uint8_t>(size, static_cast<uint8_t>(k)));
  }
  return b;
}

// p00.png, p01.png, ... p39.png.
std::vector<std::u16string> Forty() {
  std::vector<std::u16string> names;
  for (char16_t k = 0; k < 40; ++k)
    names.push_back(std::u16string{u'p', char16_t(u'0' + k / 10), char16_t(u'0' + k % 10)} + u".png");
  return names;
}

struct Result {
  int exit = -1;
  QByteArray err;
};

// zv-save IN OUT ARGS under the shell's `ulimit LIMIT` (SIGXFSZ ignored, so
// that a file-size limit makes writes fail instead of ending the program),
// with its temporary folder in tmp.
Result Save(const QString& limit, const QStringList& args, const QString& tmp) {
  zv::test::ToolProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), tmp);
  p.setProcessEnvironment(env);
  const QString script = QStringLiteral("trap '' XFSZ; ulimit %1 && exec \"$0\" \"$@\"").arg(limit);
  p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, Tool()} + args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
  return {p.exitCode(), p.readAllStandardError()};
}

// The carried files of a written drawing; -1 when it does not read.
int CarriedIn(const QByteArray& file) {
  zv::TJwwData d;
  d.BindImageExr = true;
  const auto* data = reinterpret_cast<const uint8_t*>(file.constData());
  return d.ReadFromMemory({data, static_cast<size_t>(file.size())}) ? d.BindImageN : -1;
}

QStringList Listing(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class SaveCarriedTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (!QFileInfo::exists(Tool())) QSKIP("tools not built");
  }
  void refusesWhatWouldBeLostAndNamesWhatTheFormatLeavesOut();
  void anyOpenFileLimitWritesEveryFileOrNothing();
};

void SaveCarriedTest::refusesWhatWouldBeLostAndNamesWhatTheFormatLeavesOut() {
  const std::u16string photo = u"photo.png";
  const QByteArray refused = "; nothing written", leftOut = "not written: ",
                   unused = " (the writer leaves out what nothing uses)";
  const struct {
    const char* name;
    std::function<JwwBuilder()> drawing;
    QString limit;
    QStringList more;
    int exit;
    QByteArray err;  // the one line on stderr after "zv-save: "; "" for none
    int carried;     // in the output; -1: the target stays as it was
  } table[] = {
      {"extraction fails under a file-size limit", [&] { return Carrying({photo}, 200000); },
       "-f 100", {}, 1,
       "carried file photo.png could not be extracted into the temporary folder (" +
           QByteArray(std::strerror(EFBIG)) + ")" + refused,
       -1},
      {"a name left out as unsafe", [] { return Carrying({u"../photo.png"}, 10); },
       "-f unlimited", {}, 1,
       "carried file ../photo.png left out: its name is no plain file name" + refused, -1},
      {"a name stored twice", [&] { return Carrying({photo}, 10).carried(photo, {1, 2, 3}); },
       "-f unlimited", {}, 1,
       "carried file photo.png is stored twice: only the last copy could be written" + refused, -1},
      {"40 carried files under an open-file limit of 30", [] { return Carrying(Forty(), 100); },
       "-n 30", {}, 0, "", 40},
      {"a file no image text names", [&] { return Carrying({photo}, 10).carried(u"loose.png", {1}); },
       "-f unlimited", {}, 0, leftOut + "1 carried file no image text names" + unused, 1},
      {"below version 700, with a definition no insertion reaches",
       [&] {
         JwwBuilder b = Carrying({photo, u"loose.png"}, 10);
         zv::TEntJwwBlockDef def{};
         def.strName = u"unused";
         return b.beginDef(def).endDef();
       },
       "-f unlimited", {"--version", "600"}, 0,
       leftOut + "2 carried files (version 600 holds none), 1 block definition no insertion reaches" +
           unused, 0},
  };
  for (const auto& t : table) {
    zv::test::TempFolder in, out, tmp;
    in.Write("in.jww", Bytes(t.drawing().build()));
    out.Write("target.jww", "old");
    const Result r = Save(t.limit, QStringList{in.File("in.jww"), out.File("target.jww")} + t.more,
                          tmp.Path());
    QVERIFY2(r.exit == t.exit, t.name);
    const QByteArray err = t.err.isEmpty() ? "" : "zv-save: " + t.err + "\n";
    QVERIFY2(r.err == err, qPrintable(QString::fromUtf8(t.name) + ": " + r.err));
    QVERIFY2(Listing(out.Path()) == QStringList{"target.jww"}, t.name);
    QVERIFY2(Listing(tmp.Path()).isEmpty(), t.name);
    if (t.carried < 0)
      QVERIFY2(out.Read("target.jww") == "old", t.name);
    else
      QVERIFY2(CarriedIn(out.Read("target.jww")) == t.carried, t.name);
  }
}

// Under every open-file limit a drawing of 40 carried files is written
// whole or not at all: zv-save counts the descriptors free before it reads
// and refuses, saying so, where fewer are free than it holds open at once;
// every other limit writes all 40 (the writer holds one carried file open
// at a time). zv-save starts with descriptors 0 to 2 alone, whatever the
// test's caller left open.
void SaveCarriedTest::anyOpenFileLimitWritesEveryFileOrNothing() {
  zv::test::TempFolder in;
  in.Write("in.jww", Bytes(Carrying(Forty(), 100).build()));
  int refused = 0, whole = 0;
  for (int n = 3; n <= 30; ++n) {
    zv::test::TempFolder out, tmp;
    out.Write("target.jww", "old");
    const QStringList args{in.File("in.jww"), out.File("target.jww")};
    const Result r = Save(QStringLiteral("-n %1").arg(n), args, tmp.Path());
    if (r.exit == 127) continue;  // the loader had no room
    const QString at = QStringLiteral("limit %1: ").arg(n) + r.err;
    QVERIFY2(Listing(out.Path()) == QStringList{"target.jww"}, qPrintable(at));
    QVERIFY2(Listing(tmp.Path()).isEmpty(), qPrintable(at));
    if (r.err.startsWith(QStringLiteral("zv-save: the open-file limit (%1) leaves ").arg(n).toUtf8())) {
      // Said on one line; the leak check at exit may fail too, with status 1.
      QVERIFY2(r.exit == 2 || r.exit == 1, qPrintable(at));
      QVERIFY2(r.err.split('\n').first().endsWith(" 3 are needed"), qPrintable(at));
      QVERIFY2(out.Read("target.jww") == "old", qPrintable(at));
      ++refused;
    } else {
      QVERIFY2(r.exit == 0 && r.err.isEmpty(), qPrintable(at));
      QVERIFY2(CarriedIn(out.Read("target.jww")) == 40, qPrintable(at));
      ++whole;
    }
  }
  QVERIFY(refused > 0 && whole > 0);
}

QTEST_GUILESS_MAIN(SaveCarriedTest)
#include "save_carried_test.moc"
