// Controls of the main window that Qt has no exact match for: the colour
// list of named colours with its close-popup event, the small slider that
// holds an exact value from 0 to 1, the layouts of the drawing area that show
// the layer images at their opacities and report the pointer, and the
// selection frame of the rubber band.
#pragma once

#include "viewer/LayerDraw.h"
#include "viewer/NamedColors.h"

#include <QComboBox>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <span>

namespace zv {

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

// A layout of the drawing area, holding one layer image at its own opacity.
// The bottom layout paints the white base, its own image and the image of
// the layout placed above it; that one paints nothing itself and lets every
// pointer event through. The bottom layout reports the pointer: buttons and
// modifiers as a bit set (1 left, 2 right, 4 middle, 8 double click, 16
// Shift, 32 Alt, 64 Ctrl, 128 Command, 256 touch, 512 pen), positions in
// its own pixels, and the wheel one notch (+-120) at a time.
class TLayout : public QWidget {
  Q_OBJECT
 public:
  // below: the layout this one lies above, or nullptr for the bottom one.
  TLayout(QWidget* parent, TLayout* below);
  ~TLayout() override;
  double Opacity() const { return opacity_; }
  void SetOpacity(double o);
  // The layer image; a null image when there is none.
  const QImage& LayerImage() const;
  TLayerImage* Layer() { return layer_.get(); }
  // Neither of these repaints the layout.
  void SetLayer(std::unique_ptr<TLayerImage> layer);
  void ReleaseImage() { layer_.reset(); }

 signals:
  void Paint();  // the bottom layout is about to paint
  void MouseDown(int32_t shift, double x, double y);
  void MouseMove(int32_t shift, double x, double y);
  void MouseUp(int32_t shift, double x, double y);
  void MouseWheel(int32_t shift, int delta);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  std::unique_ptr<TLayerImage> layer_;
  double opacity_ = 0.5;
  TLayout* below_;
  TLayout* above_ = nullptr;
  int wheelRest_ = 0;  // wheel movement short of a notch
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
