// Rotation, direction and distance, line intersection, the tangent corner of
// an elliptic arc, the drawing extent and colour packing.
#include "kernel/Func_.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

// Counter-clockwise rotation by a radians about (cx, cy). For example, (1, 0) about the origin by
// π/2 gives about (0, 1).
double RevX(double x, double y, double cx, double cy, double a) {
  return cx + (x - cx) * std::cos(a) - (y - cy) * std::sin(a);
}

double RevY(double x, double y, double cx, double cy, double a) {
  return cy + (x - cx) * std::sin(a) + (y - cy) * std::cos(a);
}

void Rev(double& X, double& Y, double x, double y, double cx, double cy, double a) {
  X = RevX(x, y, cx, cy, a);
  Y = RevY(x, y, cx, cy, a);
}

void dRev(double& X, double& Y, double x, double y, double cx, double cy, double a) {
  // 3.14159265358979 / 180, a little below pi / 180: rotations in degrees
  // land where the drawings were made.
  Rev(X, Y, x, y, cx, cy, a * 0.017453292519943277778);
}

// Answers a direction in [0, 2π). atan2's negative half is shifted up, so (0, -1) gives 3π/2, and
// a vector shorter than 1e-14 on both axes gives 0.
double GetAngle(double dx, double dy) {
  if (std::fabs(dx) < 1e-14 && std::fabs(dy) < 1e-14) return 0.0;
  const double r = std::atan2(dy, dx);
  return r < 0 ? r + 2 * std::numbers::pi : r;
}

double GetDist(double x1, double y1, double x2, double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// The tolerance is an absolute 1e-14 per axis, whatever the size of the coordinates.
bool GetSamePos(double x1, double y1, double x2, double y2) {
  return std::fabs(x2 - x1) <= 1e-14 && std::fabs(y2 - y1) <= 1e-14;
}

// Perpendicular distance from (px, py) to the infinite line through the two points. When those
// points coincide, the angle is 0 and the result is |py - y1|.
double GetDistPtLine(double x1, double y1, double x2, double y2, double px, double py) {
  const double a = GetAngle(x2 - x1, y2 - y1);
  return std::fabs((py - y1) * std::cos(a) - (px - x1) * std::sin(a));
}

namespace {

// Zero after quantising to 1e-12 with truncation: -1.5e-12 < u < 0.5e-12.
bool IsZero12(double u) { return std::trunc(u / 1e-12 + 0.5) == 0; }

// The bounds may come in either order and are widened by 1e-12 on both sides.
bool InRange12(double v, double a, double b) {
  return v >= std::min(a, b) - 1e-12 && v <= std::max(a, b) + 1e-12;
}

}  // namespace

// A near-vertical segment gives x directly and y comes from the other segment's slope. Otherwise
// the two slope-intercept lines are solved against each other. Being on a segment means lying
// inside its bounding box widened by 1e-12.
int32_t GetCrossLL(double& X, double& Y, double x1, double y1, double x2, double y2,
                   double x3, double y3, double x4, double y4) {
  const bool vert1 = IsZero12(x1 - x2);
  const bool vert2 = IsZero12(x3 - x4);
  double x, y;
  if (vert1 && vert2) return 0;
  if (vert1) {
    x = x1;
    y = (x1 - x3) * ((y4 - y3) / (x4 - x3)) + y3;
  } else if (vert2) {
    x = x3;
    y = (x3 - x1) * ((y2 - y1) / (x2 - x1)) + y1;
  } else {
    const double m1 = (y2 - y1) / (x2 - x1);
    const double m2 = (y4 - y3) / (x4 - x3);
    const double c1 = y1 - m1 * x1;
    const double c2 = y3 - m2 * x3;
    // Equal slopes count as parallel even when the lines are the same line.
    if (IsZero12(m1 - m2)) return 0;
    x = (c2 - c1) / (m1 - m2);
    y = m1 * x + c1;
  }
  // Slopes that overflow give no usable point: treat as parallel.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  // Written before the segment test, so with result 2 X and Y still hold the crossing of the
  // infinite lines.
  X = x;
  Y = y;
  // Example: (0,0)-(2,2) and (0,2)-(2,0) give m1 = 1, m2 = -1, c1 = 0, c2 = 2, so x = 1 and y = 1,
  // inside both boxes, which answers 1.
  const bool on1 = InRange12(x, x1, x2) && InRange12(y, y1, y2);
  const bool on2 = InRange12(x, x3, x4) && InRange12(y, y3, y4);
  return on1 && on2 ? 1 : 2;
}

// The ellipse has semi-axes r and r·h, the arc runs from sa over da, and the whole is tilted by a
// about (cx, cy). The point a quarter turn further along, p(t + π/2) = (-r sin t, r h cos t), is
// the tangent direction at t, so both end tangents come from the same parametric form.
void GetEllipseOutVertex(double& sx, double& sy, double& ex, double cx, double cy, double r,
                         double h, double sa, double da, double a, double& ey, double& vx,
                         double& vy) {
  // The angle lambdas take long double, so sa plus a quarter turn is summed in extended precision
  // before the cosine and sine.
  constexpr long double kHalfPi = std::numbers::pi_v<long double> / 2;
  auto px = [&](long double t) { return static_cast<double>(r * std::cos(t)); };
  auto py = [&](long double t) { return static_cast<double>(r * h * std::sin(t)); };
  const double ea = sa + da;
  const double s0x = px(sa), s0y = py(sa), e0x = px(ea), e0y = py(ea);
  const double d1x = px(sa + kHalfPi), d1y = py(sa + kHalfPi);
  const double d2x = px(ea - kHalfPi), d2y = py(ea - kHalfPi);

  double kx = 0.0, ky = 0.0;  // the corner in the untilted frame; centre when parallel
  // Tangents parallel within a relative tolerance meet at the centre; the
  // absolute tests of GetCrossLL alone would put the corner near infinity.
  const double cross = d1x * d2y - d1y * d2x;
  // The cross product is compared with the lengths' product, that is, the sine of the angle
  // between the tangents. A half ellipse (da = π) has parallel tangents, and its corner stays at
  // the centre.
  if (std::fabs(cross) > 1e-12 * std::hypot(d1x, d1y) * std::hypot(d2x, d2y))
    GetCrossLL(kx, ky, s0x, s0y, s0x + d1x, s0y + d1y, e0x, e0y, e0x + d2x, e0y + d2y);
  // The work is done about the origin; the tilt and then the shift to the centre are applied last.
  Rev(sx, sy, s0x, s0y, 0, 0, a);
  Rev(ex, ey, e0x, e0y, 0, 0, a);
  Rev(vx, vy, kx, ky, 0, 0, a);
  sx += cx;
  sy += cy;
  ex += cx;
  ey += cy;
  vx += cx;
  vy += cy;
}

namespace {

// Only outward-running bounds are clamped, to ±1e8. A min that is above 1e8 is left as it is.
void ClampExtent(double& minX, double& minY, double& maxX, double& maxY) {
  if (minX < -1e8) minX = -1e8;
  if (minY < -1e8) minY = -1e8;
  if (maxX > 1e8) maxX = 1e8;
  if (maxY > 1e8) maxY = 1e8;
}

void GrowExtent(double& minX, double& minY, double& maxX, double& maxY, double px, double py) {
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  if (px < minX) minX = px;
  if (px > maxX) maxX = px;
  if (py < minY) minY = py;
  if (py > maxY) maxY = py;
  ClampExtent(minX, minY, maxX, maxY);
}

}  // namespace

// Starts the box at one point scaled by 1/div. A non-finite result leaves all four bounds as they
// were.
void GetMinMaxZahyoSub1(double& minX, double& minY, double& maxX, double& maxY, double x,
                        double y, double div) {
  const double px = x / div, py = y / div;
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  minX = maxX = px;
  minY = maxY = py;
  ClampExtent(minX, minY, maxX, maxY);
}

void GetMinMaxZahyoSub2(double& minX, double& minY, double& maxX, double& maxY, double x,
                        double y, double div) {
  GrowExtent(minX, minY, maxX, maxY, x / div, y / div);
}

void GetMinMaxZahyoSub6(double& minX, double& minY, double& maxX, double& maxY, double x,
                        double y, double bx, double by, double b1, double b2, double b3,
                        double b4, double sc) {
  // The same map as a block insertion's point transform, applied before the point is added.
  GrowExtent(minX, minY, maxX, maxY, (b1 * x + bx + b2 * y) / sc, (b3 * x + by + b4 * y) / sc);
}

// Opaque 0xFFRRGGBB. The parts are not masked, so a part above 255 carries into the next byte.
uint32_t RGB(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u + static_cast<uint32_t>(r) * 65536u + static_cast<uint32_t>(g) * 256u +
         static_cast<uint32_t>(b);
}

uint32_t RGBtoRGBA(int32_t c) {
  // Unsigned bytes, so a stored value with its top bit set is still opaque.
  const uint32_t u = static_cast<uint32_t>(c);
  // Example: a stored 0x00332211 gives 0xFF112233.
  return 0xFF000000u | (u & 0xFF) << 16 | (u >> 8 & 0xFF) << 8 | (u >> 16 & 0xFF);
}

}  // namespace zv
