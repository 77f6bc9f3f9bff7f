// Program entry: make a write past the file-size limit fail as an error
// (the settings file is then kept as it was) rather than end the program,
// give Qt a runtime folder where the session gives none, initialise the
// application, hand the user's decimal separator to the kernel texts and
// the image decoder to the renderer, create the main window (its program
// file named byte for byte), run the event loop until the window closes.
#include <QApplication>
#include <QLocale>

#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/SafeFile.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/Places.h"
#include "viewer/Unit1.h"

#include <filesystem>
#include <system_error>

namespace {

// Qt wants a runtime folder of the user's (XDG_RUNTIME_DIR). Where the
// session gives none it can use (cron, a plain ssh login), the window
// makes one of its own (mode 0700) in the temporary folder and removes it
// when it closes, also on a signal, which closes the window the normal way;
// Qt then neither warns about it nor leaves a folder of its own behind.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (zv::HasUsableRuntimeFolder()) return;
    path_ = zv::MakeTempFolder("zemlovar-run-");
    if (!path_.empty()) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path_.native()));
  }
  ~RuntimeFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  zv::FailWritesPastLimits();
  const RuntimeFolder runtime;  // outlives the application
  QApplication app(argc, argv);
  zv::SetDecimalSeparator(QLocale().decimalPoint().toStdU16String());
  zv::InstallQtImageDecoder();
  const std::u16string exe = zv::ProgramFile();
  zv::TForm1 form(exe.empty() ? QCoreApplication::applicationFilePath()
                              : QString::fromStdU16String(exe));
  form.show();
  return QApplication::exec();
}
