#include "viewer/Unit1.h"

#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "formats/jwctype.h"
#include "jww/jwwtype.h"
#include "platform/Files.h"
#include "viewer/Places.h"
#include "viewer/SignalClose.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace zv {

namespace {

constexpr int kRowHeight = 25;     // each tool row
constexpr int kStatusHeight = 24;  // the status bar
constexpr int kColorWidth = 97;    // colour list and slider
constexpr int kColorHeight = 20;
constexpr int kButtonWidth = 41;
constexpr int kLabel1Width = 81;

template <class W>
W* Make(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace

TForm1::TForm1(const QString& appExeName, QWidget* parent)
    : QWidget(parent), appExeName_(appExeName) {
  Form1 = this;
  BuildControls();
  closeOnSignals_ = std::make_unique<CloseOnSignals>(this);
  FormCreate();
}

TForm1::~TForm1() {
  if (!closed_) FormClose();
  closeOnSignals_.reset();
  if (Form1 == this) Form1 = nullptr;
}

// --- Components ---------------------------------------------------------------

void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Zemlovar"));
  setMinimumSize(160, 120);  // keeps a drawing area to draw in
  resize(517, 345);

  BuildToolRow(1);
  BuildToolRow(2);

  Layout1 = new TLayout(this, nullptr);
  Layout1->setObjectName(QStringLiteral("Layout1"));
  Layout1->setMouseTracking(true);  // the coordinates follow the pointer without a button
  Layout2 = new TLayout(Layout1, Layout1);  // above Layout1; pointer input goes to Layout1
  Layout2->setObjectName(QStringLiteral("Layout2"));
  Layout2->setAttribute(Qt::WA_TransparentForMouseEvents);

  StatusBar1 = Make<QWidget>(this, "StatusBar1");
  Label1 = Make<QLabel>(StatusBar1, "Label1");
  Label2 = Make<QLabel>(StatusBar1, "Label2");

  Selection1 = Make<TSelection>(this, "Selection1");
  Selection1->setGeometry(256, 184, 50, 50);
  Selection1->raise();

  OpenDialog1 = Make<QFileDialog>(this, "OpenDialog1");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setDefaultSuffix(QStringLiteral("jww"));
  // Qt's own dialog matches name filters in any letter case (".JWW" too);
  // a desktop's native dialog may not, so it is not used.
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1->setNameFilter(QStringLiteral("Jw_cad図面ファイル(*.jww)"));

  ConnectHandlers();
  PlaceControls();
}

void TForm1::ConnectHandlers() {
  connect(SmallScrollBar1, &TSmallScrollBar::Change, this, &TForm1::SmallScrollBar1Change);
  connect(SmallScrollBar2, &TSmallScrollBar::Change, this, &TForm1::SmallScrollBar2Change);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox2Change);
  connect(ColorComboBox1, &TColorComboBox::ClosePopup, this, &TForm1::ColorComboBox1ClosePopup);
  connect(ColorComboBox2, &TColorComboBox::ClosePopup, this, &TForm1::ColorComboBox1ClosePopup);
  connect(Layout1, &TLayout::Paint, this, &TForm1::Layout1Paint);
  connect(Layout1, &TLayout::MouseDown, this, &TForm1::Layout1MouseDown);
  connect(Layout1, &TLayout::MouseMove, this, &TForm1::Layout1MouseMove);
  connect(Layout1, &TLayout::MouseUp, this, &TForm1::Layout1MouseUp);
  connect(Layout1, &TLayout::MouseWheel, this, &TForm1::Layout1MouseWheel);
  // Keys reach the window first (FormKeyDown), whichever control has the
  // focus; the wheel over a closed list is kept from changing its selection.
  qApp->installEventFilter(this);
}

void TForm1::BuildToolRow(int n) {
  const bool first = n == 1;
  QWidget* row = Make<QWidget>(this, first ? "Panel2" : "Panel3");
  QWidget* colorPanel = Make<QWidget>(row, first ? "Panel4" : "Panel1");
  auto* colors = Make<TColorComboBox>(colorPanel, first ? "ColorComboBox1" : "ColorComboBox2");
  auto* slider = Make<TSmallScrollBar>(colorPanel, first ? "SmallScrollBar1" : "SmallScrollBar2");
  auto* button = Make<QPushButton>(row, first ? "Button1" : "Button2");
  button->setText(QStringLiteral("参照"));
  auto* files = Make<QComboBox>(row, first ? "ComboBox1" : "ComboBox2");
  (first ? Panel2 : Panel3) = row;
  (first ? Panel4 : Panel1) = colorPanel;
  (first ? ColorComboBox1 : ColorComboBox2) = colors;
  (first ? SmallScrollBar1 : SmallScrollBar2) = slider;
  (first ? Button1 : Button2) = button;
  (first ? ComboBox1 : ComboBox2) = files;
}

// Children are placed by hand, at once: the drawing area's size is read
// while the window is still hidden.
void TForm1::PlaceControls() {
  const int w = width(), h = height();
  for (QWidget* row : {Panel2, Panel3}) {
    row->setGeometry(0, row == Panel2 ? 0 : kRowHeight, w, kRowHeight);
    const bool first = row == Panel2;
    (first ? Panel4 : Panel1)->setGeometry(0, 0, kColorWidth, kRowHeight);
    (first ? ColorComboBox1 : ColorComboBox2)->setGeometry(0, 0, kColorWidth, kColorHeight);
    (first ? SmallScrollBar1 : SmallScrollBar2)
        ->setGeometry(0, kColorHeight, kColorWidth, kRowHeight - kColorHeight);
    (first ? Button1 : Button2)->setGeometry(kColorWidth, 0, kButtonWidth, kRowHeight);
    const int listLeft = kColorWidth + kButtonWidth;
    (first ? ComboBox1 : ComboBox2)->setGeometry(listLeft, 0, std::max(0, w - listLeft), kRowHeight);
  }
  const int areaTop = 2 * kRowHeight;
  Layout1->setGeometry(0, areaTop, w, std::max(0, h - areaTop - kStatusHeight));
  Layout2->setGeometry(0, 0, Layout1->width(), Layout1->height());
  StatusBar1->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
  Label1->setGeometry(0, 0, kLabel1Width, kStatusHeight);
  Label2->setGeometry(kLabel1Width, 0, std::max(0, w - kLabel1Width), kStatusHeight);
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  PlaceControls();
}

// --- Start-up ------------------------------------------------------------------

void TForm1::FormCreate() {
  SetPlaces();
  OpenIniFile();

  // The view centred on the origin at scale 1, the start extent; also the
  // empty current file and text variables, which nothing reads before the
  // reference list is loaded.
  InitSharedStateStartValues(Layout1->width(), Layout1->height());

  MouseBtnState = 0;
  MouseBtnX = 0.0;
  MouseBtnY = 0.0;
  mwheel1 = 1;
  mwheel2 = 2.0;
  Layout1->ReleaseImage();
  Layout2->ReleaseImage();
  RepBmp1 = RepBmp2 = WrkBmp = QImage();

  JWC_def_init();
  JWW_def_init();

  static_cast<TPenSwitches&>(*this) = TPenSwitches{};

  CreateDocuments();
  CreateAttributeTable();

  JwType = 0;
  ref_file.clear();

  GetRefFileName();
  RefFileOpen();

  CreateImageFolders();
}

// Program file, its folder, the settings file and the parent of the image
// folders: the program folder, or the user's folders when it is read-only.
void TForm1::SetPlaces() {
  AppExeName = appExeName_.toStdU16String();
  AppFolder = ExtractFilePath(AppExeName);
  imageParent_ = AppFolder;
  if (FolderWritable(AppFolder)) {
    IniFile = ChangeFileExt(AppExeName, u".ini");
  } else {
    MakeFolder(UserConfigFolder());
    IniFile = UserConfigFolder() + u"zemlovar.ini";
    imageParent_ = UserCacheFolder();
  }
}

void TForm1::CreateAttributeTable() {
  GAtt = new TgraAttribute();
  SetViewerDefaults(*GAtt, colback);
}

// The documents, created in this order: JwcData, JwkData, JwwData1,
// JwwData2, JwsData, and freed in the same order.
void TForm1::CreateDocuments() {
  JwcData = new TJwcData();
  JwkData = new TJwkData();
  JwwData1 = new TJwwData();
  JwwData2 = new TJwwData();
  JwsData = new TJwsData();
}

void TForm1::FreeDocuments() {
  delete JwcData;
  JwcData = nullptr;
  delete JwkData;
  JwkData = nullptr;
  delete JwwData1;
  JwwData1 = nullptr;
  delete JwwData2;
  JwwData2 = nullptr;
  delete JwsData;
  JwsData = nullptr;
}

// The image folders of drawing 1 and 2, into which the reader writes the
// files a drawing carries. A folder that cannot be made leaves the reader
// nothing to write into; an existing one is used.
void TForm1::CreateImageFolders() {
  for (auto [doc, name] : {std::pair{JwwData1, u"TEMP1/"}, std::pair{JwwData2, u"TEMP2/"}}) {
    doc->BindImageFolder = imageParent_ + name;
    doc->BindImageExp = true;
    doc->BindImageExr = true;
    MakeFolder(doc->BindImageFolder);
  }
  // The JWS document shares drawing 1's folder and never extracts.
  JwsData->BindImageFolder = JwwData1->BindImageFolder;
  JwsData->BindImageExp = false;
  JwsData->BindImageExr = false;
}

// Per drawing: its carried files go, then its folder when nothing else is
// left in it.
void TForm1::RemoveImageFolders() {
  for (TJwwData* doc : {JwwData1, JwwData2}) {
    JwwDataFree(*doc);
    RemoveEmptyFolder(doc->BindImageFolder);
  }
}

void TForm1::FormShow() {
  Label1->clear();
  Label2->clear();
  Selection1->hide();
}

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

// --- Close ---------------------------------------------------------------------

void TForm1::FormClose() {
  closed_ = true;
  qApp->removeEventFilter(this);
  SaveIniFile();

  Layout1->ReleaseImage();
  Layout2->ReleaseImage();
  delete Graph;
  Graph = nullptr;
  RepBmp1 = RepBmp2 = WrkBmp = QImage();

  RefList.clear();
  RefListN = 0;

  delete GAtt;
  GAtt = nullptr;

  RemoveImageFolders();
  FreeDocuments();
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (!closed_) FormClose();
  e->accept();
}

}  // namespace zv
