/*
 * Pixel checks of dashed line types drawn with GLLineDT along drawing y 0: the dash phase carries
 * from one call to the next until GLSetDT resets it, patterns too fine for the scale are drawn
 * solid, and zig-zags rise to the left of the line's direction.
 */
#include "graph_pixels.h"

namespace zv::test {
namespace {

class GraphLineTypePixels : public GraphPixels {
 protected:
  void View(double scale) {
    MakeLayer(300, 100, 0.0, -50.0 / scale, scale);  // drawing y 0 is pixel row 50
    g->GPenSet(kRed, 0, 1);
    g->GLSetDT();
  }
  // Turns a drawing x into its pixel column at the current scale, truncating.
  Argb AtUnit(double x) { return Px(int(x * ViewScale), 50); }
};

TEST_F(GraphLineTypePixels, DashesAndGapsLandWhereThePhaseSays) {
  View(10);
  g->GLLineDT(0, 2, 0, 0, 1, 0);
  g->GLLineDT(0, 2, 1, 0, 2, 0);
  for (double on : {0.18, 1.26, 1.62}) EXPECT_EQ(AtUnit(on), kRed) << on;
  for (double off : {0.70, 1.90}) EXPECT_EQ(AtUnit(off), kWhite) << off;
  View(10);
  g->GLLineDT(0, 2, 0, 0, 1, 0);
  g->GLSetDT();
  g->GLLineDT(0, 2, 1, 0, 2, 0);
  // After the reset, the second segment's pattern starts again at x 1.
  EXPECT_EQ(AtUnit(1.18), kRed);  // the dash starts at 1 again
  EXPECT_EQ(AtUnit(1.62), kWhite);
}

TEST_F(GraphLineTypePixels, TooFinePatternsAreSolidVisibleOnesHaveGaps) {
  View(2);
  g->GLLineDT(0, 2, 5, 0, 100, 0);
  // At scale 2, x 5 to 100 are columns 10 to 200; the inner columns 12 to 197 are all red.
  EXPECT_EQ(Count(QRect(12, 50, 186, 1), kRed), 186);
  View(2);
  g->GLLineDT(0, 9, 5, 0, 100, 0);
  EXPECT_GT(Count(QRect(12, 50, 186, 1), kWhite), 60);
}

TEST_F(GraphLineTypePixels, AZigZagRisesToTheLeftOfItsDirection) {
  View(10);
  g->GLLineDT(0, 11, 1, 0, 20, 0);
  // Pixel row 47 is 0.3 units above the line, on its left for a line running to +x.
  EXPECT_EQ(Px(16, 47), kRed);      // the first vertex
  EXPECT_EQ(Px(16, 53), kWhite);
}

}  // namespace
}  // namespace zv::test
