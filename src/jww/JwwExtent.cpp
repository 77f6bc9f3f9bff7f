// Layer set-up and the drawing extent: the drawing's layer table into GAtt,
// and the box around every point the drawing holds into ZahyoMin/Max.
#include "jww/JwwDrawParts.h"
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

namespace {

constexpr double kPi = std::numbers::pi;

// Layer state from the stored group and layer states: 1 normal, 2 display
// only, 3 hidden.
int32_t LayerState(int32_t group, int32_t layer) {
  // Hidden wins: a 0 in either state gives 3 whatever the other holds, so group 1 with layer 0 is
  // hidden.
  if (group == 0 || layer == 0) return 3;
  if (group == 1 || layer == 1) return 2;
  return 1;
}

// Degrees into [0, 360); fmod first, so a huge angle takes no time.
double NormDeg(double s) {
  // fmod keeps the sign, so -30 stays -30 and the first loop makes it 330. Each loop then runs at
  // most once; the second catches a tiny negative that rounds up to 360.
  s = std::fmod(s, 360.0);
  while (s < 0.0) s += 360.0;
  while (s >= 360.0) s -= 360.0;
  return s;
}

// Where the points go: straight into the extent, or through a tree node.
class ExtentSink {
 public:
  // While unseeded, the first finite point sets the box rather than widening it. When node is set,
  // every point is mapped through that insertion.
  ExtentSink(bool seeded, const TEntJwwBlockTree* node) : seeded_(seeded), node_(node) {}
  bool seeded() const { return seeded_; }
  void Through(const TEntJwwBlockTree* node) { node_ = node; }

  void Add(double x, double y) {
    if (node_) {
      const TEntJwwBlockTree& n = *node_;
      // Unseeded, the point is mapped here as (n.r1*x + n.r2*y + n.x, n.r3*x + n.r4*y + n.y). Once
      // seeded, the raw point goes to GetMinMaxZahyoSub6 with the node's offset and factors.
      if (!seeded_) return Seed(n.r1 * x + n.x + n.r2 * y, n.r3 * x + n.y + n.r4 * y);
      GetMinMaxZahyoSub6(ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY, x, y, n.x, n.y, n.r1, n.r2,
                         n.r3, n.r4, 1.0);
    } else if (!seeded_) {
      Seed(x, y);
    } else {
      GetMinMaxZahyoSub2(ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY, x, y, 1.0);
    }
  }
  void Seed(double x, double y) {
    // A non-finite point does not seed: seeded_ stays false and the next point tries again.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    GetMinMaxZahyoSub1(ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY, x, y, 1.0);
    seeded_ = true;
  }

  // The ellipse point at parameter t.
  void AddAxis(double cx, double cy, double r, double f, double a, double t) {
    // u and v lie on the untilted ellipse, r along one axis and r*f along the other. RevX and RevY
    // with angle a place them before the centre is added.
    const double u = r * std::cos(t), v = r * f * std::sin(t);
    Add(cx + RevX(u, v, 0.0, 0.0, a), cy + RevY(u, v, 0.0, 0.0, a));
  }
  void AddAxes(double cx, double cy, double r, double f, double a) {
    for (int k = 0; k < 4; ++k) AddAxis(cx, cy, r, f, a, k * kPi / 2.0);
  }
  void AddLine(const TEntJwwLine& e) {
    Add(e.start_x, e.start_y);
    Add(e.end_x, e.end_y);
  }

 private:
  bool seeded_;
  const TEntJwwBlockTree* node_;
};

void AddArc(ExtentSink& k, const TEntJwwEnko& e) {
  const double r = e.dHankei, f = e.dHenpeiRitsu, a = e.radKatamukiKaku;
  // A full ellipse (flag not 0) adds only its four axis ends, with no start or end point.
  if (e.bZenEnFlg != 0) return k.AddAxes(e.start_x, e.start_y, r, f, a);
  k.AddAxis(e.start_x, e.start_y, r, f, a, e.radKaishiKaku);
  k.AddAxis(e.start_x, e.start_y, r, f, a, e.radKaishiKaku + e.radEnkoKaku);
  double s = e.radKaishiKaku * 180.0 / kPi;
  double d = e.radEnkoKaku * 180.0 / kPi;
  // The endpoints are already in, so with a non-finite start or sweep only the axis ends are left
  // out.
  if (!std::isfinite(s) || !std::isfinite(d)) return;
  s = NormDeg(s);
  // A negative sweep becomes a positive one ending at the old start: s 30, d -60 becomes s 330, d
  // 60.
  if (d < 0.0) {
    s = NormDeg(s + d);
    d = -d;
  }
  // q[0] is 360, not 0, so with s 0 the t 0 end needs a sweep of 360. With s 330, d 60 the deltas
  // are 30, 120, 210 and 300, so only t 0 is added.
  static constexpr double q[] = {360.0, 90.0, 180.0, 270.0};
  for (int i = 0; i < 4; ++i) {
    double delta = q[i] - s;
    if (delta < 0.0) delta += 360.0;
    if (delta <= d) k.AddAxis(e.start_x, e.start_y, r, f, a, i * kPi / 2.0);
  }
}

void AddText(ExtentSink& k, const TEntJwwMoji& e) {
  k.Add(e.start_x, e.start_y);
  k.Add(e.end_x, e.end_y);
  // An image text also adds its start plus the width and height SepJwwImgMoji reads from the
  // string.
  if (!jwwdraw::IsImageText(e.str)) return;
  std::u16string path;
  double w, h, drx, dry, drr, dan;
  SepJwwImgMoji(e.str, path, w, h, drx, dry, drr, dan);
  k.Add(e.start_x + w, e.start_y + h);
}

void AddDim(ExtentSink& k, const TEntJwwSunpo& e) {
  k.AddLine(e.Sen);
  k.Add(e.Moji.start_x, e.Moji.start_y);
  k.Add(e.Moji.end_x, e.Moji.end_y);
  if (e.bSxfMode == 0) return;
  k.AddLine(e.Ho1);
  k.AddLine(e.Ho2);
}

void AddSolid(ExtentSink& k, const TEntJwwSolid& e) {
  // Below style 101 the four stored corners count. Otherwise the start is a centre, and end_x,
  // end_y and DPoint2_x are passed as the radius, flattening and tilt of an ellipse whose axis
  // ends are added.
  if (e.att.nPenStyle < 101) {
    k.Add(e.start_x, e.start_y);
    k.Add(e.end_x, e.end_y);
    k.Add(e.DPoint2_x, e.DPoint2_y);
    k.Add(e.DPoint3_x, e.DPoint3_y);
    return;
  }
  k.Add(e.start_x, e.start_y);
  k.AddAxes(e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x);
}

void AddLists(ExtentSink& k, const jwwdraw::Lists& l) {
  for (const auto& e : l.line) k.AddLine(e);
  for (const auto& e : l.enko) AddArc(k, e);
  for (const auto& e : l.ten) k.Add(e.start_x, e.start_y);
  for (const auto& e : l.moji) AddText(k, e);
  for (const auto& e : l.sunpo) AddDim(k, e);
  for (const auto& e : l.solid) AddSolid(k, e);
}

}  // namespace

// The reciprocal of the stored scale, so 50 gives 0.02. Zero (infinite), negative or NaN results
// give 1.
double TJwwObjectStore::LayerScale(double adScale) {
  const double sc = 1.0 / adScale;
  return std::isfinite(sc) && sc > 0.0 ? sc : 1.0;
}

void TJwwData::SetGAttLayer() const {
  if (!GAtt) return;
  GAtt->SetDefaultLayer();
  // 256 layers in 16 groups of 16: layer 37 takes group 2's state and scale.
  for (int32_t n = 0; n < 256; ++n) {
    const TEntJwwLayerGroup& g = EntLgrp[n / 16];
    GAtt->SetAttrLayer(n, LayerState(g.anGLay, EntLay[n].aanLay), LayerScale(g.adScale),
                       g.aStrGLayName, EntLay[n].aStrLayName);
  }
}

// seeded carries over from the seeding already done. Top-level lists are added unmapped, then each
// tree node's definition members are added mapped by that node.
void TJwwObjectStore::GrowZahyo(bool seeded) const {
  ExtentSink k(seeded, nullptr);
  AddLists(k, jwwdraw::TopLists(*this));
  // Nested insertions have nodes of their own; mBlock is not visited.
  for (const TEntJwwBlockTree& node : jwwdraw::Counted(EntBlockTree, EntBlockTreeN)) {
    if (const TEntJwwBlockDef* d = jwwdraw::NodeDef(*this, node)) {
      k.Through(&node);
      AddLists(k, jwwdraw::MemberLists(*d));
    }
  }
}

void TJwwData::GetMinMaxZahyo() const {
  // The box starts at the first point of the first object, in the order
  // lines, arcs, points, texts, dimensions, filled areas, insertions.
  using jwwdraw::Counted;
  ExtentSink k(false, nullptr);
  if (auto l = Counted(EntLine, EntLineN); !l.empty()) {
    k.Seed(l[0].start_x, l[0].start_y);
  } else if (auto a = Counted(EntEnko, EntEnkoN); !a.empty()) {
    k.Seed(a[0].start_x, a[0].start_y);
  } else if (auto p = Counted(EntTen, EntTenN); !p.empty()) {
    k.Seed(p[0].start_x, p[0].start_y);
  } else if (auto t = Counted(EntMoji, EntMojiN); !t.empty()) {
    k.Seed(t[0].start_x, t[0].start_y);
  } else if (auto m = Counted(EntSunpo, EntSunpoN); !m.empty()) {
    k.Seed(m[0].Sen.start_x, m[0].Sen.start_y);
  } else if (auto s = Counted(EntSolid, EntSolidN); !s.empty()) {
    k.Seed(s[0].start_x, s[0].start_y);
  } else if (auto b = Counted(EntBlock, EntBlockN); !b.empty()) {
    k.Seed(b[0].DPKijunTen_x, b[0].DPKijunTen_y);
  } else {
    return;  // no object: the extent stays as it was
  }
  // If the seed point was not finite, seeded() is false and GrowZahyo seeds from the first finite
  // point it meets.
  GrowZahyo(k.seeded());
}

}  // namespace zv
