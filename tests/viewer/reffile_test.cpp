// "Jw_win.jwf" and the text-reference file: the line rules, Shift-JIS text,
// and how the window finds both files at start-up in any letter case.
#include "ProgramFolder.h"

#include "kernel/UnitVal.h"
#include "viewer/RefFile.h"
#include "viewer/Unit1.h"

#include <QtTest>

#include <optional>

using zv::TForm1;
using zv::test::ProgramFolder;
using zv::test::UserFolders;

namespace {

// Views the QByteArray's bytes as the unsigned span the RefFile functions take, without copying
// them, so the span is only good while b lives and is not changed.
std::span<const uint8_t> Bytes(const QByteArray& b) {
  return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size())};
}

// Renders the global reference list as "key=value" strings, in list order, so a single QCOMPARE
// checks keys, values and order together; only the first RefListN entries are read, so the count
// must match the vector.
QStringList RefListText() {
  QStringList out;
  for (int i = 0; i < zv::RefListN; ++i)
    out << QString::fromStdU16String(zv::RefList[i].s1) + "=" +
               QString::fromStdU16String(zv::RefList[i].s2);
  return out;
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class RefFileTest : public QObject {
  Q_OBJECT
 private slots:
  // Empties the user folders after each test, so a Jw_win.jwf written there by one test is not
  // found by the next window.
  void cleanup() { user_.Clear(); }
  void jwfNamesTheReferenceFile_data();
  void jwfNamesTheReferenceFile();
  void referenceLinesAreTakenByTheKeyRules();
  void referenceFileNamedInUpperCaseIsFoundAtStartUp();
  void referenceFileWithAFolderIsFoundInAnyCase();
  void windowsFolderSeparatorsAreFolders();
  void jwfInTheUserSettingsFolderIsUsed();
  void missingReferenceFileLeavesTheListEmpty();
  void emptyRefFileKeepsTheList();

 private:
  UserFolders user_;
};

// Each row is the raw bytes of a .jwf file and the name JwfRefFileName must return, upper-cased,
// or none; the rows pin the key rules: any letter case, leading blanks allowed, at most one blank
// before "=", blanks and tabs trimmed from the value, the first matching line wins, a line
// beginning with END in any case stops the search, and CR alone ends a line.
void RefFileTest::jwfNamesTheReferenceFile_data() {
  QTest::addColumn<QByteArray>("jwf");
  QTest::addColumn<std::optional<QString>>("name");
  const std::optional<QString> none;
  QTest::newRow("lower case, blanks around") << QByteArray("[x]\n  ref_file = myref.txt  \n")
                                             << std::optional<QString>("MYREF.TXT");
  QTest::newRow("without the blank") << QByteArray("REF_FILE=  x \t\r\n") << std::optional<QString>("X");
  QTest::newRow("two blanks do not match") << QByteArray("REF_FILE  = x\n") << none;
  QTest::newRow("END ends the search") << QByteArray("a\nENDING\nREF_FILE=x\n") << none;
  QTest::newRow("end in lower case") << QByteArray(" end\nREF_FILE=x\n") << none;
  // A matching line with nothing after "=" is a found, empty name, not none, and the later
  // REF_FILE=x is never reached.
  QTest::newRow("nothing after the key") << QByteArray("REF_FILE =\nREF_FILE=x\n") << std::optional<QString>("");
  QTest::newRow("first line wins") << QByteArray("REF_FILE=a\nREF_FILE=b\n") << std::optional<QString>("A");
  QTest::newRow("CR line ends") << QByteArray("x\rREF_FILE=c") << std::optional<QString>("C");
  QTest::newRow("Shift-JIS path") << QByteArray("REF_FILE=/d/\x8e\x51\x8f\xc6.txt\n")
                                  << std::optional<QString>(QStringLiteral("/D/参照.TXT"));
  QTest::newRow("no such line") << QByteArray("[Jw_win]\nOTHER=1\n") << none;
  QTest::newRow("empty file") << QByteArray() << none;
}

void RefFileTest::jwfNamesTheReferenceFile() {
  QFETCH(QByteArray, jwf);
  QFETCH(std::optional<QString>, name);
  const auto got = zv::JwfRefFileName(Bytes(jwf));
  // Comparing has_value first keeps a found empty name apart from no name at all.
  QCOMPARE(got.has_value(), name.has_value());
  if (got) QCOMPARE(QString::fromStdU16String(*got), *name);
}

void RefFileTest::referenceLinesAreTakenByTheKeyRules() {
  // The list and its count are globals that keep entries across tests, and RefListAppend adds to
  // what is there, so both are emptied first.
  zv::RefList.clear();
  zv::RefListN = 0;
  zv::RefListAppend(Bytes(
      "%%A\tval\n"
      "%%B C\tblank in the key\n"
      "%%\x81\x40\tideographic space in the key\n"
      "ABC\tnot a reference\n"
      "%%\t\n"
      "%%V\t a\tb \n"
      "no tab at all\n"
      "\t%%x\n"
      "%%D\tfirst\r\n"
      "%%D\tsecond\r\n"
      "%%J\t\x93\xfa\x96\x7b\r"
      "%%E\tx\x01y"));
  // Kept lines begin with "%%" and have a tab; the key before the tab holds no blank of either
  // kind. Tabs and control bytes inside the value are dropped while blanks stay (" a\tb " gives "
  // ab "), an empty key and value is kept, repeated keys stay in order, and CRLF, lone CR and a
  // last line without an end all count as lines.
  QCOMPARE(RefListText(), QStringList({"%%A=val", "%%=", "%%V= ab ", "%%D=first", "%%D=second",
                                       QStringLiteral("%%J=日本"), "%%E=xy"}));
  // Checks that the count the list is read by matches the vector.
  QCOMPARE(zv::RefList.size(), size_t(zv::RefListN));
}

// The file names MyRef.txt but only myref.txt exists, and JW_WIN.JWF is in capitals, so both are
// looked up without regard to case; closing the window empties the global list and count.
void RefFileTest::referenceFileNamedInUpperCaseIsFoundAtStartUp() {
  ProgramFolder dir;
  dir.Write("JW_WIN.JWF", "[Jw_win]\r\nref_file = MyRef.txt\r\n");
  dir.Write("myref.txt", "%%NAME\t\x8e\x51\x8f\xc6\n");
  TForm1 form(dir.Exe());
  QCOMPARE(form.ref_file, u"MYREF.TXT");
  QCOMPARE(RefListText(), QStringList({QStringLiteral("%%NAME=参照")}));
  form.close();
  QCOMPARE(zv::RefListN, 0);
  QVERIFY(zv::RefList.empty());
}

// The value is an absolute path into another folder, stored upper-cased in ref_file, so the
// folders of the path are matched without case as well as the file name.
void RefFileTest::referenceFileWithAFolderIsFoundInAnyCase() {
  ProgramFolder dir, refs;
  refs.Write("Sub/Ref.txt", "%%K\tv\n");
  dir.Write("Jw_win.jwf", "REF_FILE=" + refs.File("Sub/Ref.txt").toUtf8() + "\n");
  TForm1 form(dir.Exe());
  QCOMPARE(form.ref_file, refs.File("Sub/Ref.txt").toUpper().toStdU16String());
  QCOMPARE(RefListText(), QStringList({"%%K=v"}));
  form.close();
}

void RefFileTest::windowsFolderSeparatorsAreFolders() {
  ProgramFolder dir, refs;
  refs.Write("Sub/Ref.txt", "%%W\tw\n");
  QByteArray windowsPath = refs.File("Sub/Ref.txt").toUtf8();
  windowsPath.replace('/', '\\');
  dir.Write("Jw_win.jwf", "REF_FILE=" + windowsPath + "\n");
  TForm1 form(dir.Exe());
  QCOMPARE(RefListText(), QStringList({"%%W=w"}));
  form.close();
}

void RefFileTest::jwfInTheUserSettingsFolderIsUsed() {
  ProgramFolder dir;
  user_.Write("config/zemlovar/Jw_win.jwf", "REF_FILE=ref.txt\n");
  dir.Write("ref.txt", "%%U\tuser\n");
  {
    TForm1 form(dir.Exe());
    QCOMPARE(RefListText(), QStringList({"%%U=user"}));
    form.close();
  }
  dir.Write("Jw_win.jwf", "REF_FILE=other.txt\n");  // the program folder comes first
  {
    TForm1 form(dir.Exe());
    QCOMPARE(form.ref_file, u"OTHER.TXT");
    QCOMPARE(zv::RefListN, 0);
    form.close();
  }
}

void RefFileTest::missingReferenceFileLeavesTheListEmpty() {
  ProgramFolder dir;
  dir.Write("Jw_win.jwf", "REF_FILE=gone.txt\n");
  TForm1 form(dir.Exe());
  zv::RefList.push_back({u"%%OLD", u"x"});
  zv::RefListN = 1;
  // The list is filled after start-up, so this second RefFileOpen is what empties it when the
  // named file cannot be opened.
  form.RefFileOpen();  // as a load does: the file is missing, so the list empties
  QCOMPARE(zv::RefListN, 0);
  QVERIFY(zv::RefList.empty());
  form.close();
}

void RefFileTest::emptyRefFileKeepsTheList() {
  ProgramFolder dir;
  // No Jw_win.jwf exists in either folder, so RefFileOpen has no file named and, unlike a missing
  // file, leaves the existing entry as it was.
  TForm1 form(dir.Exe());
  zv::RefList.push_back({u"%%OLD", u"x"});
  zv::RefListN = 1;
  form.RefFileOpen();
  QCOMPARE(RefListText(), QStringList({"%%OLD=x"}));
  form.close();
}

QTEST_MAIN(RefFileTest)
#include "reffile_test.moc"
