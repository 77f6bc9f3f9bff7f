#include "platform/qt/QtCanvas.h"

#include "platform/qt/QtFonts.h"

#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <new>

namespace zv {
namespace {

constexpr size_t kBatchMax = 8192;

Qt::PenStyle DashOf(StrokeDash d) {
  switch (d) {
    case StrokeDash::Dash: return Qt::DashLine;
    case StrokeDash::Dot: return Qt::DotLine;
    case StrokeDash::DashDot: return Qt::DashDotLine;
    case StrokeDash::DashDotDot: return Qt::DashDotDotLine;
    case StrokeDash::Solid: break;
  }
  return Qt::SolidLine;
}

Qt::PenJoinStyle JoinOf(StrokeJoin j) {
  switch (j) {
    case StrokeJoin::Round: return Qt::RoundJoin;
    case StrokeJoin::Bevel: return Qt::BevelJoin;
    case StrokeJoin::Miter: break;
  }
  return Qt::MiterJoin;
}

// A dot brush as the stroke whose pen it has.
Stroke StrokeOf(const StrokeBrush& b) {
  return Stroke{BrushKind::Solid, b.color, b.thickness, StrokeCap::Flat, StrokeJoin::Miter,
                StrokeDash::Solid};
}

QTransform TransformOf(const Matrix& m) { return QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy); }

QRectF Normalised(RectF r) {
  return QRectF(QPointF(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                QPointF(std::max(r.left, r.right), std::max(r.top, r.bottom)));
}

QPointF Q(PointF p) { return QPointF(p.x, p.y); }

// IsFinite of a point, inline on the hot paths.
bool Finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool AllFinite(std::span<const PointF> pts) { return std::all_of(pts.begin(), pts.end(), Finite); }

}  // namespace

QPen PenOf(const Stroke& s) {
  if (s.kind == BrushKind::None) return QPen(Qt::NoPen);
  QPen pen(QColor::fromRgba(s.color), s.thickness, DashOf(s.dash),
           s.cap == StrokeCap::Round ? Qt::RoundCap : Qt::FlatCap, JoinOf(s.join));
  pen.setMiterLimit(2.0);
  return pen;
}

QtCanvas::QtCanvas(QImage& image) : QtCanvas(image, Options{}) {}

QtCanvas::QtCanvas(QImage& image, Options options, QRect clip)
    : image_(&image), options_(options), clip_(clip) {}

const QPen& QtCanvas::PenFor(const Stroke& s) {
  if (!options_.elideState) return madePen_ = PenOf(s);
  for (size_t i = 0; i < pensUsed_; ++i)
    if (pens_[i].first == s) return pens_[i].second;
  auto& slot = pens_[pensNext_];
  pensNext_ = (pensNext_ + 1) % pens_.size();
  pensUsed_ = std::min(pensUsed_ + 1, pens_.size());
  slot = {s, PenOf(s)};
  return slot.second;
}

QtCanvas::~QtCanvas() {
  try {
    EndScene();
  } catch (...) {  // memory ran out: what was batched is not drawn
  }
}

const QBrush& QtCanvas::BrushFor(Argb color) {
  if (!options_.elideState || fillBrush_.style() == Qt::NoBrush || color != fillColor_) {
    fillBrush_ = QBrush(QColor::fromRgba(color));
    fillColor_ = color;
  }
  return fillBrush_;
}

void QtCanvas::BeginScene() {
  if (Ready() || image_->isNull()) return;
  // A painter that cannot begin on an image is one whose engine found no memory.
  if (!painter_.begin(image_)) throw std::bad_alloc();
  if (!clip_.isNull()) painter_.setClipRect(clip_);  // before any matrix: in pixels
  appliedStroke_.reset();
  appliedFill_.reset();
  ApplyHints();
  ApplyMatrix();
}

// The scene ends also when drawing what is batched throws.
void QtCanvas::EndScene() {
  if (!Ready()) return;
  try {
    Flush();
  } catch (...) {
    lines_.clear();
    batch_ = Batch::None;
    painter_.end();
    throw;
  }
  painter_.end();
}

void QtCanvas::Flush() {
  if (batch_ == Batch::None) return;
  ApplyPen(batch_ == Batch::Lines ? state_.stroke : StrokeOf(dotBrush_));
  painter_.drawLines(lines_.data(), int(lines_.size()));
  lines_.clear();
  batch_ = Batch::None;
}

void QtCanvas::ApplyPen(const Stroke& s) {
  if (options_.elideState && appliedStroke_ == s) return;
  painter_.setPen(PenFor(s));
  appliedStroke_ = s;
}

void QtCanvas::ApplyBrush(std::optional<Argb> color) {
  if (options_.elideState && appliedFill_ == color) return;
  painter_.setBrush(color ? BrushFor(*color) : noBrush_);
  appliedFill_ = color;
}

void QtCanvas::ApplyHints() {
  painter_.setRenderHint(QPainter::Antialiasing, state_.antialiasing);
  painter_.setRenderHint(QPainter::TextAntialiasing, state_.antialiasing);
}

void QtCanvas::ApplyMatrix() {
  if (!Ready()) return;
  painter_.setWorldTransform(TransformOf(state_.matrix));
}

void QtCanvas::Clear(Argb color) {
  if (!Ready()) {
    if (clip_.isNull()) return image_->fill(QColor::fromRgba(color));
    QPainter p(image_);
    if (!p.isActive()) throw std::bad_alloc();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(clip_, QColor::fromRgba(color));
    return;
  }
  Flush();
  painter_.resetTransform();
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.fillRect(image_->rect(), QColor::fromRgba(color));
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  ApplyMatrix();
}

void QtCanvas::SetStroke(const Stroke& s) {
  if (options_.elideState && s == state_.stroke) return;
  if (batch_ == Batch::Lines) Flush();
  state_.stroke = s;
}

void QtCanvas::SetFill(const Fill& f) { state_.fill = f; }

void QtCanvas::SetFont(const Font& f) { state_.font = f; }

void QtCanvas::SetMatrix(const Matrix& m) {
  if (options_.elideState && m == state_.matrix) return;
  Flush();
  state_.matrix = m;
  identity_ = m.IsIdentity();
  ApplyMatrix();
}

void QtCanvas::MultiplyMatrix(const Matrix& m) { SetMatrix(state_.matrix * m); }

void QtCanvas::SetAntialiasing(bool on) {
  if (on == state_.antialiasing) return;
  Flush();
  state_.antialiasing = on;
  if (Ready()) ApplyHints();
}

// Adds a line to the pending run of its kind, or draws it at once.
void QtCanvas::Queue(Batch kind, bool batching, QLineF line) {
  if (batch_ != kind) Flush();
  batch_ = kind;
  lines_.push_back(line);
  if (!batching || lines_.size() >= kBatchMax) Flush();
}

// Whether lines of this pen may share one QPainter call with the same pixels.
// Without antialiasing always. With it, only pens that the raster engine
// draws line by line anyway (solid, at most one pixel wide, no turn or
// scale): a wider pen strokes a whole run as one outline, where lines that
// overlap are covered once instead of blended twice.
bool QtCanvas::Batchable(float thickness, StrokeDash dash) const {
  return !state_.antialiasing ||
         (thickness <= 1.0f && dash == StrokeDash::Solid && identity_);
}

// Whether QPainter would draw a line of this pen by its line rasteriser,
// which first cuts the line to the clip and so places it a little
// differently in a band than in the whole image: a flat-capped line wider
// than a pixel.
bool QtCanvas::CutToClip(StrokeCap cap, float thickness) const {
  return cap == StrokeCap::Flat && thickness > 0.0f && (thickness > 1.0f || !identity_);
}

// A line as a chain of two points, which the stroker draws the same way
// whatever the clip.
void QtCanvas::DrawSegment(const Stroke& s, PointF a, PointF b) {
  Flush();
  ApplyPen(s);
  ApplyBrush(std::nullopt);
  const QPointF pts[] = {Q(a), Q(b)};
  painter_.drawPolyline(pts, 2);
}

void QtCanvas::DrawLine(PointF a, PointF b) {
  if (!Ready() || !Finite(a) || !Finite(b) || state_.stroke.kind == BrushKind::None) return;
  const Stroke& s = state_.stroke;
  if (CutToClip(s.cap, s.thickness)) return DrawSegment(s, a, b);
  Queue(Batch::Lines, options_.batchLines && Batchable(s.thickness, s.dash), QLineF(Q(a), Q(b)));
}

// A dot far off the image is invisible; skipping it keeps huge numbers away
// from the rasteriser.
bool QtCanvas::OffDevice(PointF p) const {
  if (!identity_) return false;
  const QRectF a = Area();
  return p.x < a.left() - 4.0f || p.y < a.top() - 4.0f || p.x > a.right() + 4.0f ||
         p.y > a.bottom() + 4.0f;
}

void QtCanvas::DrawLine(PointF a, PointF b, const StrokeBrush& brush) {
  if (!Ready() || !Finite(a) || !Finite(b) || (OffDevice(a) && OffDevice(b))) return;
  if (CutToClip(StrokeCap::Flat, brush.thickness)) return DrawSegment(StrokeOf(brush), a, b);
  if (batch_ == Batch::Dots && !(brush == dotBrush_)) Flush();
  if (batch_ != Batch::Dots) {
    dotBrush_ = brush;
  }
  Queue(Batch::Dots, options_.batchDots && Batchable(brush.thickness, StrokeDash::Solid),
        QLineF(Q(a), Q(b)));
}

void QtCanvas::PrepareOutline() {
  Flush();
  ApplyPen(state_.stroke);
  ApplyBrush(std::nullopt);
}

void QtCanvas::DrawRect(RectF r, float rx, float ry) {
  if (!Ready() || !IsFinite(r) || !std::isfinite(rx) || !std::isfinite(ry)) return;
  PrepareOutline();
  if (rx <= 0.0f && ry <= 0.0f)
    painter_.drawRect(Normalised(r));
  else
    painter_.drawRoundedRect(Normalised(r), std::max(rx, 0.0f), std::max(ry, 0.0f),
                             Qt::AbsoluteSize);
}

void QtCanvas::DrawEllipse(RectF r) {
  if (!Ready() || !IsFinite(r)) return;
  PrepareOutline();
  painter_.drawEllipse(Normalised(r));
}

void QtCanvas::DrawArc(PointF centre, PointF radii, float startDeg, float sweepDeg) {
  if (!Ready() || !IsFinite(centre) || !IsFinite(radii) || !std::isfinite(startDeg) ||
      !std::isfinite(sweepDeg))
    return;
  PrepareOutline();
  const QRectF box(centre.x - radii.x, centre.y - radii.y, 2.0 * radii.x, 2.0 * radii.y);
  QPainterPath path;
  path.arcMoveTo(box, startDeg);
  path.arcTo(box, startDeg, sweepDeg);
  painter_.drawPath(path);
}

void QtCanvas::DrawPolyline(std::span<const PointF> pts) {
  if (!Ready() || pts.size() < 2 || !AllFinite(pts)) return;
  PrepareOutline();
  scratch_.clear();
  for (PointF p : pts) scratch_.push_back(Q(p));
  painter_.drawPolyline(scratch_.data(), int(scratch_.size()));
}

void QtCanvas::FillPolygon(std::span<const PointF> pts) {
  if (!Ready() || pts.size() < 3 || !AllFinite(pts) || state_.fill.kind == BrushKind::None)
    return;
  Flush();
  ApplyPen(Stroke{BrushKind::None});
  ApplyBrush(state_.fill.color);
  scratch_.clear();
  for (PointF p : pts) scratch_.push_back(Q(p));
  painter_.drawPolygon(scratch_.data(), int(scratch_.size()), Qt::WindingFill);
}

void QtCanvas::FillText(RectF r, std::u16string_view text) {
  const Font& f = state_.font;
  if (!Ready() || !IsFinite(r) || !std::isfinite(f.size) || f.size <= 0.0f ||
      state_.fill.kind == BrushKind::None)
    return;
  QString s;
  for (char16_t c : text)
    if (c >= 0x20) s.append(QChar(c));
  if (s.isEmpty()) return;
  Flush();
  FillGlyphText(painter_, Normalised(r), f, state_.fill.color, s);
}

void QtCanvas::DrawBitmap(const Bitmap& bmp, RectF src, RectF dst, float opacity, bool smooth) {
  if (!Ready() || bmp.Empty() || !IsFinite(src) || !IsFinite(dst) || !std::isfinite(opacity))
    return;
  QRectF s = Normalised(src);
  QRectF d = Normalised(dst);
  if (s.isEmpty() || d.isEmpty()) return;
  if (identity_) {
    // Only the part on the image (with a pixel to spare) is handed over, so
    // huge destinations never reach the rasteriser.
    const QRectF dev = Area().adjusted(-1.0, -1.0, 1.0, 1.0);
    const QRectF vis = d.intersected(dev);
    if (vis.isEmpty()) return;
    const double kx = s.width() / d.width();
    const double ky = s.height() / d.height();
    s = QRectF(QPointF(s.left() + (vis.left() - d.left()) * kx, s.top() + (vis.top() - d.top()) * ky),
               QPointF(s.right() - (d.right() - vis.right()) * kx,
                       s.bottom() - (d.bottom() - vis.bottom()) * ky));
    d = vis;
  }
  Flush();
  const QImage img(reinterpret_cast<const uchar*>(bmp.pixels.data()), bmp.width, bmp.height,
                   qsizetype(bmp.width) * 4, QImage::Format_ARGB32_Premultiplied);
  painter_.setOpacity(std::clamp(opacity, 0.0f, 1.0f));
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  painter_.drawImage(d, img, s);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.setOpacity(1.0);
}

}  // namespace zv
