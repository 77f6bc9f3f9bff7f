// The list device of the canvas family: ListCanvas records the calls of a
// drawing into a DisplayList, a stream of nodes each holding one drawing
// call, the rows of the device it may ink, and the parts of the canvas
// state that changed since the node before. A list is replayed onto a draw
// device whole or for a band of rows only, so that one recording can be
// rasterised band by band on several threads; a long drawing is handed on
// in lists of about a fixed size while it is recorded, so the rasterising
// can start before the drawing ends.
#pragma once

#include "platform/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv {

enum class ListOp : uint8_t;  // the kinds of node

class DisplayList {
 public:
  DisplayList();
  ~DisplayList();
  DisplayList(DisplayList&&) noexcept;
  DisplayList& operator=(DisplayList&&) noexcept;

  // Replays onto device, as one scene, the calls that may ink a row y with
  // top <= y < bottom, in the order recorded, each in the state it was
  // recorded in; a part of the state is set on the device only before a
  // call that is replayed and when it changed since the last one replayed.
  void Replay(Canvas& device, float top, float bottom) const;
  void ReplayAll(Canvas& device) const;
  bool Empty() const { return calls_ == 0; }
  size_t Calls() const { return calls_; }
  size_t Bytes() const { return size_; }

  // Node memory: grows without clearing what it adds.
  struct Buffer {
    std::unique_ptr<std::byte[]> data;
    size_t capacity = 0;
  };

 private:
  friend class ListCanvas;
  // n more bytes at the end of the nodes.
  std::byte* Grow(size_t n);
  void Reserve(size_t n);

  Buffer bytes_;
  size_t size_ = 0;
  std::vector<Font> fonts_;
  std::vector<Bitmap> bitmaps_;
  size_t calls_ = 0;
};

class ListCanvas final : public Canvas {
 public:
  // Without a sink the whole drawing stays in one list (see Take). With
  // one, a list that has grown past chunkBytes is handed to the sink, and
  // the recording goes on in a new list.
  ListCanvas() = default;
  ListCanvas(size_t chunkBytes, std::function<void(DisplayList)> sink);

  // The list recorded since the last hand-over; the canvas goes on with an
  // empty one and keeps its state.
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
  // Appends a node: the changed parts of the state, then the payload of
  // the points and extra bytes. Its rows are those of box widened by
  // margin (in the units of the box, before the matrix) and by two device
  // pixels.
  void Add(ListOp op, RectF box, float margin, std::span<const PointF> pts,
           std::span<const std::byte> extra = {}, uint32_t count = 0);
  void HandOver();

  DisplayList list_;
  bool inScene_ = false;
  uint8_t changed_ = 0xFF;  // the parts of the state the next node carries
  size_t chunkBytes_ = 0;
  std::function<void(DisplayList)> sink_;
};

}  // namespace zv
