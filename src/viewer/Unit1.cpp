#include "viewer/Unit1.h"

namespace zv {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Zemlovar"));
  resize(320, 240);
}

TForm1::~TForm1() = default;

}  // namespace zv
