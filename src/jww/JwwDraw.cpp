// Drawing a JWW document through Graph: the fixed order of passes over the
// drawing's lists and over every block-tree node's members, the skip rules,
// and the painters of top-level objects (texts are in JwwDrawText.cpp, block
// members in JwwDrawBlock.cpp).
#include "jww/JwwCull.h"
#include "jww/JwwDrawParts.h"
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace zv {

using namespace jwwdraw;

namespace {

// Turns degree angles into radians (dan 90 gives kPi / 2) and closes a whole ellipse at 2 kPi.
constexpr double kPi = std::numbers::pi;

// The seven passes over one set of lists: image texts, filled areas, lines,
// arcs, points, texts, dimensions. An object is skipped on a hidden layer,
// and when auxiliary objects are hidden and it is one.
template <class P>
void Passes(const Lists& l, bool hojoHidden, const P& p) {
  // Filled areas, points and texts count as auxiliary by pen 9 alone, while lines and arcs also
  // count by line type 9. Layer state 3 is the one that skips an object.
  auto shown = [hojoHidden](const TEntJwwAttr& a, bool aux) {
    return !(hojoHidden && aux) && GAtt->GetAttrLayerState(LayerCode(a)) != 3;
  };
  // Image texts get no bounds test. An image text without a comma is also handed to pass 6, which
  // leaves out only the comma form.
  for (const auto& e : l.moji)
    if (IsImageText(e.str) && shown(e.att, AuxPen(e.att))) p.Image(e);
  for (const auto& e : l.solid)
    if (shown(e.att, AuxPen(e.att))) p.Solid(e);
  for (const auto& e : l.line)
    if (shown(e.att, AuxLine(e.att))) p.Line(e);
  for (const auto& e : l.enko)
    if (shown(e.att, AuxLine(e.att))) p.Enko(e);
  for (const auto& e : l.ten)
    if (shown(e.att, AuxPen(e.att))) p.Ten(e);
  for (const auto& e : l.moji)
    if (!IsImageWithComma(e.str) && shown(e.att, AuxPen(e.att))) p.Moji(e);
  // Dimensions pass false here: hiding auxiliaries works on each of their parts inside DimParts
  // instead.
  for (const auto& e : l.sunpo)
    if (shown(e.att, false)) p.Sunpo(e);
}

// Top-level objects, skipped when wholly outside the view.
struct TopPainter {
  const TJwwObjectStore& d;
  bool dispmode;
  bool hojof;
  const ViewCull& cull;

  // Images are drawn without any bounds test, unlike every other top-level painter.
  void Image(const TEntJwwMoji& e) const { d.GLDrawImage(dispmode, 0, e); }
  void Solid(const TEntJwwSolid& e) const {
    if (!cull.Outside(SolidBounds(e))) d.GLDrawSolid(dispmode, 0, e);
  }
  void Line(const TEntJwwLine& e) const {
    if (!cull.Outside(LineBounds(e))) d.GLDrawLine(dispmode, 0, e);
  }
  void Enko(const TEntJwwEnko& e) const {
    if (!cull.Outside(ArcBounds(e))) d.GLDrawEnko(dispmode, 0, e);
  }
  void Ten(const TEntJwwTen& e) const {
    if (!cull.Outside(PointBounds(e))) d.GLDrawTen(dispmode, 0, e);
  }
  void Moji(const TEntJwwMoji& e) const {
    if (!cull.Outside(TextBounds(e))) d.GLDrawMoji(dispmode, 0, e);
  }
  void Sunpo(const TEntJwwSunpo& e) const {
    // hojof is hojoHidden, so the same setting hides auxiliary parts inside the dimension.
    if (!cull.Outside(DimBounds(e))) d.GLDrawSunpo(dispmode, hojof, 0, e);
  }
};

// Members of one block definition through one tree node.
struct MemberPainter {
  const TJwwObjectStore& d;
  bool dispmode;
  bool hojof;
  bool lf;
  // The node supplies the insertion point x, y and the matrix r1, r2, r3, r4. The divisor is
  // passed as 1.0, so Divisor yields 1.0 whether lf is set or not.
  const TEntJwwBlockTree& n;

  void Image(const TEntJwwMoji& e) const {
    d.GLDrawImage2(dispmode, 0, e, lf, 1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4);
  }
  void Solid(const TEntJwwSolid& e) const {
    d.GLDrawSolid2(dispmode, 0, e, lf, 1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4);
  }
  void Line(const TEntJwwLine& e) const {
    d.GLDrawLine2(dispmode, 0, e, lf, 1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4);
  }
  void Enko(const TEntJwwEnko& e) const {
    d.GLDrawEnko2(dispmode, 0, e, lf, 1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4);
  }
  void Ten(const TEntJwwTen& e) const {
    d.GLDrawTen2(dispmode, 0, e, lf, 1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4);
  }
  void Moji(const TEntJwwMoji& e) const {
    d.GLDrawMoji2(dispmode, 0, e, lf, 1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4);
  }
  void Sunpo(const TEntJwwSunpo& e) const {
    d.GLDrawSunpo2(dispmode, hojof, 0, e, lf, 1.0, n.x, n.y, n.r1, n.r2, n.r3, n.r4);
  }
};

}  // namespace

namespace jwwdraw {

// A width of 0 takes the width listed for the pen colour; otherwise the width is in hundredths, so
// 35 gives 0.35.
double PenWidth(const TEntJwwAttr& a) {
  return a.nPenWidth == 0 ? GAtt->GetAttrColwid(a.nPenColor) : a.nPenWidth * 0.01;
}

// Bit 0x20 of sFlg prefixes @, so a font named F becomes @F.
std::u16string FontOf(const TEntJwwMoji& e) {
  return IsVertical(e.att) ? u"@" + e.strFontName : e.strFontName;
}

// Pen 10 takes the area's own Color unless its layer state is 2 (grey colour) or 3 (background
// colour). A non-zero dcol then replaces that, and the all-one-colour setting replaces both, so it
// always wins. Other pens go straight to GLPenSet with dcol.
void SolidPen(const TEntJwwSolid& e, uint32_t dcol) {
  const int32_t lay = LayerCode(e.att);
  if (e.att.nPenColor != 10) {
    Graph->GLPenSet(lay, e.att.nPenColor, 1, 0.0, dcol);
    return;
  }
  uint32_t c;
  switch (GAtt->GetAttrLayerState(lay)) {
    case 2: c = GAtt->GetGrayColor(); break;
    case 3: c = GAtt->GetBackColor(); break;
    default: c = RGBtoRGBA(static_cast<int32_t>(e.Color));
  }
  if (dcol != 0) c = dcol;
  if (GAtt->GetAll1ColorState()) c = GAtt->GetAll1Color();
  Graph->GPenSet(c, 0, 1);
}

bool IsIdentity(double b1, double b2, double b3, double b4) {
  return std::fabs(b1 - 1.0) <= 1e-14 && std::fabs(b2) <= 1e-14 && std::fabs(b3) <= 1e-14 &&
         std::fabs(b4 - 1.0) <= 1e-14;
}

// The Frobenius norm is never below the matrix's largest stretch, so the bound cannot undercount.
// Example: h 0.5, sc 1, identity (norm 1.414) and ViewScale 2 give (0.707 + 0.0001) * 2 = 1.4144,
// which is at most 1.999999, so the result is true.
bool TooSmallThroughBlock(double h, double sc, double b1, double b2, double b3, double b4) {
  const double norm = std::sqrt(b1 * b1 + b2 * b2 + b3 * b3 + b4 * b4);
  const double bound = (std::fabs(h) * norm / std::fabs(sc) + 1e-4) * ViewScale;
  // The 1e-6 margin keeps a bound of exactly 2 from being skipped.
  return bound <= 2.0 - 1e-6;
}

}  // namespace jwwdraw

// Group layers outside EntLgrp, negative ones included, scale by 1.0.
double TJwwObjectStore::GroupScale(int32_t g) const {
  return g >= 0 && g < static_cast<int32_t>(EntLgrp.size()) ? EntLgrp[g].adScale : 1.0;
}

std::u16string TJwwObjectStore::ImagePath(std::u16string_view path) const {
  // The six characters of %temp% give way to BindImageFolder, so %temp%\a.bmp becomes
  // BindImageFolder followed by \a.bmp.
  if (path.starts_with(u"%temp%")) return BindImageFolder + std::u16string(path.substr(6));
  return std::u16string(path);
}

void TJwwObjectStore::GLDrawALL() const {
  // Without a renderer or an attribute source, nothing is drawn.
  if (!Graph || !GAtt) return;
  const bool dispmode = GAtt->GetDisplayMode();
  if (dispmode) Graph->GLSetDT();
  const bool hojoHidden = GAtt->GetDispHojo() == 0;
  const ViewCull cull(CullOutside);

  // All top-level objects draw before any block member, and each tree node then runs its own seven
  // passes.
  Passes(TopLists(*this), hojoHidden, TopPainter{*this, dispmode, hojoHidden, cull});

  // Bounds of each definition, worked out at its first node.
  std::vector<std::optional<DefBounds>> bounds(CullOutside ? EntBlockDef.size() : 0);
  for (const TEntJwwBlockTree& n : Counted(EntBlockTree, EntBlockTreeN)) {
    // Bit 0x40 of the node's line type is lf, the flag that Divisor and the member text painters
    // read.
    const bool lf = (n.att.nPenStyle & 0x40) != 0;
    // This is set before the members draw. A member text with lf set replaces it with its own
    // group's scale.
    CurGroupScale = GroupScale(n.att.nGLayer);
    const TEntJwwBlockDef* d = NodeDef(*this, n);
    // A node whose defno is outside the definitions draws nothing. Past this check,
    // bounds[n.defno] is in range, because defno is below EntBlockDef.size().
    if (!d) continue;
    if (CullOutside) {
      std::optional<DefBounds>& b = bounds[n.defno];
      // Worked out at most once per definition and reused for every later node that shows it.
      if (!b) b = DefinitionBounds(*d);
      if (cull.Outside(*b, n)) continue;
    }
    Passes(MemberLists(*d), hojoHidden, MemberPainter{*this, dispmode, hojoHidden, lf, n});
  }
}

void TJwwObjectStore::GLDrawImage(bool dispmode, uint32_t dcol, const TEntJwwMoji& e) const {
  if (!IsImageText(e.str)) return;
  std::u16string path;
  double w, h, drx, dry, drr, dan;
  // shortForm picks GLImage with only the box; otherwise GLImage2 also gets drx, dry, drr and dan.
  const bool shortForm = SepJwwImgMoji(e.str, path, w, h, drx, dry, drr, dan);
  // An image text whose path comes out empty draws nothing.
  if (path.empty()) return;
  path = ImagePath(path);
  // The box spans w along x and h along y from the start point; any turn is handed over
  // separately.
  const double x1 = e.start_x, y1 = e.start_y, x2 = x1 + w, y2 = y1 + h;
  if (dispmode) {
    if (shortForm)
      Graph->GLImage(x1, y1, x2, y2, 1, path);
    else
      Graph->GLImage2(x1, y1, x2, y2, drx, dry, drr, dan, path);
    return;
  }
  // Outside display mode, only a box turned by dan degrees is drawn, with line type 1 and width 0.
  Graph->GLPenSet(LayerCode(e.att), e.att.nPenColor, 1, 0.0, dcol);
  Graph->GLBoxA(x1, y1, x2, y2, dan * kPi / 180.0);
}

void TJwwObjectStore::GLDrawSolid(bool dispmode, uint32_t dcol, const TEntJwwSolid& e) const {
  SolidPen(e, dcol);
  // Line types from 101 up draw a solid arc from the four points.
  if (e.att.nPenStyle >= 101) {
    Graph->GLSolidArc(e.att.nPenStyle, e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x,
                      e.DPoint2_y, e.DPoint3_x, e.DPoint3_y);
    return;
  }
  // The four corners go through the shared GPointBuf and GPointBufN, and both are emptied again
  // after GLSolid.
  GPointBuf.clear();
  GPointBuf.push_back({e.start_x, e.start_y});
  GPointBuf.push_back({e.end_x, e.end_y});
  GPointBuf.push_back({e.DPoint2_x, e.DPoint2_y});
  GPointBuf.push_back({e.DPoint3_x, e.DPoint3_y});
  GPointBufN = 4;
  Graph->GLSolid();
  GPointBuf.clear();
  GPointBufN = 0;
}

void TJwwObjectStore::GLDrawLine(bool dispmode, uint32_t dcol, const TEntJwwLine& e) const {
  const int32_t lay = LayerCode(e.att), typ = e.att.nPenStyle;
  // Display mode draws through the DT call, which also takes layer and line type; otherwise a
  // plain line is drawn.
  if (dispmode) Graph->GLSetDT();
  Graph->GLPenSet(lay, e.att.nPenColor, typ, PenWidth(e.att), dcol);
  if (dispmode)
    Graph->GLLineDT(lay, typ, e.start_x, e.start_y, e.end_x, e.end_y);
  else
    Graph->GLLine(e.start_x, e.start_y, e.end_x, e.end_y);
}

void TJwwObjectStore::GLDrawEnko(bool dispmode, uint32_t dcol, const TEntJwwEnko& e) const {
  const int32_t lay = LayerCode(e.att), typ = e.att.nPenStyle;
  // In display mode a whole ellipse goes to the DT call as an arc from 0 to 2 kPi, ignoring its
  // stored start and sweep.
  const bool full = e.bZenEnFlg != 0;
  if (dispmode) Graph->GLSetDT();
  Graph->GLPenSet(lay, e.att.nPenColor, typ, PenWidth(e.att), dcol);
  if (dispmode)
    Graph->GLEllipseArcDT(lay, typ, e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu,
                          e.radKatamukiKaku, full ? 0.0 : e.radKaishiKaku,
                          full ? 2.0 * kPi : e.radEnkoKaku);
  else if (full)
    Graph->GLEllipse(e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku);
  else
    Graph->GLEllipseArc(e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku,
                        e.radKaishiKaku, e.radEnkoKaku);
}

void TJwwObjectStore::GLDrawTen(bool dispmode, uint32_t dcol, const TEntJwwTen& e) const {
  // Only line type 100 uses the point's own marker code, turn and scale; others get code 0, no
  // turn and scale 1. dispmode plays no part here.
  const bool own = e.att.nPenStyle == 100;  // a marker of its own
  Graph->GLTenMarker(e.start_x, e.start_y, static_cast<int32_t>(e.bKariten),
                     own ? static_cast<int32_t>(e.nCode) : 0, own ? e.radKaitenKaku : 0.0,
                     own ? e.dBairitsu : 1.0, LayerCode(e.att), e.att.nPenColor,
                     e.att.nPenWidth, dcol);
}

void TJwwObjectStore::GLDrawSunpo(bool dispmode, bool hojof, uint32_t dcol,
                                  const TEntJwwSunpo& e) const {
  // Extension parts come first, then the dimension line, then the text, all with the same dcol.
  DimParts(
      e, hojof, [&](const TEntJwwLine& l) { GLDrawLine(dispmode, dcol, l); },
      [&](const TEntJwwTen& t) { GLDrawTen(dispmode, dcol, t); });
  if (DimTextShown(e, hojof)) GLDrawMoji(dispmode, dcol, e.Moji);
}

}  // namespace zv
