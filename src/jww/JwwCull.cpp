// Conservative bounds of what the painters draw, and the view test.
#include "jww/JwwCull.h"

#include "jww/JwwDrawParts.h"
#include "kernel/Func_.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

#include <algorithm>
#include <cmath>

namespace zv::jwwdraw {

namespace {

// Pixels around the view that still count: dots drawn unclipped at a
// centre just outside, the temporary-point circle, antialiasing.
constexpr double kMarginPixels = 5.0;
// A dimension value computed afresh is taken as at least this long.
constexpr size_t kValueChars = 48;

bool IsTextVariable(std::u16string_view s) {
  return !s.empty() && std::u16string_view(u"$&%_=").find(s.front()) != std::u16string_view::npos;
}

// Layout suffixes at the end re-space a text and may widen its gaps.
bool HasLayoutSuffix(std::u16string_view s) {
  if (s.empty()) return false;
  if (s.back() == u'\uFF65' || s.back() == u'\u30FB') return true;
  return s.size() >= 2 && s[s.size() - 2] == u'^' && s.back() >= u'1' && s.back() <= u'9';
}

// How far the runs of a text reach from its start or end point: every
// character and gap at its largest, the height, and the steps back of the
// control codes; infinite for a text variable, whose text is not known yet.
double TextReach(const TEntJwwMoji& e, size_t minChars) {
  if (IsTextVariable(e.str)) return std::numeric_limits<double>::infinity();
  const double n = static_cast<double>(std::max(e.str.size(), minChars) + 2);
  double r = n * (std::fabs(e.dSizeX) + std::fabs(e.dSizeY) + std::fabs(e.dKankaku));
  if (HasLayoutSuffix(e.str)) r *= n;
  return r;
}

// How far a point marker reaches from its point (markers keep their size in
// blocks): the largest shape, the pen-sized dot and the dot of the pen.
double MarkerReach(const TEntJwwTen& e) {
  if (!GAtt) return 0.0;
  double s = e.att.nPenStyle == 100 ? e.dBairitsu : 1.0;
  if (s <= 1e-8) s = 1.0;
  const int32_t col = e.att.nPenColor;
  const double wid = e.att.nPenWidth != 0 ? e.att.nPenWidth * 0.01 : GAtt->GetAttrColwid(col);
  return 8.0 * std::fabs(s) + std::fabs(wid) + std::fabs(GAtt->GetAttrColten(col)) +
         std::fabs(GAtt->GetAttrColwid(col) * s);
}

void AddLine(Bounds& b, const TEntJwwLine& e) {
  b.Add(e.start_x, e.start_y);
  b.Add(e.end_x, e.end_y);
}

void AddText(Bounds& b, const TEntJwwMoji& e) {
  b.Add(e.start_x, e.start_y);
  b.Add(e.end_x, e.end_y);
}

}  // namespace

void Bounds::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    sure = false;
    return;
  }
  x0 = std::min(x0, x);
  y0 = std::min(y0, y);
  x1 = std::max(x1, x);
  y1 = std::max(y1, y);
}

void Bounds::Grow(double r) {
  if (!std::isfinite(r)) {
    sure = false;
    return;
  }
  x0 -= r;
  y0 -= r;
  x1 += r;
  y1 += r;
}

void Bounds::Unite(const Bounds& b) {
  sure = sure && b.sure;
  if (b.Empty()) return;
  Add(b.x0, b.y0);
  Add(b.x1, b.y1);
}

Bounds LineBounds(const TEntJwwLine& e) {
  Bounds b;
  AddLine(b, e);
  return b;
}

Bounds ArcBounds(const TEntJwwEnko& e) {
  Bounds b;
  b.Add(e.start_x, e.start_y);
  b.Grow(std::max(std::fabs(e.dHankei), std::fabs(e.dHankei * e.dHenpeiRitsu)));
  return b;
}

// An arc-shaped area holds centre start, radius end_x, flattening end_y,
// tilt DPoint2_x, start DPoint2_y, sweep DPoint3_x and its kind value
// DPoint3_y (a ring's inner radius).
Bounds SolidBounds(const TEntJwwSolid& e) {
  Bounds b;
  const int32_t sty = e.att.nPenStyle;
  if (sty < 101) {
    b.Add(e.start_x, e.start_y);
    b.Add(e.end_x, e.end_y);
    b.Add(e.DPoint2_x, e.DPoint2_y);
    b.Add(e.DPoint3_x, e.DPoint3_y);
    return b;
  }
  const double r = e.end_x, h = e.end_y, zf = e.DPoint3_y;
  double R = std::max(std::fabs(r), std::fabs(r * h));
  if (sty == 105 || sty == 106) {
    const double hi = sty == 106 && std::fabs(zf) > 1e-14 ? (r * h - r) / zf + 1.0 : h;
    R = std::max({R, std::fabs(zf), std::fabs(zf * hi)});
  }
  b.Add(e.start_x, e.start_y);
  b.Grow(R);
  if (sty == 101) {  // the corner where the end tangents meet
    double sx, sy, ex, ey, vx, vy;
    GetEllipseOutVertex(sx, sy, ex, e.start_x, e.start_y, r, h, e.DPoint2_y, e.DPoint3_x,
                        e.DPoint2_x, ey, vx, vy);
    const bool corner = std::fabs(zf - 100.0) > 1e-14 && std::fabs(zf) > 1e-14 &&
                        std::fabs(zf - 5.0) > 1e-14;
    if (corner) b.Add(vx, vy);
  }
  return b;
}

Bounds PointBounds(const TEntJwwTen& e) {
  Bounds b;
  b.Add(e.start_x, e.start_y);
  b.Grow(MarkerReach(e));
  return b;
}

Bounds TextBounds(const TEntJwwMoji& e, size_t minChars) {
  Bounds b;
  AddText(b, e);
  b.Grow(TextReach(e, minChars));
  return b;
}

Bounds DimBounds(const TEntJwwSunpo& e, size_t minChars) {
  Bounds b = LineBounds(e.Sen);
  b.Unite(TextBounds(e.Moji, minChars));
  if (e.bSxfMode != 0) {
    AddLine(b, e.Ho1);
    AddLine(b, e.Ho2);
    b.Unite(PointBounds(e.Te1));
    b.Unite(PointBounds(e.Te2));
  }
  return b;
}

DefBounds DefinitionBounds(const TEntJwwBlockDef& d) {
  DefBounds r;
  Bounds& b = r.box;
  // A reach that is not finite (NaN included) leaves the definition unsure.
  auto reach = [&r](double& to, double v) {
    if (std::isfinite(v))
      to = std::max(to, v);
    else
      r.box.sure = false;
  };
  auto text = [&](const TEntJwwMoji& e, size_t minChars) {
    reach(r.textReach, TextReach(e, minChars));
  };
  auto point = [&](const TEntJwwTen& e) {
    r.box.Add(e.start_x, e.start_y);
    reach(r.markReach, MarkerReach(e));
  };
  const Lists l = MemberLists(d);
  for (const auto& e : l.line) AddLine(b, e);
  for (const auto& e : l.enko) b.Unite(ArcBounds(e));
  for (const auto& e : l.solid) b.Unite(SolidBounds(e));
  for (const auto& e : l.ten) point(e);
  for (const auto& e : l.moji) {
    if (IsImageWithComma(e.str)) b.sure = false;  // its height may come from the file
    AddText(b, e);
    text(e, 0);
  }
  for (const auto& e : l.sunpo) {
    AddLine(b, e.Sen);
    AddText(b, e.Moji);
    text(e.Moji, kValueChars);
    if (e.bSxfMode == 0) continue;
    AddLine(b, e.Ho1);
    AddLine(b, e.Ho2);
    point(e.Te1);
    point(e.Te2);
  }
  return r;
}

ViewCull::ViewCull(bool on) {
  const double m = kMarginPixels / ViewScale;
  x0_ = ViewMinX - m;
  y0_ = ViewMinY - m;
  x1_ = ViewMaxX + m;
  y1_ = ViewMaxY + m;
  on_ = on && ViewScale > 0.0 && std::isfinite(m) && std::isfinite(x0_) && std::isfinite(y0_) &&
        std::isfinite(x1_) && std::isfinite(y1_);
}

bool ViewCull::Outside(const Bounds& b) const {
  return on_ && b.sure && !b.Empty() &&
         (b.x1 < x0_ || b.x0 > x1_ || b.y1 < y0_ || b.y0 > y1_);
}

bool ViewCull::Outside(const DefBounds& d, const TEntJwwBlockTree& n) const {
  if (!on_ || !d.box.sure || d.box.Empty()) return false;
  Bounds t;
  for (const double x : {d.box.x0, d.box.x1})
    for (const double y : {d.box.y0, d.box.y1})
      t.Add(n.r1 * x + n.x + n.r2 * y, n.r3 * x + n.y + n.r4 * y);
  const double norm = std::sqrt(n.r1 * n.r1 + n.r2 * n.r2 + n.r3 * n.r3 + n.r4 * n.r4);
  t.Grow(norm * d.textReach + d.markReach);
  return Outside(t);
}

}  // namespace zv::jwwdraw
