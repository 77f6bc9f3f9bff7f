/*
 * Pixel checks of GL shape calls with a red pen: lines cut at the view edge, lines lying on an
 * edge reported as GLOutside, very short lines drawn as a single dot, polygons around or grazing
 * the view filling it at any size, ring and sector fills from GLSolidArc, and filled circles that
 * turn into a dot. Tests that call MakeLayer set the pen again because it builds a new TGraph.
 */
#include "graph_pixels.h"

#include <numbers>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

class GraphShapes : public GraphPixels {
 protected:
  void SetUp() override {
    GraphPixels::SetUp();
    g->GPenSet(kRed, 0, 1);
  }
};

TEST_F(GraphShapes, LinesAreCutAtTheViewEdge) {
  EXPECT_EQ(g->GLLine(-30, 40, 50, 40), GLDrawn);
  // The line starts at x −30, outside the view; drawing y 40 is row 60, and column 0 is still
  // painted.
  EXPECT_EQ(Px(0, 60), kRed);
  const QImage before = Snapshot();
  // A line lying on x 0 draws no pixel and returns GLOutside.
  EXPECT_EQ(g->GLLine(0, 10, 0, 90), GLOutside);  // on the left edge
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GraphShapes, AShortLineIsOneDotAtItsFirstEnd) {
  EXPECT_EQ(g->GLLine(20.2, 50.2, 21.2, 50.7), GLDot);  // 1.5 px
  EXPECT_EQ(Count(QRect(0, 0, 100, 100), kRed), 1);
  // Drawing (20.2, 50.2) is pixel (20, 49.8), so the single dot falls at the first end.
  EXPECT_EQ(Count(QRect(20, 49, 2, 2), kRed), 1);
}

TEST_F(GraphShapes, APolygonAroundTheViewFillsItWhateverItsSize) {
  // A corner at 1e12 must still fill the view, not only one at 200.
  for (double far : {200.0, 1e12}) {
    g->GCls(kWhite);
    GPointBuf = {{-far, -far}, {far, -far}, {far, far}, {-far, far}};
    GPointBufN = 4;
    EXPECT_EQ(g->GLSolid(), GLDrawn) << far;
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {50, 50}})
      EXPECT_EQ(Px(x, y), kRed) << far << " " << x << "," << y;
  }
}

TEST_F(GraphShapes, APolygonGrazingAViewCornerStillFillsTheView) {
  // One edge crosses the top-left corner for 0.7 px; the rest lies outside
  // and the polygon covers the view.
  GPointBuf = {{-1000, -900.5}, {1000, 1099.5}, {5000, -5000}};
  GPointBufN = 3;
  EXPECT_EQ(g->GLSolid(), GLDrawn);
  EXPECT_EQ(Px(50, 50), kRed);
  EXPECT_EQ(Px(99, 99), kRed);
}

TEST_F(GraphShapes, RingsKeepTheirInnerFlattening) {
  MakeLayer(300, 300, -15, -15, 10);  // the centre at pixel (150, 150)
  g->GPenSet(kRed, 0, 1);
  auto at = [&](double x, double y) { return Px(int(150 + x * 10), int(150 - y * 10)); };
  // 106: inner radii 8 and 3, the ring 2 wide both ways.
  g->GLSolidArc(106, 0, 0, 10, 0.5, 0, 0, 2 * kPi, 8);
  // (9, 0) lies between the inner radius 8 and the outer 10, and (0, 4) lies above the inner
  // radius 3; (0, 2) and the point near the centre fall in the hole.
  EXPECT_EQ(at(9, 0), kRed);
  EXPECT_EQ(at(0, 4), kRed);
  EXPECT_EQ(at(0, 2), kWhite);
  EXPECT_EQ(at(0.2, 0.2), kWhite);
  // 105: inner radii 8 and 4.
  g->GCls(kWhite);
  g->GLSolidArc(105, 0, 0, 10, 0.5, 0, 0, 2 * kPi, 8);
  EXPECT_EQ(at(0, 4.5), kRed);
  EXPECT_EQ(at(0, 3.5), kWhite);
}

TEST_F(GraphShapes, FilledCirclesBecomeADotAtTwoPixels) {
  // A radius of 2 returns GLDot and paints exactly one pixel; a radius of 3 is drawn as a disc.
  EXPECT_EQ(g->GLSolidCircle(50, 50, 2.0), GLDot);
  EXPECT_EQ(Count(QRect(0, 0, 100, 100), kRed), 1);
  g->GCls(kWhite);
  EXPECT_EQ(g->GLSolidCircle(50, 50, 3.0), GLDrawn);
  EXPECT_EQ(Px(52, 50), kRed);
  EXPECT_EQ(Px(50, 50), kRed);
}

TEST_F(GraphShapes, ASectorIsFilledBetweenItsRadii) {
  MakeLayer(100, 100, -50, -50, 1);
  g->GPenSet(kRed, 0, 1);
  // The centre (0, 0) is pixel (50, 50); the quarter from 0 to π/2 fills above and to the right,
  // leaving the upper-left and lower-right pixels white.
  g->GLSolidArc(101, 0, 0, 40, 1, 0, 0, kPi / 2, 0);  // the upper right quarter
  EXPECT_EQ(Px(70, 30), kRed);
  EXPECT_EQ(Px(30, 30), kWhite);
  EXPECT_EQ(Px(70, 70), kWhite);
}

}  // namespace
}  // namespace zv::test
