// The painters of block members: each one paints like its top-level twin,
// with the geometry taken through the tree node's transform (points mapped,
// curves handed to the renderer's block primitives, image boxes measured
// along the mapped axes, dimension values computed afresh when the block
// distorts them).
#include "jww/JwwDrawParts.h"
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitVal.h"

#include <cmath>
#include <numbers>

namespace zv {

using namespace jwwdraw;

namespace {

// Converts dan degrees to radians and closes whole ellipses at 2 kPi.
constexpr double kPi = std::numbers::pi;

// A painter whose node asks for the members' own values divides by 1.0.
double Divisor(bool lf, double sc) { return lf ? 1.0 : sc; }

}  // namespace

void TJwwObjectStore::GLDrawLine2(bool dispmode, uint32_t dcol, const TEntJwwLine& e, bool lf,
                                  double sc, double bx, double by, double b1, double b2,
                                  double b3, double b4) const {
  const int32_t lay = LayerCode(e.att), typ = e.att.nPenStyle;
  if (dispmode) Graph->GLSetDT();
  Graph->GLPenSet(lay, e.att.nPenColor, typ, PenWidth(e.att), dcol);
  double X1, Y1, X2, Y2;
  // Y2 comes last in GetBlockLineParam's arguments, after the matrix; both ends are mapped with
  // the same divisor.
  GetBlockLineParam(X1, Y1, X2, e.start_x, e.start_y, e.end_x, e.end_y, Divisor(lf, sc), bx, by,
                    b1, b2, b3, b4, Y2);
  if (dispmode)
    Graph->GLLineDT(lay, typ, X1, Y1, X2, Y2);
  else
    Graph->GLLine(X1, Y1, X2, Y2);
}

void TJwwObjectStore::GLDrawEnko2(bool dispmode, uint32_t dcol, const TEntJwwEnko& e, bool lf,
                                  double sc, double bx, double by, double b1, double b2,
                                  double b3, double b4) const {
  const int32_t lay = LayerCode(e.att), typ = e.att.nPenStyle;
  const bool full = e.bZenEnFlg != 0;
  // The curve is not mapped here. Centre, radius, flattening and angles go unchanged to the BL
  // primitives along with the node's offset, matrix and divisor, and a whole ellipse becomes a 0
  // to 2 kPi arc only in display mode.
  sc = Divisor(lf, sc);
  if (dispmode) Graph->GLSetDT();
  Graph->GLPenSet(lay, e.att.nPenColor, typ, PenWidth(e.att), dcol);
  if (dispmode)
    Graph->GLEllipseArcBLDT(lay, typ, e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu,
                            e.radKatamukiKaku, full ? 0.0 : e.radKaishiKaku,
                            full ? 2.0 * kPi : e.radEnkoKaku, bx, by, b1, b2, b3, b4, sc);
  else if (full)
    Graph->GLEllipseBL(e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku, bx, by,
                       b1, b2, b3, b4, sc);
  else
    Graph->GLEllipseArcBL(e.start_x, e.start_y, e.dHankei, e.dHenpeiRitsu, e.radKatamukiKaku,
                          e.radKaishiKaku, e.radEnkoKaku, bx, by, b1, b2, b3, b4, sc);
}

void TJwwObjectStore::GLDrawTen2(bool dispmode, uint32_t dcol, const TEntJwwTen& e, bool lf,
                                 double sc, double bx, double by, double b1, double b2,
                                 double b3, double b4) const {
  double X, Y, angle, scale;
  int32_t code;
  // GetBlockTenParam returns the mapped point, angle, scale and marker code. It is given the line
  // type, which GLDrawTen tests for 100 itself.
  GetBlockTenParam(e.att.nPenStyle, static_cast<int32_t>(e.nCode), X, e.start_x, e.start_y,
                   e.radKaitenKaku, e.dBairitsu, Divisor(lf, sc), bx, by, b1, b2, b3, b4, Y,
                   angle, scale, code);
  Graph->GLTenMarker(X, Y, static_cast<int32_t>(e.bKariten), code, angle, scale,
                     LayerCode(e.att), e.att.nPenColor, e.att.nPenWidth, dcol);
}

void TJwwObjectStore::GLDrawSolid2(bool dispmode, uint32_t dcol, const TEntJwwSolid& e, bool lf,
                                   double sc, double bx, double by, double b1, double b2,
                                   double b3, double b4) const {
  sc = Divisor(lf, sc);
  SolidPen(e, dcol);
  if (e.att.nPenStyle >= 101) {
    // Solid arcs pass their four unmapped points, together with the transform, to GLSolidArcBL.
    Graph->GLSolidArcBL(e.att.nPenStyle, e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x,
                        e.DPoint2_y, e.DPoint3_x, e.DPoint3_y, bx, by, b1, b2, b3, b4, sc);
    return;
  }
  GPointBuf.clear();
  // Each corner is mapped before it enters GPointBuf, so GLSolid receives the area as the node
  // places it.
  for (const auto& [x, y] : {std::pair{e.start_x, e.start_y}, std::pair{e.end_x, e.end_y},
                            std::pair{e.DPoint2_x, e.DPoint2_y},
                            std::pair{e.DPoint3_x, e.DPoint3_y}}) {
    TGraph_Point p;
    GetBlockPntParam(p.x, p.y, x, y, sc, bx, by, b1, b2, b3, b4);
    GPointBuf.push_back(p);
  }
  GPointBufN = 4;
  Graph->GLSolid();
  GPointBuf.clear();
  GPointBufN = 0;
}

void TJwwObjectStore::GLDrawImage2(bool dispmode, uint32_t dcol, const TEntJwwMoji& e, bool lf,
                                   double sc, double bx, double by, double b1, double b2,
                                   double b3, double b4) const {
  if (!IsImageText(e.str)) return;
  std::u16string path;
  double w, h, drx, dry, drr, dan;
  // The short-form result is not kept: every block image goes to GLImage2.
  SepJwwImgMoji(e.str, path, w, h, drx, dry, drr, dan);
  if (path.empty()) return;
  path = ImagePath(path);
  sc = Divisor(lf, sc);
  auto map = [&](double x, double y, double& X, double& Y) {
    GetBlockPntParam(X, Y, x, y, sc, bx, by, b1, b2, b3, b4);
  };
  // The box is measured along the mapped axes of the text's direction; the
  // rotation is that of the mapped image x axis.
  const double sx = e.start_x, sy = e.start_y;
  // alpha is the text's direction from start to end. The w point lies along it and the h point at
  // right angles to it, so W and H are the lengths of those two edges after mapping.
  const double alpha = GetAngle(e.end_x - sx, e.end_y - sy);
  double px, py, wx, wy, hx, hy, qx, qy;
  map(sx, sy, px, py);
  map(sx + w * std::cos(alpha), sy + w * std::sin(alpha), wx, wy);
  map(sx - h * std::sin(alpha), sy + h * std::cos(alpha), hx, hy);
  const double rad = dan * kPi / 180.0;
  // The rotation comes from a point w along dan degrees, mapped, then measured from the mapped
  // start.
  map(sx + w * std::cos(rad), sy + w * std::sin(rad), qx, qy);
  const double W = GetDist(px, py, wx, wy), H = GetDist(px, py, hx, hy);
  // Brought into the range 0 up to below 360: a GetAngle of -90 degrees leaves fmod at -90, and
  // adding 360 gives 270.
  double dan2 = std::fmod(GetAngle(qx - px, qy - py) * 180.0 / kPi, 360.0);
  if (dan2 < 0.0) dan2 += 360.0;
  // A tiny negative angle such as -1e-15 becomes exactly 360.0 after the add; this folds it to 0.
  if (dan2 >= 360.0) dan2 -= 360.0;
  if (dispmode) {
    // The box is laid out unturned from the mapped start, W wide and H high, with dan2 as its
    // turn.
    Graph->GLImage2(px, py, px + W, py + H, drx, dry, drr, dan2, path);
    return;
  }
  Graph->GLPenSet(LayerCode(e.att), e.att.nPenColor, 1, 0.0, dcol);
  Graph->GLBoxA(px, py, px + W, py + H, dan2 * kPi / 180.0);
}

void TJwwObjectStore::GLDrawSunpo2(bool dispmode, bool hojof, uint32_t dcol,
                                   const TEntJwwSunpo& e, bool lf, double sc, double bx,
                                   double by, double b1, double b2, double b3, double b4) const {
  // Extension lines, their points and the dimension line all go through the member painters with
  // the node's transform.
  DimParts(
      e, hojof,
      [&](const TEntJwwLine& l) { GLDrawLine2(dispmode, dcol, l, lf, sc, bx, by, b1, b2, b3, b4); },
      [&](const TEntJwwTen& t) { GLDrawTen2(dispmode, dcol, t, lf, sc, bx, by, b1, b2, b3, b4); });
  if (!DimTextShown(e, hojof)) return;
  // Inside a block that turns or scales it, a dimension whose value format
  // asks for it shows the length of its mapped line.
  if (IsIdentity(b1, b2, b3, b4) || (e.Moji.att.nPenWidth & 0x2) == 0) {
    GLDrawMoji2(dispmode, dcol, e.Moji, lf, sc, bx, by, b1, b2, b3, b4);
    return;
  }
  // A value too small to show needs no working out (GLDrawMoji3 still sets
  // the pen, and then draws nothing).
  std::u16string value;
  // msc and h match the divisor and height that GLDrawMoji3 derives through MemberText, so the
  // test below is the same one it repeats.
  const double msc = Divisor(lf, sc);
  const double h = (IsVertical(e.Moji.att) ? e.Moji.dSizeX : e.Moji.dSizeY) / msc;
  // When the test skips the work, value stays empty. GLDrawMoji3 then fails the same size test and
  // returns before using it.
  if (!(CullOutside && TooSmallThroughBlock(h, msc, b1, b2, b3, b4)))
    GetBlockSunpoValue(e.Moji.att.nPenWidth, e.Moji.att.sFlg, value, e.Sen.start_x, e.Sen.start_y,
                     e.Sen.end_x, e.Sen.end_y, GroupScale(e.Sen.att.nGLayer), Divisor(lf, sc), bx,
                     by, b1, b2, b3, b4);
  GLDrawMoji3(dispmode, dcol, value, e.Moji, lf, sc, bx, by, b1, b2, b3, b4);
}

}  // namespace zv
