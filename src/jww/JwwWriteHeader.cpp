// Writing the header with its settings tables, row by row as the reader
// takes them, gated by the version written. Where the writer puts in values
// of its own (the skipped bytes, clamped pens, the printer word, the names
// of SXF pens and line types) the functions below say so.
#include "jww/JwwUnit.h"
#include "jww/JwwWrite.h"

#include "kernel/Func_.h"

#include <algorithm>
#include <charconv>

namespace zv {

namespace {

using jwwwrite::PutText;

void Ints(TJwwOutput& out, std::initializer_list<int32_t> v) {
  for (int32_t x : v) out.i32(x);
}

void Doubles(TJwwOutput& out, std::initializer_list<double> v) {
  for (double x : v) out.f64(x);
}

// A header string other than the memo.
void Name(TJwwOutput& out, std::u16string_view s) { PutText(out.buf(), KTrimC(s)); }

// prefix followed by i in decimal.
std::u16string Numbered(std::u16string_view prefix, int i) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
  std::u16string s(prefix);
  s.append(digits, end);
  return s;
}

// An SXF name: through KTrimC, or prefix and i when nothing but blanks and
// control characters are in it.
void SxfName(TJwwOutput& out, std::u16string_view s, std::u16string_view prefix, int i) {
  std::u16string name = KTrimC(s);
  if (KTrim(name).empty()) name = Numbered(prefix, i);
  PutText(out.buf(), name);
}

int32_t ColorOrZero(int32_t c) { return c < 0 || c > 0xFFFFFF ? 0 : c; }

void LineType(TJwwOutput& out, const TEntJwwLineTypeNo& t) {
  Ints(out, {t.alLType, t.anTokushuSenUintDot, t.anTokushuSenPich, t.anPrtTokushuSenPich});
}

// A user line type that the format cannot show: entries above 16 whose
// segment count is not 2, 4, 6 or 8.
bool Unusable(int i, const TEntJwwLineTypeExNo& t) {
  const int32_t s = t.anUDLTypeSegment;
  return i > 16 && s != 2 && s != 4 && s != 6 && s != 8;
}

}  // namespace

void TJwwData::WriteHeader(TJwwOutput& out, int32_t Ver) const {
  out.raw({reinterpret_cast<const uint8_t*>("JwwData."), 8});
  out.i32(Ver);
  PutText(out.buf(), Enthd.strMemo);  // as held, control characters kept
  Ints(out, {Enthd.nZumen, Enthd.nWriteGLay});
  WriteLayerRows(out, Ver);
  WriteViewRows(out, Ver);
  WritePenRows(out, Ver);
  if (Ver >= 420) WriteSxfRows(out);
  WriteTextRows(out);
}

// Rows 5 to 12. The 56 bytes the reader skips are blanks, the 4 after the
// dimension settings zeros; up to 420 a width below -101 is written -101.
void TJwwData::WriteLayerRows(TJwwOutput& out, int32_t Ver) const {
  for (int g = 0; g < 16; ++g) {
    const TEntJwwLayerGroup& grp = EntLgrp[g];
    out.i32(grp.anGLay);
    out.i32(grp.anWriteLay);
    out.f64(grp.adScale);
    out.i32(grp.anGLayProtect);
    for (int l = 0; l < 16; ++l) Ints(out, {EntLay[g * 16 + l].aanLay, EntLay[g * 16 + l].aanLayProtect});
  }
  out.fill(56, 0x20);
  const TEntJwwHeader& h = Enthd;
  Ints(out, {h.lnSunpou1, h.lnSunpou2, h.lnSunpou3, h.lnSunpou4, h.lnSunpou5});
  out.fill(4, 0);
  out.i32(Ver <= 420 && h.nMaxDrawWid < -101 ? -101 : h.nMaxDrawWid);
  Doubles(out, {h.DPPrtGenten_x, h.DPPrtGenten_y, h.dPrtBairitsu});
  Ints(out, {h.nPrtSet, h.nMemoriMode});
  Doubles(out, {h.dMemoriHyoujiMin, h.dMemoriX, h.dMemoriY, h.DpMemoriKjTen_x, h.DpMemoriKjTen_y});
  for (const auto& lay : EntLay) Name(out, lay.aStrLayName);
  for (const auto& grp : EntLgrp) Name(out, grp.aStrGLayName);
}

// Rows 13 to 17: the zoom jumps in their 4-entry form up to 230.
void TJwwData::WriteViewRows(TJwwOutput& out, int32_t Ver) const {
  const TEntJwwHeader& h = Enthd;
  Doubles(out, {h.dKageLevel, h.dKageIdo});
  out.i32(h.nKage9_15JiFlg);
  out.f64(h.dKabeKageLevel);
  if (Ver >= 300) Doubles(out, {h.dTenkuuZuLevel, h.dTenkuuZuEnkoR});
  out.i32(h.nMMTani3D);
  Doubles(out, {h.dBairitsu, h.DPGenten_x, h.DPGenten_y, h.dHanniBairitsu, h.DPHanniGenten_x,
                h.DPHanniGenten_y});
  const bool wide = Ver > 230;
  for (int i = 1; i <= (wide ? 8 : 4); ++i) {
    Doubles(out, {h.dZoomJumpBairitsu[i], h.DPZoomJumpGenten_x[i], h.DPZoomJumpGenten_y[i]});
    if (wide) out.i32(h.nZoomJumpGLay[i]);
  }
  if (wide) {
    Doubles(out, {h.dDm11, h.dDm12, h.dDm13});
    out.i32(h.lnDm1);
    Doubles(out, {h.dDm21, h.dDm22, h.dMojiBG});
    out.i32(h.nMojiBG);
  }
  for (double v : h.adFukusenSuuchi) out.f64(v);
  out.f64(h.dRyougawaFukusenTomeDe);
}

// Rows 18 to 26. Pens: colours outside 0 to 0xFFFFFF as 0, widths within
// 1 to 16 (screen) and 1 to 500 (print), print point radii within 0.1 to 10,
// entry 0 printed white. The printer word holds the dpi from 600 on.
void TJwwData::WritePenRows(TJwwOutput& out, int32_t Ver) const {
  for (const auto& p : EntCol) Ints(out, {ColorOrZero(p.aPenColor), std::clamp(p.anPenWidth, 1, 16)});
  for (size_t i = 0; i < EntCol.size(); ++i) {
    const TEntJwwColorNo& p = EntCol[i];
    out.i32(i == 0 ? 0xFFFFFF : ColorOrZero(p.aPrtPenColor));
    out.i32(std::clamp(p.anPrtPenWidth, 1, 500));
    double r = p.adPrtTenHankei;
    if (r < 0.1) r = 0.1;
    if (r > 10.0) r = 10.0;
    out.f64(r);
  }
  for (const auto& t : EntLtp1) LineType(out, t);
  for (const auto& t : EntLtp2)
    Ints(out, {t.alLType, t.anRandSenWide, t.anTokushuSenPich, t.anPrtRandSenWide, t.anPrtTokushuSenPich});
  for (const auto& t : EntLtp3) LineType(out, t);
  const TEntJwwHeader& h = Enthd;
  Ints(out, {h.nDrawGamenTen, h.nDrawPrtTen, h.nBitMapFirstDraw, h.nGyakuDraw, h.nGyakuSearch,
             h.nColorPrint, h.nLayJunPrint, h.nColJunPrint, h.nPrtRenzoku, h.nPrtKyoutsuuGray});
  int64_t word = h.nPrtDispOnlyNonDraw;
  if (Ver >= 600) word += 10 * int64_t{std::max(h.nPrtDpi, 1)};
  out.u32(static_cast<uint32_t>(word));  // wraps as the 32-bit word does
  if (Ver >= 223) {
    Ints(out, {h.lnDrawTime, h.nEyeInit, h.dEye_H_Ichi_1, h.dEye_H_Ichi_2, h.dEye_H_Ichi_3});
    Doubles(out, {h.dEye_Z_Ichi_1, h.dEye_Y_Ichi_1, h.dEye_Z_Ichi_2, h.dEye_Y_Ichi_2, h.dEye_V_Ichi_3});
  }
  if (Ver >= 225) Doubles(out, {h.dSenNagasaSnpou, h.dBoxSunpouX, h.dBoxSunpouY, h.dEnHankeiSnpou});
  if (Ver >= 230) Ints(out, {h.nSolidNinniColor, h.SolidColor});
}

// Row 27. Empty names become "Color_i" and "LType_i"; pens above 16 print
// in their screen colour; line types above 16 that cannot be shown are
// written as a plain dashed line.
void TJwwData::WriteSxfRows(TJwwOutput& out) const {
  for (const auto& p : EntColS) Ints(out, {p.aPenColor, p.anPenWidth});
  for (int i = 0; i < 257; ++i) {
    const TEntJwwColorExNo& p = EntColS[i];
    SxfName(out, p.astrUDColorName, u"Color_", i);
    Ints(out, {i <= 16 ? p.aPrtPenColor : p.aPenColor, p.anPrtPenWidth});
    out.f64(p.adPrtTenHankei);
  }
  for (int i = 0; i < 33; ++i) {
    const TEntJwwLineTypeExNo& t = EntLtpS[i];
    if (Unusable(i, t)) Ints(out, {static_cast<int32_t>(0xC3C3C3C3u), 8, 1, 8});
    else Ints(out, {t.alLType == 0 ? -1 : t.alLType, t.anTokushuSenUintDot, t.anTokushuSenPich,
                    t.anPrtTokushuSenPich});
  }
  for (int i = 0; i < 33; ++i) {
    const TEntJwwLineTypeExNo& t = EntLtpS[i];
    if (Unusable(i, t)) {
      PutText(out.buf(), Numbered(u"LType_", i));
      out.i32(2);
      Doubles(out, {1.0, 1.0, 0, 0, 0, 0, 0, 0, 0, 0});
      continue;
    }
    SxfName(out, t.astrUDLTypeName, u"LType_", i);
    out.i32(t.anUDLTypeSegment);
    for (int k = 1; k <= 10; ++k) out.f64(t.aadUDLTypePitch[k]);
  }
}

// Rows 28 and 29.
void TJwwData::WriteTextRows(TJwwOutput& out) const {
  for (const auto& m : EntMoj) {
    Doubles(out, {m.adMojiX, m.adMojiY, m.adMojiD});
    out.i32(m.anMojiCol);
  }
  const TEntJwwHeader& h = Enthd;
  Doubles(out, {h.dMojiSizeX, h.dMojiSizeY, h.dMojiKankaku});
  Ints(out, {h.nMojiColor, h.nMojiShu});
  Doubles(out, {h.dMojiSeiriGyouKan, h.dMojiSeiriSuu});
  out.i32(h.nMojiKijunZureOn);
  Doubles(out, {h.adMojiKijunZureX0, h.adMojiKijunZureX1, h.adMojiKijunZureX2,
                h.adMojiKijunZureY0, h.adMojiKijunZureY1, h.adMojiKijunZureY2});
}

}  // namespace zv
