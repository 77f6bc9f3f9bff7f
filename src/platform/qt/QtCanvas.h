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
#include <optional>
#include <utility>
#include <vector>

namespace zv {

// The QPainter pen a canvas stroke is drawn with.
QPen PenOf(const Stroke& s);

class QtCanvas final : public Canvas {
 public:
  struct Options {
    bool elideState = true;
    bool batchLines = true;
    bool batchDots = true;
  };

  // image must outlive the canvas. Drawing calls outside a scene are ignored;
  // Clear works in both. With a clip, the canvas inks only those pixels of
  // the image (a band of its rows), while other canvases draw the rest of
  // the same pixels through images of their own; every call is drawn as it
  // would be on the whole image.
  explicit QtCanvas(QImage& image);
  QtCanvas(QImage& image, Options options, QRect clip = {});
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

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
  // Hand the painter the pen of a stroke, or the brush of a colour (nullopt:
  // no brush); with elideState not when it holds that one already.
  void ApplyPen(const Stroke& s);
  void ApplyBrush(std::optional<Argb> color);
  void ApplyHints();
  void ApplyMatrix();
  bool Batchable(float thickness, StrokeDash dash) const;
  bool CutToClip(StrokeCap cap, float thickness) const;
  void DrawSegment(const Stroke& s, PointF a, PointF b);
  void Queue(Batch kind, bool batching, QLineF line);
  bool OffDevice(PointF p) const;
  // The whole image, clipped or not: a band culls and cuts as one pass does.
  QRectF Area() const { return QRectF(image_->rect()); }
  void PrepareOutline();

  QImage* image_;
  Options options_;
  QRect clip_;  // null: the whole image
  bool identity_ = true;  // state_.matrix
  QPainter painter_;
  StrokeBrush dotBrush_;
  // What the painter holds (unknown at first).
  std::optional<Stroke> appliedStroke_;
  std::optional<std::optional<Argb>> appliedFill_;
  Batch batch_ = Batch::None;
  std::vector<QLineF> lines_;
  std::array<std::pair<Stroke, QPen>, 8> pens_{};
  size_t pensUsed_ = 0, pensNext_ = 0;
  QPen madePen_;
  const QBrush noBrush_{Qt::NoBrush};
  QBrush fillBrush_;  // the brush of the last fill colour (fillColor_)
  Argb fillColor_ = 0;
  std::vector<QPointF> scratch_;
};

}  // namespace zv
