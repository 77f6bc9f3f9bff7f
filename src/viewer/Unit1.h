// The main window of the comparison viewer: two tool rows (colour list,
// opacity slider, browse button and file list per drawing), the drawing area
// with one layer image per drawing, the status bar. The window owns every
// long-lived object (documents, attribute table), reads its settings file at
// creation and writes it back at once and again at close.
#pragma once

#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "viewer/Controls.h"
#include "viewer/PenConvert.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;

namespace zv {

class CloseOnSignals;

// The conversion switches (colback, coljww, ... ltypmmdot) are fields of the
// window through TPenSwitches.
class TForm1 : public QWidget, public TPenSwitches {
  Q_OBJECT
 public:
  // appExeName: the program file; its folder is the program folder.
  explicit TForm1(const QString& appExeName, QWidget* parent = nullptr);
  ~TForm1() override;

  // Components.
  QWidget* StatusBar1;
  QLabel* Label1;
  QLabel* Label2;
  QWidget* Panel2;
  QWidget* Panel4;
  TColorComboBox* ColorComboBox1;
  TSmallScrollBar* SmallScrollBar1;
  QPushButton* Button1;
  QComboBox* ComboBox1;
  QWidget* Panel3;
  QWidget* Panel1;
  TColorComboBox* ColorComboBox2;
  TSmallScrollBar* SmallScrollBar2;
  QPushButton* Button2;
  QComboBox* ComboBox2;
  TLayout* Layout1;
  TLayout* Layout2;
  TSelection* Selection1;
  QFileDialog* OpenDialog1;

  // Fields.
  std::u16string IniFile;
  std::u16string ZFolder;
  int32_t MouseBtnState = 0;
  double MouseBtnX = 0.0;
  double MouseBtnY = 0.0;
  int32_t mwheel1 = 1;
  double mwheel2 = 2.0;
  double DrawRBx1 = 0.0;
  double DrawRBy1 = 0.0;
  double DrawRBx2 = 0.0;
  double DrawRBy2 = 0.0;
  // The layer images live in their layouts; a null image is none.
  const QImage& im1() const { return Layout1->LayerImage(); }
  const QImage& im2() const { return Layout2->LayerImage(); }
  QImage RepBmp1;
  QImage RepBmp2;
  QImage WrkBmp;
  std::u16string ref_file;
  int32_t JwType = 0;

  void FormCreate();
  void FormShow();
  void FormClose();
  void OpenIniFile();
  void SaveIniFile();
  void GetRefFileName();
  void RefFileOpen();
  void SmallScrollBar1Change();
  void SmallScrollBar2Change();

  // Opening and loading the drawings.
  void Button1Click();
  void Button2Click();
  void ComboBox1Change();
  void ComboBox2Change();
  void Disp1(const std::u16string& fn);
  void Disp2(const std::u16string& fn);
  // Deletes the document's carried files and unpacked copies, empties it.
  void JwwDataFree(TJwwData& JW);
  void JwwFileColorSet(const TJwwData& JW);
  void JwwFileLtypeSet(const TJwwData& JW);
  void JwcFileColorSet();
  void JwcFileLtypeSet();
  void JwsFileColorSet();
  void JwsFileLtypeSet();

  // Drawing both layers, repaint, colour lists.
  void dispDraw();
  void Layout1Paint();
  void ColorComboBox1ClosePopup();

  // View control.
  void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void Layout1MouseDown(int32_t Shift, double X, double Y);
  void Layout1MouseMove(int32_t Shift, double X, double Y);
  void Layout1MouseUp(int32_t Shift, double X, double Y);
  void Layout1MouseWheel(int32_t Shift, int WheelDelta);
  void dispRBBox();
  void dispMouseWheel(double r);
  void dispBai(double px, double py, double bai);
  void dispMove(double x1, double y1);
  void dispZoom(double x1, double y1, double x2, double y2);
  void dispZoomDown(double x1, double y1, double x2, double y2);
  void dispZoomPap();

  // Stand-ins for tests. RunOpenDialog runs the prepared open-file dialog
  // and answers the chosen path, or nothing when the user cancels;
  // ShowMessage shows a message box. Antialiasing: the layers' drawing;
  // ParallelDraw: layers rasterised in bands on the worker threads, else in
  // one pass.
  std::function<std::optional<QString>(QFileDialog& dialog)> RunOpenDialog;
  std::function<void(const QString& text)> ShowMessage;
  bool Antialiasing = true;
  bool ParallelDraw = true;
  // Loads that got past the file check, since start-up.
  int LoadCount() const { return loadCount_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildToolRow(int n);
  void PlaceControls();
  void SetPlaces();
  void ApplyIniValues(const class MemIniFile& ini);
  void CreateDocuments();
  void FreeDocuments();
  void CreateAttributeTable();
  void CreateImageFolders();
  void RemoveImageFolders();
  void ConnectHandlers();
  void ButtonClick(int n);
  void Disp(int n, const std::u16string& fn);
  void Message(const QString& text);
  bool Idle() const { return !busy_ && !closed_; }
  bool KeyForForm(QObject* receiver) const;
  // Stores a new view and draws when it is usable: finite, a positive scale
  // and a window of positive size; false (nothing changed) otherwise.
  bool NewView(double minX, double minY, double maxX, double maxY, double scale, QSizeF area);
  void CentreView(double cx, double cy, double scale, QSizeF area);
  void PointToDrawing(double px, double py, double& x, double& y) const;
  void NewLayerImages(bool fromCopies);
  void DrawDocument1() const;

  QString appExeName_;
  std::u16string imageParent_;  // folder of the image folders
  std::unique_ptr<CloseOnSignals> closeOnSignals_;
  bool closed_ = false;
  bool busy_ = false;  // a load is running (its message box may be open)
  bool iniUnreadableSaid_ = false;  // "cannot read the settings file" was said
  int loadCount_ = 0;
};

// The window, while it exists, and the documents it owns: drawing 1 and 2,
// and one document of each further format (JWC, JWK, JWS), which nothing
// loads; the full draw shows one of them in layer 1 when JwType names its
// kind (1 JWC, 2 JWK, 4 JWS; a load of drawing 1 sets 3).
inline TForm1* Form1 = nullptr;
inline TJwcData* JwcData = nullptr;
inline TJwkData* JwkData = nullptr;
inline TJwwData* JwwData1 = nullptr;
inline TJwwData* JwwData2 = nullptr;
inline TJwsData* JwsData = nullptr;

}  // namespace zv
