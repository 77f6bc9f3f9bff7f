// Line types: dash and zig-zag patterns laid out geometrically along each
// segment, as separate solid strokes, the pattern phase carried on to a
// segment that starts where the last one ended. A pattern too fine to see,
// or one with a non-finite number, is drawn solid; a walk has a step cap.
#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zv {

struct TGraph::Pattern {
  int32_t n = 0;  // entries, 1 to 32
  double amp = 0.0;
  std::array<double, 32> pa;  // the first n are set (LoadPattern) and read
};

void TGraph::GLSetDT() {
  LastLay = -1;
  LastTyp = -1;
  LastX = 0.0;
  LastY = 0.0;
  LastSeg = 0;
  LastLen = 0.0;
}

// The pattern of typ, or false when it is drawn solid: no entries, a period
// of at most 2 pixels, a largest gap (or amplitude) under 2 pixels, or a
// number that is not finite. seg is taken as at most 32.
bool TGraph::LoadPattern(int32_t typ, Pattern& p) const {
  if (!GAtt) return false;
  const int32_t seg = GAtt->GetAttrTypseg(typ);
  if (seg <= 0 || !(GAtt->GetAttrTyppit(typ) * ViewScale > 2.0)) return false;
  p.n = std::min(seg, 32);
  p.amp = GAtt->GetAttrTypamp(typ);
  GAtt->GetAttrTyppat(typ, p.pa);
  if (!std::isfinite(p.amp) ||
      !std::all_of(p.pa.begin(), p.pa.begin() + p.n, [](double e) { return std::isfinite(e); }))
    return false;
  double g = std::fabs(p.amp);
  if (g < 1e-14) {
    g = 0.0;
    for (int32_t k = 0; k < p.n; ++k)
      if (p.pa[k] < 0.0) g = std::max(g, -p.pa[k]);
  }
  return g * ViewScale >= 2.0;
}

int32_t TGraph::GLLineDT(int32_t lay, int32_t typ, double x1, double y1, double x2, double y2) {
  if (!AllFinite(x1, y1, x2, y2)) return GLNothing;
  Pattern p;
  if (!LoadPattern(typ, p)) return GLLine(x1, y1, x2, y2);
  Pixels px;
  if (const int32_t r = CutToPixels(x1, y1, x2, y2, px); r != GLDrawn) return r;
  int32_t k = 0;
  double used = 0.0;
  if (LastLay == lay && LastTyp == typ && std::fabs(LastX - x1) <= 1e-14 &&
      std::fabs(LastY - y1) <= 1e-14) {
    k = LastSeg;
    used = LastLen;
  }
  if (k >= p.n || k < 0 || !(used >= 0.0)) {
    k = 0;
    used = 0.0;
  }
  WalkPattern(p, k, used, x1, y1, x2, y2);
  LastLay = lay;
  LastTyp = typ;
  LastX = x2;
  LastY = y2;
  LastSeg = k;
  LastLen = used;
  return GLDrawn;
}

// Walks the pattern from entry k, of which `used` is spent, along the cut
// segment; k and used come back as the phase at its end. After
// n·(⌈pixels/2⌉ + 2) steps the rest of the segment is drawn solid.
void TGraph::WalkPattern(const Pattern& p, int32_t& k, double& used, double x1, double y1,
                         double x2, double y2) {
  double L = GetDist(x1, y1, x2, y2);
  const double ang = GetAngle(x2 - x1, y2 - y1);
  const double ca = std::cos(ang), sa = std::sin(ang);
  const bool zigzag = std::fabs(p.amp) >= 1e-14;
  const double lx = p.amp * std::cos(ang + std::numbers::pi / 2.0);
  const double ly = p.amp * std::sin(ang + std::numbers::pi / 2.0);
  const double rx = p.amp * std::cos(ang - std::numbers::pi / 2.0);
  const double ry = p.amp * std::sin(ang - std::numbers::pi / 2.0);
  const double cap = p.n * (std::ceil(L * ViewScale / 2.0) + 2.0);
  double cx = x1, cy = y1, prevX = x1, prevY = y1;
  for (double step = 0.0;; step += 1.0) {
    if (step >= cap) {
      GLLine(zigzag ? prevX : cx, zigzag ? prevY : cy, x2, y2);
      k = 0;
      used = 0.0;
      return;
    }
    const double e = p.pa[k];
    const double s = std::clamp(std::fabs(e) - used, 0.0, L);
    const double nx = cx + s * ca, ny = cy + s * sa;
    if (!zigzag) {
      if (e >= 0.0) GLLine(cx, cy, nx, ny);
    } else {
      double vx = nx, vy = ny;
      if (L - s > 1e-14 && e > 0.0) {
        vx = nx + lx;
        vy = ny + ly;
      } else if (L - s > 1e-14 && e < 0.0) {
        vx = nx + rx;
        vy = ny + ry;
      }
      GLLine(prevX, prevY, vx, vy);
      prevX = vx;
      prevY = vy;
    }
    cx = nx;
    cy = ny;
    L -= s;
    if (L <= 1e-14) {
      used += s;
      return;
    }
    used = 0.0;
    k = (k + 1) % p.n;
  }
}

// The arc in m chords through GLLineDT, m = 72 unless chords would be under
// 2 pixels; a block transform maps every point when b is given.
int32_t TGraph::ArcDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h,
                      double a, double sa, double da, const Block* b) {
  if (!AllFinite(cx, cy, r, h, a, sa, da) || (b && !b->Finite())) return GLNothing;
  const int32_t seg = GAtt ? GAtt->GetAttrTypseg(typ) : 0;
  if (seg <= 0 || !(GAtt->GetAttrTyppit(typ) * ViewScale > 2.0)) {
    return b ? GLEllipseArcBL(cx, cy, r, h, a, sa, da, b->bx, b->by, b->b1, b->b2, b->b3, b->b4,
                              b->sc)
             : GLEllipseArc(cx, cy, r, h, a, sa, da);
  }
  double size, dotLimit;
  double ox = cx, oy = cy;  // the centre where a tiny arc becomes a dot
  if (b) {
    // Measured on the larger radius, so a flat ellipse keeps its length.
    const double R = std::max(std::fabs(r), std::fabs(r * h));
    double qx = cx + R, qy = cy + R;
    b->Map(ox, oy);
    b->Map(qx, qy);
    size = GetDist(ox, oy, qx, qy);
    dotLimit = 1.0;
  } else {
    size = std::fabs(r * da);
    if (h > 1.0) size *= h;
    dotLimit = 2.0;
  }
  if (!(size * ViewScale > dotLimit)) {
    double px, py;
    GLTransPt(ox, oy, px, py);
    GTen(px, py);
    return GLDot;
  }
  if (BeyondView(cx, cy, std::max(std::fabs(r), std::fabs(r * h)), b)) return GLOutside;
  int32_t m = 72;
  if (size * ViewScale / 72.0 < 2.0)
    m = std::max(2, static_cast<int32_t>(std::nearbyint(size * ViewScale / 2.0)));
  const double step = da / m;
  const AngleRun& run = Angles(sa, step);
  const double ca = std::cos(a), sn = std::sin(a);
  auto point = [&](int32_t i, double& x, double& y) {
    const double u = r * run.c[i], v = r * h * run.s[i];
    Turn(u, v, ca, sn, x, y);
    x += cx;
    y += cy;
    if (b) b->Map(x, y);
  };
  double x0, y0;
  point(0, x0, y0);
  bool allOutside = true;
  for (int32_t i = 1; i <= m; ++i) {
    double x, y;
    point(i, x, y);
    allOutside = GLLineDT(lay, typ, x0, y0, x, y) == GLOutside && allOutside;
    x0 = x;
    y0 = y;
  }
  return allOutside ? GLOutside : GLDrawn;
}

int32_t TGraph::GLEllipseArcDT(int32_t lay, int32_t typ, double cx, double cy, double r,
                               double h, double a, double sa, double da) {
  return ArcDT(lay, typ, cx, cy, r, h, a, sa, da, nullptr);
}

int32_t TGraph::GLEllipseArcBLDT(int32_t lay, int32_t typ, double cx, double cy, double r,
                                 double h, double a, double sa, double da, double bx, double by,
                                 double b1, double b2, double b3, double b4, double sc) {
  const Block b{bx, by, b1, b2, b3, b4, sc};
  return ArcDT(lay, typ, cx, cy, r, h, a, sa, da, &b);
}

}  // namespace zv
