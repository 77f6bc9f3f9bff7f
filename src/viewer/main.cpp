// Program entry: initialise the application, create the main window, run the
// event loop until the window closes.
#include <QApplication>

#include "viewer/Unit1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zv::TForm1 form(QCoreApplication::applicationFilePath());
  form.show();
  return QApplication::exec();
}
