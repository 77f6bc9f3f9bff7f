/*
 * Pixel checks of the basic TGraph calls on the GraphPixels fixture: drawing units mapped with y
 * flipped, pen widths rounded, pen colour from layer state, one-colour mode and override, boxes
 * too small to outline, hollow outlines, arc direction and point lists too short to draw. As the
 * checked pixels show, calls named G… take pixel coordinates and GL… take drawing units.
 */
#include "graph_pixels.h"

#include <cmath>
#include <limits>

namespace zv::test {
namespace {

using GraphCore = GraphPixels;

TEST_F(GraphCore, MapsDrawingUnitsWithTheYAxisFlipped) {
  // Pixel x is (x + 10) × 2 and pixel y is 100 − (y + 5) × 2, so (0, 0) lands on (20, 90) and (0,
  // 10) on (20, 70).
  MakeLayer(100, 100, -10.0, -5.0, 2.0);
  g->GPenSet(kRed, 0, 3);
  EXPECT_EQ(g->GLLine(0, 0, 0, 10), GLDrawn);  // pixels (20, 90) to (20, 70)
  EXPECT_EQ(Px(20, 75), kRed);
  EXPECT_EQ(Px(20, 88), kRed);
  EXPECT_EQ(Px(20, 60), kWhite);
  EXPECT_EQ(Px(40, 90), kWhite);
}

TEST_F(GraphCore, PenWidthsRoundHalvesToEven) {
  // Halves go to the even neighbour, 2.5 to 2 rows and 3.5 to 4, while 0.18, which would round to
  // 0, still gives one row.
  for (auto [wid, rows] : {std::pair{2.5, 2}, std::pair{3.5, 4}, std::pair{0.18, 1}}) {
    MakeLayer(100, 100, 0.0, 0.0, 1.0);
    g->GLPenSet(0, 102, 1, wid);
    g->GLLine(10, 50, 90, 50);  // pixel row 50
    // Column 50, rows 40 to 59, crosses the line once, so its red pixels count the pen's rows.
    EXPECT_EQ(Count(QRect(50, 40, 1, 20), 0xFFFF0000), rows) << wid;
  }
}

TEST_F(GraphCore, PenColourFollowsLayerStateOneColourAndOverride) {
  att.SetAttrLayer(2, 2);
  att.SetAttrLayer(3, 3);
  att.SetBackColor(1);  // black background, pens unchanged
  struct Case {
    int lay, pen;
    bool all1;
    uint32_t dcol, expect;
  } cases[] = {
      {0, 102, false, 0, 0xFFFF0000},         // the pen's colour
      {2, 102, false, 0, 0xFF808080},         // grey layer
      {3, 102, false, 0, 0xFF000000},         // hidden layer: background
      {0, 10, false, 0, 0xFF000000},          // unmapped pen: background
      {2, 102, true, 0, 0xFF00FF00},          // one colour beats the layer state
      {3, 10, true, 0, 0xFF00FF00},
      {0, 103, false, 0xFFFF0000, 0xFFFF0000},  // override
      {0, 103, true, 0xFFFF0000, 0xFFFF0000},   // the override beats one colour
  };
  // Each case gets a fresh layer so earlier lines are not read back, and one-colour mode is
  // switched before GLPenSet sets the pen.
  for (const Case& c : cases) {
    MakeLayer(100, 100, 0.0, 0.0, 1.0);
    att.SetAll1Color(c.all1, 0xFF00FF00);
    g->GLPenSet(c.lay, c.pen, 1, 0.0, c.dcol);
    g->GLLine(10, 50, 90, 50);
    g->GTen(50, 20);
    EXPECT_EQ(Px(30, 50), c.expect) << c.lay << " " << c.pen;
    EXPECT_EQ(Px(50, 20), c.expect) << c.lay << " " << c.pen;  // the dot brush follows
  }
}

TEST_F(GraphCore, SmallBoxesDegradeToLinesAndDots) {
  g->GPenSet(kRed, 0, 1);
  g->GBox(10, 10, 12, 50);  // 2 px wide: the line x = 10
  EXPECT_EQ(Count(QRect(10, 12, 1, 37), kRed), 37);
  EXPECT_EQ(Count(QRect(12, 10, 2, 41), kRed), 0);
  g->GCls(kWhite);
  g->GBox(10, 10, 11, 11);
  const int n = Count(QRect(9, 9, 4, 4), kRed);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 2);
  // Every red pixel in the view lies near (10, 10), so the tiny box left only its dot.
  EXPECT_EQ(Count(QRect(0, 0, 100, 100), kRed), n);
}

TEST_F(GraphCore, OutlinesStayHollowAndArcsTurnCounterClockwise) {
  g->GPenSet(kRed, 0, 1);
  g->GBox(10, 10, 40, 40);
  g->GEllipse(50, 10, 90, 40);
  g->GArc(50, 80, 15, 0, 90);
  EXPECT_EQ(Px(10, 25), kRed);
  EXPECT_EQ(Px(25, 25), kWhite);
  EXPECT_EQ(Px(70, 25), kWhite);
  EXPECT_GT(Count(QRect(69, 9, 3, 3), kRed), 0);  // the ellipse's top
  // Pixel rows grow downward, so an arc from 0 to 90 degrees that turns counter-clockwise on
  // screen lies above row 80 and right of column 50.
  EXPECT_GT(Count(QRect(51, 60, 20, 19), kRed), 10);  // up and right
  EXPECT_EQ(Count(QRect(51, 81, 20, 19), kRed), 0);          // not down
}

TEST_F(GraphCore, TooShortPixelListsDrawNothing) {
  g->GPenSet(kRed, 0, 5);
  PolyBuf = {{10, 10}, {80, 80}};
  PolyBufN = 2;
  // With width 5, any stroke from the two-point solid or the one-point polyline would show.
  g->GSolid();
  PolyBuf.resize(1);
  PolyBufN = 1;
  g->GPolyline();
  EXPECT_EQ(Count(QRect(0, 0, 100, 100), kWhite), 100 * 100);
}

}  // namespace
}  // namespace zv::test
