// The main window of the comparison viewer.
#pragma once

#include <QMainWindow>

namespace zv {

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;
};

}  // namespace zv
