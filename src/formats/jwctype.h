// The records of JWC drawings and JWK symbols, and the defaults their writers
// use: a pen number and a line-type number that replace invalid ones, and ten
// default text types. JWC_def_init sets the defaults once at start-up; until
// then they are zero. Lines and points are packed, so that their memory form
// is their file form; the readers and writers still decode them field by
// field (little-endian on any host).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zv {

#pragma pack(push, 1)
struct TEntJwcLine {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t typ = 0, col = 0, lay = 0;  // line type, pen, layer code (group * 16 + layer)
  uint8_t flg1 = 0, flg2 = 0, flg3 = 0;
  bool operator==(const TEntJwcLine&) const = default;
};

struct TEntJwcTen {
  float x = 0, y = 0;
  uint8_t lay = 0, col = 0;
  uint8_t flg1 = 0, flg2 = 0;
  bool operator==(const TEntJwcTen&) const = default;
};

// A default text type: pen number, then width, height and spacing in mm.
struct TJwcDefMojiType {
  int32_t col = 0;
  double width = 0, height = 0, dist = 0;
};
#pragma pack(pop)

static_assert(sizeof(TEntJwcLine) == 22 && sizeof(TEntJwcTen) == 12);

// A circle, ellipse or arc: centre, radius along its own x axis, flattening
// (y radius / r), start, end and tilt in degrees counter-clockwise.
struct TEntJwcArc2 {
  float x = 0, y = 0, r = 0, h = 0, st = 0, et = 0, tt = 0;
  uint8_t typ = 0, col = 0, lay = 0;
  uint8_t flg1 = 0, flg2 = 0, flg3 = 0;
  bool operator==(const TEntJwcArc2&) const = default;
};

// A text along its base line (x1, y1)-(x2, y2); p is the address of its bytes
// in the file's string buffer, no its text type.
struct TEntJwcMoji2 {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t p = 0;
  uint8_t no = 0, lay = 0;
  uint8_t flg1 = 0;  // 0x20: vertical writing
  uint8_t flg2 = 0;
  std::u16string s;
  bool operator==(const TEntJwcMoji2&) const = default;
};

struct TEntJwcVten {
  float x = 0, y = 0;
  uint8_t lay = 0;
  bool operator==(const TEntJwcVten&) const = default;
};

// A text type; sizes in tenths of a millimetre.
struct TEntJwcMojiType {
  uint16_t penNo = 0, width = 0, height = 0, dist = 0;
  bool operator==(const TEntJwcMojiType&) const = default;
};

struct TEntJwcLayerGroup {
  float scale = 0;  // scale denominator
  uint8_t srchF = 0, dispF = 0, w_lay = 0;
  std::u16string name;
  bool operator==(const TEntJwcLayerGroup&) const = default;
};

struct TEntJwcLayer {
  uint8_t srchF = 0, dispF = 0;
  std::u16string name;
  bool operator==(const TEntJwcLayer&) const = default;
};

inline int32_t JWC_DefCol = 0;
inline int32_t JWC_DefLtp = 0;
// Text types 1 to 10 by their number; entry 0 is not used.
inline std::array<TJwcDefMojiType, 11> JWC_DefMojiType{};

void JWC_def_init();

// A pen outside 1 to 6 becomes JWC_DefCol (cut to the argument's width).
void JWC_Col_Check(uint8_t& col);
void JWC_Col_Check(uint16_t& col);
// The pen as above; a line type outside 1 to 9 and 11 to 18 becomes JWC_DefLtp.
void JWC_ColLtp_Check(uint8_t& col, uint8_t& ltp);

}  // namespace zv
