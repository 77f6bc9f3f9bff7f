#include "platform/DisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace zv {

enum class ListOp : uint8_t {
  Clear, Line, LineBrush, Rect, Ellipse, Arc, Polyline, Polygon, Text, Image
};

namespace {

using Op = ListOp;

constexpr float kInf = std::numeric_limits<float>::infinity();
// What antialiasing and a one-pixel pen may ink beyond a shape's box.
constexpr float kDeviceMargin = 2.0f;

// The parts of the canvas state a node may carry, in this order.
enum Changed : uint8_t { kStroke = 1, kFill = 2, kFont = 4, kMatrix = 8, kAntialiasing = 16 };

// A node: the head, the changed parts of the state (a Stroke, a Fill, a
// font number, a Matrix), the points, then the extra bytes padded to four.
struct Head {
  Op op = Op::Clear;
  uint8_t changed = 0;
  uint8_t antialiasing = 0;
  uint8_t unused = 0;
  uint32_t count = 0;  // Polyline, Polygon: points; Text: characters
  float top = 0.0f, bottom = 0.0f;  // the device rows it may ink
};

size_t PointsOf(const Head& h) {
  switch (h.op) {
    case Op::Clear: return 0;
    case Op::Line: case Op::LineBrush: case Op::Ellipse: case Op::Text: return 2;
    case Op::Rect: case Op::Arc: return 3;
    case Op::Polyline: case Op::Polygon: return h.count;
    case Op::Image: return 5;
  }
  return 0;
}

size_t ExtraOf(const Head& h) {
  switch (h.op) {
    case Op::Clear: case Op::Image: return 4;
    case Op::LineBrush: return sizeof(StrokeBrush);
    case Op::Text: return h.count * sizeof(char16_t);
    default: return 0;
  }
}

size_t Pad4(size_t n) { return (n + 3) & ~size_t(3); }

size_t StateBytes(uint8_t changed) {
  return (changed & kStroke ? sizeof(Stroke) : 0) + (changed & kFill ? sizeof(Fill) : 0) +
         (changed & kFont ? sizeof(uint32_t) : 0) + (changed & kMatrix ? sizeof(Matrix) : 0);
}

template <class T>
std::byte* Put(std::byte* p, const T& v) {
  std::memcpy(p, &v, sizeof(T));
  return p + sizeof(T);
}

template <class T>
const std::byte* Get(const std::byte* p, T& v) {
  std::memcpy(&v, p, sizeof(T));
  return p + sizeof(T);
}

RectF BoxOf(std::span<const PointF> pts) {
  if (pts.empty()) return {};
  RectF box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (PointF p : pts.subspan(1)) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

// A stroke reaches beyond its path by half its width, a mitred corner
// further (the backends cap mitres at twice the width): twice the width is
// safe.
float StrokeMargin(float thickness) { return 2.0f * thickness; }

// The node memory of lists that are done, for the next lists: a drawing's
// lists then do not touch fresh pages on every draw.
class SpareBuffers {
 public:
  DisplayList::Buffer Get() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return {};
    DisplayList::Buffer b = std::move(spare_.back());
    spare_.pop_back();
    bytes_ -= b.capacity;
    return b;
  }
  void Put(DisplayList::Buffer&& b) {
    std::lock_guard lock(mutex_);
    if (b.capacity == 0 || bytes_ + b.capacity > kKeep) return;
    bytes_ += b.capacity;
    spare_.push_back(std::move(b));
  }

 private:
  static constexpr size_t kKeep = size_t(128) << 20;
  std::mutex mutex_;
  std::vector<DisplayList::Buffer> spare_;
  size_t bytes_ = 0;
};

SpareBuffers& Spare() {
  static SpareBuffers spare;
  return spare;
}

}  // namespace

// --- The list ---------------------------------------------------------------------

DisplayList::DisplayList() : bytes_(Spare().Get()) {}

DisplayList::~DisplayList() { Spare().Put(std::move(bytes_)); }

DisplayList::DisplayList(DisplayList&& other) noexcept
    : bytes_(std::exchange(other.bytes_, {})),
      size_(std::exchange(other.size_, 0)),
      fonts_(std::move(other.fonts_)),
      bitmaps_(std::move(other.bitmaps_)),
      calls_(std::exchange(other.calls_, 0)) {}

DisplayList& DisplayList::operator=(DisplayList&& other) noexcept {
  if (this != &other) {
    Spare().Put(std::move(bytes_));
    bytes_ = std::exchange(other.bytes_, {});
    size_ = std::exchange(other.size_, 0);
    fonts_ = std::move(other.fonts_);
    bitmaps_ = std::move(other.bitmaps_);
    calls_ = std::exchange(other.calls_, 0);
  }
  return *this;
}

void DisplayList::Reserve(size_t n) {
  if (n <= bytes_.capacity) return;
  Buffer b{std::make_unique_for_overwrite<std::byte[]>(n), n};
  if (size_ > 0) std::memcpy(b.data.get(), bytes_.data.get(), size_);
  bytes_ = std::move(b);
}

std::byte* DisplayList::Grow(size_t n) {
  if (size_ + n > bytes_.capacity) Reserve(std::max(2 * bytes_.capacity, size_ + n));
  std::byte* p = bytes_.data.get() + size_;
  size_ += n;
  return p;
}

void DisplayList::Replay(Canvas& device, float top, float bottom) const {
  // The state as recorded so far, and the parts of it not yet set on the
  // device.
  Stroke stroke;
  Fill fill;
  uint32_t font = 0;
  Matrix matrix;
  bool antialiasing = true;
  uint8_t unset = 0;
  std::vector<PointF> pts;
  std::u16string chars;
  device.BeginScene();
  const std::byte* p = bytes_.data.get();
  const std::byte* const end = p + size_;
  while (p < end) {
    Head h;
    p = Get(p, h);
    if (h.changed & kStroke) p = Get(p, stroke);
    if (h.changed & kFill) p = Get(p, fill);
    if (h.changed & kFont) p = Get(p, font);
    if (h.changed & kMatrix) p = Get(p, matrix);
    if (h.changed & kAntialiasing) antialiasing = h.antialiasing != 0;
    unset |= h.changed;
    const size_t n = PointsOf(h), extra = ExtraOf(h);
    if (h.bottom < top || h.top >= bottom) {
      p += n * sizeof(PointF) + Pad4(extra);
      continue;
    }
    pts.resize(n);
    if (n > 0) std::memcpy(pts.data(), p, n * sizeof(PointF));
    p += n * sizeof(PointF);
    const std::byte* const x = p;
    p += Pad4(extra);
    if (h.op != Op::Clear && unset) {
      if (unset & kStroke) device.SetStroke(stroke);
      if (unset & kFill) device.SetFill(fill);
      if (unset & kFont) device.SetFont(fonts_[font]);
      if (unset & kMatrix) device.SetMatrix(matrix);
      if (unset & kAntialiasing) device.SetAntialiasing(antialiasing);
      unset = 0;
    }
    const auto rect = [&pts](size_t i) {
      return RectF{pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y};
    };
    switch (h.op) {
      case Op::Clear: {
        Argb color;
        Get(x, color);
        device.Clear(color);
        break;
      }
      case Op::Line: device.DrawLine(pts[0], pts[1]); break;
      case Op::LineBrush: {
        StrokeBrush brush;
        Get(x, brush);
        device.DrawLine(pts[0], pts[1], brush);
        break;
      }
      case Op::Rect: device.DrawRect(rect(0), pts[2].x, pts[2].y); break;
      case Op::Ellipse: device.DrawEllipse(rect(0)); break;
      case Op::Arc: device.DrawArc(pts[0], pts[1], pts[2].x, pts[2].y); break;
      case Op::Polyline: device.DrawPolyline(pts); break;
      case Op::Polygon: device.FillPolygon(pts); break;
      case Op::Text:
        chars.resize(h.count);
        std::memcpy(chars.data(), x, extra);
        device.FillText(rect(0), chars);
        break;
      case Op::Image: {
        uint32_t i;
        Get(x, i);
        device.DrawBitmap(bitmaps_[i], rect(0), rect(2), pts[4].x, pts[4].y != 0.0f);
        break;
      }
    }
  }
  device.EndScene();
}

void DisplayList::ReplayAll(Canvas& device) const { Replay(device, -kInf, kInf); }

// --- Recording --------------------------------------------------------------------

ListCanvas::ListCanvas(size_t chunkBytes, std::function<void(DisplayList)> sink)
    : chunkBytes_(chunkBytes), sink_(std::move(sink)) {
  list_.Reserve(chunkBytes_ + chunkBytes_ / 8);
}

DisplayList ListCanvas::Take() {
  DisplayList out = std::move(list_);
  list_ = DisplayList();
  list_.Reserve(chunkBytes_ + chunkBytes_ / 8);
  changed_ = 0xFF;  // a list starts with the whole state
  return out;
}

void ListCanvas::HandOver() {
  if (sink_ && list_.Bytes() >= chunkBytes_) sink_(Take());
}

// The rows: the box widened by margin, through the matrix, widened by the
// device margin; every row when that is not a finite range.
void ListCanvas::Add(ListOp op, RectF box, float margin, std::span<const PointF> pts,
                     std::span<const std::byte> extra, uint32_t count) {
  Head h;
  h.op = op;
  h.count = count;
  if (op != Op::Clear) {
    h.changed = changed_;
    h.antialiasing = state_.antialiasing;
    changed_ = 0;
    const double m = std::fabs(margin);
    const double l = std::min(box.left, box.right) - m, r = std::max(box.left, box.right) + m;
    const double t = std::min(box.top, box.bottom) - m, b = std::max(box.top, box.bottom) + m;
    const Matrix& mx = state_.matrix;
    double top = t, bottom = b;
    if (!mx.IsIdentity()) {
      top = kInf, bottom = -kInf;
      for (double x : {l, r})
        for (double y : {t, b}) {
          const double dy = mx.m12 * x + mx.m22 * y + mx.dy;
          top = std::min(top, dy), bottom = std::max(bottom, dy);
        }
    }
    top -= kDeviceMargin, bottom += kDeviceMargin;
    const bool finite = std::isfinite(top) && std::isfinite(bottom) && top <= bottom;
    h.top = finite ? float(top) : -kInf;
    h.bottom = finite ? float(bottom) : kInf;
  } else {
    h.top = -kInf, h.bottom = kInf;
  }
  uint32_t font = 0;
  if (h.changed & kFont) {
    // Fonts change seldom; a few recent ones are looked for, else it is added.
    auto& fonts = list_.fonts_;
    const size_t from = fonts.size() > 16 ? fonts.size() - 16 : 0;
    font = uint32_t(fonts.size());
    for (size_t i = fonts.size(); i-- > from;)
      if (fonts[i] == state_.font) font = uint32_t(i);
    if (font == fonts.size()) fonts.push_back(state_.font);
  }
  const size_t extraBytes = Pad4(extra.size());
  std::byte* p = list_.Grow(sizeof(Head) + StateBytes(h.changed) + pts.size_bytes() + extraBytes);
  p = Put(p, h);
  if (h.changed & kStroke) p = Put(p, state_.stroke);
  if (h.changed & kFill) p = Put(p, state_.fill);
  if (h.changed & kFont) p = Put(p, font);
  if (h.changed & kMatrix) p = Put(p, state_.matrix);
  for (PointF q : pts) p = Put(p, q);
  if (!extra.empty()) std::memcpy(p, extra.data(), extra.size());
  std::fill(p + extra.size(), p + extraBytes, std::byte{0});
  ++list_.calls_;
  HandOver();
}

void ListCanvas::Clear(Argb color) { Add(Op::Clear, {}, 0.0f, {}, std::as_bytes(std::span(&color, 1))); }

void ListCanvas::SetStroke(const Stroke& s) {
  if (s == state_.stroke) return;
  state_.stroke = s;
  changed_ |= kStroke;
}

void ListCanvas::SetFill(const Fill& f) {
  if (f == state_.fill) return;
  state_.fill = f;
  changed_ |= kFill;
}

void ListCanvas::SetFont(const Font& f) {
  if (f == state_.font) return;
  state_.font = f;
  changed_ |= kFont;
}

void ListCanvas::SetMatrix(const Matrix& m) {
  if (m == state_.matrix) return;
  state_.matrix = m;
  changed_ |= kMatrix;
}

void ListCanvas::MultiplyMatrix(const Matrix& m) { SetMatrix(state_.matrix * m); }

void ListCanvas::SetAntialiasing(bool on) {
  if (on == state_.antialiasing) return;
  state_.antialiasing = on;
  changed_ |= kAntialiasing;
}

void ListCanvas::DrawLine(PointF a, PointF b) {
  if (!inScene_) return;
  const PointF pts[] = {a, b};
  Add(Op::Line, BoxOf(pts), StrokeMargin(state_.stroke.thickness), pts);
}

void ListCanvas::DrawLine(PointF a, PointF b, const StrokeBrush& brush) {
  if (!inScene_) return;
  const PointF pts[] = {a, b};
  Add(Op::LineBrush, BoxOf(pts), StrokeMargin(brush.thickness), pts,
      std::as_bytes(std::span(&brush, 1)));
}

void ListCanvas::DrawRect(RectF r, float rx, float ry) {
  if (!inScene_) return;
  const PointF pts[] = {{r.left, r.top}, {r.right, r.bottom}, {rx, ry}};
  Add(Op::Rect, r, StrokeMargin(state_.stroke.thickness), pts);
}

void ListCanvas::DrawEllipse(RectF r) {
  if (!inScene_) return;
  const PointF pts[] = {{r.left, r.top}, {r.right, r.bottom}};
  Add(Op::Ellipse, r, StrokeMargin(state_.stroke.thickness), pts);
}

void ListCanvas::DrawArc(PointF centre, PointF radii, float startDeg, float sweepDeg) {
  if (!inScene_) return;
  const PointF pts[] = {centre, radii, {startDeg, sweepDeg}};
  const float rx = std::fabs(radii.x), ry = std::fabs(radii.y);
  Add(Op::Arc, {centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry},
      StrokeMargin(state_.stroke.thickness), pts);
}

void ListCanvas::DrawPolyline(std::span<const PointF> pts) {
  if (!inScene_) return;
  Add(Op::Polyline, BoxOf(pts), StrokeMargin(state_.stroke.thickness), pts, {}, uint32_t(pts.size()));
}

void ListCanvas::FillPolygon(std::span<const PointF> pts) {
  if (!inScene_) return;
  Add(Op::Polygon, BoxOf(pts), 0.0f, pts, {}, uint32_t(pts.size()));
}

// The text is centred in r and not clipped to it: its box is r widened by
// an em for each character and one more across, and by one and a half ems
// up and down, more than any glyph of the font reaches.
void ListCanvas::FillText(RectF r, std::u16string_view text) {
  if (!inScene_) return;
  const float em = std::fabs(state_.font.size);
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const float hw = std::fabs(r.right - r.left) / 2 + em * float(text.size() + 1);
  const float hh = std::fabs(r.bottom - r.top) / 2 + em * 1.5f;
  const PointF pts[] = {{r.left, r.top}, {r.right, r.bottom}};
  Add(Op::Text, {cx - hw, cy - hh, cx + hw, cy + hh}, 0.0f, pts, std::as_bytes(std::span(text)),
      uint32_t(text.size()));
}

void ListCanvas::DrawBitmap(const Bitmap& bmp, RectF src, RectF dst, float opacity, bool smooth) {
  if (!inScene_) return;
  const PointF pts[] = {{src.left, src.top},   {src.right, src.bottom}, {dst.left, dst.top},
                        {dst.right, dst.bottom}, {opacity, smooth ? 1.0f : 0.0f}};
  const uint32_t i = uint32_t(list_.bitmaps_.size());
  list_.bitmaps_.push_back(bmp);
  Add(Op::Image, dst, 0.0f, pts, std::as_bytes(std::span(&i, 1)));
}

}  // namespace zv
