/*
 * Checks TgraAttribute, which holds pen colours and widths, line-type patterns, layer settings,
 * the background and print colours, together with Col_JwnoToIdx and Typ_JwnoToIdx, which map user
 * numbers to table indexes. Methods ending in an underscore take a table index, and the others
 * take a number that is mapped first. Numbers that map to -1 are ignored by setters and read back
 * as fixed values such as the background colour. Each test starts from a fresh object, so the
 * defaults read in the first tests apply to the later ones.
 */
#include "kernel/UnitGraAtt.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace zv {
namespace {

// Pens 1 to 9 map to 0 to 8 and 101 to 356 map to 9 to 264, so 101 gives 9; 0, 10, 100 and 357 are
// unmapped. Types 1 to 9 map to 0 to 8, 11 to 19 to 9 to 17, and 31 to 62 to 18 to 49.
TEST(JwnoToIdx, MapsNumbersToTableIndexes) {
  const std::array<std::array<int32_t, 2>, 8> pens = {
      {{1, 0}, {9, 8}, {101, 9}, {356, 264}, {0, -1}, {10, -1}, {100, -1}, {357, -1}}};
  for (auto [jn, idx] : pens) EXPECT_EQ(Col_JwnoToIdx(jn), idx) << jn;
  const std::array<std::array<int32_t, 2>, 8> types = {
      {{1, 0}, {9, 8}, {11, 9}, {19, 17}, {31, 18}, {62, 49}, {10, -1}, {63, -1}}};
  for (auto [jn, idx] : types) EXPECT_EQ(Typ_JwnoToIdx(jn), idx) << jn;
}

TEST(TgraAttribute, FreshTableDefaults) {
  const TgraAttribute g;
  EXPECT_EQ(g.GetAttrColcol(1), 0xFF00C0C0u);
  EXPECT_EQ(g.GetAttrColcol(8), 0xFFFF0080u);
  EXPECT_EQ(g.GetAttrColcol(116), 0xFF808080u);
  EXPECT_EQ(g.GetAttrColcol(117), 0xFF000000u);
  EXPECT_EQ(g.GetAttrColcol(10), 0xFFFFFFFFu);  // unmapped: the background
  EXPECT_EQ(g.GetAttrColwid(10), 0.0);
  EXPECT_EQ(g.GetAttrColten(10), 0.1);
  EXPECT_EQ(g.GetAttrColwid(9), 0.01);
  EXPECT_EQ(g.GetAttrColwid(200), 0.18);
  EXPECT_EQ(g.GetAttrColten(2), 0.3);
  EXPECT_FALSE(g.GetDisplayMode());
  EXPECT_EQ(g.GetDispHojo(), 0);
  EXPECT_EQ(g.GetGrayColor(), 0xFF808080u);
  // Layer 58 is 3 × 16 + 10, which gives group "[3]" and layer "(A)"; a layer beyond 255 reads
  // state 1.
  EXPECT_EQ(g.GetAttrLayerGName(58), u"[3] ");
  EXPECT_EQ(g.GetAttrLayerName(58), u"(A) ");
  EXPECT_EQ(g.GetAttrLayerState(255), 1);
}

TEST(TgraAttribute, DarkBackgroundNeedsDefaultColours) {
  TgraAttribute g;
  // Changing the background leaves the pens as they were; only SetDefaultColor picks pen colours
  // to suit it.
  g.SetBackColor(1);
  EXPECT_EQ(g.GetAttrColcol(2), 0xFF000000u);  // pens are not reloaded
  EXPECT_EQ(g.GetBackColor(), 0xFF000000u);
  g.SetDefaultColor();
  EXPECT_EQ(g.GetAttrColcol(2), 0xFFFFFFFFu);
  EXPECT_EQ(g.GetAttrColcol(117), 0xFFFFFFFFu);
  EXPECT_EQ(g.GetAttrColcol(6), 0xFF2020FFu);
  g.SetBackColor(2);  // no such background: nothing changes
  EXPECT_EQ(g.GetBackColorNo(), 1);
  EXPECT_EQ(g.GetForeColor(), 0xFFFFFFFFu);
}

struct TypeCase {
  int32_t jn, seg;
  double amp, pit, pa0;
};

// Each case gives the segment count, amplitude, pitch and first pattern entry of a default type;
// unmapped numbers 10 and 20 and the pattern-less 1 and 62 read all zero.
TEST(TgraAttribute, DefaultLineTypes) {
  const TgraAttribute g;
  const TypeCase cases[] = {
      {1, 0, 0, 0, 0},       {2, 3, 0, 1.44, 0.36},  {9, 3, 0, 1.44, 0.18},
      {10, 0, 0, 0, 0},      {20, 0, 0, 0, 0},       {11, 32, 0.3, 19.2, 0.6},
      {13, 32, 0.6, 57.6, 1.8}, {15, 32, 0.6, 96, 3.0}, {16, 5, 0, 20.8, 8.4},
      {36, 8, 0, 18.75, 12}, {45, 10, 0, 20.25, 6},  {62, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g.GetAttrTypseg(c.jn), c.seg) << c.jn;
    EXPECT_EQ(g.GetAttrTypamp(c.jn), c.amp) << c.jn;
    EXPECT_NEAR(g.GetAttrTyppit(c.jn), c.pit, 1e-12) << c.jn;
    EXPECT_NEAR(g.GetAttrTyppa1(c.jn, 0), c.pa0, 1e-12) << c.jn;
  }
  // Zig-zag: "2" is a step to the left, "0" to the right.
  EXPECT_EQ(g.GetAttrTyppa1(11, 2), -0.6);
  EXPECT_EQ(g.GetAttrTyppa1(11, 31), -0.6);
  EXPECT_NEAR(g.GetAttrTyppa1(7, 1), -0.72, 1e-15);
}

TEST(TgraAttribute, PatternEntriesFollowTheSegmentCount) {
  TgraAttribute g;
  const int32_t n = Typ_JwnoToIdx(2);
  g.SetAttrTyppa1_(n, 3, 5.0);  // seg is 3: position 3 does not exist yet
  EXPECT_EQ(g.GetAttrTyppa1_(n, 3), 0.0);
  g.SetAttrTypseg_(n, 4);
  g.SetAttrTyppa1_(n, 3, -5.0);
  // The pitch is recomputed as the sum of absolute entries: 1.44 + 5 = 6.44.
  g.SetAttrTypPit_(n);
  EXPECT_EQ(g.GetAttrTyppa1_(n, 3), -5.0);
  EXPECT_NEAR(g.GetAttrTyppit_(n), 6.44, 1e-12);

  const std::vector<double> pat = {1, -2, 3, -4, 99};
  g.SetAttrTyppat(2, pat);
  std::array<double, 32> out{};
  // Only as many entries as the segment count, 4 here, are kept, so the fifth value 99 is dropped
  // and position 4 reads 0.
  EXPECT_EQ(g.GetAttrTyppat(2, out), 4);
  EXPECT_EQ(out[3], -4);
  EXPECT_EQ(g.GetAttrTyppa1(2, 4), 0.0);
  // The type scale multiplies what is read back, so the stored -2 reads as -4.
  g.SetAttrTypScale(2.0);
  EXPECT_EQ(g.GetAttrTyppa1(2, 1), -4);
  EXPECT_EQ(g.GetAttrTyppat(10, out), 0);  // unmapped
}

TEST(TgraAttribute, OutOfRangeCountsAndShortArraysAreSafe) {
  TgraAttribute g;
  g.SetAttrTypseg(2, 40);  // clamped on store
  EXPECT_EQ(g.GetAttrTypseg(2), 32);
  g.SetAttrTypseg(3, -5);
  EXPECT_EQ(g.GetAttrTypseg(3), 0);
  g.SetAttrTypseg(2, 6);
  const std::array<double, 2> shortPat = {7, -1};
  g.SetAttrTyppat(2, shortPat);  // only what the array holds; the rest is 0
  EXPECT_EQ(g.GetAttrTyppa1(2, 1), -1);
  EXPECT_EQ(g.GetAttrTyppa1(2, 5), 0);
  std::array<double, 3> shortOut{};
  // Reports the full segment count of 6 even though the array holds only 3.
  EXPECT_EQ(g.GetAttrTyppat(2, shortOut), 6);
  EXPECT_EQ(shortOut[0], 7);
  // A negative position reads 0.
  EXPECT_EQ(g.GetAttrTyppa1(2, -1), 0.0);
}

TEST(TgraAttribute, LayerCorrections) {
  TgraAttribute g;
  // Layer 300 is out of range, so the setter has no effect and its state reads the default 1.
  g.SetAttrLayer(300, 3, 2.0, u"G", u"L");
  EXPECT_EQ(g.GetAttrLayerState(300), 1);
  EXPECT_EQ(g.GetAttrLayerScale(-1), 1.0);
  EXPECT_EQ(g.GetAttrLayerName(256), u"");

  // A state of 7 is stored as 1, and a negative scale as 1.
  g.SetAttrLayer(5, 7, -2.0, u"G", u"L");
  int32_t st = 0;
  double sc = 0;
  std::u16string gn, ln;
  EXPECT_TRUE(g.GetAttrLayer(5, st, sc, gn, ln));
  EXPECT_EQ(st, 1);
  EXPECT_EQ(sc, 1.0);
  EXPECT_EQ(gn, u"[0] G");
  EXPECT_EQ(ln, u"(5) L");
  EXPECT_FALSE(g.GetAttrLayer(-1, st, sc, gn, ln));

  const double badScales[] = {0.0, -0.0, std::nan(""), std::numeric_limits<double>::infinity()};
  // Each pass first sets a valid 50, so a reading of 1 shows that the bad value replaced it with
  // 1.
  for (double bad : badScales) {
    g.SetAttrLayer(6, 2, 50.0);
    g.SetAttrLayer(6, 3, bad);
    EXPECT_EQ(g.GetAttrLayerScale(6), 1.0) << bad;
  }
  EXPECT_EQ(g.GetAttrLayerState(6), 3);
  // A state of 0 is also stored as 1.
  g.SetAttrLayer(6, 0);
  EXPECT_EQ(g.GetAttrLayerState(6), 1);
}

TEST(TgraAttribute, PenSettersByNumberAndIndex) {
  TgraAttribute g;
  // Pen number 3 is index 2; the overload that takes only a width leaves the colour alone.
  g.SetAttrCol(3, 0xFF123456u, 0.7, 0.9);
  EXPECT_EQ(g.GetAttrColcol_(2), 0xFF123456u);
  EXPECT_EQ(g.GetAttrColwid_(2), 0.7);
  EXPECT_EQ(g.GetAttrColten_(2), 0.9);
  g.SetAttrCol(3, 0.25);
  EXPECT_EQ(g.GetAttrColwid(3), 0.25);
  EXPECT_EQ(g.GetAttrColcol(3), 0xFF123456u);
  g.SetAttrCol_(264, 0xFF00FF00u);
  EXPECT_EQ(g.GetAttrColcol(356), 0xFF00FF00u);
  g.SetAttrCol(50, 0xFF00FF00u, 1.0, 1.0);  // unmapped: ignored
  // Index 265 is one past the last pen, so nothing is stored and the width reads 0.
  g.SetAttrCol_(265, 2.0, 2.0);
  EXPECT_EQ(g.GetAttrColcol(50), g.GetBackColor());
  EXPECT_EQ(g.GetAttrColwid_(265), 0.0);
}

TEST(TgraAttribute, PrintColours) {
  TgraAttribute g;
  g.SetAttrCol(2, 0xFFFFFFFFu);
  g.SetAttrCol(102, 0xFFFFFFFFu);
  g.SetPrintMode(false, 0, -1, -1);
  EXPECT_EQ(g.GetAttrColcol(1), 0xFF00C0C0u);  // off: thresholds change nothing

  // With the second value at 0, every pen except white is printed black.
  g.SetPrintMode(true, 0, -1, -1);
  EXPECT_EQ(g.GetAttrColcol(1), 0xFF000000u);
  EXPECT_EQ(g.GetAttrColcol(115), 0xFF000000u);
  EXPECT_EQ(g.GetAttrColcol(2), 0xFFFFFFFFu);

  // Here only white among pens 1 to 9 turns black, while the colour pens keep their colour.
  g.SetPrintMode(true, -1, 0, -1);
  EXPECT_EQ(g.GetAttrColcol(2), 0xFF000000u);    // white among pens 1 to 9
  EXPECT_EQ(g.GetAttrColcol(102), 0xFFFFFFFFu);  // extended colours unchanged
  EXPECT_EQ(g.GetAttrColcol(1), 0xFF00C0C0u);

  // 0xC0 + 64 reaches 255, so pen 115 turns black, while 0x80 + 64 does not, so pen 116 stays
  // grey.
  g.SetPrintMode(true, -1, -1, 64);
  EXPECT_EQ(g.GetAttrColcol(115), 0xFF000000u);  // C0 C0 C0 + 64 reaches 255
  EXPECT_EQ(g.GetAttrColcol(116), 0xFF808080u);
  int32_t a, b, c;
  EXPECT_TRUE(g.GetPrintMode(a, b, c));
  EXPECT_EQ(c, 64);
}

}  // namespace
}  // namespace zv
