/*
 * Converts a JWW drawing's pen and line-type tables into a TgraAttribute table, and resets pens
 * and line types for the other formats. The JWW routines pick a millimetre unit from the drawing
 * header and the TPenSwitches, then fill pens 1 to 8 and 101 to 356 or the 50 line-type slots.
 * JwwFileColorSet may also change the background and writes it back into the switches.
 */
#include "viewer/PenConvert.h"

#include "kernel/Func_.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zv {

namespace {

// Millimetres per dot at 300 and 600 dpi, rounded half up to three decimals.
constexpr double kMm300 = 0.085;
constexpr double kMm600 = 0.042;

// Table indexes of the line-type groups.
constexpr int32_t kIdxLtp1 = 1;   // line types 2 to 9
// Slots: 0 solid, 1 to 8, 9 to 13, 14 to 17, and 18 to 49 for the SXF types, 50 in all.
constexpr int32_t kIdxLtp2 = 9;   // zig-zag line types 11 to 15
constexpr int32_t kIdxLtp3 = 14;  // line types 16 to 19
constexpr int32_t kIdxSxf = 18;   // SXF line types 31 to 62
constexpr int32_t kMaxSxfPitches = 10;

// The printer's millimetres per dot when the drawing names a printer
// resolution; only drawings after version 420 do.
bool DrawingDpi(const TEntJwwHeader& hd, double& mm) {
  if (hd.jwVer <= 420 || hd.nPrtDpi <= 0) return false;
  // nPrtDpi 1 means 300 dpi; any other positive value is taken as 600 dpi.
  mm = hd.nPrtDpi == 1 ? kMm300 : kMm600;
  return true;
}

// Red, green and blue of a stored 0x00BBGGRR colour all at most 20 (dark) or
// all at least 235 (light); -1 when it is neither.
int32_t BackgroundOf(int32_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  // Byte 0 is red. 0x00101010 is 16 in all three channels and gives 1 (dark), 0x00F0F0F0 gives 0
  // (light), and 0x000000FF gives -1.
  const uint32_t rgb[] = {u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF};
  if (std::all_of(std::begin(rgb), std::end(rgb), [](uint32_t v) { return v <= 20; })) return 1;
  if (std::all_of(std::begin(rgb), std::end(rgb), [](uint32_t v) { return v >= 235; })) return 0;
  return -1;
}

void SetPens(TgraAttribute& att, const TJwwData& JW, bool print, double pmm) {
  for (int32_t i = 1; i <= 8; ++i) {
    const TEntJwwColorNo& c = JW.EntCol[i];
    // Widths of pens 1 to 8 are scaled by pmm; the point radius is always the print one.
    att.SetAttrCol(i, RGBtoRGBA(print ? c.aPrtPenColor : c.aPenColor),
                   (print ? c.anPrtPenWidth : c.anPenWidth) * pmm, c.adPrtTenHankei);
  }
  for (int32_t i = 1; i <= 256; ++i) {
    const TEntJwwColorExNo& c = JW.EntColS[i];
    // Extended colours go to slots 101 to 356, with widths in hundredths of a millimetre whatever
    // pmm is.
    att.SetAttrCol(100 + i, RGBtoRGBA(print ? c.aPrtPenColor : c.aPenColor),
                   (print ? c.anPrtPenWidth : c.anPenWidth) * 0.01, c.adPrtTenHankei);
  }
}

void SetLineTypes(TgraAttribute& att, const TJwwData& JW, bool print, double mm) {
  att.SetAttrTypamp_(0, 0.0);  // line type 1: solid
  att.SetAttrTypseg_(0, 0);
  att.SetAttrTypPit_(0);
  for (int32_t i = 0; i < 8; ++i) {
    const TEntJwwLineTypeNo& t = JW.EntLtp1[i];
    SetBitPattern(att, kIdxLtp1 + i, static_cast<uint32_t>(t.alLType),
                  (print ? t.anPrtTokushuSenPich : t.anTokushuSenPich) * mm, 0.0);
  }
  for (int32_t i = 0; i < 5; ++i) {
    const TEntJwwRandomLineNo& t = JW.EntLtp2[i];
    SetBitPattern(att, kIdxLtp2 + i, static_cast<uint32_t>(t.alLType),
                  (print ? t.anPrtTokushuSenPich : t.anTokushuSenPich) * mm,
                  (print ? t.anPrtRandSenWide : t.anRandSenWide) * mm);
  }
  for (int32_t i = 0; i < 4; ++i) {
    const TEntJwwLineTypeNo& t = JW.EntLtp3[i];
    SetBitPattern(att, kIdxLtp3 + i, static_cast<uint32_t>(t.alLType),
                  (print ? t.anPrtTokushuSenPich : t.anTokushuSenPich) * mm, 0.0);
  }
  // SXF line types: lengths in millimetres, odd pitches drawn, even ones gaps.
  for (int32_t i = 0; i < 32; ++i) {
    const TEntJwwLineTypeExNo& t = JW.EntLtpS[i + 1];
    // A negative count becomes 0, giving an empty pattern; the clamp keeps j inside pa.
    const int32_t n = std::clamp(t.anUDLTypeSegment, 0, kMaxSxfPitches);
    std::array<double, kMaxSxfPitches> pa{};
    for (int32_t j = 1; j <= n; ++j)
      pa[j - 1] = j % 2 == 0 ? -t.aadUDLTypePitch[j] : t.aadUDLTypePitch[j];
    const int32_t idx = kIdxSxf + i;
    att.SetAttrTypamp_(idx, 0.0);
    att.SetAttrTypseg_(idx, n);
    att.SetAttrTyppat_(idx, std::span<const double>(pa.data(), n));
    att.SetAttrTypPit_(idx);
  }
}

}  // namespace

void SetViewerDefaults(TgraAttribute& att, int32_t colback) {
  att.SetDisplayMode(true);
  att.SetBackColor(colback);
  att.SetDefaultColor();
  att.SetDefaultLayer();
  att.SetDefaultWidth();
  att.SetDefaultTenR();
  att.SetDefaultLtype();
  att.SetDispHojo(1);
  att.SetDispKijun(1);
  att.SetGrayColor(0xFF808080);
}

double PenWidthUnit(const TEntJwwHeader& hd, int32_t c300dpi) {
  const int32_t w = hd.nMaxDrawWid;
  // -4 gives 0.25 mm per unit; below -100 the unit is 0.01 mm; zero or a positive value falls
  // through to the printer resolution.
  if (w >= -100 && w <= -1) return 1.0 / -w;
  if (w < 0) return 0.01;
  double mm = 0.0;
  if (DrawingDpi(hd, mm)) return mm;
  return c300dpi != 0 ? kMm300 : kMm600;
}

double PatternDotUnit(const TEntJwwHeader& hd, int32_t c300dpi, double ltypmmdot) {
  double mm = ltypmmdot;
  // A negative nMaxDrawWid keeps ltypmmdot. Unlike PenWidthUnit, no named resolution with c300dpi
  // zero also keeps ltypmmdot rather than taking 600 dpi.
  if (hd.nMaxDrawWid < 0) return mm;
  if (!DrawingDpi(hd, mm) && c300dpi != 0) mm = kMm300;
  return mm;
}

void SetBitPattern(TgraAttribute& att, int32_t n, uint32_t p, double u, double amp) {
  std::vector<double> runs;
  // run holds the current run length, signed: positive for ones, negative for zeros. The top four
  // bits set and the rest clear give runs 4u and -28u; p equal to 0 gives one run, -32u.
  int32_t run = (p >> 31) != 0 ? 1 : -1;
  for (int bit = 30; bit >= 0; --bit) {
    const bool one = ((p >> bit) & 1u) != 0;
    if (one == (run > 0)) {
      run += run > 0 ? 1 : -1;
    } else {
      runs.push_back(run * u);
      run = one ? 1 : -1;
    }
  }
  runs.push_back(run * u);
  att.SetAttrTypamp_(n, amp);
  att.SetAttrTypseg_(n, static_cast<int32_t>(runs.size()));
  att.SetAttrTyppat_(n, runs);
  att.SetAttrTypPit_(n);
}

void JwwFileColorSet(TgraAttribute& att, const TJwwData& JW, TPenSwitches& sw) {
  // TablesReady false means nothing was read, so the table and the switches stay as they are.
  if (!JW.TablesReady) return;
  if (sw.coljww == 1 || sw.coljww == 2)
    SetPens(att, JW, sw.coljww == 2, PenWidthUnit(JW.Enthd, sw.c300dpi));
  if (sw.coljww <= 0) return;
  const TEntJwwColorNo& bg = JW.EntCol[0];
  // Values of coljww above 2 set no pens but still take the background from the print colour of
  // pen 0.
  const int32_t back = BackgroundOf(sw.coljww == 1 ? bg.aPenColor : bg.aPrtPenColor);
  if (back < 0) return;
  // The switch keeps the chosen background for the caller, as well as the table.
  sw.colback = back;
  att.SetBackColor(back);
}

void JwwFileLtypeSet(TgraAttribute& att, const TJwwData& JW, const TPenSwitches& sw) {
  if (!JW.TablesReady) return;
  if (sw.ltypjww != 1 && sw.ltypjww != 2) return;
  SetLineTypes(att, JW, sw.ltypjww == 2,
               PatternDotUnit(JW.Enthd, sw.c300dpi, sw.ltypmmdot));
}

namespace {

void ResetPens(TgraAttribute& att, int32_t on) {
  if (on == 0) return;
  // The current background number is set again before the default pens, whose colours depend on
  // it.
  att.SetBackColor(att.GetBackColorNo());
  att.SetDefaultColor();
  att.SetDefaultWidth();
  att.SetDefaultTenR();
}

void ResetLineTypes(TgraAttribute& att, int32_t on) {
  if (on != 0) att.SetDefaultLtype();
}

}  // namespace

// Each format has its own switch; zero leaves pens or line types as they are.
void JwcFileColorSet(TgraAttribute& att, const TPenSwitches& sw) { ResetPens(att, sw.coljwc); }
void JwcFileLtypeSet(TgraAttribute& att, const TPenSwitches& sw) {
  ResetLineTypes(att, sw.ltypjwc);
}
void JwsFileColorSet(TgraAttribute& att, const TPenSwitches& sw) { ResetPens(att, sw.coljws); }
void JwsFileLtypeSet(TgraAttribute& att, const TPenSwitches& sw) {
  ResetLineTypes(att, sw.ltypjws);
}

}  // namespace zv
