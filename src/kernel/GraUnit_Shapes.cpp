// Drawing-unit shapes: lines, boxes, ellipses and arcs as chains of 72 chords,
// chains and filled polygons of GPointBuf, filled circles and arc areas, and
// their block-transformed forms. Non-finite input draws nothing (result 3).
#include "kernel/ClipUnit.h"
#include "kernel/Func_.h"
#include "kernel/GraUnit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace zv {
namespace {

constexpr double kStep5Deg = 0.08726646259971647;  // 5 degrees
constexpr int kArcPoints = 73;
constexpr double kInf = std::numeric_limits<double>::infinity();

int32_t ClipView(double& x1, double& y1, double& x2, double& y2) {
  return ClipLine(x1, y1, x2, y2, ViewMinX, ViewMinY, ViewMaxX, ViewMaxY);
}

int32_t RegionCode(const TGraph_Point& p) {
  return ClipSub(p.x, p.y, ViewMinX, ViewMinY, ViewMaxX, ViewMaxY);
}

// The count of GPointBuf that may be read.
size_t PointCount() {
  return static_cast<size_t>(std::clamp<int64_t>(GPointBufN, 0, int64_t(GPointBuf.size())));
}

bool AllBeyondOneEdge(size_t n) {
  int32_t code = 15;
  for (size_t i = 0; i < n && code != 0; ++i) code &= RegionCode(GPointBuf[i]);
  return code != 0;
}

// Keeps the part of polygon `in` on one side of an axis-parallel line
// (Sutherland-Hodgman): axis 0 is x, 1 is y; keepAbove keeps values >= bound.
void ClipPolygonEdge(const std::vector<TGraph_Point>& in, std::vector<TGraph_Point>& out,
                     int axis, double bound, bool keepAbove) {
  auto coord = [axis](const TGraph_Point& p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](const TGraph_Point& p) {
    return keepAbove ? coord(p) >= bound : coord(p) <= bound;
  };
  auto cross = [&](const TGraph_Point& a, const TGraph_Point& b) {
    const double t = (bound - coord(a)) / (coord(b) - coord(a));
    return axis == 0 ? TGraph_Point{bound, a.y + t * (b.y - a.y)}
                     : TGraph_Point{a.x + t * (b.x - a.x), bound};
  };
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    const TGraph_Point& prev = in[(i + in.size() - 1) % in.size()];
    const TGraph_Point& cur = in[i];
    if (inside(cur) != inside(prev)) out.push_back(cross(prev, cur));
    if (inside(cur)) out.push_back(cur);
  }
}

constexpr size_t kAngleSlots = 256;
// How close to the dot limit a quickly summed length must come before
// hypot sums it again.
constexpr double kLengthBand = 1e-9;

}  // namespace

void TGraph::AngleRun::Fill(double start, double by) {
  t0 = start;
  step = by;
  used = true;
  double t = start;
  for (int i = 0; i < kArcPoints; ++i, t += by) c[i] = std::cos(t), s[i] = std::sin(t);
}

namespace {

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

size_t AngleSlot(double t0, double step) {
  uint64_t h = std::bit_cast<uint64_t>(t0) ^ std::rotl(std::bit_cast<uint64_t>(step), 29);
  h = (h ^ (h >> 31)) * 0x9E3779B97F4A7C15ull;  // mixes every bit into the top ones
  return (h >> 56) % kAngleSlots;
}

}  // namespace

// The run of t0 and step when the cache holds it (a whole turn in 5-degree
// steps always: it has a table of its own).
const TGraph::AngleRun* TGraph::CachedAngles(double t0, double step) const {
  static const AngleRun turn = [] {
    AngleRun r;
    r.Fill(0.0, kStep5Deg);
    return r;
  }();
  if (SameBits(t0, 0.0) && SameBits(step, kStep5Deg)) return &turn;
  if (!CacheCurves || angles_.empty()) return nullptr;
  const AngleRun& run = angles_[AngleSlot(t0, step)];
  return run.used && SameBits(run.t0, t0) && SameBits(run.step, step) ? &run : nullptr;
}

// The angle run of t0 and step: from the cache (CacheCurves), or worked
// out anew (into its cache slot).
const TGraph::AngleRun& TGraph::Angles(double t0, double step) {
  if (const AngleRun* run = CachedAngles(t0, step)) return *run;
  if (!CacheCurves) {
    scratchAngles_.Fill(t0, step);
    return scratchAngles_;
  }
  if (angles_.empty()) angles_.resize(kAngleSlots);
  AngleRun& run = angles_[AngleSlot(t0, step)];
  run.Fill(t0, step);
  return run;
}

// A curve inside the view whose chain cannot reach 2 pixels is the dot at
// its last point, as GLPolyline would find after building all 73 points:
// the chain is no longer than the curve, and the curve no longer than its
// angle span times its larger radius times the block's and view's scale
// (QuickChains; a wide margin to the limit covers the rounding). Draws the
// dot and answers true, or answers false.
bool TGraph::TinyCurveDot(double cx, double cy, double r, double h, double a, double t0,
                          double step, const Block* b) {
  if (!QuickChains) return false;
  const double R = std::max(std::fabs(r), std::fabs(r * h));
  double norm = 1.0;
  if (b) norm = std::sqrt(b->b1 * b->b1 + b->b2 * b->b2 + b->b3 * b->b3 + b->b4 * b->b4) /
                std::fabs(b->sc);
  const double bound = std::fabs(step) * (kArcPoints - 1) * R * norm * ViewScale;
  if (!(bound <= 2.0 - 1e-6)) return false;
  // The last point exactly as PutEllipse makes it.
  double c, s;
  if (const AngleRun* run = CachedAngles(t0, step)) {
    c = run->c[kArcPoints - 1], s = run->s[kArcPoints - 1];
  } else {
    AngleEnd scratch;
    AngleEnd* end = &scratch;
    if (CacheCurves) {
      if (ends_.empty()) ends_.resize(kAngleSlots);
      end = &ends_[AngleSlot(t0, step)];
    }
    if (!end->used || !SameBits(end->t0, t0) || !SameBits(end->step, step)) {
      double t = t0;
      for (int i = 1; i < kArcPoints; ++i) t += step;
      *end = {t0, step, std::cos(t), std::sin(t), true};
    }
    c = end->c, s = end->s;
  }
  const bool level = std::bit_cast<uint64_t>(a) == 0;
  const double ca = level ? 1.0 : std::cos(a), sa = level ? 0.0 : std::sin(a);
  double x, y, px, py;
  Turn(r * c, r * h * s, ca, sa, x, y);
  x += cx;
  y += cy;
  if (b) b->Map(x, y);
  GLTransPt(x, y, px, py);
  if (!AllFinite(px, py)) return false;
  GTen(px, py);
  return true;
}

// Appends the 73 points c + R_a(r·cos t, r·h·sin t), t from t0 growing by
// step (repeated addition), each mapped through b when given.
void TGraph::PutEllipse(double cx, double cy, double r, double h, double a, double t0,
                        double step, const Block* b) {
  const AngleRun& run = Angles(t0, step);
  const bool level = std::bit_cast<uint64_t>(a) == 0;  // +0: cosine 1 and sine 0 exactly
  const double ca = level ? 1.0 : std::cos(a), sa = level ? 0.0 : std::sin(a);
  const size_t first = GPointBuf.size();
  GPointBuf.resize(first + kArcPoints);
  TGraph_Point* out = GPointBuf.data() + first;
  for (int i = 0; i < kArcPoints; ++i) {
    const double u = r * run.c[i];
    const double v = r * h * run.s[i];
    double x, y;
    Turn(u, v, ca, sa, x, y);
    x += cx;
    y += cy;
    if (b) b->Map(x, y);
    out[i] = {x, y};
  }
  GPointBufN = static_cast<int32_t>(GPointBuf.size());
}

void TGraph::Block::Map(double& x, double& y) const {
  const double X = x;
  const double Y = y;
  x = b1 * X + bx + b2 * Y;
  y = b3 * X + by + b4 * Y;
  if (sc != 1.0) {  // dividing by 1 changes no number
    x /= sc;
    y /= sc;
  }
}

bool TGraph::Block::Finite() const { return AllFinite(bx, by, b1, b2, b3, b4, sc); }

// Cuts the segment to the view and maps its ends to pixels p: GLOutside
// when invisible, GLNothing when not finite, GLDot after drawing the dot of a
// visible part at most 2 pixels long (|dx| + |dy|), else GLDrawn with the cut
// ends in x1 to y2.
int32_t TGraph::CutToPixels(double& x1, double& y1, double& x2, double& y2, Pixels& p) {
  if (!AllFinite(x1, y1, x2, y2)) return GLNothing;
  if (ClipView(x1, y1, x2, y2) == 2) return GLOutside;
  GLTransPt(x1, y1, p.x1, p.y1);
  GLTransPt(x2, y2, p.x2, p.y2);
  if (!AllFinite(p.x1, p.y1, p.x2, p.y2)) return GLNothing;
  if (std::fabs(p.x2 - p.x1) + std::fabs(p.y2 - p.y1) <= 2.0) {
    GTen(p.x1, p.y1);
    return GLDot;
  }
  return GLDrawn;
}

int32_t TGraph::GLLine(double x1, double y1, double x2, double y2) {
  Pixels p;
  const int32_t r = CutToPixels(x1, y1, x2, y2, p);
  if (r == GLDrawn) GLine(p.x1, p.y1, p.x2, p.y2);
  return r;
}

void TGraph::PutPoint(double x, double y, const Block* b) {
  if (b) b->Map(x, y);
  GPointBuf.push_back({x, y});
  GPointBufN = static_cast<int32_t>(GPointBuf.size());
}

// Draws GPointBuf as a chain or a filled polygon, then empties it.
int32_t TGraph::DrawPointList(bool fill) {
  const int32_t r = fill ? GLSolid() : GLPolyline();
  GPointBuf.clear();
  GPointBufN = 0;
  return r;
}

int32_t TGraph::GLBox(double x1, double y1, double x2, double y2) {
  if (!AllFinite(x1, y1, x2, y2)) return GLNothing;
  if (ClipPreLine(x1, y1, x2, y2, ViewMinX, ViewMinY, ViewMaxX, ViewMaxY) == 0) {
    double p1x, p1y, p2x, p2y;
    GLTransPt(x1, y1, p1x, p1y);
    GLTransPt(x2, y2, p2x, p2y);
    if (std::fabs(p2x - p1x) + std::fabs(p2y - p1y) <= 2.0) {
      GTen(p1x, p1y);
      return GLDot;
    }
    GBox(p1x, p1y, p2x, p2y);
    return GLDrawn;
  }
  GPointBuf.clear();
  PutPoint(x1, y1);
  PutPoint(x2, y1);
  PutPoint(x2, y2);
  PutPoint(x1, y2);
  PutPoint(x1, y1);
  return DrawPointList(false);
}

int32_t TGraph::GLBoxA(double x1, double y1, double x2, double y2, double a) {
  if (!AllFinite(x1, y1, x2, y2, a)) return GLNothing;
  GPointBuf.clear();
  PutPoint(x1, y1);
  for (const auto& [x, y] : {std::pair{x2, y1}, std::pair{x2, y2}, std::pair{x1, y2}}) {
    double X, Y;
    Rev(X, Y, x, y, x1, y1, a);
    PutPoint(X, Y);
  }
  PutPoint(x1, y1);
  return DrawPointList(false);
}

int32_t TGraph::EllipseArc(double cx, double cy, double r, double h, double a, double t0,
                           double step, const Block* b) {
  if (!AllFinite(cx, cy, r, h, a, t0, step) || (b && !b->Finite())) return GLNothing;
  const Place place = PlaceInView(cx, cy, std::max(std::fabs(r), std::fabs(r * h)), b);
  if (place == Place::Beyond) return GLOutside;
  if (place == Place::Inside && TinyCurveDot(cx, cy, r, h, a, t0, step, b)) {
    GPointBuf.clear();
    GPointBufN = 0;
    return GLDot;
  }
  GPointBuf.clear();
  PutEllipse(cx, cy, r, h, a, t0, step, b);
  const int32_t result = DrawChain(GPointBuf.size(), place == Place::Inside);
  GPointBuf.clear();
  GPointBufN = 0;
  return result;
}

// Beyond: the square of half-width R about (cx, cy), mapped through b, lies
// wholly beyond one edge of the view: every point of a curve inside it
// would be rejected together, so none need building (off with CullShapes).
// Inside: it lies wholly inside the view, so none of its points needs
// cutting (off with QuickChains). Margins far above the rounding of the
// points themselves.
TGraph::Place TGraph::PlaceInView(double cx, double cy, double R, const Block* b) const {
  if (!CullShapes && !QuickChains) return Place::Across;
  double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
  for (const auto& [dx, dy] : {std::pair{-R, -R}, {R, -R}, {R, R}, {-R, R}}) {
    double x = cx + dx, y = cy + dy;
    if (b) b->Map(x, y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double tol = 1e-9 * (1.0 + R + std::fabs(minX) + std::fabs(maxX) + std::fabs(minY) +
                             std::fabs(maxY));
  if (CullShapes && (maxX + tol < ViewMinX || minX - tol > ViewMaxX || maxY + tol < ViewMinY ||
                     minY - tol > ViewMaxY))
    return Place::Beyond;
  const bool inside = AllFinite(minX - tol, minY - tol, maxX + tol, maxY + tol) &&
                      (RegionCode({minX - tol, minY - tol}) & 5) == 0 &&
                      (RegionCode({maxX + tol, maxY + tol}) & 10) == 0;
  return QuickChains && inside ? Place::Inside : Place::Across;
}

int32_t TGraph::GLEllipse(double cx, double cy, double r, double h, double a) {
  return EllipseArc(cx, cy, r, h, a, 0.0, kStep5Deg, nullptr);
}

int32_t TGraph::GLEllipseArc(double cx, double cy, double r, double h, double a, double sa,
                             double da) {
  return EllipseArc(cx, cy, r, h, a, sa, da / 72.0, nullptr);
}

int32_t TGraph::GLEllipseBL(double cx, double cy, double r, double h, double a, double bx,
                            double by, double b1, double b2, double b3, double b4, double sc) {
  const Block b{bx, by, b1, b2, b3, b4, sc};
  return EllipseArc(cx, cy, r, h, a, 0.0, kStep5Deg, &b);
}

int32_t TGraph::GLEllipseArcBL(double cx, double cy, double r, double h, double a, double sa,
                               double da, double bx, double by, double b1, double b2, double b3,
                               double b4, double sc) {
  const Block b{bx, by, b1, b2, b3, b4, sc};
  return EllipseArc(cx, cy, r, h, a, sa, da / 72.0, &b);
}

int32_t TGraph::GLPolyline() {
  const size_t n = PointCount();
  return DrawChain(n, AllInsideView(n));
}

// GLPolyline of the first n points of GPointBuf; inside: they all lie in
// the view.
int32_t TGraph::DrawChain(size_t n, bool inside) {
  if (n <= 1) return GLNothing;
  if (int32_t r; inside && DrawInsideChain(n, r)) return r;
  if (!inside && AllBeyondOneEdge(n)) return GLOutside;

  const Visible v = MeasureChain(n, inside);
  if (!v.any) return GLOutside;
  if (v.length <= 2.0) {
    GTen(v.endX, v.endY);
    return GLDot;
  }

  // Draw: every cut ends a run, so a chain never joins across the outside.
  auto flush = [this] {
    if (PolyBuf.size() >= 2) GPolyline();
    PolyBuf.clear();
    PolyBufN = 0;
  };
  flush();
  for (size_t i = 1; i < n; ++i) {
    double x1 = GPointBuf[i - 1].x, y1 = GPointBuf[i - 1].y;
    double x2 = GPointBuf[i].x, y2 = GPointBuf[i].y;
    const int32_t cut = inside ? 0 : ClipView(x1, y1, x2, y2);
    double p1x, p1y, p2x, p2y;
    GLTransPt(x1, y1, p1x, p1y);
    GLTransPt(x2, y2, p2x, p2y);
    if (cut == 2 || !AllFinite(p1x, p1y, p2x, p2y)) {
      flush();
      continue;
    }
    if (PolyBuf.empty()) PolyBuf.push_back({float(p1x), float(p1y)});
    PolyBuf.push_back({float(p2x), float(p2y)});
    PolyBufN = static_cast<int32_t>(PolyBuf.size());
    if (cut == 1) flush();
  }
  flush();
  return GLDrawn;
}

// True when every one of the first n points of GPointBuf lies inside the
// view, where no segment between them needs cutting (QuickChains). The
// extreme points decide: the region test is monotonic in each coordinate.
bool TGraph::AllInsideView(size_t n) const {
  if (!QuickChains || n == 0) return false;
  double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
  for (size_t i = 0; i < n; ++i) {
    const TGraph_Point& p = GPointBuf[i];
    if (!AllFinite(p.x, p.y)) return false;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return (RegionCode({x0, y0}) & 5) == 0 && (RegionCode({x1, y1}) & 10) == 0;
}

// GLPolyline of a chain of n points wholly inside the view, each point
// mapped once: the same length, dot and pixels as cutting it segment by
// segment. False (nothing drawn) when a pixel is not finite.
bool TGraph::DrawInsideChain(size_t n, int32_t& result) {
  pixels_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    GLTransPt(GPointBuf[i].x, GPointBuf[i].y, pixels_[i].x, pixels_[i].y);
    if (!AllFinite(pixels_[i].x, pixels_[i].y)) return false;
  }
  auto length = [this, n](bool quick) {
    double sum = 0.0;
    for (size_t i = 1; i < n && !(quick && sum > 3.0); ++i) {
      const double dx = pixels_[i].x - pixels_[i - 1].x, dy = pixels_[i].y - pixels_[i - 1].y;
      sum += quick ? std::sqrt(dx * dx + dy * dy) : std::hypot(dx, dy);
    }
    return sum;
  };
  double len = length(true);
  if (std::fabs(len - 2.0) <= kLengthBand) len = length(false);
  if (len <= 2.0) {
    GTen(pixels_[n - 1].x, pixels_[n - 1].y);
    result = GLDot;
    return true;
  }
  PolyBuf.clear();
  for (const TGraph_Point& p : pixels_) PolyBuf.push_back({float(p.x), float(p.y)});
  PolyBufN = static_cast<int32_t>(PolyBuf.size());
  GPolyline();
  PolyBuf.clear();
  PolyBufN = 0;
  result = GLDrawn;
  return true;
}

// The visible part of the chain of the first n points of GPointBuf (inside:
// all of them lie in the view): its length in pixels, the pixel end of its
// last visible segment, and whether any segment was cut or lay outside. The
// length only ever meets the dot limit 2: with QuickChains a plain
// square-root sum, stopped once clearly above it, answers unless it comes
// within kLengthBand of 2.
TGraph::Visible TGraph::MeasureChain(size_t n, bool inside) const {
  if (QuickChains) {
    const Visible v = MeasureChain(n, inside, true);
    if (!(std::fabs(v.length - 2.0) <= kLengthBand)) return v;
  }
  return MeasureChain(n, inside, false);
}

// quick: lengths by square root, and the sum ends above 3 pixels (far above
// the dot limit, so the end and the cut no longer count).
TGraph::Visible TGraph::MeasureChain(size_t n, bool inside, bool quick) const {
  Visible v;
  for (size_t i = 1; i < n; ++i) {
    double x1 = GPointBuf[i - 1].x, y1 = GPointBuf[i - 1].y;
    double x2 = GPointBuf[i].x, y2 = GPointBuf[i].y;
    const int32_t cut = inside ? 0 : ClipView(x1, y1, x2, y2);
    v.cut = v.cut || cut != 0;
    if (cut == 2) continue;
    double p1x, p1y, p2x, p2y;
    GLTransPt(x1, y1, p1x, p1y);
    GLTransPt(x2, y2, p2x, p2y);
    if (!AllFinite(p1x, p1y, p2x, p2y)) continue;
    const double dx = p2x - p1x, dy = p2y - p1y;
    v.length += quick ? std::sqrt(dx * dx + dy * dy) : std::hypot(dx, dy);
    v.endX = p2x;
    v.endY = p2y;
    v.any = true;
    if (quick && v.length > 3.0) break;
  }
  return v;
}

// True when the view's centre lies inside the polygon of the first n points
// (non-zero winding, the fill rule of the canvas).
bool TGraph::CoversViewCentre(size_t n) const {
  const double px = (ViewMinX + ViewMaxX) / 2.0;
  const double py = (ViewMinY + ViewMaxY) / 2.0;
  int winding = 0;
  for (size_t i = 0; i < n; ++i) {
    const TGraph_Point& a = GPointBuf[i];
    const TGraph_Point& b = GPointBuf[(i + 1) % n];
    const double side = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
    if (a.y <= py && b.y > py && side > 0) ++winding;
    if (a.y > py && b.y <= py && side < 0) --winding;
  }
  return winding != 0;
}

int32_t TGraph::GLSolid() {
  size_t n = PointCount();
  if (n <= 2) return GLNothing;
  GPointBuf.resize(n);
  for (const TGraph_Point& p : GPointBuf)
    if (!AllFinite(p.x, p.y)) return GLNothing;
  const TGraph_Point first = GPointBuf.front();
  const TGraph_Point last = GPointBuf.back();
  if (!GetSamePos(first.x, first.y, last.x, last.y)) {
    GPointBuf.push_back(first);
    ++n;
  }
  GPointBufN = static_cast<int32_t>(n);
  const bool inside = AllInsideView(n);
  if (!inside && AllBeyondOneEdge(n)) return GLOutside;

  // A tiny visible outline is a dot, unless the polygon reaches out of the
  // view and covers its centre.
  const Visible v = MeasureChain(n, inside);
  if (v.any && v.length <= 2.0 && !(v.cut && CoversViewCentre(n))) {
    GTen(v.endX, v.endY);
    return GLDot;
  }
  MapForFill(n);
  GSolid();
  PolyBuf.clear();
  PolyBufN = 0;
  return GLDrawn;
}

// PolyBuf := the first n points of GPointBuf in pixels. A polygon reaching
// far beyond the view is first cut to the view widened by 2 pixels, which
// fills the same pixels without handing huge numbers to the canvas.
void TGraph::MapForFill(size_t n) {
  const double far = 8192.0 / ViewScale;
  const bool reachesFar = std::any_of(GPointBuf.begin(), GPointBuf.begin() + n, [far](auto& p) {
    return p.x < ViewMinX - far || p.x > ViewMaxX + far || p.y < ViewMinY - far ||
           p.y > ViewMaxY + far;
  });
  const std::vector<TGraph_Point>* pts = &GPointBuf;
  if (reachesFar) {
    const double m = 2.0 / ViewScale;
    clipped_.assign(GPointBuf.begin(), GPointBuf.begin() + n);
    ClipPolygonEdge(clipped_, clipTmp_, 0, ViewMinX - m, true);
    ClipPolygonEdge(clipTmp_, clipped_, 0, ViewMaxX + m, false);
    ClipPolygonEdge(clipped_, clipTmp_, 1, ViewMinY - m, true);
    ClipPolygonEdge(clipTmp_, clipped_, 1, ViewMaxY + m, false);
    pts = &clipped_;
    n = clipped_.size();
  }
  PolyBuf.clear();
  for (size_t i = 0; i < n; ++i) {
    double px, py;
    GLTransPt((*pts)[i].x, (*pts)[i].y, px, py);
    if (!AllFinite(px, py)) break;
    PolyBuf.push_back({float(px), float(py)});
  }
  if (PolyBuf.size() < n) PolyBuf.clear();
  PolyBufN = static_cast<int32_t>(PolyBuf.size());
}

int32_t TGraph::GLSolidCircle(double cx, double cy, double r) {
  if (!AllFinite(cx, cy, r)) return GLNothing;
  if (r * ViewScale <= 2.0) {
    double px, py;
    GLTransPt(cx, cy, px, py);
    GTen(px, py);
    return GLDot;
  }
  if (BeyondView(cx, cy, r, nullptr)) return GLOutside;
  GPointBuf.clear();
  PutEllipse(cx, cy, r, 1.0, 0.0, 0.0, kStep5Deg, nullptr);
  return DrawPointList(true);
}

int32_t TGraph::SolidArc(int32_t sty, double cx, double cy, double r, double h, double a,
                         double sa, double da, double zf, const Block* b) {
  if (!AllFinite(cx, cy, r, h, a, sa, da, zf) || (b && !b->Finite())) return GLNothing;
  auto is = [zf](double v) { return std::fabs(zf - v) <= 1e-14; };
  const bool ring = sty == 105 || sty == 106;
  if (!ring && sty != 101 && sty != 111) return GLNothing;
  // The inner arc of a ring keeps the flattening (105) or the ring width
  // (106); a zero inner radius (106 would divide by it) gives the sector.
  double hi = h;
  if (sty == 106) hi = std::fabs(zf) <= 1e-14 ? 1.0 : (r * h - r) / zf + 1.0;
  const bool corner = sty == 101 && !is(100.0) && !is(0.0) && !is(5.0);
  double R = std::max(std::fabs(r), std::fabs(r * h));
  if (ring) R = std::max({R, std::fabs(zf), std::fabs(zf * hi)});
  if (!corner && BeyondView(cx, cy, R, b)) return GLOutside;

  GPointBuf.clear();
  if (!ring && is(100.0)) {
    PutEllipse(cx, cy, r, h, a, 0.0, kStep5Deg, b);
  } else {
    PutEllipse(cx, cy, r, h, a, sa, da / 72.0, b);
  }
  if (sty == 101 && is(0.0)) {
    PutPoint(cx, cy, b);
  } else if (corner) {
    double sx, sy, ex, ey, vx, vy;
    GetEllipseOutVertex(sx, sy, ex, cx, cy, r, h, sa, da, a, ey, vx, vy);
    PutPoint(vx, vy, b);
  } else if (ring) {
    PutEllipse(cx, cy, zf, hi, a, sa + da, -da / 72.0, b);
    if (!b) PutPoint(GPointBuf.front().x, GPointBuf.front().y);
  }
  return DrawPointList(sty != 111);
}

int32_t TGraph::GLSolidArc(int32_t sty, double cx, double cy, double r, double h, double a,
                           double sa, double da, double zf) {
  return SolidArc(sty, cx, cy, r, h, a, sa, da, zf, nullptr);
}

int32_t TGraph::GLSolidArcBL(int32_t sty, double cx, double cy, double r, double h, double a,
                             double sa, double da, double zf, double bx, double by, double b1,
                             double b2, double b3, double b4, double sc) {
  const Block b{bx, by, b1, b2, b3, b4, sc};
  return SolidArc(sty, cx, cy, r, h, a, sa, da, zf, &b);
}

}  // namespace zv
