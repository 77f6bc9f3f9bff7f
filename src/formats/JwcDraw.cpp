// Drawing and extents of JWC drawings and JWK symbols through Graph and GAtt.
// Both kinds work alike; they differ in the divisor d from stored
// coordinates to drawing units (1 for JWC, whose coordinates are already
// millimetres; the header's scale for JWK), in the text scale, in the
// virtual points of JWC and in the reference-point mark of JWK. The header
// counts say how many objects are drawn, never more than a list holds.
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"

#include "jww/JwwDrawParts.h"
#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

namespace zv {

using jwwdraw::Counted;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::u16string_view kFont = u"ＭＳ ゴシック";
constexpr std::u16string_view kVerticalFont = u"@ＭＳ ゴシック";

// An angle in degrees brought near its range first, so that the loops
// below take at most one step whatever its size (values within two turns
// are left exactly as they are).
double NearTurn(double a) { return std::fabs(a) > 720.0 ? std::fmod(a, 360.0) : a; }

// An arc's sweep for drawing, in (0, 360] (0 stays 0).
double DrawSweep(double st, double et) {
  double da = NearTurn(et - st);
  while (da < 0.0) da += 360.0;
  while (da > 360.0) da -= 360.0;
  return da;
}

// An angle for extents, in [0, 360).
double ExtentAngle(double a) {
  a = NearTurn(a);
  while (a < 0.0) a += 360.0;
  while (a >= 360.0) a -= 360.0;
  return a;
}

bool FullTurn(double da) { return std::fabs(da) < 1e-14 || std::fabs(da - 360.0) < 1e-14; }

bool FiniteAngles(const TEntJwcArc2& e) {
  return std::isfinite(e.st) && std::isfinite(e.et) && std::isfinite(e.tt);
}

void DrawLine(double d, bool dispmode, uint32_t dcol, const TEntJwcLine& e) {
  if (dispmode) Graph->GLSetDT();
  Graph->GLPenSet(e.lay, e.col, e.typ, GAtt->GetAttrColwid(e.col), dcol);
  const double x1 = e.x1 / d, y1 = e.y1 / d, x2 = e.x2 / d, y2 = e.y2 / d;
  if (dispmode)
    Graph->GLLineDT(e.lay, e.typ, x1, y1, x2, y2);
  else
    Graph->GLLine(x1, y1, x2, y2);
}

void DrawArc(double d, bool dispmode, uint32_t dcol, const TEntJwcArc2& e) {
  if (!FiniteAngles(e)) return;
  if (dispmode) Graph->GLSetDT();
  Graph->GLPenSet(e.lay, e.col, e.typ, GAtt->GetAttrColwid(e.col), dcol);
  const double x = e.x / d, y = e.y / d, r = e.r / d, h = e.h;
  const double da = DrawSweep(e.st, e.et);
  const bool full = FullTurn(da);
  const double tilt = e.tt * kPi / 180.0;
  const double start = full ? 0.0 : e.st * kPi / 180.0;
  const double sweep = full ? 2.0 * kPi : da * kPi / 180.0;
  if (dispmode)
    Graph->GLEllipseArcDT(e.lay, e.typ, x, y, r, h, tilt, start, sweep);
  else if (full)
    Graph->GLEllipse(x, y, r, h, tilt);
  else
    Graph->GLEllipseArc(x, y, r, h, tilt, start, sweep);
}

// A text in its text type; a type beyond the list draws nothing. The sizes
// are divided by d when divideSizes.
void DrawText(double d, bool divideSizes, std::span<const TEntJwcMojiType> types, uint32_t dcol,
              const TEntJwcMoji2& e) {
  if (e.no >= types.size()) return;
  const TEntJwcMojiType& t = types[e.no];
  Graph->GLPenSet(e.lay, t.penNo, 1, 0.0, dcol);
  double h = t.height * 0.1, w = t.width * 0.1, sp = t.dist * 0.1;
  if (divideSizes) {
    h /= d;
    w /= d;
    sp /= d;
  }
  const bool vertical = (e.flg1 & 0x20) != 0;
  if (vertical) std::swap(h, w);
  const std::u16string_view font = vertical ? kVerticalFont : kFont;
  Graph->GLAText3(e.x1 / d, e.y1 / d, e.x2 / d, e.y2 / d, h, w, sp, 0, font, e.s);
}

void DrawPoint(double d, uint32_t dcol, const TEntJwcTen& e) {
  Graph->GLTenMarker(e.x / d, e.y / d, 0, 0, 0.0, 1.0, e.lay, e.col, 0, dcol);
}

// Lines and arcs (not on hidden layers, nor of line type 9 when auxiliary
// objects are hidden), then texts and points (not on hidden layers).
template <class Doc>
bool DrawObjects(const Doc& doc) {
  if (!Graph || !GAtt) return false;
  const bool dispmode = GAtt->GetDisplayMode();
  if (dispmode) Graph->GLSetDT();
  const bool skipAux = GAtt->GetDispHojo() == 0;
  auto shown = [skipAux](uint8_t lay, uint8_t typ) {
    return GAtt->GetAttrLayerState(lay) != 3 && !(skipAux && typ == 9);
  };
  const auto& h = doc.Enthd;
  for (const auto& e : Counted(doc.EntLine, h.lineCount))
    if (shown(e.lay, e.typ)) doc.GLDrawLine(dispmode, 0, e);
  for (const auto& e : Counted(doc.EntArc, h.arcCount))
    if (shown(e.lay, e.typ)) doc.GLDrawArc(dispmode, 0, e);
  for (const auto& e : Counted(doc.EntMoji, h.mojiCount))
    if (GAtt->GetAttrLayerState(e.lay) != 3) doc.GLDrawMoji(dispmode, 0, e);
  for (const auto& e : Counted(doc.EntTen, h.tenCount))
    if (GAtt->GetAttrLayerState(e.lay) != 3) doc.GLDrawTen(dispmode, 0, e);
  return true;
}

// The drawing extent, grown point by point; every point is divided by d.
// The first finite point starts it afresh.
class Extent {
 public:
  explicit Extent(double d) : d_(d) {}

  void Add(double x, double y) {
    if (seeded_) {
      GetMinMaxZahyoSub2(ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY, x, y, d_);
    } else if (std::isfinite(x / d_) && std::isfinite(y / d_)) {
      GetMinMaxZahyoSub1(ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY, x, y, d_);
      seeded_ = true;
    }
  }

  // The two ends of an arc and its axis points within its sweep; all four
  // axis points of a full one.
  void AddArc(const TEntJwcArc2& e) {
    if (!FiniteAngles(e)) return;
    const double rx = e.r, ry = static_cast<double>(e.r) * e.h, tilt = e.tt * kPi / 180.0;
    auto at = [&](double t) {
      const double u = rx * std::cos(t), v = ry * std::sin(t);
      Add(e.x + RevX(u, v, 0.0, 0.0, tilt), e.y + RevY(u, v, 0.0, 0.0, tilt));
    };
    const double s0 = ExtentAngle(e.st), da = ExtentAngle(e.et - s0);
    if (FullTurn(da)) {
      for (int k = 0; k < 4; ++k) at(k * kPi / 2.0);
      return;
    }
    at(e.st * kPi / 180.0);
    at(e.et * kPi / 180.0);
    for (int k = 0; k < 4; ++k) {
      double g = k == 0 ? 360.0 - s0 : k * 90.0 - s0;
      if (g < 0.0) g += 360.0;
      if (g <= da) at(k * kPi / 2.0);
    }
  }

  // Lines, arcs, texts and points of a document, in that order.
  template <class Doc>
  void AddObjects(const Doc& doc) {
    const auto& h = doc.Enthd;
    for (const auto& e : Counted(doc.EntLine, h.lineCount)) {
      Add(e.x1, e.y1);
      Add(e.x2, e.y2);
    }
    for (const auto& e : Counted(doc.EntArc, h.arcCount)) AddArc(e);
    for (const auto& e : Counted(doc.EntMoji, h.mojiCount)) {
      Add(e.x1, e.y1);
      Add(e.x2, e.y2);
    }
    for (const auto& e : Counted(doc.EntTen, h.tenCount)) Add(e.x, e.y);
  }

 private:
  double d_;
  bool seeded_ = false;
};

// Virtual points 1 .. vtenCount, as far as the list reaches (slot 0 is
// never drawn or measured).
std::span<const TEntJwcVten> VtenSlots(const TJwcData& doc) {
  const int64_t n =
      std::min<int64_t>(doc.Enthd.vtenCount, static_cast<int64_t>(doc.EntVten.size()) - 1);
  if (n <= 0) return {};
  return std::span(doc.EntVten).subspan(1, static_cast<size_t>(n));
}

}  // namespace

// --- JWC -------------------------------------------------------------------------

void TJwcData::GLDrawALL() const {
  if (!DrawObjects(*this)) return;
  const bool dispmode = GAtt->GetDisplayMode();
  for (const TEntJwcVten& e : VtenSlots(*this))
    if (GAtt->GetAttrLayerState(e.lay) != 3) GLDrawVten(dispmode, 0, e);
}

void TJwcData::GLDrawLine(bool dispmode, uint32_t dcol, const TEntJwcLine& e) const {
  DrawLine(1.0, dispmode, dcol, e);
}

void TJwcData::GLDrawArc(bool dispmode, uint32_t dcol, const TEntJwcArc2& e) const {
  DrawArc(1.0, dispmode, dcol, e);
}

void TJwcData::GLDrawMoji(bool dispmode, uint32_t dcol, const TEntJwcMoji2& e) const {
  const size_t g = e.lay / 16;
  CurGroupScale = g < EntLgrp.size() ? EntLgrp[g].scale : 1.0;
  DrawText(1.0, true, EntMjtp, dcol, e);
}

void TJwcData::GLDrawTen(bool dispmode, uint32_t dcol, const TEntJwcTen& e) const {
  DrawPoint(1.0, dcol, e);
}

void TJwcData::GLDrawVten(bool dispmode, uint32_t dcol, const TEntJwcVten& e) const {
  Graph->GLTenMarker(e.x, e.y, 1, 0, 0.0, 1.0, -1, 2, 0, dcol);
}

void TJwcData::GetMinMaxZahyo() const {
  // The extent starts at the first object's first point; a drawing without
  // objects leaves it as it was.
  Extent k(1.0);
  const auto& h = Enthd;
  const auto vten = VtenSlots(*this);
  if (auto l = Counted(EntLine, h.lineCount); !l.empty()) k.Add(l[0].x1, l[0].y1);
  else if (auto a = Counted(EntArc, h.arcCount); !a.empty()) k.Add(a[0].x, a[0].y);
  else if (auto m = Counted(EntMoji, h.mojiCount); !m.empty()) k.Add(m[0].x1, m[0].y1);
  else if (auto p = Counted(EntTen, h.tenCount); !p.empty()) k.Add(p[0].x, p[0].y);
  else if (!vten.empty()) k.Add(vten[0].x, vten[0].y);
  else return;
  k.AddObjects(*this);
  for (const TEntJwcVten& e : vten) k.Add(e.x, e.y);
}

// --- JWK -------------------------------------------------------------------------

void TJwkData::GLDrawALL() const {
  if (!DrawObjects(*this)) return;
  if (GAtt->GetDispKijun() != 1) return;
  Graph->GPenSet(0xFFFF0000u, 0, 2);  // the reference point: a red circle of 5 pixels
  Graph->GLEllipse(0.0, 0.0, 5.0 / ViewScale, 1.0, 0.0);
}

void TJwkData::GLDrawLine(bool dispmode, uint32_t dcol, const TEntJwcLine& e) const {
  DrawLine(Enthd.scale, dispmode, dcol, e);
}

void TJwkData::GLDrawArc(bool dispmode, uint32_t dcol, const TEntJwcArc2& e) const {
  DrawArc(Enthd.scale, dispmode, dcol, e);
}

void TJwkData::GLDrawMoji(bool dispmode, uint32_t dcol, const TEntJwcMoji2& e) const {
  CurGroupScale = 1.0;
  DrawText(Enthd.scale, false, EntMjtp, dcol, e);
}

void TJwkData::GLDrawTen(bool dispmode, uint32_t dcol, const TEntJwcTen& e) const {
  DrawPoint(Enthd.scale, dcol, e);
}

void TJwkData::GetMinMaxZahyo() const {
  Extent k(Enthd.scale);
  k.Add(0.0, 0.0);  // the reference point
  k.AddObjects(*this);
}

}  // namespace zv
