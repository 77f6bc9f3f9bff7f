// Kernel utilities: number, geometry and colour helpers, and the Shift-JIS
// text helpers used for every text of a drawing. All are stateless free
// functions; none reports an error (bad input gives 0, empty text or leaves
// outputs untouched, as each function says).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// A point in drawing units.
struct TGraph_Point {
  double x = 0.0;
  double y = 0.0;
};

// One text reference: key s1 (begins "%%") and the text s2 that replaces it.
struct TStr2List {
  std::u16string s1;
  std::u16string s2;
};

using TBytes = std::vector<uint8_t>;

// --- Numbers ---------------------------------------------------------------

// v rounded in magnitude to `digits` decimals: mode 0 truncates, 1 rounds up,
// any other mode rounds half up. Computed in extended precision.
double DRoff(int32_t digits, int32_t mode, double v);
void SwapF(double& a, double& b);

// Whole-string parsers; empty or invalid text gives 0.
int32_t IVal(std::u16string_view s);
int32_t SInt(std::u16string_view s);
double SDbl(std::u16string_view s);
float SVal(std::u16string_view s);

// Number texts, always with "." as decimal and "," as thousands separator.
std::u16string SStr(float v);
std::u16string ConmaDStr(int32_t d, double v);
std::u16string DStr(int32_t d, double v);
// Shortest general form with at most 15 significant digits (no trailing
// zeros, no trailing "."); the formatting half of SStr.
std::u16string GeneralText(double v);
// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v);

// --- Geometry --------------------------------------------------------------

double RevX(double x, double y, double cx, double cy, double a);
double RevY(double x, double y, double cx, double cy, double a);
void Rev(double& X, double& Y, double x, double y, double cx, double cy, double a);
void dRev(double& X, double& Y, double x, double y, double cx, double cy, double a);

double GetAngle(double dx, double dy);
double GetDist(double x1, double y1, double x2, double y2);
bool GetSamePos(double x1, double y1, double x2, double y2);
double GetDistPtLine(double x1, double y1, double x2, double y2, double px, double py);
// 0 parallel (X, Y untouched), 1 crossing within both segments, 2 outside.
int32_t GetCrossLL(double& X, double& Y, double x1, double y1, double x2, double y2,
                   double x3, double y3, double x4, double y4);
void GetEllipseOutVertex(double& sx, double& sy, double& ex, double cx, double cy, double r,
                         double h, double sa, double da, double a, double& ey, double& vx,
                         double& vy);

// Drawing extent: start the box at a point, grow it by a point, grow it by a
// block-transformed point. Points with a non-finite coordinate are skipped.
void GetMinMaxZahyoSub1(double& minX, double& minY, double& maxX, double& maxY, double x,
                        double y, double div);
void GetMinMaxZahyoSub2(double& minX, double& minY, double& maxX, double& maxY, double x,
                        double y, double div);
void GetMinMaxZahyoSub6(double& minX, double& minY, double& maxX, double& maxY, double x,
                        double y, double bx, double by, double b1, double b2, double b3,
                        double b4, double sc);

// --- Colours ---------------------------------------------------------------

uint32_t RGB(int32_t r, int32_t g, int32_t b);
// A colour stored as 0x00BBGGRR to opaque 0xFFRRGGBB.
uint32_t RGBtoRGBA(int32_t c);

// --- Block transforms ----------------------------------------------------------
// A point (x, y) of a block definition maps to
// ((b1·x + bx + b2·y) / sc, (b3·x + by + b4·y) / sc).

void GetBlockPntParam(double& X, double& Y, double x, double y, double sc, double bx, double by,
                      double b1, double b2, double b3, double b4);
void GetBlockLineParam(double& X1, double& Y1, double& X2, double x1, double y1, double x2,
                       double y2, double sc, double bx, double by, double b1, double b2,
                       double b3, double b4, double& Y2);
// A point entity; style 100 (a marker) carries its code, angle and scale.
void GetBlockTenParam(int32_t style, int32_t code, double& X, double x, double y, double angle,
                      double scale, double sc, double bx, double by, double b1, double b2,
                      double b3, double b4, double& Y, double& angle2, double& scale2,
                      int32_t& code2);
// A text from (x1, y1) to (x2, y2) with character width w, height h and
// spacing sp; Wr, Hr, SPr are the sizes rounded to 4 decimals.
void GetBlockMojiParam(int32_t type, double& X1, double& Y1, double x1, double y1, double x2,
                       double y2, double w, double h, double sp, double sc, double bx, double by,
                       double b1, double b2, double b3, double b4, double& X2, double& Y2,
                       double& W, double& H, double& SP, double& Wr, double& Hr, double& SPr,
                       int32_t& type2);
// The value text of the dimension line (x1, y1)-(x2, y2) as the 16-bit value
// format word `flags` and the symbol selector sFlg (0x100 "R", 0x200 "φ") say.
void GetBlockSunpoValue(int32_t flags, int32_t sFlg, std::u16string& text, double x1, double y1,
                        double x2, double y2, double scale, double sc, double bx, double by,
                        double b1, double b2, double b3, double b4);
// A dimension's value text s placed as GetBlockMojiParam places a text, then
// centred on its line when the transform is not the identity.
void GetBlockSunpoMojiParam(int32_t type, std::u16string_view s, double& X1, double x1,
                            double y1, double x2, double y2, double w, double h, double sp,
                            double sc, double bx, double by, double b1, double b2, double b3,
                            double b4, double& Y1, double& X2, double& Y2, double& W, double& H,
                            double& SP, double& Wr, double& Hr, double& SPr, int32_t& type2);

// --- Shift-JIS text ----------------------------------------------------------

TBytes StrByte(std::u16string_view s);
std::u16string ByteStr(std::span<const uint8_t> bytes);
int32_t ByteLen(std::u16string_view s);
int32_t ByteLen(std::span<const uint8_t> bytes);
// Fixed-width byte fields for the writers; never write past bytes.size().
void Strings(uint8_t c, int32_t n, std::span<uint8_t> bytes);
void StrByte1(std::u16string_view s, int32_t n, std::span<uint8_t> bytes);
void StrByte2(std::u16string_view s, int32_t n, std::span<uint8_t> bytes);
double GetMojiDist(std::u16string_view s, double w, double sp);
bool Kanji(std::u16string_view s);
std::u16string StrUpper(std::u16string_view s);
std::u16string StrLower(std::u16string_view s);
std::u16string KTrim(std::u16string_view s);
std::u16string KTrimC(std::u16string_view s);
std::u16string Q3Trim(std::u16string_view s);
std::u16string HanToZen(std::u16string_view s);
// Splits a path at "\" and "/" into parts (capacity = parts.size());
// answers the index of the last part.
int32_t SepFolder(std::u16string_view s, std::span<std::u16string> parts);

// An image text "^@BM<path>,w,h,drx,dry,drr,dan": its parts, or the
// defaults (empty path, 0, drr 1). False for the long form (a third number).
bool SepJwwImgMoji(std::u16string_view s, std::u16string& path, double& w, double& h,
                   double& drx, double& dry, double& drr, double& dan);

}  // namespace zv
