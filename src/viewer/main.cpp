// Program entry: the temporary files go however the program ends, and a
// write past the file-size limit fails as an error (the settings file is
// then kept as it was) rather than ending the program (TempCleanup.h); Qt
// gets a runtime folder where the session gives none; then the application,
// the user's decimal separator for the kernel texts, the image decoder for
// the renderer, and the main window (its program file named byte for byte),
// until the window closes. SIGTERM, SIGINT and SIGHUP close the window the
// normal way while it is open (SignalClose.h). Without a display the
// program says so in one line and ends with status 1.
#include <QApplication>
#include <QLocale>

#include <cstdio>

#include "platform/Locale.h"
#include "platform/TempCleanup.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/Places.h"
#include "viewer/Unit1.h"

namespace {

// While Qt starts, what it says is not shown; a fatal message means that no
// platform could be started, which for the window is a display that is
// missing or cannot be opened: said in one line, and the program ends.
void OnStartMessage(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  zv::RemoveTempsAndExit(1, [] {
    std::fputs("zemlovar: needs a display (X11 or Wayland), and none could be opened\n", stderr);
  });
}

}  // namespace

int main(int argc, char** argv) {
  zv::RemoveTempsOnSignals();
  const zv::RuntimeFolder runtime("zemlovar-run");  // outlives the application
  const QtMessageHandler before = qInstallMessageHandler(OnStartMessage);
  QApplication app(argc, argv);
  qInstallMessageHandler(before);
  zv::SetDecimalSeparator(QLocale().decimalPoint().toStdU16String());
  zv::InstallQtImageDecoder();
  const std::u16string exe = zv::ProgramFile();
  zv::TForm1 form(exe.empty() ? QCoreApplication::applicationFilePath()
                              : QString::fromStdU16String(exe));
  form.show();
  return QApplication::exec();
}
