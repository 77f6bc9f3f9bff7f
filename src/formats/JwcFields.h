// The number fields of the JWC header lines 2, 3 and 4 in file order, for
// the reader and the writer: Line2Fields(hd, v) calls v on each field of
// line 2 in turn (int32_t or float), and so on.
#pragma once

#include "formats/JwcUnit.h"

namespace zv::jwcfile {

inline constexpr int32_t kLine2Fields = 32, kLine3Fields = 28, kLine4Fields = 22;

template <class H, class V>
void Line2Fields(H& h, V&& v) {
  for (auto* f : {&h.lineCount, &h.arcCount, &h.mojiCount, &h.tenCount, &h.vtenCount,
                  &h.curFno, &h.curMfno, &h.curMlcol, &h.curMpcol})
    v(*f);
  v(h.wLayScale);
  for (auto* f : {&h.wLayNo, &h.psize, &h.lcol, &h.ltyp}) v(*f);
  for (auto* f : {&h.plotOrgX, &h.plotOrgY, &h.lpitch1, &h.lpitch2}) v(*f);
  v(h.drawtime);
  for (auto& f : h.penWidth) v(f);
  for (auto* f : {&h.gridX, &h.gridY, &h.gridOrgX, &h.gridOrgY, &h.gridScale}) v(*f);
  v(h.drawWidth);
  v(h.flgPthin);
}

template <class H, class V>
void Line3Fields(H& h, V&& v) {
  for (auto* f : {&h.mvDist, &h.mtDist, &h.arLen, &h.arAng}) v(*f);
  for (auto* f : {&h.locMR, &h.flgMconma, &h.flgMzeros, &h.typLside, &h.mvUnit, &h.mvKeta}) v(*f);
  for (auto* f : {&h.sOfsetXL, &h.sOfsetXM, &h.sOfsetXR, &h.sOfsetYD, &h.sOfsetYM, &h.sOfsetYT})
    v(*f);
  for (auto* f : {&h.s1len, &h.sOrgXm, &h.sOrgYm}) v(*f);
  v(h.dlinDistB);
  for (auto& f : h.dlinDist) v(f);
  for (auto* f : {&h.svScrnOX, &h.svScrnOY, &h.svScrnScl}) v(*f);
}

// Fields 0 and 1 (the string-buffer addresses) are written and read in
// their own form.
template <class H, class V>
void Line4Fields(H& h, V&& v) {
  v(h.sBufAdr1);
  v(h.sBufAdr2);
  for (auto* f : {&h.subZm0X, &h.subZm0Y, &h.subZm0S, &h.subZm1X, &h.subZm1Y, &h.subZm1S,
                  &h.subZm2X, &h.subZm2Y, &h.subZm2S, &h.subZm3X, &h.subZm3Y, &h.subZm3S,
                  &h.subZm4X, &h.subZm4Y, &h.subZm4S, &h.hiIdo, &h.hiHi, &h.hiTaka})
    v(*f);
  v(h.flgHok);
  v(h.flg25Dm);
}

}  // namespace zv::jwcfile
