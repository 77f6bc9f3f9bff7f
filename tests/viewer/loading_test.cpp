// Opening the two drawings through the browse buttons and file lists: what
// joins a list, that a choice loads exactly once, files that are ignored, the
// partial-load message, the files a drawing carries, and what the drawing
// loaded last decides for both layers (background, extent, view).
#include "ViewerHarness.h"

#include "kernel/UnitGraAtt.h"

#include <QDir>

#include "platform/Files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using zv::test::Drawing;
using zv::test::Line;
using zv::test::View;
using zv::test::Viewer;

namespace {

const QString kPartial =
    QStringLiteral("メモリオーバー又はファイルが欠損しています。途中までのデータを開きます。");

QStringList Entries(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}

zv::test::JwwBuilder Lines(int n, double len = 100) {
  auto b = Drawing();
  for (int i = 0; i < n; ++i) b.line(Line(0, i, len, i));
  return b;
}

}  // namespace

class LoadingTest : public QObject {
  Q_OBJECT
 private slots:
  void twoDrawingsThroughTheFileLists();
  void eachChoiceLoadsExactlyOnce();
  void choosingTheSelectedFileReadsItAnew();
  void entriesAreComparedUpperCased();
  void ignoredFilesLeaveTheDrawingLoaded();
  void aNameQtShowsOtherwiseLoadsTheOneFileItCanBe();
  void truncatedFileShowsTheMessageOnceAndIsDrawn();
  void carriedFilesAreUnpackedAndRemovedOnReloadAndClose();
  void damagedCarriedFileDoesNotStopTheLoad();
  void refusedCarriedNamesAreSaidOncePerLoad();
  void referenceFileIsReadFromTheDrawingsFolder();
  void drawingLoadedLastSetsTheBackgroundOfBothLayers();
  void drawingOneIsFittedDrawingTwoKeepsTheView();
};

void LoadingTest::twoDrawingsThroughTheFileLists() {
  Viewer v;
  const QString a = v.Save("a.jww", Lines(2));
  const QString b = v.Save("b.jww", Lines(3));
  v.Choose(1, a);
  QCOMPARE(Entries(v.form->ComboBox1), QStringList{a});
  QCOMPARE(v.form->ComboBox1->currentIndex(), 0);
  QCOMPARE(v.form->LoadCount(), 1);
  QCOMPARE(zv::JwwData1->EntLineN, 2);
  QCOMPARE(QString::fromStdU16String(zv::CurFileName), a);
  QCOMPARE(v.form->JwType, 3);
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));

  v.Choose(2, b);
  QCOMPARE(Entries(v.form->ComboBox2), QStringList{b});
  QCOMPARE(v.form->LoadCount(), 2);
  QCOMPARE(zv::JwwData2->EntLineN, 3);
  QCOMPARE(zv::JwwData1->EntLineN, 2);
  QCOMPARE(QString::fromStdU16String(zv::CurFileName), b);
  QCOMPARE(Entries(v.form->ComboBox1), QStringList{a});
  QVERIFY(v.messages.isEmpty());
}

void LoadingTest::eachChoiceLoadsExactlyOnce() {
  Viewer v;
  const QString a = v.Save("a.jww", Lines(1));
  const QString b = v.Save("b.jww", Lines(2));
  v.Choose(1, a);
  v.Choose(1, b);
  QCOMPARE(Entries(v.form->ComboBox1), (QStringList{a, b}));
  QCOMPARE(v.form->ComboBox1->currentIndex(), 1);
  QCOMPARE(v.form->LoadCount(), 2);
  QCOMPARE(zv::JwwData1->EntLineN, 2);
  // The dialog opens on the selected entry.
  v.Choose(1, a);
  QCOMPARE(QDir(v.dialogFolder), QDir(v.drawings.Path()));
  QCOMPARE(v.dialogFile, QStringLiteral("b.jww"));
  QCOMPARE(Entries(v.form->ComboBox1), (QStringList{a, b}));
  QCOMPARE(v.form->ComboBox1->currentIndex(), 0);
  QCOMPARE(v.form->LoadCount(), 3);
  QCOMPARE(zv::JwwData1->EntLineN, 1);
  // Cancelling changes nothing.
  v.Choose(1, QString());
  QCOMPARE(v.form->LoadCount(), 3);
  // Picking an entry of the list loads it.
  v.form->ComboBox1->setCurrentIndex(1);
  QCOMPARE(v.form->LoadCount(), 4);
  QCOMPARE(zv::JwwData1->EntLineN, 2);
  // The first choice into the empty second list also loads once; its
  // dialog does not offer the file of list 1.
  v.Choose(2, b);
  QCOMPARE(v.dialogFile, QString());
  QCOMPARE(v.form->LoadCount(), 5);
  QCOMPARE(v.form->ComboBox2->currentIndex(), 0);
}

void LoadingTest::choosingTheSelectedFileReadsItAnew() {
  Viewer v;
  const QString a = v.Save("a.jww", Lines(1));
  v.Choose(1, a);
  QCOMPARE(zv::JwwData1->EntLineN, 1);
  v.Save("a.jww", Lines(4));  // changed on disk
  v.Choose(1, a);
  QCOMPARE(v.form->LoadCount(), 2);
  QCOMPARE(zv::JwwData1->EntLineN, 4);
  QCOMPARE(v.form->ComboBox1->count(), 1);
}

// A chosen path that differs from an entry only in letter case is that
// entry; when the entry is selected, the chosen path itself is read.
void LoadingTest::entriesAreComparedUpperCased() {
  Viewer v;
  const QString lower = v.Save("plan.jww", Lines(1));
  const QString upper = v.Save("PLAN.JWW", Lines(2));
  const QString other = v.Save("other.jww", Lines(3));
  v.Choose(1, lower);
  v.Choose(1, upper);
  QCOMPARE(Entries(v.form->ComboBox1), QStringList{lower});
  QCOMPARE(v.form->LoadCount(), 2);
  QCOMPARE(QString::fromStdU16String(zv::CurFileName), upper);
  QCOMPARE(zv::JwwData1->EntLineN, 2);
  v.Choose(1, other);
  v.Choose(1, upper);  // selects the entry, which is then loaded
  QCOMPARE(Entries(v.form->ComboBox1), (QStringList{lower, other}));
  QCOMPARE(v.form->ComboBox1->currentIndex(), 0);
  QCOMPARE(v.form->LoadCount(), 4);
  QCOMPARE(QString::fromStdU16String(zv::CurFileName), lower);
}

void LoadingTest::ignoredFilesLeaveTheDrawingLoaded() {
  Viewer v;
  const QString a = v.Save("a.jww", Lines(2));
  v.Choose(1, a);
  const qint64 drawn = v.form->RepBmp1.cacheKey();  // a full draw stores new copies
  const QString bak = v.Save("plan.jww.bak", Lines(5));
  const QString text = v.drawings.File("notes.jww");
  v.drawings.Write("notes.jww", "JwwData. but not a drawing");
  auto version = Lines(5);
  auto bytes = version.build();
  bytes[8] = 0xC8;  // version 200
  bytes[9] = 0;
  const QString old = v.drawings.File("old.jww");
  zv::test::WriteBytes(old, bytes);
  // A name in bytes that are no UTF-8 ("\x83e.jww"), which the dialog shows
  // and gives back with U+FFFD: that is another file's name. Qt cannot
  // remove the file with its folder, so it goes here.
  const struct Sjis {
    std::string path;
    ~Sjis() { std::remove(path.c_str()); }
  } sjis{v.drawings.File("").toStdString() + "\x83" "e.jww"};
  const auto sjisBytes = Lines(6).build();
  std::ofstream(sjis.path, std::ios::binary)
      .write(reinterpret_cast<const char*>(sjisBytes.data()),
             static_cast<std::streamsize>(sjisBytes.size()));
  const QString shown = v.Save(QStringLiteral("\uFFFDe.jww"), Lines(7));
  for (const QString& path : {bak, text, old, v.drawings.File("missing.jww"), shown}) {
    v.Choose(1, path);
    QCOMPARE(v.form->ComboBox1->currentText(), path);  // joins the list and is selected
    QCOMPARE(v.form->LoadCount(), 1);
    QCOMPARE(zv::JwwData1->EntLineN, 2);
    QCOMPARE(QString::fromStdU16String(zv::CurFileName), a);
    QCOMPARE(v.form->RepBmp1.cacheKey(), drawn);
  }
  QCOMPARE(v.form->ComboBox1->count(), 6);
  QVERIFY(v.messages.isEmpty());
}

// A folder and a file named in Shift-JIS bytes, which the dialog shows and
// gives back with U+FFFD: the one file in that place that Qt shows so is
// loaded by its exact name, and joins the list under it.
void LoadingTest::aNameQtShowsOtherwiseLoadsTheOneFileItCanBe() {
  namespace fs = std::filesystem;
  Viewer v;
  const fs::path folder = fs::path(v.drawings.File("").toStdString()) / "\x90}\x96\xca";
  const struct Remove {
    fs::path path;
    ~Remove() { fs::remove_all(path); }  // Qt cannot remove such names with its folder
  } remove{folder};
  fs::create_directory(folder);
  const fs::path file = folder / "\x83" "e.jww";
  const auto bytes = Lines(6).build();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  v.Choose(1, QString::fromUtf8(file.native()));  // as the dialog gives it
  QCOMPARE(v.form->LoadCount(), 1);
  QCOMPARE(zv::CurFileName, zv::FromPath(file));
  QCOMPARE(v.form->ComboBox1->currentText().toStdU16String(), zv::FromPath(file));
  QCOMPARE(zv::JwwData1->EntLineN, 6);
}

void LoadingTest::truncatedFileShowsTheMessageOnceAndIsDrawn() {
  Viewer v;
  auto whole = Lines(50, 150).build();
  const size_t stream = Lines(0).build().size();
  whole.resize(stream + (whole.size() - stream) / 2);
  const QString cut = v.drawings.File("cut.jww");
  zv::test::WriteBytes(cut, whole);
  v.Choose(1, cut);
  QCOMPARE(v.messages, QStringList{kPartial});
  QVERIFY(zv::JwwData1->EntLineN > 0 && zv::JwwData1->EntLineN < 50);
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  // The lines that were read are drawn.
  QVERIFY(v.Near(1, Viewer::PixelOf(75, 0), 0xFF000000u));

  v.Choose(2, v.Save("whole.jww", Lines(3)));
  QCOMPARE(v.messages.size(), 1);
}

void LoadingTest::carriedFilesAreUnpackedAndRemovedOnReloadAndClose() {
  const std::vector<uint8_t> png(300, 7), bmp(40, 9);
  auto carrying = Lines(1);
  carrying.carried(u"a.png.gz", zv::test::GzipBytes(png));
  carrying.carried(u"b.bmp", bmp);
  Viewer v;
  const QString with = v.Save("with.jww", carrying);
  const QString plain = v.Save("plain.jww", Lines(1));
  auto temp = [&](const char* folder) {
    return QDir(v.dir.File(folder)).entryList(QDir::Files, QDir::Name);
  };
  v.Choose(1, with);
  QCOMPARE(temp("TEMP1"), (QStringList{"a.png", "a.png.gz", "b.bmp"}));
  QCOMPARE(v.dir.Read("TEMP1/a.png").size(), 300);
  QVERIFY(temp("TEMP2").isEmpty());
  v.Choose(2, with);
  QCOMPARE(temp("TEMP2"), (QStringList{"a.png", "a.png.gz", "b.bmp"}));

  v.Choose(1, plain);  // reloading drawing 1 removes what it carried
  QVERIFY(temp("TEMP1").isEmpty());
  QCOMPARE(temp("TEMP2").size(), 3);
  v.Choose(1, with);
  QCOMPARE(temp("TEMP1").size(), 3);

  v.form->close();
  QVERIFY(!v.dir.Exists("TEMP1") && !v.dir.Exists("TEMP2"));
}

void LoadingTest::damagedCarriedFileDoesNotStopTheLoad() {
  auto b = Drawing(0x0000FF);  // red pen 1
  b.line(Line(0, 0, 100, 0));
  b.carried(u"bad.png.gz", std::vector<uint8_t>(64, 0x55));
  b.carried(u"good.png.gz", zv::test::GzipBytes(std::vector<uint8_t>(10, 1)));
  Viewer v;
  v.Choose(1, v.Save("damaged.jww", b));
  // Said once, with the count and the first file.
  QCOMPARE(v.messages.size(), 1);
  QVERIFY2(v.messages.front().contains(QStringLiteral("1 個")) &&
               v.messages.front().contains(QStringLiteral("bad.png.gz")),
           qPrintable(v.messages.front()));
  QCOMPARE(zv::GAtt->GetAttrColcol(1), 0xFFFF0000u);  // the load went on to the pens
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  QVERIFY(!v.dir.Exists("TEMP1/bad.png"));
  v.form->close();
  QVERIFY(!v.dir.Exists("TEMP1"));
}

// Carried files refused for their name are said in the one message of the
// load, beside those that could not be unpacked; nothing lands outside.
void LoadingTest::refusedCarriedNamesAreSaidOncePerLoad() {
  auto refused = Lines(1);
  zv::TEntJwwMoji image;
  image.str = u"^@BM%temp%sub/img0.bmp,40,40";
  refused.text(image);
  image.str = u"^@BM%temp%sub/img1.bmp,40,40";
  refused.text(image);
  refused.carried(u"%temp%sub/img0.bmp", std::vector<uint8_t>(20, 1));
  refused.carried(u"%temp%sub/img1.bmp", std::vector<uint8_t>(20, 2));
  auto both = refused;
  both.carried(u"bad.png.gz", std::vector<uint8_t>(64, 0x55));
  both.carried(u"../x.bmp", std::vector<uint8_t>(5, 3));
  Viewer v;
  v.Choose(1, v.Save("refused.jww", refused));
  QCOMPARE(v.messages,
           QStringList{QStringLiteral("同梱ファイル 2 個は名前が使えないため書き出しませんでした"
                                      "（最初のファイル: %temp%sub/img0.bmp）。画像なしで開きます。")});
  QVERIFY(v.Status().startsWith(QStringLiteral("描画完了：")));
  QCOMPARE(zv::JwwData1->EntMojiN, 2);

  v.Choose(2, v.Save("both.jww", both));
  QCOMPARE(v.messages.size(), 2);
  QCOMPARE(v.messages.back(),
           QStringLiteral("同梱ファイル 1 個を書き出せませんでした（最初のファイル: bad.png.gz）。"
                          "同梱ファイル 3 個は名前が使えないため書き出しませんでした"
                          "（最初のファイル: %temp%sub/img0.bmp）。画像なしで開きます。"));
  QVERIFY(!v.dir.Exists("x.bmp") && !v.dir.Exists("TEMP2/%temp%sub"));
}

void LoadingTest::referenceFileIsReadFromTheDrawingsFolder() {
  Viewer v([](Viewer& s) {
    s.dir.Write("Jw_win.jwf", "REF_FILE = ref.txt\nEND\n");
    s.dir.Write("ref.txt", "%%A\tprogram\n");
    s.drawings.Write("REF.TXT", "%%A\tdrawing\n%%B\tsecond\n");
  });
  QCOMPARE(zv::RefListN, 1);
  QCOMPARE(zv::RefList[0].s2, std::u16string(u"program"));
  v.Choose(1, v.Save("a.jww", Lines(1)));
  QCOMPARE(zv::RefListN, 2);
  QCOMPARE(zv::RefList[0].s2, std::u16string(u"drawing"));
}

// Pens, line types and background of the drawing loaded last hold for both
// layers; the background fills both layer images.
void LoadingTest::drawingLoadedLastSetsTheBackgroundOfBothLayers() {
  Viewer v;
  const QString light = v.Save("light.jww", Lines(1));
  auto dark = Drawing(0xFFFFFF, 0x000000);
  dark.line(Line(0, 50, 100, 50));
  const QString darkPath = v.Save("dark.jww", dark);
  v.Choose(1, light);
  const QPointF corner(2, 2);
  QCOMPARE(v.Pixel(1, corner), 0xFFFFFFFFu);
  QCOMPARE(v.Pixel(2, corner), 0xFFFFFFFFu);
  v.Choose(2, darkPath);
  QCOMPARE(zv::GAtt->GetBackColor(), 0xFF000000u);
  QCOMPARE(v.form->colback, 1);
  QCOMPARE(v.Pixel(1, corner), 0xFF000000u);
  QCOMPARE(v.Pixel(2, corner), 0xFF000000u);
  QCOMPARE(zv::GAtt->GetAttrColcol(1), 0xFFFFFFFFu);  // drawing 2's pen 1 for both
  v.Choose(1, light);
  QCOMPARE(v.Pixel(2, corner), 0xFFFFFFFFu);
}

void LoadingTest::drawingOneIsFittedDrawingTwoKeepsTheView() {
  Viewer v;
  auto wide = Drawing();
  wide.line(Line(0, 0, 1000, 500));
  auto small = Drawing();
  small.line(Line(-10, -10, 10, 10));
  v.Choose(1, v.Save("wide.jww", wide));
  // 320 x 166 pixels: 0.9 x 320 / 1000 is the tighter scale.
  QCOMPARE_VIEW(View::Now(), (View{500 - 160 / 0.288, 250 - 83 / 0.288, 500 + 160 / 0.288,
                                   250 + 83 / 0.288, 0.288}));
  QTest::keyClick(v.form.get(), Qt::Key_Right);
  const View moved = View::Now();
  v.Choose(2, v.Save("small.jww", small));
  QCOMPARE_VIEW(View::Now(), moved);
  QCOMPARE(zv::ZahyoMaxX, 10.0);
  QTest::keyClick(v.form.get(), Qt::Key_Home);  // fits drawing 2's extent now
  QCOMPARE(zv::ViewScale, 166 / 20.0 * 0.9);
  // Drawing 1 reloaded is fitted again, drawing 2 stays in its layer.
  v.Choose(1, v.form->ComboBox1->currentText());
  QCOMPARE(zv::ViewScale, 0.288);
  QVERIFY(v.Near(2, Viewer::PixelOf(0, 0), 0xFF000000u));
  QVERIFY(v.Near(1, Viewer::PixelOf(250, 125), 0xFF000000u));
  QCOMPARE(v.Pixel(2, Viewer::PixelOf(250, 125)), 0xFFFFFFFFu);
}

QTEST_MAIN(LoadingTest)
#include "loading_test.moc"
