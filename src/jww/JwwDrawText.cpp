// The text painters: a top-level text, a member text through a block
// transform, and a dimension value computed afresh inside a block.
#include "jww/JwwDrawParts.h"
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitVal.h"

namespace zv {

using namespace jwwdraw;

namespace {

// What the member text painters share: false when the text is an image;
// otherwise the group scale and the pen are set, and a (width) and b
// (height) are its sizes by the divisor.
bool MemberText(const TJwwObjectStore& d, const TEntJwwMoji& e, uint32_t dcol, bool lf,
                double& sc, double& a, double& b) {
  if (IsImageWithComma(e.str)) return false;
  if (lf) {
    sc = 1.0;
    CurGroupScale = d.GroupScale(e.att.nGLayer);
  }
  Graph->GLPenSet(LayerCode(e.att), e.att.nPenColor, 1, 0.0, dcol);
  const bool v = IsVertical(e.att);
  a = (v ? e.dSizeY : e.dSizeX) / sc;
  b = (v ? e.dSizeX : e.dSizeY) / sc;
  return true;
}

}  // namespace

void TJwwObjectStore::GLDrawMoji(bool dispmode, uint32_t dcol, const TEntJwwMoji& e) const {
  if (IsImageWithComma(e.str)) return;
  CurGroupScale = GroupScale(e.att.nGLayer);
  Graph->GLPenSet(LayerCode(e.att), e.att.nPenColor, 1, 0.0, dcol);
  const bool v = IsVertical(e.att);
  Graph->GLAText3(e.start_x, e.start_y, e.end_x, e.end_y, v ? e.dSizeX : e.dSizeY,
                  v ? e.dSizeY : e.dSizeX, e.dKankaku, Ftyp(e.nMojiShu), FontOf(e), e.str);
}

void TJwwObjectStore::GLDrawMoji2(bool dispmode, uint32_t dcol, const TEntJwwMoji& e, bool lf,
                                  double sc, double bx, double by, double b1, double b2,
                                  double b3, double b4) const {
  double a, b;
  if (!MemberText(*this, e, dcol, lf, sc, a, b)) return;
  if (CullOutside && TooSmallThroughBlock(b, sc, b1, b2, b3, b4)) return;
  double X1, Y1, X2, Y2, W, H, SP, Wr, Hr, SPr;
  int32_t type2;
  GetBlockMojiParam(static_cast<int32_t>(e.nMojiShu), X1, Y1, e.start_x, e.start_y, e.end_x,
                    e.end_y, a, b, e.dKankaku, sc, bx, by, b1, b2, b3, b4, X2, Y2, W, H, SP, Wr,
                    Hr, SPr, type2);
  Graph->GLAText3(X1, Y1, X2, Y2, H, W, SP, Ftyp(e.nMojiShu), FontOf(e), e.str);
}

void TJwwObjectStore::GLDrawMoji3(bool dispmode, uint32_t dcol, std::u16string_view sm,
                                  const TEntJwwMoji& e, bool lf, double sc, double bx, double by,
                                  double b1, double b2, double b3, double b4) const {
  double a, b;
  if (!MemberText(*this, e, dcol, lf, sc, a, b)) return;
  if (CullOutside && TooSmallThroughBlock(b, sc, b1, b2, b3, b4)) return;
  double X1, Y1, X2, Y2, W, H, SP, Wr, Hr, SPr;
  int32_t type2;
  GetBlockSunpoMojiParam(static_cast<int32_t>(e.nMojiShu), sm, X1, e.start_x, e.start_y, e.end_x,
                         e.end_y, a, b, e.dKankaku, sc, bx, by, b1, b2, b3, b4, Y1, X2, Y2, W, H,
                         SP, Wr, Hr, SPr, type2);
  // The value text takes the sizes rounded to 4 decimals.
  Graph->GLAText3(X1, Y1, X2, Y2, Hr, Wr, SPr, Ftyp(e.nMojiShu), FontOf(e), sm);
}

}  // namespace zv
