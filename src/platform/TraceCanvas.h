// The trace device of the canvas family: it draws nothing and keeps every call
// with its arguments and the canvas state in force, so tests and tools can
// look at what the renderer asked for. The null device draws nothing and
// keeps the state alone: the renderer's own work, without rasterising.
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <vector>

namespace zv {

enum class TraceOp {
  BeginScene, EndScene, Clear, SetStroke, SetFill, SetFont, SetMatrix, MultiplyMatrix,
  SetAntialiasing, DrawLine, DrawLineBrush, DrawRect, DrawEllipse, DrawArc, DrawPolyline,
  FillPolygon, FillText, DrawBitmap
};

struct TraceCall {
  TraceOp op = TraceOp::BeginScene;
  // DrawLine(Brush): the two ends; DrawArc: centre, radii; DrawPolyline,
  // FillPolygon: the points.
  std::vector<PointF> points;
  RectF rect;   // DrawRect, DrawEllipse, FillText; DrawBitmap: destination
  RectF src;    // DrawBitmap: source
  // Clear: colour; DrawRect: rx, ry; DrawArc: start, sweep; DrawBitmap:
  // opacity, smooth, bitmap width, height; SetAntialiasing: on;
  // MultiplyMatrix: the six numbers of the factor.
  std::vector<double> values;
  std::u16string text;  // FillText
  StrokeBrush brush;    // DrawLineBrush
  CanvasState state;    // state in force (after a Set call: the new state)
};

class TraceCanvas final : public Canvas {
 public:
  const std::vector<TraceCall>& Calls() const { return calls_; }
  std::vector<TraceCall> Calls(TraceOp op) const;
  size_t Count(TraceOp op) const;
  // Drawing calls only (no scene brackets, no state changes).
  std::vector<TraceCall> Drawings() const;
  void Reset() { calls_.clear(); }
  // One line per call, for failure messages.
  std::string Dump() const;

  void BeginScene() override;
  void EndScene() override;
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
  TraceCall& Add(TraceOp op);

  std::vector<TraceCall> calls_;
};

const char* TraceOpName(TraceOp op);

class NullCanvas : public Canvas {
 public:
  void BeginScene() override {}
  void EndScene() override {}
  void Clear(Argb) override {}
  void SetStroke(const Stroke& s) override { state_.stroke = s; }
  void SetFill(const Fill& f) override { state_.fill = f; }
  void SetFont(const Font& f) override { state_.font = f; }
  void SetMatrix(const Matrix& m) override { state_.matrix = m; }
  void MultiplyMatrix(const Matrix& m) override { state_.matrix = state_.matrix * m; }
  void SetAntialiasing(bool on) override { state_.antialiasing = on; }
  void DrawLine(PointF, PointF) override {}
  void DrawLine(PointF, PointF, const StrokeBrush&) override {}
  void DrawRect(RectF, float, float) override {}
  void DrawEllipse(RectF) override {}
  void DrawArc(PointF, PointF, float, float) override {}
  void DrawPolyline(std::span<const PointF>) override {}
  void FillPolygon(std::span<const PointF>) override {}
  void FillText(RectF, std::u16string_view) override {}
  void DrawBitmap(const Bitmap&, RectF, RectF, float, bool) override {}
};

}  // namespace zv
