// The window as it starts and closes: controls and their places, the shared
// state after start-up, the blended layer images, the image folders, and the
// close through SIGTERM.
#include "ViewerHarness.h"

#include "platform/Files.h"
#include "support/TempDir.h"

#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "viewer/Controls.h"
#include "viewer/Unit1.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iterator>

using zv::TForm1;
using zv::test::ProgramFolder;
using zv::test::ShowExposed;
using zv::test::Until;
using zv::test::UserFolders;

// Most slots build a ProgramFolder and a TForm1 of their own and close the form before returning,
// so the shared state a form sets up (GAtt, the documents) is gone again before the next slot
// starts; the SIGTERM slot instead waits until the signal has hidden the window.
class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void controlsAreNamedAndPlaced();
  void colourListsHoldTheNamedColoursThenNull();
  void openDialogMatchesJwwInAnyLetterCase();
  void startUpSetsTheSharedState();
  void showClearsTheStatusAndHidesTheSelection();
  void layerImagesAreBlendedByTheirOwnOpacities();
  void imageFoldersAreCreatedAndRemovedWhenEmpty();
  void aProgramFolderNamedInBytesThatAreNoUtf8HoldsItsFiles();
  void documentsLiveAsLongAsTheWindow();
  void closeDeletesTheCarriedFilesOfBothDrawings();
  void sigtermClosesTheWindowAndWritesTheSettings();

 private:
  UserFolders user_;
};

void StartupTest::controlsAreNamedAndPlaced() {
  ProgramFolder dir;
  TForm1 form(dir.Exe());
  QCOMPARE(form.windowTitle(), QStringLiteral("Zemlovar"));
  // Each place is in its parent's coordinates at the form's starting size of 320 x 240; a row's
  // pieces add up to its width, e.g. 97 + 41 + 182 = 320, and Layout1 takes the height left
  // between the two bars, 240 - 50 - 24 = 166.
  const struct {
    const char* name;
    QRect place;  // in its parent
  } controls[] = {
      {"Panel2", {0, 0, 320, 25}},          {"Panel4", {0, 0, 97, 25}},
      {"ColorComboBox1", {0, 0, 97, 20}},   {"SmallScrollBar1", {0, 20, 97, 5}},
      {"Button1", {97, 0, 41, 25}},         {"ComboBox1", {138, 0, 182, 25}},
      {"Panel3", {0, 25, 320, 25}},         {"Panel1", {0, 0, 97, 25}},
      {"ColorComboBox2", {0, 0, 97, 20}},   {"SmallScrollBar2", {0, 20, 97, 5}},
      {"Button2", {97, 0, 41, 25}},         {"ComboBox2", {138, 0, 182, 25}},
      {"Layout1", {0, 50, 320, 166}},       {"Layout2", {0, 0, 320, 166}},
      {"StatusBar1", {0, 216, 320, 24}},    {"Label1", {0, 0, 81, 24}},
      {"Label2", {81, 0, 239, 24}},
  };
  for (const auto& c : controls) {
    auto* w = form.findChild<QWidget*>(QString::fromLatin1(c.name));
    QVERIFY2(w, c.name);
    QCOMPARE(w->geometry(), c.place);
  }
  QCOMPARE(form.findChild<QPushButton*>("Button2")->text(), QStringLiteral("参照"));
  QCOMPARE(form.findChild<QComboBox*>("ComboBox1")->count(), 0);
  // Both must let mouse events through to what lies beneath them.
  QVERIFY(form.Layout2->testAttribute(Qt::WA_TransparentForMouseEvents));
  QVERIFY(form.Selection1->testAttribute(Qt::WA_TransparentForMouseEvents));
  QVERIFY(form.findChild<QFileDialog*>("OpenDialog1"));
  ShowExposed(form);
  // Only the growing parts follow the window: ComboBox2 keeps x = 138 and becomes 500 - 138 = 362
  // wide, and Layout1 becomes 300 - 50 - 24 = 226 high.
  form.resize(500, 300);  // the rows follow the window
  QCOMPARE(form.ComboBox2->geometry(), QRect(138, 0, 362, 25));
  QCOMPARE(form.Layout1->geometry(), QRect(0, 50, 500, 226));
  form.close();
}

void StartupTest::colourListsHoldTheNamedColoursThenNull() {
  const auto colors = zv::NamedColors();
  // 147 named colours, then a final "Null" entry at index 147.
  QCOMPARE(colors.size(), size_t{148});
  const struct {
    int index;
    const char* name;
  } spots[] = {{0, "Aliceblue"}, {7, "Black"},   {9, "Blue"},   {48, "Fuchsia"},
               {54, "Green"},    {82, "Lime"},    {85, "Magenta"}, {119, "Red"},
               {143, "White"},   {145, "Yellow"}, {147, "Null"}};
  for (const auto& s : spots) QCOMPARE(QString::fromUtf16(colors[s.index].name), QString(s.name));
  // The bound i + 1 < size leaves out the last entry, "Null", which is not parsed as a colour;
  // every other name must give, in lower case, the very RGBA value the table holds.
  for (size_t i = 0; i + 1 < colors.size(); ++i) {  // the SVG colour of the same name
    const QString name = QString::fromUtf16(colors[i].name);
    QCOMPARE(QColor::fromString(name.toLower()).rgba(), colors[i].color);
  }
  // Null is all zero, alpha included.
  QCOMPARE(colors[147].color, 0u);

  ProgramFolder dir;
  TForm1 form(dir.Exe());
  QCOMPARE(form.ColorComboBox1->count(), 148);
  QCOMPARE(form.ColorComboBox2->itemText(147), QStringLiteral("Null"));
  QCOMPARE(form.ColorComboBox1->Color(), 0u);  // nothing selected at the first start
  form.close();
}

void StartupTest::openDialogMatchesJwwInAnyLetterCase() {
  ProgramFolder dir;
  TForm1 form(dir.Exe());
  QCOMPARE(form.OpenDialog1->defaultSuffix(), QStringLiteral("jww"));
  QCOMPARE(form.OpenDialog1->fileMode(), QFileDialog::ExistingFile);
  QCOMPARE(form.OpenDialog1->nameFilters(), QStringList{QStringLiteral("Jw_cad図面ファイル(*.jww)")});
  QVERIFY(form.OpenDialog1->testOption(QFileDialog::DontUseNativeDialog));
  // The dialog's file model lists "B.JWW" as well as "a.jww", and nothing else.
  QTemporaryDir files;
  // Each QFile lives only for this statement, which leaves an empty file behind; only two of the
  // four names end in .jww in some letter case.
  for (const char* name : {"a.jww", "B.JWW", "c.txt", "d.jw"}) QFile(files.filePath(name)).open(QIODevice::WriteOnly);
  auto* model = form.OpenDialog1->findChild<QFileSystemModel*>();
  QVERIFY(model);
  // Without CaseSensitive, the *.jww filter also matches B.JWW.
  QVERIFY(!(model->filter() & QDir::CaseSensitive));
  // The model lists a folder on a thread of its own and says when it has
  // taken in every entry of it.
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  form.OpenDialog1->setDirectory(files.path());
  const QModelIndex root = model->index(files.path());
  // Rows read before directoryLoaded is emitted for this folder may be incomplete. Paths are
  // compared as QFileInfo rather than as strings, so another spelling of the same folder still
  // counts.
  Until([&] {
    return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant>& args) {
      return QFileInfo(args.at(0).toString()) == QFileInfo(files.path());
    });
  });
  QStringList listed;
  for (int i = 0; i < model->rowCount(root); ++i) {
    const QModelIndex ix = model->index(i, 0, root);
    // Files the name filter rejects can stay in the model as disabled rows, so only enabled rows
    // count as listed.
    if (model->flags(ix) & Qt::ItemIsEnabled) listed << model->fileName(ix);
  }
  // The model's order is not relied on; the default case-sensitive sort puts "B.JWW" before
  // "a.jww".
  listed.sort();
  QCOMPARE(listed, (QStringList{QStringLiteral("B.JWW"), QStringLiteral("a.jww")}));
  form.close();
}

void StartupTest::startUpSetsTheSharedState() {
  ProgramFolder dir;
  // These globals are set to values the start-up must overwrite, so the checks below prove a reset
  // rather than pass on untouched defaults.
  zv::RefList = {{u"%%LEFT", u"over"}};  // the JWW default set-up empties the list
  zv::RefListN = 1;
  zv::JWC_DefMojiType = {};  // the start-up sets the JWC defaults again
  // Taken before the form exists, so CurFileDate must fall between this time and the time read
  // after construction.
  const int64_t before = std::time(nullptr);
  TForm1 form(dir.Exe());
  QCOMPARE(zv::AppExeName, dir.Exe().toStdU16String());
  QCOMPARE(zv::AppFolder, dir.Path().toStdU16String());
  // The view matches Layout1's 320 x 166 at scale 1, centred on the origin: the extent is ±320/2 =
  // ±160 across and ±166/2 = ±83 up and down.
  QCOMPARE(zv::ViewW, 320.0);
  QCOMPARE(zv::ViewH, 166.0);
  QCOMPARE(zv::ViewScale, 1.0);
  QCOMPARE(zv::ViewMinX, -160.0);
  QCOMPARE(zv::ViewMinY, -83.0);
  QCOMPARE(zv::ViewMaxX, 160.0);
  QCOMPARE(zv::ViewMaxY, 83.0);
  QCOMPARE(zv::ZahyoMinX, -200.0);
  QCOMPARE(zv::ZahyoMinY, -200.0);
  QCOMPARE(zv::ZahyoMaxX, 200.0);
  QCOMPARE(zv::ZahyoMaxY, 200.0);
  QVERIFY(zv::CurFileName.empty() && zv::VarTextT.empty() && zv::VarTextM1.empty() &&
          zv::VarTextM2.empty());
  QCOMPARE(zv::CurGroupScale, 1.0);
  QCOMPARE(zv::ScaleDivisor, 1.0);
  QVERIFY(zv::CurFileDate >= before && zv::CurFileDate <= std::time(nullptr));
  QCOMPARE(form.mwheel1, 1);
  QCOMPARE(form.mwheel2, 2.0);
  QCOMPARE(form.coljww, 2);
  QCOMPARE(form.ltypmmdot, 0.035);
  QCOMPARE(form.JwType, 0);
  QVERIFY(form.ref_file.empty());
  QCOMPARE(zv::RefListN, 0);
  QVERIFY(zv::RefList.empty());
  QVERIFY(zv::JwwData1 && zv::JwwData2 && zv::JwwData1 != zv::JwwData2);
  // The JWC defaults are set before the documents are made: the symbol's
  // text types come from them.
  QVERIFY(zv::JwcData && zv::JwkData);
  // A width of 25 shows that the JWC defaults reached the symbol document, which can only happen
  // if they were set before it was made.
  QCOMPARE(zv::JwkData->EntMjtp.at(2).width, uint16_t{25});

  QVERIFY(zv::GAtt != nullptr);
  QVERIFY(zv::GAtt->GetDisplayMode());
  QCOMPARE(zv::GAtt->GetBackColorNo(), 0);
  QCOMPARE(zv::GAtt->GetBackColor(), 0xFFFFFFFFu);
  QCOMPARE(zv::GAtt->GetDispHojo(), 1);
  QCOMPARE(zv::GAtt->GetDispKijun(), 1);
  QCOMPARE(zv::GAtt->GetGrayColor(), 0xFF808080u);
  QCOMPARE(zv::GAtt->jwvLayN, 256);
  QCOMPARE(zv::GAtt->jwvColN, 265);
  QCOMPARE(zv::GAtt->jwvTypN, 50);
  QVERIFY(form.im1().isNull() && form.im2().isNull());
  form.close();
  // Closing clears the shared pointers; the form object itself still exists at this point.
  QVERIFY(zv::GAtt == nullptr);
  QVERIFY(!zv::JwcData && !zv::JwkData && !zv::JwwData1 && !zv::JwwData2);
}

void StartupTest::showClearsTheStatusAndHidesTheSelection() {
  ProgramFolder dir;
  TForm1 form(dir.Exe());
  form.Label1->setText("x");
  form.Label2->setText("y");
  ShowExposed(form);
  QVERIFY(form.Label1->text().isEmpty() && form.Label2->text().isEmpty());
  QVERIFY(!form.Selection1->isVisible());
  QVERIFY(form.StatusBar1->isVisible() && form.Panel2->isVisible() && form.Panel3->isVisible());
  form.close();
}

void StartupTest::layerImagesAreBlendedByTheirOwnOpacities() {
  ProgramFolder dir;
  TForm1 form(dir.Exe());
  const QSize area = form.Layout1->size();
  auto layer = [&](Qt::GlobalColor c) {
    QImage im(area, QImage::Format_ARGB32_Premultiplied);
    im.fill(c);
    return std::make_unique<zv::TLayerImage>(im);
  };
  form.Layout1->SetLayer(layer(Qt::black));
  form.Layout2->SetLayer(layer(Qt::white));
  // Layer 2 at opacity 0 first, so that only layer 1 shows in the sample.
  form.SmallScrollBar2->SetValue(0.0);
  form.SmallScrollBar1->SetValue(0.25);
  QCOMPARE(form.Layout1->Opacity(), 0.25);
  auto grey = [&] { return qRed(form.Layout1->grab().toImage().pixel(10, 10)); };
  // A quarter of black over white gives 255 x (1 - 0.25) ≈ 191; the tolerance of 2 allows for
  // rounding in blending.
  QVERIFY(qAbs(grey() - 191) <= 2);  // 0.25 black over white

  form.SmallScrollBar2->SetValue(0.5);
  // White at 0.5 over the earlier 191 gives 0.5 x 255 + 0.5 x 191 ≈ 223.
  QVERIFY(qAbs(grey() - 223) <= 2);  // layer 2 above: 0.5 white + 0.5 of layer 1
  form.SmallScrollBar2->SetValue(0.0);
  QVERIFY(qAbs(grey() - 191) <= 2);
  form.close();
  QVERIFY(form.im1().isNull() && form.im2().isNull());
}

void StartupTest::imageFoldersAreCreatedAndRemovedWhenEmpty() {
  ProgramFolder dir;
  {
    TForm1 form(dir.Exe());
    // Each document gets its own folder, named with a trailing slash and placed beside the
    // program.
    QCOMPARE(zv::JwwData1->BindImageFolder, dir.File("TEMP1/").toStdU16String());
    QCOMPARE(zv::JwwData2->BindImageFolder, dir.File("TEMP2/").toStdU16String());
    QVERIFY(QFileInfo(dir.File("TEMP1")).isDir() && QFileInfo(dir.File("TEMP2")).isDir());
    QVERIFY(zv::JwwData1->BindImageExp && zv::JwwData1->BindImageExr);
    QVERIFY(zv::JwwData2->BindImageExp && zv::JwwData2->BindImageExr);
    form.close();
  }
  QVERIFY(!dir.Exists("TEMP1") && !dir.Exists("TEMP2"));

  // The leftover file keeps TEMP2 from being removed at close, while TEMP1, still empty, must go.
  dir.Write("TEMP2/left.png", "x");  // an existing folder is used, and kept while not empty
  {
    TForm1 form(dir.Exe());
    form.close();
  }
  QVERIFY(!dir.Exists("TEMP1"));
  QVERIFY(dir.Exists("TEMP2/left.png"));
}

// A program folder named in Shift-JIS bytes: the image folders and the
// settings file go into exactly that folder, and nothing beside it appears.
void StartupTest::aProgramFolderNamedInBytesThatAreNoUtf8HoldsItsFiles() {
  namespace fs = std::filesystem;
  zv::test::TempDir base;
  // A folder name whose bytes are not UTF-8; FromPath turns the path into the UTF-16 string the
  // form takes.
  const fs::path folder = base.path() / "\x90}\x96\xca";
  fs::create_directory(folder);
  {
    TForm1 form(QString::fromStdU16String(zv::FromPath(folder / "zemlovar")));
    QVERIFY(fs::is_directory(folder / "TEMP1") && fs::is_directory(folder / "TEMP2"));
    form.close();
  }
  QVERIFY(fs::is_regular_file(folder / "zemlovar.ini"));
  QVERIFY(!fs::exists(folder / "TEMP1") && !fs::exists(folder / "TEMP2"));  // removed when empty
  // Only the folder itself lies in base, so nothing was created under another encoding of its
  // name.
  QCOMPARE(std::distance(fs::directory_iterator(base.path()), fs::directory_iterator()), 1);
}

// The documents exist from start-up to close; the JWS document looks for
// images in drawing 1's folder and extracts nothing.
void StartupTest::documentsLiveAsLongAsTheWindow() {
  ProgramFolder dir;
  {
    TForm1 form(dir.Exe());
    QVERIFY(zv::JwwData1 && zv::JwwData2 && zv::JwsData);
    QCOMPARE(zv::JwsData->BindImageFolder, dir.File("TEMP1/").toStdU16String());
    QVERIFY(!zv::JwsData->BindImageExp && !zv::JwsData->BindImageExr);
    QCOMPARE(zv::JwsData->EntNo.size(), 0u);
    form.close();
    QVERIFY(!zv::JwwData1 && !zv::JwwData2 && !zv::JwsData);
  }
  QVERIFY(!dir.Exists("TEMP1"));
}

void StartupTest::closeDeletesTheCarriedFilesOfBothDrawings() {
  ProgramFolder dir;
  {
    TForm1 form(dir.Exe());
    // Only the .gz file is listed for drawing 2, yet TEMP2 must be gone afterwards, so plan.bmp
    // beside it has to be deleted as well.
    dir.Write("TEMP1/pic.png", "x");
    dir.Write("TEMP2/plan.bmp.gz", "x");
    dir.Write("TEMP2/plan.bmp", "x");
    zv::JwwData1->BindImage = {{u"pic.png", 1}};
    zv::JwwData1->BindImageN = 1;
    zv::JwwData2->BindImage = {{u"plan.bmp.gz", 1}};
    zv::JwwData2->BindImageN = 1;
    form.close();
    QVERIFY(zv::JwwData1 == nullptr && zv::JwwData2 == nullptr);
  }
  QVERIFY(!dir.Exists("TEMP1") && !dir.Exists("TEMP2"));
}

void StartupTest::sigtermClosesTheWindowAndWritesTheSettings() {
  ProgramFolder dir;
  TForm1 form(dir.Exe());
  ShowExposed(form);
  form.SmallScrollBar2->SetValue(0.125);
  // No settings are written before the close.
  QCOMPARE(dir.Read("zemlovar.ini"), QByteArray());
  // The signal goes to this very process; the window closes from its event loop, hence the wait
  // below rather than an immediate check.
  std::raise(SIGTERM);
  Until([&] { return !form.isVisible(); });
  QVERIFY(zv::GAtt == nullptr);
  // The opacity of layer 2 set above must appear as its own line in the written settings.
  QVERIFY(dir.Read("zemlovar.ini").contains("\nOpa2=0.125\n"));
  QVERIFY(!dir.Exists("TEMP1"));
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
