/*
 * Provides the main window's custom controls. The colour list shows a swatch for each named colour
 * and, each time its drop-down window hides, queues one ClosePopup signal. The small slider draws
 * a thumb along a line and turns pointer positions into a value from 0 to 1. Each layout holds a
 * layer image and its opacity; the bottom one composes its own image and the linked upper one's,
 * and layouts turn mouse and wheel events into bit-set signals. The selection frame draws a dashed
 * outline with corner grips and ignores the mouse.
 */
#include "viewer/Controls.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QInputDevice>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// A 12 x 12 pixmap in the colour, with a grey border on its outermost pixels.
QIcon Swatch(uint32_t argb) {
  QPixmap pm(12, 12);
  pm.fill(QColor::fromRgba(argb));
  QPainter p(&pm);
  p.setPen(Qt::gray);
  p.drawRect(0, 0, 11, 11);
  return QIcon(pm);
}

// Thumb width in pixels; the thumb travels over the width minus this.
constexpr int kThumbWidth = 9;

}  // namespace

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent) {
  // Blocks signals until the constructor ends, so filling the list and choosing the first entry
  // emit no change.
  const QSignalBlocker block(this);
  for (const TNamedColor& c : NamedColors())
    addItem(Swatch(c.color), QString::fromUtf16(c.name));
  setCurrentIndex(kNullColorIndex);
  view()->window()->installEventFilter(this);  // the drop-down's own window
}

uint32_t TColorComboBox::Color() const {
  const int i = currentIndex();
  const auto colors = NamedColors();
  // Index -1 (no entry chosen) or any index past the list answers 0.
  return i >= 0 && i < static_cast<int>(colors.size()) ? colors[i].color : 0;
}

bool TColorComboBox::eventFilter(QObject* watched, QEvent* event) {
  // Qt takes the clicked entry only after the drop-down is hidden, so the
  // event goes out from the event loop, once per closing.
  if (event->type() == QEvent::Hide && !closePending_) {
    // Several Hide events before the queued call runs still give one ClosePopup.
    closePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          closePending_ = false;
          emit ClosePopup();
        },
        Qt::QueuedConnection);
  }
  return QComboBox::eventFilter(watched, event);
}

TSmallScrollBar::TSmallScrollBar(QWidget* parent) : QWidget(parent) {}

void TSmallScrollBar::SetValue(double v) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.0, 1.0) + 0.0;  // + 0.0 turns -0 into 0
  // Setting the held value again emits no Change.
  if (v == value_) return;
  value_ = v;
  update();
  emit Change();
}

void TSmallScrollBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int mid = height() / 2;
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(0, mid, width() - 1, mid);
  // Example: width 109 gives travel 100, so value 0.5 puts the thumb at x 50.
  const int travel = std::max(0, width() - kThumbWidth);
  const int x = static_cast<int>(std::lround(value_ * travel));
  p.fillRect(x, 0, kThumbWidth, height(), palette().color(QPalette::Highlight));
}

void TSmallScrollBar::SetFromPointer(double x) {
  // The pointer marks the thumb's centre: with width 109, x 54.5 gives (54.5 - 4.5) / 100 = 0.5. A
  // bar no wider than the thumb ignores the pointer.
  const int travel = width() - kThumbWidth;
  if (travel > 0) SetValue((x - kThumbWidth / 2.0) / travel);
}

void TSmallScrollBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) SetFromPointer(e->position().x());
}

void TSmallScrollBar::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) SetFromPointer(e->position().x());
}

TLayout::TLayout(QWidget* parent, TLayout* below) : QWidget(parent), below_(below) {
  // The lower layout needs this link to paint the upper layout's image.
  if (below_) below_->above_ = this;
}

TLayout::~TLayout() {
  // Unlinks only if the lower layout still points here, so a later upper layout stays linked.
  if (below_ && below_->above_ == this) below_->above_ = nullptr;
}

// The upper layout paints nothing itself, so the bottom one repaints.
void TLayout::SetOpacity(double o) {
  opacity_ = o;
  (below_ ? below_ : this)->update();
}

const QImage& TLayout::LayerImage() const {
  // A static image, so the returned reference outlives the call.
  static const QImage none;
  return layer_ ? layer_->Image() : none;
}

void TLayout::SetLayer(std::unique_ptr<TLayerImage> layer) { layer_ = std::move(layer); }

void TLayout::paintEvent(QPaintEvent*) {
  if (below_) return;  // the bottom layout paints both
  emit Paint();
  QPainter p(this);
  static const QImage none;
  ComposeLayers(p, rect(), LayerImage(), opacity_, above_ ? above_->LayerImage() : none,
                above_ ? above_->Opacity() : 0.0);
}

namespace {

int32_t ShiftState(const QSinglePointEvent& e) {
  // Adds button() because a release's buttons() no longer holds the released button.
  const Qt::MouseButtons b = e.buttons() | e.button();
  const Qt::KeyboardModifiers m = e.modifiers();
  int32_t s = 0;
  if (b & Qt::LeftButton) s |= 1;
  if (b & Qt::RightButton) s |= 2;
  if (b & Qt::MiddleButton) s |= 4;
  if (m & Qt::ShiftModifier) s |= 16;
  if (m & Qt::AltModifier) s |= 32;
  if (m & Qt::ControlModifier) s |= 64;
  if (m & Qt::MetaModifier) s |= 128;
  if (const QInputDevice* d = e.device()) {
    if (d->type() == QInputDevice::DeviceType::TouchScreen) s |= 256;
    if (d->type() == QInputDevice::DeviceType::Stylus) s |= 512;
  }
  return s;
}

constexpr int kWheelNotch = 120;

}  // namespace

void TLayout::mousePressEvent(QMouseEvent* e) {
  emit MouseDown(ShiftState(*e), e->position().x(), e->position().y());
}

void TLayout::mouseDoubleClickEvent(QMouseEvent* e) {
  emit MouseDown(ShiftState(*e) | 8, e->position().x(), e->position().y());
}

void TLayout::mouseMoveEvent(QMouseEvent* e) {
  emit MouseMove(ShiftState(*e), e->position().x(), e->position().y());
}

void TLayout::mouseReleaseEvent(QMouseEvent* e) {
  emit MouseUp(ShiftState(*e), e->position().x(), e->position().y());
}

// One step per notch of vertical wheel movement; finer wheels and touchpads
// add up to notches, sideways scrolling does nothing.
void TLayout::wheelEvent(QWheelEvent* e) {
  e->accept();
  const int dy = e->angleDelta().y();
  if (dy == 0) return;
  // A reversal drops the opposite remainder: a rest of 60 plus -30 becomes -30, not 30.
  if ((dy > 0) != (wheelRest_ > 0)) wheelRest_ = 0;
  wheelRest_ += dy;
  const int32_t shift = ShiftState(*e);
  // Example: dy 300 sends two steps of 120 and keeps 60.
  while (std::abs(wheelRest_) >= kWheelNotch) {
    const int step = wheelRest_ > 0 ? kWheelNotch : -kWheelNotch;
    wheelRest_ -= step;
    emit MouseWheel(shift, step);
  }
}

TSelection::TSelection(QWidget* parent) : QWidget(parent) {
  // Clicks pass to the drawing area beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TSelection::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
  const QColor grip = palette().color(QPalette::Highlight);
  // r and b place the grips so they end flush with the right and bottom edges.
  const int g = GripSize, r = width() - g, b = height() - g;
  for (const QPoint& c : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
    p.fillRect(QRect(c, QSize(g, g)), grip);
}

}  // namespace zv
