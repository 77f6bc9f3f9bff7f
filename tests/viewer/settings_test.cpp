// The settings file: first start, a hand-edited file, value handling, the
// locale's decimal separator, restoring the window at the next start, texts
// in other encodings, files that cannot be read or written, and where the
// file goes when the program folder is read-only.
#include "ViewerHarness.h"

#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "viewer/Unit1.h"

#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

using zv::TForm1;
using zv::test::ProgramFolder;
using zv::test::Settle;
using zv::test::ShowExposed;
using zv::test::UserFolders;

namespace {

// The exact bytes written at close after a first start: sections in the order Form, File, Disp,
// each followed by a blank line, with ZFold set to the folder given; the tests compare whole files
// against it, so any change in key order or spacing shows.
QByteArray Defaults(const QString& folder) {
  return "[Form]\nF1_X=0\nF1_Y=0\nF1_W=320\nF1_H=240\n\n"
         "[File]\nZFold=" + folder.toUtf8() + "\n\n"
         "[Disp]\nCol1=-1\nCol2=-1\nOpa1=0.5\nOpa2=0.5\n\n";
}

// What lstat tells of a path: a file written or replaced differs in one of them.
auto Stamp(const QString& path) {
  // lstat stamps the path itself, so a fifo or link is not followed; its result is not checked,
  // and a failed call leaves these fields zeroed. A replacement by rename changes the inode, and a
  // write in place changes the size or the nanosecond time.
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return std::make_tuple(st.st_ino, st.st_mode, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT
 private slots:
  // The user folders are shared by all test functions; emptying them after each keeps a settings
  // file one test writes there from reaching the next.
  void cleanup() { user_.Clear(); }
  void firstStartCreatesAnEmptyFileAndWritesTheDefaultsAtClose();
  void messyFileIsCleanedAtStartAndKeysWrittenInPlaceAtClose();
  void valuesAreTakenAsTheSettingsSay_data();
  void valuesAreTakenAsTheSettingsSay();
  void colourIndexIsAppliedWithoutARedraw();
  void floatsUseTheLocaleDecimalSeparator();
  void secondStartRestoresBoundsColoursAndOpacities();
  void editsMadeDuringTheRunSurviveTheClose();
  void textsKeepTheirBytes();
  void unreadableSettingsFileIsLeftAsItIs_data();
  void unreadableSettingsFileIsLeftAsItIs();
  void unwritableSettingsFileDoesNotStopStartUp();
  void readOnlyProgramFolderUsesTheUserFolders();

 private:
  UserFolders user_;
};

// At first start the settings file is created empty and the defaults go only to the window
// (position 0,0, 320 by 240, no colour as -1, opacities 0.5); nothing is written into the file
// until close.
void SettingsTest::firstStartCreatesAnEmptyFileAndWritesTheDefaultsAtClose() {
  ProgramFolder dir;
  TForm1 form(dir.Exe());
  QCOMPARE(form.IniFile, dir.File("zemlovar.ini").toStdU16String());
  QVERIFY(dir.Exists("zemlovar.ini"));
  QCOMPARE(dir.Read("zemlovar.ini"), QByteArray());
  QCOMPARE(form.pos(), QPoint(0, 0));
  QCOMPARE(form.size(), QSize(320, 240));
  QCOMPARE(form.ColorComboBox1->currentIndex(), -1);
  QCOMPARE(form.ColorComboBox2->currentIndex(), -1);
  QCOMPARE(form.SmallScrollBar1->Value(), 0.5);
  QCOMPARE(form.Layout2->Opacity(), 0.5);
  form.close();
  QCOMPARE(dir.Read("zemlovar.ini"), Defaults(dir.Path()));
}

// At start comments, blank lines and lines before the first section are dropped, CRLF becomes LF,
// blanks around keys and values are trimmed, and unknown keys and junk lines stay in their
// section; the cleaned text is written back at once. Keys are matched without case, so col1 gives
// index 7. At close known keys are rewritten in place in the program's spelling, missing ones are
// appended to their section, and the absent File section is added last.
void SettingsTest::messyFileIsCleanedAtStartAndKeysWrittenInPlaceAtClose() {
  ProgramFolder dir;
  dir.Write("zemlovar.ini",
            "; written by hand\r\nstray=1\r\n\r\n"
            "[Disp]\r\n  col1 = 7  \r\nFoo=bar\r\n; another comment\r\n\r\n"
            "[Form]\r\n  f1_w = 400  \r\nJunk line\r\n");
  TForm1 form(dir.Exe());
  QCOMPARE(dir.Read("zemlovar.ini"),
           QByteArray("[Disp]\ncol1=7\nFoo=bar\n\n[Form]\nf1_w=400\nJunk line\n\n"));
  QCOMPARE(form.width(), 400);
  QCOMPARE(form.ColorComboBox1->currentIndex(), 7);
  form.close();
  QCOMPARE(dir.Read("zemlovar.ini"),
           "[Disp]\nCol1=7\nFoo=bar\nCol2=-1\nOpa1=0.5\nOpa2=0.5\n\n"
           "[Form]\nF1_W=400\nJunk line\nF1_X=0\nF1_Y=0\nF1_H=240\n\n"
           "[File]\nZFold=" + dir.Path().toUtf8() + "\n\n");
}

// Rows show the value rules: opacity clamped to 0..1 and "-0" written as 0, while text, empty,
// infinite or grouped numbers fall back to 0.5; a colour index outside -1..147 becomes -1 and "$A"
// is read as hex 10; a width that is not a number takes 320, a height of 3 is raised to 120, and
// ZFold is kept even when empty.
void SettingsTest::valuesAreTakenAsTheSettingsSay_data() {
  QTest::addColumn<QByteArray>("line");      // in [Disp], [Form] or [File]
  QTest::addColumn<QByteArray>("written");   // the key's line after close
  QTest::newRow("exact opacity") << QByteArray("Opa1=0.12345") << QByteArray("Opa1=0.12345");
  QTest::newRow("tiny opacity") << QByteArray("Opa2=0.000001") << QByteArray("Opa2=0.000001");
  QTest::newRow("opacity not a number") << QByteArray("Opa1=abc") << QByteArray("Opa1=0.5");
  QTest::newRow("opacity empty") << QByteArray("Opa1=") << QByteArray("Opa1=0.5");
  QTest::newRow("opacity too big") << QByteArray("Opa2=7") << QByteArray("Opa2=1");
  QTest::newRow("opacity negative zero") << QByteArray("Opa2=-0") << QByteArray("Opa2=0");
  QTest::newRow("opacity infinite") << QByteArray("Opa1=inf") << QByteArray("Opa1=0.5");
  QTest::newRow("opacity grouped") << QByteArray("Opa1=1,000.5") << QByteArray("Opa1=0.5");
  QTest::newRow("colour beyond the list") << QByteArray("Col1=148") << QByteArray("Col1=-1");
  QTest::newRow("colour below none") << QByteArray("Col2=-2") << QByteArray("Col2=-1");
  QTest::newRow("colour Null") << QByteArray("Col2=147") << QByteArray("Col2=147");
  QTest::newRow("colour in hex") << QByteArray("Col1=$A") << QByteArray("Col1=10");
  QTest::newRow("width not a number") << QByteArray("F1_W=wide") << QByteArray("F1_W=320");
  QTest::newRow("height too small") << QByteArray("F1_H=3") << QByteArray("F1_H=120");
  QTest::newRow("folder present but empty") << QByteArray("ZFold=") << QByteArray("ZFold=");
  QTest::newRow("folder kept") << QByteArray("ZFold=/x/y") << QByteArray("ZFold=/x/y");
}

void SettingsTest::valuesAreTakenAsTheSettingsSay() {
  QFETCH(QByteArray, line);
  QFETCH(QByteArray, written);
  ProgramFolder dir;
  // The key's prefix picks the section it is read from, so each row's line lands where the program
  // looks for it.
  const QByteArray section = line.startsWith("F1_") ? "[Form]" : line.startsWith("ZFold") ? "[File]" : "[Disp]";
  dir.Write("zemlovar.ini", section + "\n" + line + "\n");
  {
    // The window is destroyed inside the block, after close has written the file, before the file
    // is read.
    TForm1 form(dir.Exe());
    form.close();
  }
  // Matching a whole line keeps "Opa1=0.5" from being taken as a part of a longer value.
  const QList<QByteArray> lines = dir.Read("zemlovar.ini").split('\n');
  QVERIFY2(lines.contains(written), dir.Read("zemlovar.ini").constData());
}

// Col2=7 from the file sets the combo box to Black without the ClosePopup signal that makes the
// window draw again, so nothing is drawn: no status label, no layer bitmaps, and the second layer
// image still white at (5,5).
void SettingsTest::colourIndexIsAppliedWithoutARedraw() {
  ProgramFolder dir;
  dir.Write("zemlovar.ini", "[Disp]\nCol2=7\n");
  TForm1 form(dir.Exe());
  QSignalSpy closed(form.ColorComboBox2, &zv::TColorComboBox::ClosePopup);
  ShowExposed(form);
  QCOMPARE(form.ColorComboBox2->currentIndex(), 7);
  QCOMPARE(form.ColorComboBox2->currentText(), QStringLiteral("Black"));
  QCOMPARE(form.ColorComboBox2->Color(), 0xFF000000u);
  Settle();  // a close event the start-up or the show queued would have come by now
  QCOMPARE(closed.count(), 0);
  QVERIFY(form.Label2->text().isEmpty());
  QVERIFY(form.RepBmp1.isNull() && form.RepBmp2.isNull());  // no full draw, only the repaint
  QCOMPARE(form.im2().pixel(5, 5), 0xFFFFFFFFu);
  form.close();
}

// Floats are read and written with the default QLocale; in German "0,25" is read, "0.75" is not a
// number and falls back to 0.5, and both are written back with a comma. The default is restored
// before the file is checked.
void SettingsTest::floatsUseTheLocaleDecimalSeparator() {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ProgramFolder dir;
  dir.Write("zemlovar.ini", "[Disp]\nOpa1=0,25\nOpa2=0.75\n");
  {
    TForm1 form(dir.Exe());
    QCOMPARE(form.SmallScrollBar1->Value(), 0.25);
    QCOMPARE(form.SmallScrollBar2->Value(), 0.5);  // "." is not the decimal separator here
    form.close();
  }
  QLocale::setDefault(saved);
  const QByteArray text = dir.Read("zemlovar.ini");
  QVERIFY2(text.contains("Opa1=0,25\nOpa2=0,5\n"), text.constData());
}

// Index 119 is the one named Red. The drawing area takes the window's full width and its height
// less 74 pixels (300 gives 226), and the globals ViewW and ViewH follow the area's size.
void SettingsTest::secondStartRestoresBoundsColoursAndOpacities() {
  ProgramFolder dir;
  {
    TForm1 form(dir.Exe());
    form.move(30, 40);
    form.resize(400, 300);
    form.ColorComboBox1->setCurrentIndex(119);
    form.SmallScrollBar1->SetValue(0.3);
    form.SmallScrollBar2->SetValue(0.9);
    form.close();
  }
  TForm1 form(dir.Exe());
  QCOMPARE(form.pos(), QPoint(30, 40));
  QCOMPARE(form.size(), QSize(400, 300));
  QCOMPARE(form.ColorComboBox1->currentText(), QStringLiteral("Red"));
  QCOMPARE(form.ColorComboBox2->currentIndex(), -1);
  QCOMPARE(form.Layout1->Opacity(), 0.3);
  QCOMPARE(form.Layout2->Opacity(), 0.9);
  QCOMPARE(form.Layout1->size(), QSize(400, 226));
  QCOMPARE(zv::ViewW, 400.0);
  QCOMPARE(zv::ViewH, 226.0);
  form.close();
}

// The file is replaced while the window runs; at close the program merges into the file as it is
// then, so the comment is dropped, the foreign section is kept first and its own sections follow.
void SettingsTest::editsMadeDuringTheRunSurviveTheClose() {
  ProgramFolder dir;
  TForm1 form(dir.Exe());
  dir.Write("zemlovar.ini", "; note\n[Other]\nKey=kept\n");
  form.close();
  const QByteArray text = dir.Read("zemlovar.ini");
  QVERIFY2(text.startsWith("[Other]\nKey=kept\n\n[Form]\n"), text.constData());
}

// A value in a non-UTF-8 encoding keeps its bytes through the start-up rewrite, the conversion
// into ZFolder and back to a path, and the write at close; only the line ends change.
void SettingsTest::textsKeepTheirBytes() {
  ProgramFolder dir;
  const QByteArray folder("/data/\x90\x7D\x96\xCA/");  // Shift-JIS, written on Windows
  dir.Write("zemlovar.ini", "[File]\r\nZFold=" + folder + "\r\n");
  {
    TForm1 form(dir.Exe());
    QCOMPARE(dir.Read("zemlovar.ini"), "[File]\nZFold=" + folder + "\n\n");
    QCOMPARE(QByteArray::fromStdString(zv::ToPath(form.ZFolder).native()), folder);
    form.close();
  }
  const QByteArray text = dir.Read("zemlovar.ini");
  QVERIFY2(text.startsWith("[File]\nZFold=" + folder + "\n\n[Form]\n"), text.constData());
}

// Each row is one way the file cannot be read and the text the warning must end with.
void SettingsTest::unreadableSettingsFileIsLeftAsItIs_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("why");
  QTest::newRow("fifo") << "fifo" << "not a plain file";
  QTest::newRow("folder") << "folder" << "not a plain file";
  QTest::newRow("above the limit") << "big" << "larger than";
  QTest::newRow("write only") << "write only" << "Permission denied";
}

void SettingsTest::unreadableSettingsFileIsLeftAsItIs() {
  QFETCH(QString, kind);
  QFETCH(QString, why);
  // Root passes the permission check, so the write-only row would read the file and not warn.
  if (kind == "write only" && ::geteuid() == 0) QSKIP("root reads any file");
  ProgramFolder dir;
  const QString ini = dir.File("zemlovar.ini");
  const QByteArray text = "[Form]\nF1_W=400\n";
  if (kind == "fifo") QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0644) == 0);
  if (kind == "folder") QVERIFY(QDir().mkpath(ini));
  if (kind == "big" || kind == "write only") dir.Write("zemlovar.ini", text);
  if (kind == "big") QVERIFY(QFile::resize(ini, zv::MemIniFile::kMaxFileSize + 1));  // sparse
  if (kind == "write only")
    QVERIFY(QFile::setPermissions(ini, QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
  const auto before = Stamp(ini);

  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("^zemlovar: cannot read the settings file " +
                                          QRegularExpression::escape(ini) + ": " + why));
  // Any second warning about the settings file fails the test, so the file is neither read nor
  // written later, even at close.
  QTest::failOnWarning(QRegularExpression("settings file"));  // said once, nothing written
  {
    TForm1 form(dir.Exe());
    QCOMPARE(form.width(), 320);
    form.resize(500, 300);
    form.close();
  }
  // The window is resized before close, so an unchanged stamp shows that close did not write the
  // file.
  QCOMPARE(Stamp(ini), before);
  // Read permission is given back so the original text can be checked under the sparse size or the
  // removed permission.
  if (kind == "write only") QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner));
  if (kind == "big" || kind == "write only") QVERIFY(dir.Read("zemlovar.ini").startsWith(text));
}

// A dangling link counts as no file: the writer follows it, into a folder
// that is not there.
void SettingsTest::unwritableSettingsFileDoesNotStopStartUp() {
  ProgramFolder dir;
  // The settings path is a link into a folder that does not exist, so each write fails with a
  // warning while start-up carries on, creating the global attributes and both TEMP folders, and
  // close frees and removes them.
  QVERIFY(QFile::link(dir.File("gone/zemlovar.ini"), dir.File("zemlovar.ini")));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the settings file"));
  TForm1 form(dir.Exe());
  QVERIFY(zv::GAtt != nullptr);
  QVERIFY(dir.Exists("TEMP1") && dir.Exists("TEMP2"));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the settings file"));
  form.close();
  QVERIFY(zv::GAtt == nullptr);
  QVERIFY(!dir.Exists("TEMP1"));
}

void SettingsTest::readOnlyProgramFolderUsesTheUserFolders() {
  ProgramFolder dir;
  user_.Write("config/zemlovar/zemlovar.ini", "[Form]\nF1_W=333\n");
  // The folder of this path is never created, so the program folder cannot take the settings file
  // or the TEMP folders, and both go to the user config and cache folders.
  const QString exe = dir.File("installed/bin/zemlovar");  // a folder nobody can write to
  {
    TForm1 form(exe);
    QCOMPARE(form.IniFile, user_.File("config/zemlovar/zemlovar.ini").toStdU16String());
    QCOMPARE(form.width(), 333);
    QCOMPARE(zv::JwwData1->BindImageFolder, user_.File("cache/zemlovar/TEMP1/").toStdU16String());
    QVERIFY(user_.Exists("cache/zemlovar/TEMP1") && user_.Exists("cache/zemlovar/TEMP2"));
    form.close();
  }
  QVERIFY(!user_.Exists("cache/zemlovar/TEMP1"));
  QVERIFY(!dir.Exists("installed"));
  const QByteArray text = user_.Read("config/zemlovar/zemlovar.ini");
  // ZFold defaults to the executable's folder with a trailing slash even though that folder is
  // never created.
  QVERIFY2(text.contains("F1_W=333\n") && text.contains("ZFold=" + dir.File("installed/bin/").toUtf8()),
           text.constData());
}

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
