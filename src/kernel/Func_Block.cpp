// Entity parameters through a block insertion's transform, and the value
// text of a dimension whose length the transform changed.
#include "kernel/Func_.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace zv {
namespace {

constexpr double kPi = std::numbers::pi;

// Bundles the seven block-insertion parameters so that points, extents and sizes all go through
// one affine map. sc divides both outputs, so it scales the whole image.
struct Transform {
  double sc, bx, by, b1, b2, b3, b4;

  // Example: b1 = b4 = 1, b2 = b3 = 0, bx = 10, by = 5, sc = 2 maps (4, 6) to ((4 + 10) / 2, (6 +
  // 5) / 2) = (7, 5.5).
  void Apply(double& X, double& Y, double x, double y) const {
    X = (b1 * x + bx + b2 * y) / sc;
    Y = (b3 * x + by + b4 * y) / sc;
  }
  // Distance between the images of (x, y) and (x + dx, y + dy).
  double Length(double x, double y, double dx, double dy) const {
    double X0, Y0, X1, Y1;
    Apply(X0, Y0, x, y);
    Apply(X1, Y1, x + dx, y + dy);
    return GetDist(X0, Y0, X1, Y1);
  }
  // Tests only the linear part. The shift bx, by and the divisor sc are ignored, so a pure move or
  // a uniform sc still counts as identity, within 1e-14 per term.
  bool Identity() const {
    return std::fabs(b1 - 1) <= 1e-14 && std::fabs(b2) <= 1e-14 && std::fabs(b3) <= 1e-14 &&
           std::fabs(b4 - 1) <= 1e-14;
  }
  // A negative product of the diagonal terms means exactly one axis is flipped, for example b1 =
  // -1, b4 = 1. The off-diagonal terms b2 and b3 are not looked at.
  bool Mirrors() const { return b1 * b4 < 0; }
};

// Bits of the dimension value format word.
enum SunpoFlag : uint32_t {
  kFullWidth = 0x08,
  kMetres = 0x10,
  kUnit = 0x20,
  kThousands = 0x40,
  kKeepZeros = 0x80,
  kTruncate = 0x100,
  kRoundUp = 0x200,
  kSymbolBefore = 0x400,
  kSymbolAfter = 0x800,
};

// Maps the two rounding bits to DRoff's mode. Truncate alone gives 0, round up alone gives 1, and
// neither or both give 2 (half up).
int32_t RoundingMode(uint32_t flags) {
  const bool down = flags & kTruncate, up = flags & kRoundUp;
  return down == up ? 2 : down ? 0 : 1;
}

// With grouping, fixed text at d decimals loses its trailing zeros unless kKeepZeros is set: d =
// 3, L = 1234.5 gives "1,234.500" and then "1,234.5". The '.' check keeps the zeros of a whole
// number such as "1,200". Without grouping, kKeepZeros selects fixed decimals and anything else
// the shortest general form.
std::u16string NumberText(uint32_t flags, int32_t d, double L) {
  if (flags & kThousands) {
    std::u16string t = ConmaDStr(d, L);
    if (!(flags & kKeepZeros) && t.find(u'.') != std::u16string::npos) {
      // Example: "1,234.000" is cut after the last non-zero character, which is the '.', and the
      // '.' is then popped, giving "1,234".
      t.erase(t.find_last_not_of(u'0') + 1);
      if (t.back() == u'.') t.pop_back();
    }
    return t;
  }
  return flags & kKeepZeros ? DStr(d, L) : GeneralText(L);
}

// When both bits are set, 0x100 wins and "R" is returned.
std::u16string Symbol(int32_t sFlg) {
  if (sFlg & 0x100) return u"R";
  if (sFlg & 0x200) return u"\u03C6";
  return {};
}

}  // namespace

void GetBlockPntParam(double& X, double& Y, double x, double y, double sc, double bx, double by,
                      double b1, double b2, double b3, double b4) {
  Transform{sc, bx, by, b1, b2, b3, b4}.Apply(X, Y, x, y);
}

void GetBlockLineParam(double& X1, double& Y1, double& X2, double x1, double y1, double x2,
                       double y2, double sc, double bx, double by, double b1, double b2,
                       double b3, double b4, double& Y2) {
  const Transform t{sc, bx, by, b1, b2, b3, b4};
  t.Apply(X1, Y1, x1, y1);
  t.Apply(X2, Y2, x2, y2);
}

// Non-marker styles get neutral values: code 0, angle 0, scale 1. A marker's angle turns by the
// direction of the image of a 10-unit step along x. Its scale passes through unchanged, whatever
// the transform scales.
void GetBlockTenParam(int32_t style, int32_t code, double& X, double x, double y, double angle,
                      double scale, double sc, double bx, double by, double b1, double b2,
                      double b3, double b4, double& Y, double& angle2, double& scale2,
                      int32_t& code2) {
  const Transform t{sc, bx, by, b1, b2, b3, b4};
  t.Apply(X, Y, x, y);
  if (style != 100) {
    code2 = 0;
    angle2 = 0.0;
    scale2 = 1.0;
    return;
  }
  double X10, Y10;
  t.Apply(X10, Y10, x + 10, y);
  code2 = code;
  angle2 = angle + GetAngle(X10 - X, Y10 - Y);
  // A mirrored x axis adds half a turn. angle2 is not wrapped back into [0, 2π), so it can reach
  // past 2π.
  if (b1 < 0) angle2 += kPi;
  scale2 = scale;
}

void GetBlockMojiParam(int32_t type, double& X1, double& Y1, double x1, double y1, double x2,
                       double y2, double w, double h, double sp, double sc, double bx, double by,
                       double b1, double b2, double b3, double b4, double& X2, double& Y2,
                       double& W, double& H, double& SP, double& Wr, double& Hr, double& SPr,
                       int32_t& type2) {
  const Transform t{sc, bx, by, b1, b2, b3, b4};
  t.Apply(X1, Y1, x1, y1);
  t.Apply(X2, Y2, x2, y2);
  // Without rotation, shear or mirror, the sizes are only divided by sc and the type is kept
  // whole.
  if (t.Identity()) {
    W = w / sc;
    H = h / sc;
    SP = sp / sc;
    type2 = type;
  } else {
    // Sizes measured along the untransformed baseline and its normal.
    const double a = GetAngle(x2 - x1, y2 - y1);
    const double ux = std::cos(a), uy = std::sin(a);
    const double nx = std::cos(a + kPi / 2), ny = std::sin(a + kPi / 2);
    // W and SP are the image lengths of w and sp laid along the original baseline from (x1, y1). H
    // is the distance of the transformed height tip from the transformed baseline, so a shear does
    // not lengthen it.
    W = t.Length(x1, y1, w * ux, w * uy);
    SP = t.Length(x1, y1, sp * ux, sp * uy);
    double HX, HY;
    t.Apply(HX, HY, x1 + h * nx, y1 + h * ny);
    H = GetDistPtLine(X1, Y1, X2, Y2, HX, HY);
    // Under a mirror the two returned ends trade places, so X1, Y1 becomes the image of the second
    // input end.
    if (t.Mirrors()) {
      std::swap(X1, X2);
      std::swap(Y1, Y2);
    }
    // Keeps only the thousands part of the type, so 2105 becomes 2000.
    type2 = type / 1000 * 1000;
  }
  // Rounded half up to 4 decimals. Width and height are floored at 0.0001 so they never round to
  // zero; SPr has no floor.
  Wr = std::max(DRoff(4, 2, W), 0.0001);
  Hr = std::max(DRoff(4, 2, H), 0.0001);
  SPr = DRoff(4, 2, SP);
}

void GetBlockSunpoValue(int32_t flags, int32_t sFlg, std::u16string& text, double x1, double y1,
                        double x2, double y2, double scale, double sc, double bx, double by,
                        double b1, double b2, double b3, double b4) {
  // The word is 16 bits wide; a sign-extended value would give negative decimals.
  const uint32_t f = static_cast<uint32_t>(flags) & 0xFFFF;
  // The decimals come from the top hex digit of the word: 0x3000 gives 3. Digits above 9 fold
  // modulo 10, so 0xC000 gives 2.
  const int32_t d = static_cast<int32_t>(f / 4096 % 10);
  double X1, Y1, X2, Y2;
  GetBlockLineParam(X1, Y1, X2, x1, y1, x2, y2, sc, bx, by, b1, b2, b3, b4, Y2);
  // A scale of zero or below is treated as 1. Example: a transformed length of 50, scale 2 and
  // kMetres give 100 / 1000 = 0.1.
  double L = GetDist(X1, Y1, X2, Y2) * (scale > 0 ? scale : 1.0);
  if (f & kMetres) L /= 1000;
  // Rounded here, before any text is made, so that the fixed and general forms in NumberText start
  // from the same value.
  L = DRoff(d, RoundingMode(f), L);

  text = NumberText(f, d, L);
  const std::u16string symbol = Symbol(sFlg);
  // When both placement bits are set, the symbol goes before. No symbol is added when sFlg selects
  // none.
  if (!symbol.empty() && (f & kSymbolBefore)) text = symbol + text;
  else if (!symbol.empty() && (f & kSymbolAfter)) text += symbol;
  // Widening runs after the symbol and before the unit, so "mm" stays half width, while the metre
  // unit is already a full-width character.
  if (f & kFullWidth) text = HanToZen(text);
  if (f & kUnit) text += f & kMetres ? u"\uFF4D" : u"mm";
}

void GetBlockSunpoMojiParam(int32_t type, std::u16string_view s, double& X1, double x1,
                            double y1, double x2, double y2, double w, double h, double sp,
                            double sc, double bx, double by, double b1, double b2, double b3,
                            double b4, double& Y1, double& X2, double& Y2, double& W, double& H,
                            double& SP, double& Wr, double& Hr, double& SPr, int32_t& type2) {
  // Placed first as an ordinary text. Under the identity transform that placement is the answer.
  GetBlockMojiParam(type, X1, Y1, x1, y1, x2, y2, w, h, sp, sc, bx, by, b1, b2, b3, b4, X2, Y2,
                    W, H, SP, Wr, Hr, SPr, type2);
  if (Transform{sc, bx, by, b1, b2, b3, b4}.Identity()) return;
  // Centre the text, in its rounded sizes, on the transformed line.
  const double mx = (X1 + X2) / 2, my = (Y1 + Y2) / 2;
  const double a2 = GetAngle(X2 - X1, Y2 - Y1);
  const double half = GetMojiDist(s, Wr, SPr) / 2;
  X1 = mx + half * std::cos(a2 + kPi);
  Y1 = my + half * std::sin(a2 + kPi);
  X2 = mx + half * std::cos(a2);
  Y2 = my + half * std::sin(a2);
}

}  // namespace zv
