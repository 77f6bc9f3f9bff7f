// Layer set-up and the drawing extent: layer states and scales in GAtt, the
// seed, arcs by quadrant, image corners, dimensions, arc-shaped areas,
// block members through every node, clamping, and values that are not
// finite or angles too large to normalise step by step.
#include "draw_records.h"
#include "jww/JwwUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "support/JwwBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDeg = kPi / 180.0;

using Box = std::array<double, 4>;

// The extent GetMinMaxZahyo leaves when it starts from the sentinels
// (-1, -2)-(3, 4).
Box Extent(const JwwBuilder& b) {
  TJwwData d;
  EXPECT_TRUE(d.ReadFromMemory(b.build()));
  ZahyoMinX = -1;
  ZahyoMinY = -2;
  ZahyoMaxX = 3;
  ZahyoMaxY = 4;
  d.GetMinMaxZahyo();
  return {ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY};
}

void ExpectBox(const Box& got, const Box& want, const char* what = "") {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

TEST(JwwExtent, DrawingWithoutObjectsKeepsTheExtent) {
  JwwBuilder b(600);
  b.beginDef(Def(1)).line(Line(100, 100, 200, 200)).endDef();
  EXPECT_EQ(Extent(b), (Box{-1, -2, 3, 4}));
}

TEST(JwwExtent, ArcsByQuadrant) {
  struct Case {
    const char* what;
    TEntJwwEnko arc;
    Box box;
  } cases[] = {
      // Seeded at the centre, which the arc itself does not pass.
      {"centre seeds", Arc(100, 100, 10, 10 * kDeg, 20 * kDeg),
       {100, 100, 100 + 10 * std::cos(10 * kDeg), 100 + 10 * std::sin(30 * kDeg)}},
      // 350° + 30° passes 0° but not 90°.
      {"across 0°", Arc(0, 0, 10, 350 * kDeg, 30 * kDeg),
       {0, 10 * std::sin(-10 * kDeg), 10, 10 * std::sin(20 * kDeg)}},
      // 10° back by 30° covers 340° to 10°.
      {"negative sweep", Arc(0, 0, 10, 10 * kDeg, -30 * kDeg),
       {0, 10 * std::sin(-20 * kDeg), 10, 10 * std::sin(10 * kDeg)}},
  };
  for (const Case& c : cases) {
    JwwBuilder b(600);
    b.arc(c.arc);
    ExpectBox(Extent(b), c.box, c.what);
  }
  // A full circle turned 45° gives the ends of its axes only.
  TEntJwwEnko full = Arc(0, 0, 1, 0, 0);
  full.radKatamukiKaku = 45 * kDeg;
  JwwBuilder b(600);
  b.arc(full);
  const double r = std::sqrt(0.5);
  ExpectBox(Extent(b), {-r, -r, r, r}, "full turned circle");
}

TEST(JwwExtent, TextsAddTheirImageCorner) {
  for (const auto& [text, corner] :
       {std::pair{u"^@BMx.png,120,80", std::array{130.0, 100.0}},
        std::pair{u"^@BMx.png,50", std::array{60.0, 70.0}},
        std::pair{u"^@BMx.png", std::array{10.0, 20.0}}}) {
    TEntJwwMoji t = Text(10, 20, text, 1);
    t.end_x = t.start_x;  // the end point adds nothing beyond the start
    JwwBuilder b(600);
    b.text(t);
    ExpectBox(Extent(b), {10, 20, corner[0], corner[1]});
  }
}

TEST(JwwExtent, DimensionsAddTheirExtensionLinesOnlyInSxfForm) {
  TEntJwwSunpo d = Dim(Line(0, 0, 10, 0), u"10");
  d.Moji.start_x = d.Moji.end_x = 5;
  d.Moji.start_y = d.Moji.end_y = 2;
  d.Ho1 = Line(0, -5, 0, 0);
  d.Ho2 = Line(10, -5, 10, 0);
  d.Te1 = Point(-100, -100);  // never part of the extent
  JwwBuilder plain(600), sxf(600);
  plain.dim(d);
  d.bSxfMode = 1;
  sxf.dim(d);
  ExpectBox(Extent(plain), {0, 0, 10, 2});
  ExpectBox(Extent(sxf), {0, -5, 10, 2});
}

TEST(JwwExtent, ArcShapedAreaAddsCentreAndAxisPoints) {
  TEntJwwSolid s = Rect(0, 0, 0, 0, Att(1, 101));
  s.start_x = s.start_y = 1000;
  s.end_x = 10;      // radius
  s.end_y = 1;       // flattening
  s.DPoint2_x = 0;   // tilt
  s.DPoint2_y = 0;   // start: a quarter only, the box is the whole ellipse's
  s.DPoint3_x = kPi / 2;
  JwwBuilder b(600);
  b.solid(s);
  ExpectBox(Extent(b), {990, 990, 1010, 1010});
}

TEST(JwwExtent, BlockMembersThroughEveryNode) {
  // Definition 1 is inserted twice, turned 90° at (100, 0) and scaled 2 at
  // (0, 100); definition 2 is never inserted.
  JwwBuilder b(600);
  b.insert(Ins(1, 100, 0, kPi / 2)).insert(Ins(1, 0, 100, 0, 2, 2));
  b.beginDef(Def(1)).line(Line(0, 0, 10, 0)).endDef();
  b.beginDef(Def(2)).line(Line(-500, -500, 500, 500)).endDef();
  ExpectBox(Extent(b), {0, 0, 100, 100});
  // Seeded at the first insertion's point, then only the members count.
  JwwBuilder one(600);
  one.insert(Ins(1, 100, 0, kPi / 2)).beginDef(Def(1)).line(Line(5, 0, 10, 0)).endDef();
  ExpectBox(Extent(one), {100, 0, 100, 10});
}

TEST(JwwExtent, ClampedToTheRangeOfTheView) {
  JwwBuilder b(600);
  b.line(Line(-5e8, 0, 5e8, 3e8));
  ExpectBox(Extent(b), {-1e8, 0, 1e8, 1e8});
}

TEST(JwwExtent, ValuesThatAreNotFiniteAreLeftOut) {
  // A NaN first point does not start the box; the next finite one does.
  JwwBuilder b(600);
  b.line(Line(kNaN, 0, 5, 6)).line(Line(-3, kInf, 7, 8));
  TEntJwwEnko huge = Arc(0, 0, 1, 1e300, 1e300);
  TEntJwwEnko inf = Arc(0, 0, 1, kInf, 1);
  b.arc(huge).arc(inf);
  const Box box = Extent(b);
  for (double v : box) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(box[2], 7);
  EXPECT_EQ(box[3], 8);
}

TEST(JwwLayers, StatesScalesAndNames) {
  struct Case {
    int32_t group, layer, state;
  } cases[] = {{1, 3, 2}, {2, 0, 3}, {0, 5, 3}, {5, 1, 2}, {5, 7, 1}, {1, 0, 3}, {-4, 2, 1}};
  TgraAttribute att;
  GAtt = &att;
  for (const Case& c : cases) {
    JwwBuilder b(600);
    b.header.lgrp[3].anGLay = c.group;
    b.header.lay[3 * 16 + 4].aanLay = c.layer;
    b.header.lgrp[3].aStrGLayName = u"G";
    b.header.lay[3 * 16 + 4].aStrLayName = u"L";
    TJwwData d;
    ASSERT_TRUE(d.ReadFromMemory(b.build()));
    d.SetGAttLayer();
    EXPECT_EQ(att.GetAttrLayerState(3 * 16 + 4), c.state) << c.group << "/" << c.layer;
  }
  EXPECT_NE(att.GetAttrLayerGName(3 * 16 + 4).find(u"G"), std::u16string::npos);
  EXPECT_NE(att.GetAttrLayerName(3 * 16 + 4).find(u"L"), std::u16string::npos);

  // Scales are reciprocals; a stored scale of 0, NaN or below 0 gives 1.
  JwwBuilder b(600);
  const double scales[] = {50, 0, kNaN, -2, 1e-320};
  for (int g = 0; g < 5; ++g) b.header.lgrp[g].adScale = scales[g];
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  d.SetGAttLayer();
  EXPECT_DOUBLE_EQ(att.GetAttrLayerScale(0), 0.02);
  for (int g = 1; g < 5; ++g) EXPECT_EQ(att.GetAttrLayerScale(g * 16 + 1), 1.0) << g;
  GAtt = nullptr;
}

}  // namespace
}  // namespace zv::test
