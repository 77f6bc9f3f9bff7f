// The draw device of the canvas family: a QPainter on a QImage (premultiplied
// ARGB). The canvas state lives here, not in the painter, so it survives
// between scenes. Three switches trade nothing in pixels for speed: state
// elision (the painter's pen and brush are set only when they change, from
// the pens of the last few strokes), and batching runs of lines, and of
// dots, with one pen into one QPainter call (where that gives the same
// pixels, see Batchable).
#pragma once

#include "platform/Canvas.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <array>
#include <utility>
#include <vector>

namespace zv {

class QtCanvas final : public Canvas {
 public:
  struct Options {
    bool elideState = true;
    bool batchLines = true;
    bool batchDots = true;
  };

  // image must outlive the canvas; only one canvas may draw on it at a time.
  // Drawing calls outside a scene are ignored; Clear works in both.
  explicit QtCanvas(QImage& image);
  QtCanvas(QImage& image, Options options);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  const Options& GetOptions() const { return options_; }
  // Draws what is batched into the image (EndScene does it too).
  void Flush();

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
  enum class Batch { None, Lines, Dots };
  // The pen of a stroke; with elideState from the last few made, as a
  // drawing switches between a handful of pens entity by entity.
  const QPen& PenFor(const Stroke& s);
  const QBrush& BrushFor(Argb color);
  bool Ready() const { return painter_.isActive(); }
  void ApplyPen(const QPen& pen);
  void ApplyBrush(const QBrush& brush);
  void ApplyHints();
  void ApplyMatrix();
  bool Batchable(float thickness, StrokeDash dash) const;
  void Queue(Batch kind, bool batching, QLineF line);
  bool OffDevice(PointF p) const;
  void PrepareOutline();

  QImage* image_;
  Options options_;
  QPainter painter_;
  QPen strokePen_;  // the stroke as a pen
  QPen dotPen_;     // the brush of the pending dots
  StrokeBrush dotBrush_;
  QPen appliedPen_;  // what the painter holds
  QBrush appliedBrush_;
  Batch batch_ = Batch::None;
  std::vector<QLineF> lines_;
  std::array<std::pair<Stroke, QPen>, 8> pens_{};
  size_t pensUsed_ = 0, pensNext_ = 0;
  QPen madePen_;
  const QPen noPen_{Qt::NoPen};
  const QBrush noBrush_{Qt::NoBrush};
  QBrush fillBrush_;  // the brush of the last fill colour (fillColor_)
  Argb fillColor_ = 0;
  std::vector<QPointF> scratch_;
};

}  // namespace zv
