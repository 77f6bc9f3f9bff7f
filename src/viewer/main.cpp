// Program entry: initialise the application, hand the user's decimal
// separator to the kernel texts and the image decoder to the renderer,
// create the main window, run the event loop until the window closes.
#include <QApplication>
#include <QLocale>

#include "platform/Locale.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zv::SetDecimalSeparator(QLocale().decimalPoint().toStdU16String());
  zv::InstallQtImageDecoder();
  zv::TForm1 form(QCoreApplication::applicationFilePath());
  form.show();
  return QApplication::exec();
}
