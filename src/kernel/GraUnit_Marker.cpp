// Point markers: the temporary-point circle, the pen-sized dot and the marker
// shapes of codes -7 to 11, scaled and turned with the point.
#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {
namespace {

constexpr double kD = 1.767767;  // 1.25·√2

// Shape points (u, v) of the marker frame.
constexpr double kArrow[] = {0, 0, -7.5, 1.25, -7.5, -1.25, 0, 0};
constexpr double kSquare[] = {-1.25, -1.25, 1.25, -1.25, 1.25, 1.25, -1.25, 1.25, -1.25, -1.25};
// Strokes as (u1, v1, u2, v2).
constexpr double kCross[] = {0.883883, 0.883883, -0.883883, -0.883883,
                             -0.883883, 0.883883, 0.883883, -0.883883};
constexpr double kTriangle[] = {0, 1.666667, -1.443376, -0.833333,
                                -1.443376, -0.833333, 1.443376, -0.833333,
                                1.443376, -0.833333, 0, 1.666667};
constexpr double kSquareStrokes[] = {-1.25, -1.25, 1.25, -1.25, 1.25, -1.25, 1.25, 1.25,
                                     1.25, 1.25, -1.25, 1.25, -1.25, 1.25, -1.25, -1.25};
constexpr double kPlus[] = {0, 1.25, 0, -1.25, -1.25, 0, 1.25, 0};
constexpr double kAsterisk[] = {0, 1.25, 0, -1.25, 1.082532, 0.625, -1.082532, -0.625,
                                -1.082532, 0.625, 1.082532, -0.625};
constexpr double kOpenArrow[] = {0, 0, -7.5, 1.25, 0, 0, -7.5, -1.25};
constexpr double kSlash[] = {kD, kD, -kD, -kD};

// The result of a marker made of several strokes or arcs.
struct StrokeResult {
  int32_t result = GLDrawn;
  int drawn = 0;
  bool first = true;
  void Add(int32_t r) {
    if (first && r == GLDot) result = GLDot;
    first = false;
    drawn += r == GLDrawn;
  }
  int32_t Get() const { return drawn == 0 ? GLOutside : result; }
};

}  // namespace

int32_t TGraph::MarkerStrokes(std::span<const double> uv, double x, double y, double s,
                              double a) {
  StrokeResult res;
  const double ca = std::cos(a), sa = std::sin(a);
  for (size_t i = 0; i + 3 < uv.size(); i += 4) {
    double x1, y1, x2, y2;
    Turn(uv[i] * s, uv[i + 1] * s, ca, sa, x1, y1);
    Turn(uv[i + 2] * s, uv[i + 3] * s, ca, sa, x2, y2);
    res.Add(GLLine(x + x1, y + y1, x + x2, y + y2));
  }
  return res.Get();
}

// Outline of a closed point list, then, when fill is set, the same points
// filled (in fillColor when given, and the fill then set back to the stroke
// colour). The result is the outline's.
int32_t TGraph::MarkerOutline(std::span<const double> uv, double x, double y, double s,
                              double a, bool fill, std::optional<uint32_t> fillColor) {
  GPointBuf.clear();
  const double ca = std::cos(a), sa = std::sin(a);
  for (size_t i = 0; i + 1 < uv.size(); i += 2) {
    double u, v;
    Turn(uv[i] * s, uv[i + 1] * s, ca, sa, u, v);
    PutPoint(x + u, y + v);
  }
  const int32_t r = GLPolyline();
  if (fill) {
    if (fillColor) C->SetFill({BrushKind::Solid, *fillColor});
    GLSolid();
    if (fillColor) C->SetFill({BrushKind::Solid, C->GetStroke().color});
  }
  GPointBuf.clear();
  GPointBufN = 0;
  return r;
}

// A circle of radius r, then when disc is set a disc (in discColor when
// given, and the fill then set back to the stroke colour).
int32_t TGraph::MarkerCircle(double x, double y, double r, bool disc,
                             std::optional<uint32_t> discColor) {
  const int32_t res = GLEllipse(x, y, r, 1.0, 0.0);
  if (disc) {
    if (discColor) C->SetFill({BrushKind::Solid, *discColor});
    GLSolidCircle(x, y, r);
    if (discColor) C->SetFill({BrushKind::Solid, C->GetStroke().color});
  }
  return res;
}

int32_t TGraph::GLTenMarker(double x, double y, int32_t kf, int32_t pc, double a, double ba,
                            int32_t lay, int32_t col, int32_t wd, uint32_t dcol) {
  if (!GAtt) return GLNothing;
  if (kf == 1) {
    GLPenSet(lay, col, 1, 0.0, dcol);
    return GLEllipse(x, y, 3.0 / ViewScale, 1.0, 0.0);
  }
  const double wid = wd != 0 ? wd * 0.01 : GAtt->GetAttrColwid(col);
  GLPenSet(lay, col, 1, wid, dcol);
  const double s = ba > 1e-8 ? ba : 1.0;
  if (pc < -7 || pc > 11) pc = 7;
  const uint32_t back = GAtt->GetBackColor();
  switch (pc) {
    case -7: return MarkerStrokes(kCross, x, y, s, a);
    case -6: return MarkerStrokes(kTriangle, x, y, s, a);
    case -5: return MarkerStrokes(kSquareStrokes, x, y, s, a);
    case -4: return MarkerStrokes(kPlus, x, y, s, a);
    case -3: {
      const double w = GAtt->GetAttrColwid(col);
      GLPenSet(lay, col, 1, w, dcol);
      return GLSolidCircle(x, y, std::max(w * s, 1.0 / ViewScale));
    }
    case -1: return MarkerStrokes(kAsterisk, x, y, s, a);
    case 0: {
      GLPenSet(lay, col, 1, 0.0, dcol);
      return GLSolidCircle(x, y, std::max(wid / 2.0 + GAtt->GetAttrColten(col), 2.0 / ViewScale));
    }
    case 1: return MarkerOutline(kArrow, x, y, s, a, true, back);
    case 2: return MarkerOutline(kSquare, x, y, s, a, true, back);
    case 3: return MarkerCircle(x, y, 1.25 * s, true, back);
    case -2:
    case 4: return MarkerCircle(x, y, 1.25 * s, false, std::nullopt);
    case 5: return MarkerOutline(kSquare, x, y, s, a, true, std::nullopt);
    case 6: return MarkerOutline(kArrow, x, y, s, a, true, std::nullopt);
    case 8: {
      StrokeResult res;
      res.Add(GLEllipseArc(x + RevX(kD * s, 0.0, 0.0, 0.0, a), y + RevY(kD * s, 0.0, 0.0, 0.0, a),
                           kD * s, 1.0, a, std::numbers::pi / 2.0, std::numbers::pi / 2.0));
      res.Add(GLEllipseArc(x + RevX(-kD * s, 0.0, 0.0, 0.0, a),
                           y + RevY(-kD * s, 0.0, 0.0, 0.0, a), kD * s, 1.0, a,
                           3.0 * std::numbers::pi / 2.0, std::numbers::pi / 2.0));
      return res.Get();
    }
    case 9: return MarkerStrokes(kOpenArrow, x, y, s, a);
    case 10: {  // one stroke: its own result
      const double ca = std::cos(a), sa = std::sin(a);
      double x1, y1, x2, y2;
      Turn(kSlash[0] * s, kSlash[1] * s, ca, sa, x1, y1);
      Turn(kSlash[2] * s, kSlash[3] * s, ca, sa, x2, y2);
      return GLLine(x + x1, y + y1, x + x2, y + y2);
    }
    case 11: return MarkerOutline(kArrow, x, y, s, a, false, std::nullopt);
    default: return MarkerCircle(x, y, 1.25 * s, true, std::nullopt);  // 7
  }
}

}  // namespace zv
