// Program entry: make a write past the file-size limit fail as an error
// (the settings file is then kept as it was) rather than end the program,
// initialise the application, hand the user's decimal
// separator to the kernel texts and the image decoder to the renderer,
// create the main window (its program file named byte for byte), run the
// event loop until the window closes.
#include <QApplication>
#include <QLocale>

#include "platform/Locale.h"
#include "platform/SafeFile.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/Places.h"
#include "viewer/Unit1.h"

int main(int argc, char** argv) {
  zv::FailWritesPastLimits();
  QApplication app(argc, argv);
  zv::SetDecimalSeparator(QLocale().decimalPoint().toStdU16String());
  zv::InstallQtImageDecoder();
  const std::u16string exe = zv::ProgramFile();
  zv::TForm1 form(exe.empty() ? QCoreApplication::applicationFilePath()
                              : QString::fromStdU16String(exe));
  form.show();
  return QApplication::exec();
}
