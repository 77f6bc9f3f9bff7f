// Controls of the main window that Qt has no exact match for: the colour
// list of named colours with its close-popup event, the small slider that
// holds an exact value from 0 to 1, the layout that shows one layer image at
// its own opacity, and the selection frame of the rubber band.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <span>

namespace zv {

struct TNamedColor {
  const char16_t* name;
  uint32_t color;  // ARGB
};

// The named colours of the colour lists in list order: 147 colours, then
// "Null" (no colour) at index 147.
std::span<const TNamedColor> NamedColors();

class TColorComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TColorComboBox(QWidget* parent);
  // Colour of the selected entry; 0 when nothing is selected.
  uint32_t Color() const;

 signals:
  // The drop-down closed; sent after the list has taken the chosen entry.
  void ClosePopup();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool closePending_ = false;
};

// A thin horizontal slider over 0..1 that keeps the exact value it is given.
class TSmallScrollBar : public QWidget {
  Q_OBJECT
 public:
  explicit TSmallScrollBar(QWidget* parent);
  double Value() const { return value_; }
  // Clamped to 0..1; a value that is not finite is ignored. Sends Change
  // when the value differs from the held one.
  void SetValue(double v);

 signals:
  void Change();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  void SetFromPointer(double x);
  double value_ = 0.5;
};

// A layout of the drawing area: shows its layer image at its opacity. The
// bottom layout first fills white, the one above draws over it.
class TLayout : public QWidget {
  Q_OBJECT
 public:
  TLayout(QWidget* parent, bool fillsBase);
  double Opacity() const { return opacity_; }
  void SetOpacity(double o);
  // The layer image; a null image is no image.
  QImage& LayerImage() { return image_; }
  void ReleaseImage() { image_ = QImage(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
  double opacity_ = 0.5;
  bool fillsBase_;
};

// The rubber band: an outline with small square grips at its corners.
class TSelection : public QWidget {
  Q_OBJECT
 public:
  explicit TSelection(QWidget* parent);
  static constexpr int GripSize = 3;

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace zv
