#include "platform/DisplayList.h"

#include "platform/MemoryRoom.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

namespace zv {

enum class ListOp : uint8_t { Clear, Line, LineBrush, Rect, Ellipse, Arc, Polyline, Polygon, Text, Image };

namespace {

using Op = ListOp;

constexpr float kInf = std::numeric_limits<float>::infinity();
// What antialiasing and a one-pixel pen may ink beyond a shape's box.
constexpr float kDeviceMargin = 2.0f;
// Bands of about this many rows: more bands than threads keep every thread
// busy to the end, fewer keep down the calls drawn in more than one band.
constexpr int kBandRows = 64;
constexpr int kMaxBands = 32;

// A node: the head, the changed parts of the state (a Stroke, a Fill, a
// font number, a Matrix, in this order; antialiasing is in the head), the
// points, then the extra bytes padded to four.
struct Head {
  Op op = Op::Clear;
  uint8_t changed = 0;  // bit 1 << part
  uint8_t antialiasing = 0;
  uint8_t unused = 0;
  uint32_t count = 0;  // Polyline, Polygon: points; Text: characters
};

// The bits of the parts of the state (ListCanvas::Part), in the same order.
constexpr uint8_t Bit(int part) { return uint8_t(1u << part); }
constexpr uint8_t kStrokeBit = Bit(0), kFillBit = Bit(1), kFontBit = Bit(2), kMatrixBit = Bit(3),
                  kAntialiasingBit = Bit(4);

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
  return (changed & kStrokeBit ? sizeof(Stroke) : 0) + (changed & kFillBit ? sizeof(Fill) : 0) +
         (changed & kFontBit ? sizeof(uint32_t) : 0) + (changed & kMatrixBit ? sizeof(Matrix) : 0);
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

}  // namespace

std::vector<BandRows> ImageBands(int height) {
  const int n = std::clamp((height + kBandRows - 1) / kBandRows, 1, kMaxBands);
  std::vector<BandRows> bands;
  for (int i = 0; i < n; ++i)
    bands.push_back({int(int64_t(height) * i / n), int(int64_t(height) * (i + 1) / n)});
  return bands;
}

// --- The list ---------------------------------------------------------------------

namespace {

// The node memory of lists that are gone, kept for the lists to come. A draw
// makes and drops lists by the hundred, on the drawing thread and the
// workers; handed back to the allocator, which gives freed memory back to
// the system (see TLayerImage), their memory would be mapped and cleared
// anew for the next lists again and again. Blocks hold a power of two
// bytes; no more than kKeptBytes are kept, the rest is freed.
class Blocks {
 public:
  // Never destroyed: lists still held by worker tasks or other objects at
  // exit give their blocks back after static objects are gone.
  static Blocks& Shared() {
    static Blocks& blocks = *new Blocks;
    return blocks;
  }
  // A block of capacity bytes (a power of two).
  std::unique_ptr<std::byte[]> Take(size_t capacity) {
    {
      std::lock_guard lock(mutex_);
      auto& kept = kept_[std::countr_zero(capacity)];
      if (!kept.empty()) {
        auto block = std::move(kept.back());
        kept.pop_back();
        bytes_ -= capacity;
        return block;
      }
    }
    NeedRoom(capacity);  // lists grow with the drawing: they run out before the libraries do
    return std::make_unique_for_overwrite<std::byte[]>(capacity);
  }
  // Never throws: lists give their blocks back from destructors. A block
  // the store has no room for is freed.
  void Give(std::unique_ptr<std::byte[]> block, size_t capacity) noexcept {
    std::lock_guard lock(mutex_);
    if (bytes_ + capacity > kKeptBytes) return;
    try {
      kept_[std::countr_zero(capacity)].push_back(std::move(block));
    } catch (const std::bad_alloc&) {  // the block is still ours
      return;
    }
    bytes_ += capacity;
  }

 private:
  static constexpr size_t kKeptBytes = size_t(32) << 20;
  std::mutex mutex_;
  std::array<std::vector<std::unique_ptr<std::byte[]>>, 64> kept_;  // by log2 of the capacity
  size_t bytes_ = 0;
};

}  // namespace

DisplayList::Buffer::~Buffer() {
  if (data) Blocks::Shared().Give(std::move(data), capacity);
}

void DisplayList::Buffer::Reserve(size_t n) {
  n = std::bit_ceil(std::max(n, size_t(4096)));
  if (n <= capacity) return;
  auto bigger = Blocks::Shared().Take(n);  // the buffer stays as it was when this throws
  if (size > 0) std::memcpy(bigger.get(), data.get(), size);
  if (data) Blocks::Shared().Give(std::move(data), capacity);
  data = std::move(bigger);
  capacity = n;
}

size_t DisplayList::Bytes() const {
  size_t n = 0;
  for (const Buffer& b : bands_) n += b.size;
  return n;
}

void DisplayList::Replay(Canvas& device, size_t band) const {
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
  const Buffer& b = bands_.at(band);
  const std::byte* p = b.data.get();
  const std::byte* const end = p + b.size;
  while (p < end) {
    Head h;
    p = Get(p, h);
    if (h.changed & kStrokeBit) p = Get(p, stroke);
    if (h.changed & kFillBit) p = Get(p, fill);
    if (h.changed & kFontBit) p = Get(p, font);
    if (h.changed & kMatrixBit) p = Get(p, matrix);
    if (h.changed & kAntialiasingBit) antialiasing = h.antialiasing != 0;
    unset |= h.changed;
    const size_t n = PointsOf(h), extra = ExtraOf(h);
    pts.resize(n);
    for (PointF& q : pts) p = Get(p, q);  // the library's copy of a few bytes costs more
    const std::byte* const x = p;
    p += Pad4(extra);
    if (h.op != Op::Clear && unset) {
      if (unset & kStrokeBit) device.SetStroke(stroke);
      if (unset & kFillBit) device.SetFill(fill);
      if (unset & kFontBit) device.SetFont(fonts_[font]);
      if (unset & kMatrixBit) device.SetMatrix(matrix);
      if (unset & kAntialiasingBit) device.SetAntialiasing(antialiasing);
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
      case Op::Text: {
        chars.resize(h.count);
        const std::byte* c = x;
        for (char16_t& ch : chars) c = Get(c, ch);
        device.FillText(rect(0), chars);
        break;
      }
      case Op::Image: {
        uint32_t i;
        Get(x, i);
        device.DrawBitmap(bitmaps_[i], rect(0), rect(2), pts[4].x, pts[4].y != 0.0f);
        break;
      }
    }
  }
}

// --- Recording --------------------------------------------------------------------

ListCanvas::ListCanvas() : ListCanvas({BandRows{}}, 0, nullptr) {}

ListCanvas::ListCanvas(std::vector<BandRows> bands, size_t chunkBytes,
                       std::function<void(DisplayList)> sink)
    : rows_(std::move(bands)), chunkBytes_(chunkBytes), sink_(std::move(sink)) {
  if (rows_.empty()) rows_.push_back({});
  bool gapless = rows_.front().top > INT_MIN && rows_.back().bottom < INT_MAX;
  for (size_t i = 0; i < rows_.size(); ++i)
    gapless = gapless && rows_[i].top < rows_[i].bottom && (i == 0 || rows_[i].top == rows_[i - 1].bottom);
  if (gapless)
    for (size_t i = 0; i < rows_.size(); ++i)
      bandOfRow_.insert(bandOfRow_.end(), size_t(rows_[i].bottom - rows_[i].top), uint16_t(i));
  NextList();
}

// The bands [first, last) with top < their bottom row and bottom >= their
// top row; with bands that follow each other without a gap, looked up by
// row.
std::pair<size_t, size_t> ListCanvas::BandsOf(float top, float bottom) const {
  if (bandOfRow_.empty()) {
    const auto first = std::upper_bound(rows_.begin(), rows_.end(), top,
                                        [](float v, const BandRows& r) { return v < r.bottom; });
    const auto last = std::upper_bound(rows_.begin(), rows_.end(), bottom,
                                       [](float v, const BandRows& r) { return v < r.top; });
    return {size_t(first - rows_.begin()), size_t(last - rows_.begin())};
  }
  const float t0 = float(rows_.front().top), t1 = float(rows_.back().bottom);
  const auto band = [&](float y) { return bandOfRow_[size_t(y - t0)]; };  // t0 <= y < t1
  const size_t first = top < t0 ? 0 : top >= t1 ? rows_.size() : band(top);
  const size_t last = bottom < t0 ? 0 : bottom >= t1 ? rows_.size() : band(bottom) + 1;
  return {first, std::max(first, last)};
}

// Starts a new list, every band with the whole state, and answers the list
// recorded so far. The new list is made before that one is let go: when
// memory runs out, the recording keeps it.
DisplayList ListCanvas::NextList() {
  DisplayList next;
  next.bands_.resize(rows_.size());
  // Each band's memory is taken at once, a quarter more than the band took
  // in the list before: growing it in steps costs more than the recording.
  took_.resize(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) next.bands_[i].Reserve(took_[i] + took_[i] / 4);
  Versions unknown = versions_;
  for (uint32_t& v : unknown) --v;
  written_.assign(rows_.size(), unknown);
  bandChanges_.assign(rows_.size(), changes_ - 1);
  bytes_ = 0;
  fontListed_ = false;
  return std::exchange(list_, std::move(next));
}

DisplayList ListCanvas::Take() {
  for (size_t i = 0; i < list_.bands_.size(); ++i) took_[i] = list_.bands_[i].size;
  return NextList();
}

void ListCanvas::Add(ListOp op, RectF box, float margin, std::span<const PointF> pts,
                     std::span<const std::byte> extra, uint32_t count) {
  float top = -kInf, bottom = kInf;
  if (op != Op::Clear) {
    const float m = std::fabs(margin);
    top = std::min(box.top, box.bottom) - m;
    bottom = std::max(box.top, box.bottom) + m;
    if (!identity_) {
      const Matrix& mx = state_.matrix;
      const double l = std::min(box.left, box.right) - m, r = std::max(box.left, box.right) + m;
      double t = kInf, b = -kInf;
      for (double x : {l, r})
        for (double y : {double(top), double(bottom)}) {
          const double dy = mx.m12 * x + mx.m22 * y + mx.dy;
          t = std::min(t, dy), b = std::max(b, dy);
        }
      top = float(t), bottom = float(b);
    }
    top -= kDeviceMargin, bottom += kDeviceMargin;
    if (!(std::isfinite(top) && std::isfinite(bottom) && top <= bottom)) top = -kInf, bottom = kInf;
  }
  const auto [first, last] = BandsOf(top, bottom);
  for (size_t band = first; band < last; ++band) Write(band, op, pts, extra, count);
  ++list_.calls_;
  if (sink_ && bytes_ >= chunkBytes_) sink_(Take());
}

void ListCanvas::Write(size_t band, ListOp op, std::span<const PointF> pts,
                       std::span<const std::byte> extra, uint32_t count) {
  Head h;
  h.op = op;
  h.count = count;
  h.antialiasing = state_.antialiasing;
  // A clear takes no state.
  const bool stateDue = op != Op::Clear && bandChanges_[band] != changes_;
  if (stateDue)
    for (int k = 0; k < kParts; ++k)
      if (written_[band][k] != versions_[k]) h.changed |= Bit(k);
  if ((h.changed & kFontBit) && !fontListed_) {
    // Fonts change seldom; a few recent ones are looked for, else it is added.
    auto& fonts = list_.fonts_;
    const size_t from = fonts.size() > 16 ? fonts.size() - 16 : 0;
    font_ = uint32_t(fonts.size());
    for (size_t i = fonts.size(); i-- > from;)
      if (fonts[i] == state_.font) font_ = uint32_t(i);
    if (font_ == fonts.size()) fonts.push_back(state_.font);
    fontListed_ = true;
  }
  const size_t extraBytes = Pad4(extra.size());
  const size_t size = sizeof(Head) + StateBytes(h.changed) + pts.size_bytes() + extraBytes;
  std::byte* p = list_.bands_[band].Grow(size);  // a node that cannot be had changes nothing
  if (stateDue) written_[band] = versions_, bandChanges_[band] = changes_;
  bytes_ += size;
  p = Put(p, h);
  if (h.changed & kStrokeBit) p = Put(p, state_.stroke);
  if (h.changed & kFillBit) p = Put(p, state_.fill);
  if (h.changed & kFontBit) p = Put(p, font_);
  if (h.changed & kMatrixBit) p = Put(p, state_.matrix);
  // Element by element: the library's copy of a few bytes costs more.
  for (PointF q : pts) p = Put(p, q);
  for (size_t i = 0; i < extraBytes; i += 2) {
    uint16_t unit = 0;
    if (i < extra.size()) std::memcpy(&unit, extra.data() + i, sizeof unit);
    p = Put(p, unit);
  }
}

void ListCanvas::Clear(Argb color) {
  Add(Op::Clear, {}, 0.0f, {}, std::as_bytes(std::span(&color, 1)));
}

void ListCanvas::SetStroke(const Stroke& s) {
  if (s == state_.stroke) return;
  state_.stroke = s;
  Changed(kStroke);
}

void ListCanvas::SetFill(const Fill& f) {
  if (f == state_.fill) return;
  state_.fill = f;
  Changed(kFill);
}

void ListCanvas::SetFont(const Font& f) {
  if (f == state_.font) return;
  state_.font = f;
  Changed(kFont);
  fontListed_ = false;
}

void ListCanvas::SetMatrix(const Matrix& m) {
  if (m == state_.matrix) return;
  state_.matrix = m;
  identity_ = m.IsIdentity();
  Changed(kMatrix);
}

void ListCanvas::MultiplyMatrix(const Matrix& m) { SetMatrix(state_.matrix * m); }

void ListCanvas::SetAntialiasing(bool on) {
  if (on == state_.antialiasing) return;
  state_.antialiasing = on;
  Changed(kAntialiasing);
}

void ListCanvas::DrawLine(PointF a, PointF b) {
  if (!inScene_) return;
  const PointF pts[] = {a, b};
  Add(Op::Line, {a.x, a.y, b.x, b.y}, StrokeMargin(state_.stroke.thickness), pts);
}

void ListCanvas::DrawLine(PointF a, PointF b, const StrokeBrush& brush) {
  if (!inScene_) return;
  const PointF pts[] = {a, b};
  Add(Op::LineBrush, {a.x, a.y, b.x, b.y}, StrokeMargin(brush.thickness), pts,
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
  Add(Op::Polyline, BoxOf(pts), StrokeMargin(state_.stroke.thickness), pts, {},
      uint32_t(pts.size()));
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
