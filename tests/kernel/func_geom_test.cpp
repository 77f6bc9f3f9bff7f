#include "kernel/Func_.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

TEST(Rev, RotatesAboutACentre) {
  double X = 0, Y = 0;
  Rev(X, Y, 3, 2, 1, 2, kPi / 2);
  EXPECT_NEAR(X, 1, 1e-15);
  EXPECT_NEAR(Y, 4, 1e-15);
  EXPECT_EQ(RevX(3, 2, 1, 2, kPi / 2), X);
  EXPECT_EQ(RevY(3, 2, 1, 2, kPi / 2), Y);
  // Degrees use 3.14159265358979 / 180, a little less than a true degree.
  dRev(X, Y, 1, 0, 0, 0, 180);
  EXPECT_EQ(X, std::cos(3.14159265358979));
  EXPECT_EQ(Y, std::sin(3.14159265358979));
}

struct AngleCase {
  double dx, dy, a;
};

TEST(GetAngle, RunsFromZeroToTwoPi) {
  const AngleCase cases[] = {
      {1, 0, 0},
      {0, 1, kPi / 2},
      {-1, 0, kPi},
      {0, -1, 3 * kPi / 2},
      {1e-15, 1e-15, 0},     // both below 1e-14: no direction
      {1e-14, 0, 0},         // exactly 1e-14 is a direction
      {1, -1e-20, 2 * kPi},  // a hair below the x axis gives 2 pi itself
  };
  for (const auto& c : cases) EXPECT_EQ(GetAngle(c.dx, c.dy), c.a) << c.dx << " " << c.dy;
}

TEST(Distances, PointsAndLines) {
  EXPECT_EQ(GetDist(1, 1, 4, 5), 5);
  EXPECT_TRUE(GetSamePos(1, 1, 1 + 1e-14, 1 - 1e-14));
  EXPECT_FALSE(GetSamePos(0, 0, 2e-14, 0));
  EXPECT_NEAR(GetDistPtLine(0, 0, 10, 10, 0, 2), std::sqrt(2.0), 1e-14);
  EXPECT_EQ(GetDistPtLine(5, 1, 5, 1, 9, 4), 3);  // coincident line points: |py - y1|
}

struct CrossCase {
  double x1, y1, x2, y2, x3, y3, x4, y4;
  int32_t code;
  double X, Y;  // expected crossing, or the untouched preset for code 0
};

TEST(GetCrossLL, CodesAndCrossings) {
  const CrossCase cases[] = {
      {0, 0, 0, 5, 3, 0, 3, 5, 0, -1, -1},          // two vertical lines
      {2, -1, 2, 4, 0, 1, 5, 1, 1, 2, 1},           // vertical crosses horizontal
      {0, 0, 4, 4, 0, 4, 4, 0, 1, 2, 2},
      {0, 0, 1, 1, 3, 0, 4, -1, 2, 1.5, 1.5},       // lines meet outside the segments
      {0, 0, 1, 1e-12, 0, 1, 1, 1, 2, 1e12, 1},     // slopes 1e-12 apart: not parallel
      {0, 0, 1, -1e-12, 0, 1, 1, 1, 0, -1, -1},     // -1e-12 apart: parallel
      {0, 0, 1e-10, 1e300, 0, 0, 1, 1, 0, -1, -1},  // a slope overflows: no crossing
      {0, 0, 2, 2, 2, 2, 3, 0, 1, 2, 2},            // meeting at an end point
  };
  for (const auto& c : cases) {
    double X = -1, Y = -1;
    EXPECT_EQ(GetCrossLL(X, Y, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.code)
        << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    EXPECT_NEAR(X, c.X, 1e-9);
    EXPECT_NEAR(Y, c.Y, 1e-9);
  }
}

struct EllipseCase {
  double cx, cy, r, h, sa, da, a;
  double vx, vy;  // expected corner
};

TEST(GetEllipseOutVertex, CornerOfTheEndTangents) {
  const EllipseCase cases[] = {
      {0, 0, 1, 1, 0, kPi / 2, 0, 1, 1},
      {10, 20, 2, 0.5, 0, kPi / 2, kPi / 2, 9, 22},  // tilted a quarter turn
      {5, 5, 3, 1, 0.3, kPi, 0, 5, 5},                // half ellipse: the centre
      // Near-vertical parallel tangents: the corner is the centre, never far out.
      {0, 0, 9000, 1, 0, kPi, 0, 0, 0},
      {0, 0, 1, 1, 1e-6, kPi, 0, 0, 0},
      {0, 0, 100, 1, 0.01, kPi, 0, 0, 0},
      {1, 2, 0, 1, 0, 1, 0, 1, 2},  // no radius
  };
  for (const auto& c : cases) {
    double sx, sy, ex, ey, vx, vy;
    GetEllipseOutVertex(sx, sy, ex, c.cx, c.cy, c.r, c.h, c.sa, c.da, c.a, ey, vx, vy);
    EXPECT_NEAR(vx, c.vx, 1e-9) << c.r << " " << c.sa << " " << c.da;
    EXPECT_NEAR(vy, c.vy, 1e-9) << c.r << " " << c.sa << " " << c.da;
  }
  double sx, sy, ex, ey, vx, vy;
  GetEllipseOutVertex(sx, sy, ex, 10, 20, 2, 0.5, 0, kPi / 2, kPi / 2, ey, vx, vy);
  EXPECT_NEAR(sx, 10, 1e-12);  // start (2, 0) turned to (0, 2)
  EXPECT_NEAR(sy, 22, 1e-12);
  EXPECT_NEAR(ex, 9, 1e-12);  // end (0, 1) turned to (-1, 0)
  EXPECT_NEAR(ey, 20, 1e-12);
}

TEST(GetMinMaxZahyo, GrowsAndClampsOneSide) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GetMinMaxZahyoSub1(x0, y0, x1, y1, 3e8, 0, 1);
  EXPECT_EQ(x0, 3e8);  // a minimum is never clamped from above
  EXPECT_EQ(x1, 1e8);
  GetMinMaxZahyoSub1(x0, y0, x1, y1, 4, 6, 2);
  GetMinMaxZahyoSub2(x0, y0, x1, y1, -2, 10, 1);
  GetMinMaxZahyoSub2(x0, y0, x1, y1, -5e8, 0, 1);
  EXPECT_EQ(x0, -1e8);
  EXPECT_EQ(x1, 2);
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(y1, 10);
  // (b1 x + bx + b2 y) / sc: x = 1, y = 2 through bx 10, by 20, a quarter turn, sc 2.
  GetMinMaxZahyoSub6(x0, y0, x1, y1, 1, 2, 10, 20, 0, -1, 1, 0, 2);
  EXPECT_EQ(x1, 4);
  EXPECT_EQ(y1, 10.5);
}

TEST(GetMinMaxZahyo, SkipsPointsThatAreNotFinite) {
  double x0 = 1, y0 = 1, x1 = 2, y1 = 2;
  GetMinMaxZahyoSub1(x0, y0, x1, y1, kNaN, 0, 1);
  GetMinMaxZahyoSub2(x0, y0, x1, y1, 5, kInf, 1);
  GetMinMaxZahyoSub2(x0, y0, x1, y1, 5, 5, 0);  // a zero divisor
  GetMinMaxZahyoSub6(x0, y0, x1, y1, kNaN, 0, 0, 0, 1, 0, 0, 1, 1);
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(y0, 1);
  EXPECT_EQ(x1, 2);
  EXPECT_EQ(y1, 2);
}

TEST(Colours, OpaqueArgb) {
  EXPECT_EQ(RGB(255, 128, 0), 0xFFFF8000u);
  EXPECT_EQ(RGBtoRGBA(0x000080FF), 0xFFFF8000u);
  EXPECT_EQ(RGBtoRGBA(0x12345678), 0xFF785634u);  // the top byte is ignored
  // A stored value with the top bit set stays opaque.
  EXPECT_EQ(RGBtoRGBA(-1), 0xFFFFFFFFu);
  EXPECT_EQ(RGBtoRGBA(static_cast<int32_t>(0x80FF0000u)), 0xFF0000FFu);
}

}  // namespace
}  // namespace zv
