#include "kernel/ClipUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The rectangle of every case: (0, 0)-(10, 10).
TEST(ClipSub, BorderBelongsToTheOutside) {
  EXPECT_EQ(ClipSub(5, 5, 0, 0, 10, 10), 0);
  EXPECT_EQ(ClipSub(0, 5, 0, 0, 10, 10), 1);
  EXPECT_EQ(ClipSub(1e-15, 5, 0, 0, 10, 10), 1);
  EXPECT_EQ(ClipSub(10, 10, 0, 0, 10, 10), 2 | 8);
  EXPECT_EQ(ClipSub(-1, 11, 0, 0, 10, 10), 1 | 8);
  EXPECT_EQ(ClipSub(5, -kInf, 0, 0, 10, 10), 4);
  EXPECT_EQ(ClipSub(kNaN, 5, 0, 0, 10, 10), 1 | 2);
  EXPECT_EQ(ClipPoint(5, 5, 0, 0, 10, 10), 0);
  EXPECT_EQ(ClipPoint(5, 10 - 1e-15, 0, 0, 10, 10), 2);
  EXPECT_EQ(ClipPoint(kNaN, 5, 0, 0, 10, 10), 2);
  EXPECT_EQ(ClipPoint(5, kInf, 0, 0, 10, 10), 2);
}

struct LineCase {
  double x1, y1, x2, y2;
  int32_t code;
  double X1, Y1, X2, Y2;  // end points afterwards
};

TEST(ClipLine, CutsOnceAgainstEachEdge) {
  const LineCase cases[] = {
      {2, 3, 8, 7, 0, 2, 3, 8, 7},                  // inside: unchanged
      {0, 2, 0, 8, 2, 0, 2, 0, 8},                  // lying on the left edge
      {5, 5, 20, 5, 1, 5, 5, 10, 5},                // out through the right edge
      {-5, 4, 15, 4, 1, 0, 4, 10, 4},               // across the whole rectangle
      {5, 0, 5, 8, 1, 5, 0, 5, 8},                  // one end on the border
      {-5, -5, 15, 15, 1, 0, 0, 10, 10},            // through two corners
      {12, 1, 15, 9, 2, 12, 1, 15, 9},              // both beyond the right edge
      {-5, 8, 3, 20, 2, -5 + 2 * 8.0 / 12, 10, -5 + 2 * 8.0 / 12, 10},  // past the corner
  };
  for (const auto& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipPreLine(x1, y1, x2, y2, 0, 0, 10, 10), c.code);
    EXPECT_EQ(ClipLine(x1, y1, x2, y2, 0, 0, 10, 10), c.code)
        << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    EXPECT_DOUBLE_EQ(x1, c.X1);
    EXPECT_DOUBLE_EQ(y1, c.Y1);
    EXPECT_DOUBLE_EQ(x2, c.X2);
    EXPECT_DOUBLE_EQ(y2, c.Y2);
  }
}

TEST(ClipLine, NonFiniteSegmentsAreInvisible) {
  const double bad[][4] = {
      {kNaN, 5, 5, 5}, {5, 5, kNaN, kNaN}, {5, 5, kInf, kInf}, {-kInf, 5, 5, 5},
      {-1e300, -1e300, 1e300, 1e300},  // the cut overflows
  };
  for (const auto& b : bad) {
    double x1 = b[0], y1 = b[1], x2 = b[2], y2 = b[3];
    EXPECT_EQ(ClipLine(x1, y1, x2, y2, 0, 0, 10, 10), 2) << b[0] << " " << b[2];
    EXPECT_EQ(ClipPreLine(b[0], b[1], b[2], b[3], 0, 0, 10, 10), 2);
  }
}

}  // namespace
}  // namespace zv
