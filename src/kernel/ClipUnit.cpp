#include "kernel/ClipUnit.h"

#include <cmath>

namespace zv {
namespace {

constexpr double kEps = 1e-14;

bool Finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Moves one end of the segment (ox, oy) + t·(dx, dy) onto the edge lines its
// region code names, in the order left, right, below, above; every cut starts
// from the segment as it came in. A single pass: the border belongs to the
// outside, so a cut point keeps its bit and a loop would never end.
void CutEnd(double& x, double& y, int32_t code, double ox, double oy, double dx, double dy,
            double xa, double ya, double xb, double yb) {
  auto toX = [&](double edge) { x = edge; y = oy + (edge - ox) * dy / dx; };
  auto toY = [&](double edge) { y = edge; x = ox + (edge - oy) * dx / dy; };
  const bool cutsX = std::fabs(dx) > kEps, cutsY = std::fabs(dy) > kEps;
  if ((code & 1) && cutsX) {
    toX(xa);
    code = ClipSub(x, y, xa, ya, xb, yb);
  }
  if ((code & 2) && cutsX) {
    toX(xb);
    code = ClipSub(x, y, xa, ya, xb, yb);
  }
  if ((code & 4) && cutsY) {
    toY(ya);
    code = ClipSub(x, y, xa, ya, xb, yb);
  }
  if ((code & 8) && cutsY) toY(yb);
}

}  // namespace

int32_t ClipSub(double x, double y, double xa, double ya, double xb, double yb) {
  int32_t code = 0;
  if (x - xa < kEps) code |= 1;
  if (x - xb > -kEps) code |= 2;
  if (y - ya < kEps) code |= 4;
  if (y - yb > -kEps) code |= 8;
  // A coordinate that is not a number lies on no side: call it outside both.
  if (std::isnan(x)) code |= 1 | 2;
  if (std::isnan(y)) code |= 4 | 8;
  return code;
}

int32_t ClipPoint(double x, double y, double xa, double ya, double xb, double yb) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 2;
  return ClipSub(x, y, xa, ya, xb, yb) == 0 ? 0 : 2;
}

int32_t ClipLine(double& x1, double& y1, double& x2, double& y2, double xa, double ya,
                 double xb, double yb) {
  if (!Finite(x1, y1, x2, y2)) return 2;
  const int32_t c1 = ClipSub(x1, y1, xa, ya, xb, yb);
  const int32_t c2 = ClipSub(x2, y2, xa, ya, xb, yb);
  if (c1 == 0 && c2 == 0) return 0;
  if (c1 & c2) return 2;
  const double ox = x1, oy = y1, dx = x2 - x1, dy = y2 - y1;
  CutEnd(x1, y1, c1, ox, oy, dx, dy, xa, ya, xb, yb);
  CutEnd(x2, y2, c2, ox, oy, dx, dy, xa, ya, xb, yb);
  if (!Finite(x1, y1, x2, y2)) return 2;  // a cut that overflowed
  if (std::fabs(x2 - x1) < kEps && std::fabs(y2 - y1) < kEps) return 2;
  return 1;
}

int32_t ClipPreLine(double x1, double y1, double x2, double y2, double xa, double ya,
                    double xb, double yb) {
  return ClipLine(x1, y1, x2, y2, xa, ya, xb, yb);
}

}  // namespace zv
