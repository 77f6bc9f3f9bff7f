/*
 * Pixel checks of GLTenMarker: marker codes give solid or hollow circles, arrowheads, an S curve
 * and a small temporary point; markers turn with their angle; scales at or below a limit act as 1
 * and unknown codes draw like code 7. Hollow markers fill with the background and then give the
 * pen back its own fill for later solids. Mark draws at (0, 0) with layer 0 and pen 102, and Drawn
 * redraws on a fresh layer for whole-image comparisons.
 */
#include "graph_pixels.h"

#include <numbers>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Scale 10, so the marker unit 1.25 is 12.5 px; the point (0, 0) is pixel
// (100, 100). Pen 102 is red.
class GraphMarker : public GraphPixels {
 protected:
  void SetUp() override { Fresh(); }
  void Fresh() { MakeLayer(200, 200, -10, -10, 10); }
  int32_t Mark(int32_t pc, double a = 0.0, double ba = 1.0, int32_t kf = 0) {
    return g->GLTenMarker(0, 0, kf, pc, a, ba, 0, 102, 0, 0);
  }
  QImage Drawn(int32_t pc, double ba = 1.0) {
    Fresh();
    Mark(pc, 0.3, ba);
    return Snapshot();
  }
};

TEST_F(GraphMarker, SolidAndHollowCircles) {
  Mark(7);
  EXPECT_EQ(Px(100, 100), kRed);
  // The circle's radius of 1.25 units is 12.5 px at scale 10, so its edge crosses columns 111 to
  // 113 on row 100.
  EXPECT_GT(Count(QRect(111, 99, 3, 3), kRed), 0);
  Fresh();
  Mark(3);
  EXPECT_EQ(Px(100, 100), kWhite);
  EXPECT_GT(Count(QRect(111, 99, 3, 3), kRed), 0);
}

TEST_F(GraphMarker, ArrowheadsTurnWithTheMarker) {
  EXPECT_EQ(Mark(6, kPi / 2), GLDrawn);  // tip on the point, body below it
  EXPECT_EQ(Px(100, 140), kRed);
  EXPECT_EQ(Px(100, 60), kWhite);
}

TEST_F(GraphMarker, ATemporaryPointIsAThreePixelCircle) {
  // With kf set, the point stays a 3 px circle despite scale 5: column 103 is on it, and column
  // 110 is never reached.
  Mark(-4, 0.0, 5.0, 1);
  EXPECT_EQ(Px(103, 100), kRed);
  EXPECT_EQ(Px(100, 100), kWhite);
  EXPECT_EQ(Px(110, 100), kWhite);
}

TEST_F(GraphMarker, ScalesAtOrBelowTheLimitCountAsOneAndUnknownCodesAsSeven) {
  const QImage arrow = Drawn(1);
  // Scales 0, −1 and 1e-8 must each give the same image as scale 1.
  for (double ba : {0.0, -1.0, 1e-8}) EXPECT_EQ(Drawn(1, ba), arrow) << ba;
  EXPECT_NE(Drawn(1, 2.0), arrow);
  const QImage seven = Drawn(7);
  // Codes 12 and −8 must each draw exactly like 7.
  EXPECT_EQ(Drawn(12), seven);
  EXPECT_EQ(Drawn(-8), seven);
}

TEST_F(GraphMarker, HollowMarkersFillInTheBackgroundThenGiveThePenItsFillBack) {
  att.SetBackColor(1);
  att.SetDefaultColor();
  g->GCls(att.GetBackColor());
  Mark(2);
  EXPECT_EQ(Px(100, 100), kBlack);
  EXPECT_GT(Count(QRect(86, 86, 4, 4), kRed), 0);  // the outline at -1.25
  GPointBuf = {{5, 5}, {9, 5}, {9, 9}, {5, 9}};
  GPointBufN = 4;
  // The square (5, 5)-(9, 9) covers columns 150 to 190 and rows 10 to 50; red at (170, 30) shows
  // the pen's fill came back after the hollow marker.
  g->GLSolid();
  EXPECT_EQ(Px(170, 30), kRed);
}

TEST_F(GraphMarker, TheSCurvePassesThroughThePoint) {
  EXPECT_EQ(Mark(8), GLDrawn);
  EXPECT_GT(Count(QRect(99, 99, 2, 2), kRed), 0);
  EXPECT_GT(Count(QRect(81, 116, 3, 3), kRed), 0);  // (-1.77, -1.77)
  EXPECT_GT(Count(QRect(116, 81, 3, 3), kRed), 0);  // (1.77, 1.77)
  // The other diagonal, (−1.77, 1.77), carries no ink, so the curve is an S and not a cross.
  EXPECT_EQ(Count(QRect(81, 81, 3, 3), kRed), 0);
}

}  // namespace
}  // namespace zv::test
