// The list device of the canvas family: ListCanvas records the calls of a
// drawing into a DisplayList, to be replayed onto a draw device later. The
// device is cut into horizontal bands of rows, and a call goes into the
// list of every band whose rows it may ink (from the box of its points,
// widened by its pen, through the matrix), so that the bands can be
// rasterised apart, on several threads, each reading only its own calls.
// A band's list is a stream of nodes, each holding one call and the parts
// of the canvas state that changed since the band's node before. A long
// drawing is handed on in lists of about a fixed size while it is
// recorded, so the rasterising can start before the drawing ends.
#pragma once

#include "platform/Canvas.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// The rows [top, bottom) of a band of the device.
struct BandRows {
  int top = INT_MIN;
  int bottom = INT_MAX;
};

// The bands of an image of that height, top to bottom. They depend on the
// height alone, so a view always draws the same way.
std::vector<BandRows> ImageBands(int height);

enum class ListOp : uint8_t;  // the kinds of node

class DisplayList {
 public:
  // Replays onto device (in a scene) the calls of a band in the order
  // recorded, each in the state it was recorded in; a part of the state is
  // set on the device only when it changed.
  void Replay(Canvas& device, size_t band = 0) const;
  size_t Bands() const { return bands_.size(); }
  bool Empty() const { return calls_ == 0; }
  size_t Calls() const { return calls_; }  // each once, in however many bands
  size_t Bytes() const;

 private:
  friend class ListCanvas;
  // Node memory: grows without clearing what it adds, in blocks of a power
  // of two bytes that go back to a store for the lists to come when the
  // list goes (see DisplayList.cpp).
  struct Buffer {
    std::unique_ptr<std::byte[]> data;
    size_t capacity = 0;
    size_t size = 0;
    Buffer() = default;
    Buffer(Buffer&& b) noexcept
        : data(std::move(b.data)), capacity(std::exchange(b.capacity, 0)), size(std::exchange(b.size, 0)) {}
    Buffer& operator=(Buffer&& b) noexcept {
      std::swap(data, b.data), std::swap(capacity, b.capacity), std::swap(size, b.size);
      return *this;
    }
    ~Buffer();
    // n more bytes at the end.
    std::byte* Grow(size_t n) {
      if (size + n > capacity) Reserve(size + n);
      std::byte* p = data.get() + size;
      size += n;
      return p;
    }
    void Reserve(size_t n);
  };

  std::vector<Buffer> bands_;
  std::vector<Font> fonts_;
  std::vector<Bitmap> bitmaps_;
  size_t calls_ = 0;
};

class ListCanvas final : public Canvas {
 public:
  // One band of all rows; the whole drawing stays in one list (see Take).
  ListCanvas();
  // With a sink, a list whose nodes have grown past chunkBytes is handed to
  // it, and the recording goes on in a new list.
  ListCanvas(std::vector<BandRows> bands, size_t chunkBytes, std::function<void(DisplayList)> sink);

  // The list recorded since the last hand-over; the canvas goes on with an
  // empty one and keeps its state. When memory runs out it throws, and the
  // canvas goes on with the list it has; a drawing call that throws may be
  // left in some of its bands only.
  DisplayList Take();

  void BeginScene() override { inScene_ = true; }
  void EndScene() override { inScene_ = false; }
  void Clear(Argb color) override;
  void SetStroke(const Stroke& s) override;
  void SetFill(const Fill& f) override;
  void SetFont(const Font& f) override;
  void SetMatrix(const Matrix& m) override;
  void MultiplyMatrix(const Matrix& m) override;
  void SetAntialiasing(bool on) override;
  void DrawLine(PointF a, PointF b) override;
  void DrawLine(PointF a, PointF b, const StrokeBrush& brush) override;
  void DrawRect(RectF r, float rx, float ry) override;
  void DrawEllipse(RectF r) override;
  void DrawArc(PointF centre, PointF radii, float startDeg, float sweepDeg) override;
  void DrawPolyline(std::span<const PointF> pts) override;
  void FillPolygon(std::span<const PointF> pts) override;
  void FillText(RectF r, std::u16string_view text) override;
  void DrawBitmap(const Bitmap& bmp, RectF src, RectF dst, float opacity, bool smooth) override;

 private:
  // The parts of the state, each with a count of its changes.
  enum Part { kStroke, kFill, kFont, kMatrix, kAntialiasing, kParts };
  using Versions = std::array<uint32_t, kParts>;

  // Appends a node to each band whose rows it may ink: those of box
  // widened by margin (in the units of the box, before the matrix) and by
  // two device pixels; every band when that is not a finite range.
  void Add(ListOp op, RectF box, float margin, std::span<const PointF> pts,
           std::span<const std::byte> extra = {}, uint32_t count = 0);
  void Write(size_t band, ListOp op, std::span<const PointF> pts, std::span<const std::byte> extra,
             uint32_t count);
  std::pair<size_t, size_t> BandsOf(float top, float bottom) const;
  void Changed(Part part) { ++versions_[part], ++changes_; }
  DisplayList NextList();

  std::vector<BandRows> rows_;
  std::vector<uint16_t> bandOfRow_;  // from the first band's top row on
  size_t chunkBytes_ = 0;
  std::function<void(DisplayList)> sink_;
  DisplayList list_;
  size_t bytes_ = 0;                   // in list_
  std::vector<size_t> took_;           // by each band in the list before
  bool inScene_ = false;
  Versions versions_{};
  uint32_t changes_ = 0;               // of any part
  std::vector<Versions> written_;      // the versions each band's list holds
  std::vector<uint32_t> bandChanges_;  // changes_ when they were written
  bool identity_ = true;               // the matrix
  uint32_t font_ = 0;                  // the current font's number in list_
  bool fontListed_ = false;
};

}  // namespace zv
