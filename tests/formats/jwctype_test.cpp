// JWC defaults and the pen and line-type checks of the JWC and JWK writers.
#include "formats/jwctype.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// Zeroing the globals first shows that JWC_def_init sets the defaults, not static initialisation.
TEST(JwcDefaults, ZeroUntilInitThenTheTenTextTypes) {
  JWC_DefCol = JWC_DefLtp = 0;
  JWC_DefMojiType = {};
  EXPECT_EQ(int32_t{JWC_DefMojiType[2].col}, 0);
  JWC_def_init();
  EXPECT_EQ(JWC_DefCol, 1);
  EXPECT_EQ(JWC_DefLtp, 1);
  // Text types 1 to 10 take pens 1 to 5 in pairs, equal width and height, and a gap of 0, 0.5 or
  // 1.
  const struct {
    int type, col;
    double width, dist;
  } table[] = {{1, 1, 2, 0},   {2, 1, 2.5, 0.5}, {3, 2, 3, 0.5}, {4, 2, 4, 0.5}, {5, 3, 5, 1},
               {6, 3, 6, 1},   {7, 4, 7, 1},     {8, 4, 8, 1},   {9, 5, 9, 1},   {10, 5, 10, 1}};
  for (const auto& t : table) {
    const TJwcDefMojiType& d = JWC_DefMojiType[t.type];  // packed: compare copies
    EXPECT_EQ(int32_t{d.col}, t.col) << t.type;
    EXPECT_EQ(double{d.width}, t.width) << t.type;
    EXPECT_EQ(double{d.height}, t.width) << t.type;
    EXPECT_EQ(double{d.dist}, t.dist) << t.type;
  }
}

// JWC_Col_Check takes 8- and 16-bit arguments. Pens 1 to 6 stay; any other value, including 0 and
// 256, becomes JWC_DefCol.
TEST(JwcDefaults, PenCheckKeepsOneToSix) {
  JWC_def_init();
  const struct {
    int in, out;
  } table[] = {{0, 1}, {1, 1}, {6, 6}, {7, 1}, {255, 1}};
  for (const auto& t : table) {
    uint8_t b = static_cast<uint8_t>(t.in);
    uint16_t w = static_cast<uint16_t>(t.in);
    JWC_Col_Check(b);
    JWC_Col_Check(w);
    EXPECT_EQ(b, t.out) << t.in;
    EXPECT_EQ(w, t.out) << t.in;
  }
  uint16_t w = 256;
  JWC_Col_Check(w);
  EXPECT_EQ(w, 1);
  // The default is cut to the argument's width.
  JWC_DefCol = 257;
  uint8_t b = 0;
  w = 0;
  // With JWC_DefCol at 257, the 8-bit argument gets its low byte 1 and the 16-bit one gets 257.
  JWC_Col_Check(b);
  JWC_Col_Check(w);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(w, 257);
  // Restores the default changed above for later tests.
  JWC_def_init();
}

TEST(JwcDefaults, LineTypeCheckKeepsOneToNineAndElevenToEighteen) {
  JWC_def_init();
  const struct {
    int col, typ, colOut, typOut;
  } table[] = {{3, 10, 3, 1}, {3, 9, 3, 9}, {3, 11, 3, 11}, {3, 18, 3, 18},
               {3, 19, 3, 1}, {3, 0, 3, 1}, {0, 5, 1, 5},   {7, 19, 1, 1}};
  for (const auto& t : table) {
    uint8_t col = static_cast<uint8_t>(t.col), typ = static_cast<uint8_t>(t.typ);
    // Type 10, 0 and 19 become JWC_DefLtp, 1. The pen goes through the pen check, so 0 and 7
    // become 1.
    JWC_ColLtp_Check(col, typ);
    EXPECT_EQ(col, t.colOut) << t.col << "/" << t.typ;
    EXPECT_EQ(typ, t.typOut) << t.col << "/" << t.typ;
  }
}

}  // namespace
}  // namespace zv
