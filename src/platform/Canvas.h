// The canvas family: every drawing of the kernel goes through the one small
// interface below. A draw device renders the calls into an image (the QPainter
// backend in platform/qt), a list device records them into display lists that
// are replayed onto draw devices later, band by band of the image
// (ListCanvas), and a trace device keeps them with their arguments
// (TraceCanvas, for tests and tools). Coordinates are pixels of the image,
// y downwards, under the canvas matrix; colours are opaque ARGB 0xAARRGGBB.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zv {

using Argb = uint32_t;

struct PointF {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// A rectangle by its edges; left may exceed right (the backends normalise).
struct RectF {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  friend bool operator==(const RectF&, const RectF&) = default;
};

// 2-D affine matrix, row-vector form: x' = m11·x + m21·y + dx,
// y' = m12·x + m22·y + dy.
struct Matrix {
  double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0, dx = 0.0, dy = 0.0;
  friend bool operator==(const Matrix&, const Matrix&) = default;

  static Matrix Translation(double x, double y);
  static Matrix Scaling(double sx, double sy);
  // Positive angles (radians) turn clockwise on the screen (y downwards).
  static Matrix Rotation(double angle);
  // This matrix first, then b.
  Matrix operator*(const Matrix& b) const;
  PointF Map(PointF p) const;
  bool IsIdentity() const { return *this == Matrix{}; }
};

enum class BrushKind { None, Solid };
enum class StrokeCap { Flat, Round };
enum class StrokeJoin { Miter, Round, Bevel };
enum class StrokeDash { Solid, Dash, Dot, DashDot, DashDotDot };

// The canvas stroke: what lines, outlines and chains are drawn with.
struct Stroke {
  BrushKind kind = BrushKind::Solid;
  Argb color = 0xFF000000;
  float thickness = 1.0f;
  StrokeCap cap = StrokeCap::Flat;
  StrokeJoin join = StrokeJoin::Miter;
  StrokeDash dash = StrokeDash::Solid;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A stand-alone stroke brush, handed to one line call without touching the
// canvas stroke (solid, flat caps).
struct StrokeBrush {
  Argb color = 0xFF000000;
  float thickness = 1.0f;
  friend bool operator==(const StrokeBrush&, const StrokeBrush&) = default;
};

// The canvas fill: filled polygons and text.
struct Fill {
  BrushKind kind = BrushKind::Solid;
  Argb color = 0xFF000000;
  friend bool operator==(const Fill&, const Fill&) = default;
};

enum FontStyle : int32_t { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

struct Font {
  std::u16string family;
  float size = 12.0f;  // pixels
  int32_t style = 0;   // FontStyle bits
  friend bool operator==(const Font&, const Font&) = default;
};

// A decoded image: premultiplied ARGB pixels, row by row, width per row.
// Copies share the pixels; owner keeps them alive.
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::span<const uint32_t> pixels;
  std::shared_ptr<const void> owner;
  bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

// The state a canvas keeps between calls and across scenes.
struct CanvasState {
  Stroke stroke;
  Fill fill;
  Font font;
  Matrix matrix;
  bool antialiasing = true;
};

bool IsFinite(PointF p);
bool IsFinite(RectF r);
bool IsFinite(const Matrix& m);

class Canvas {
 public:
  virtual ~Canvas() = default;

  // A scene brackets drawing; state set outside a scene is kept.
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  // The whole device becomes color, whatever the matrix.
  virtual void Clear(Argb color) = 0;

  virtual void SetStroke(const Stroke& s) = 0;
  const Stroke& GetStroke() const { return state_.stroke; }
  virtual void SetFill(const Fill& f) = 0;
  const Fill& GetFill() const { return state_.fill; }
  virtual void SetFont(const Font& f) = 0;
  const Font& GetFont() const { return state_.font; }
  virtual void SetMatrix(const Matrix& m) = 0;
  const Matrix& GetMatrix() const { return state_.matrix; }
  // The current matrix applies first, then m.
  virtual void MultiplyMatrix(const Matrix& m) = 0;
  virtual void SetAntialiasing(bool on) = 0;
  bool GetAntialiasing() const { return state_.antialiasing; }

  // With the canvas stroke, or with the given brush.
  virtual void DrawLine(PointF a, PointF b) = 0;
  virtual void DrawLine(PointF a, PointF b, const StrokeBrush& brush) = 0;
  // Outlines (never filled): a rectangle with corner radii, the ellipse
  // inscribed in a rectangle, an elliptic arc by centre and radii from
  // startDeg over sweepDeg, degrees counter-clockwise as seen on the screen.
  virtual void DrawRect(RectF r, float rx, float ry) = 0;
  virtual void DrawEllipse(RectF r) = 0;
  virtual void DrawArc(PointF centre, PointF radii, float startDeg, float sweepDeg) = 0;
  // An open chain with the stroke; a filled polygon (winding rule, no outline).
  virtual void DrawPolyline(std::span<const PointF> pts) = 0;
  virtual void FillPolygon(std::span<const PointF> pts) = 0;
  // text in the fill colour and the font, centred in r both ways, one line,
  // not clipped to r.
  virtual void FillText(RectF r, std::u16string_view text) = 0;
  // The part src of bmp (bitmap pixels) into dst; only the part of src that
  // lies on the bitmap is drawn, at the same scale.
  virtual void DrawBitmap(const Bitmap& bmp, RectF src, RectF dst, float opacity,
                          bool smooth) = 0;

 protected:
  CanvasState state_;  // every backend keeps it through the setters
};

}  // namespace zv
