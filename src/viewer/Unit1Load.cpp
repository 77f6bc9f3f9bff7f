// Choosing and loading the two drawings, and converting the pens and line
// types of the drawing loaded last into the attribute table.
#include "kernel/Func_.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "viewer/Places.h"
#include "viewer/Unit1.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <new>
#include <utility>

namespace zv {

namespace {

const QString kPartialLoad =
    QStringLiteral("メモリオーバー又はファイルが欠損しています。途中までのデータを開きます。");

// Whether fn names a JWW drawing the window loads; not when memory runs out
// finding that out.
bool IsJwwDrawing(const TJwwData& doc, const std::u16string& fn) {
  try {
    return StrUpper(ExtractFileExt(fn)) == u".JWW" && ExactFromQt(fn) && doc.FileCheck(fn);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Carried files of a load that were refused for their name or could not be
// written or unpacked: how many of each, and the first of them; "" when none.
QString MissingCarriedText(const TJwwLoadStatus& load) {
  QString text;
  if (load.unwrittenFiles > 0)
    text += QStringLiteral("同梱ファイル %1 個を書き出せませんでした（最初のファイル: %2）。")
                .arg(load.unwrittenFiles)
                .arg(QString::fromStdU16String(load.firstUnwritten));
  if (load.unsafeNames > 0)
    text += QStringLiteral("同梱ファイル %1 個は名前が使えないため書き出しませんでした（最初のファイル: %2）。")
                .arg(load.unsafeNames)
                .arg(QString::fromStdU16String(load.firstUnsafeName));
  if (!text.isEmpty()) text += QStringLiteral("画像なしで開きます。");
  return text;
}

// Runs the dialog; the chosen file, or nothing when the user cancels.
std::optional<QString> RunDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

// The dialog opens in the folder of the list's selected file with that file
// chosen; with no selection, in the folder it was left in, no file chosen
// (not the file typed for the other drawing).
void PrepareDialog(QFileDialog& dialog, const std::u16string& selected) {
  const QString folder = QString::fromStdU16String(ExtractFilePath(selected));
  const QString name = QString::fromStdU16String(ExtractFileName(selected));
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (!name.isEmpty())
    dialog.selectFile(name);
  else if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    edit->clear();  // the dialog's own file-name field keeps the last text otherwise
}

// Resets the flag when the load is over, however it ends.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace

// --- Browse buttons and file lists ---------------------------------------------

void TForm1::Button1Click() { ButtonClick(1); }
void TForm1::Button2Click() { ButtonClick(2); }

// The chosen file joins the list unless the list holds it in any letter
// case, becomes the selected entry and is loaded once: by the list's change
// handler when the selection changed, else here, reading it anew.
void TForm1::ButtonClick(int n) {
  if (!Idle()) return;
  QComboBox* list = n == 1 ? ComboBox1 : ComboBox2;
  const std::u16string selected =
      list->currentIndex() >= 0 ? list->currentText().toStdU16String() : std::u16string();
  PrepareDialog(*OpenDialog1, selected);
  const std::optional<QString> chosen = RunOpenDialog ? RunOpenDialog(*OpenDialog1)
                                                      : RunDialog(*OpenDialog1);
  if (!chosen || chosen->isEmpty() || closed_) return;
  // The list holds the file's exact name where Qt showed it otherwise.
  const QString file = QString::fromStdU16String(ExactNameFromQt(chosen->toStdU16String()));

  const std::u16string wanted = StrUpper(file.toStdU16String());
  int found = -1;
  for (int i = 0; i < list->count() && found < 0; ++i)
    if (StrUpper(list->itemText(i).toStdU16String()) == wanted) found = i;
  const int before = list->currentIndex();
  {
    const QSignalBlocker quiet(list);  // Qt selects the first entry of an empty list itself
    if (found < 0) {
      list->addItem(file);
      found = list->count() - 1;
    }
    list->setCurrentIndex(found);
  }
  if (found != before)
    n == 1 ? ComboBox1Change() : ComboBox2Change();
  else
    Disp(n, file.toStdU16String());
}

void TForm1::ComboBox1Change() {
  if (Idle() && ComboBox1->currentIndex() >= 0) Disp1(ComboBox1->currentText().toStdU16String());
}

void TForm1::ComboBox2Change() {
  if (Idle() && ComboBox2->currentIndex() >= 0) Disp2(ComboBox2->currentText().toStdU16String());
}

// --- Loading ---------------------------------------------------------------------

void TForm1::Disp1(const std::u16string& fn) { Disp(1, fn); }
void TForm1::Disp2(const std::u16string& fn) { Disp(2, fn); }

// A failed read says so in a message that names memory running out; memory
// running out in setting the drawing up after the read is said with the
// same message, once. What was read so far is shown.
void TForm1::Disp(int n, const std::u16string& fn) {
  TJwwData& doc = n == 1 ? *JwwData1 : *JwwData2;
  if (!Idle() || !IsJwwDrawing(doc, fn)) return;
  const BusyScope busy(busy_);
  ++loadCount_;
  JwType = 3;
  bool said = false;
  const auto sayPartial = [&]() noexcept {
    try {
      if (!std::exchange(said, true)) Message(kPartialLoad);
    } catch (...) {  // not even the message can be had
    }
  };
  try {
    CurFileName = fn;
    CurFileDate = FileModTime(fn).value_or(NowSeconds());
    RefFileOpen();
    JwwDataFree(doc);
    if (!doc.FileIn(fn)) sayPartial();
    if (closed_) return;  // the window was closed while the message was up
    // Carried files refused for their name or that cannot be written or
    // unpacked are left out and said in one message; the drawing is shown
    // without their images.
    doc.BindImageExplode();
    if (const QString missing = MissingCarriedText(doc.LastLoad); !missing.isEmpty())
      Message(missing);
    if (closed_) return;
    JwwFileColorSet(doc);
    JwwFileLtypeSet(doc);
    doc.SetGAttLayer();
    doc.GetMinMaxZahyo();
  } catch (const std::bad_alloc&) {
    sayPartial();
    if (closed_) return;
  }
  if (n == 1)
    dispBai(0, 0, 1.0);
  else
    dispDraw();
}

void TForm1::JwwDataFree(TJwwData& JW) {
  JW.BindImageDeleteGzFile();
  JW.BindImageDeleteNonGzFile();
  JW.DataFree();
  JW.BindImageInit();
}

void TForm1::Message(const QString& text) {
  if (ShowMessage)
    ShowMessage(text);
  else
    QMessageBox::warning(this, windowTitle(), text);
}

// --- Pens and line types -------------------------------------------------------

void TForm1::JwwFileColorSet(const TJwwData& JW) { zv::JwwFileColorSet(*GAtt, JW, *this); }
void TForm1::JwwFileLtypeSet(const TJwwData& JW) { zv::JwwFileLtypeSet(*GAtt, JW, *this); }
void TForm1::JwcFileColorSet() { zv::JwcFileColorSet(*GAtt, *this); }
void TForm1::JwcFileLtypeSet() { zv::JwcFileLtypeSet(*GAtt, *this); }
void TForm1::JwsFileColorSet() { zv::JwsFileColorSet(*GAtt, *this); }
void TForm1::JwsFileLtypeSet() { zv::JwsFileLtypeSet(*GAtt, *this); }

}  // namespace zv
