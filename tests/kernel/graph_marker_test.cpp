// Call-level tests of the point markers.
#include "graph_trace.h"

#include <cmath>
#include <numbers>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

class GraphMarkerCalls : public GraphTrace {
 protected:
  void SetUp() override { SetView(-10, -10, 10, 200, 200); }  // (0, 0) is pixel (100, 100)
};

// wd counts hundredths of a unit, so 50 gives 0.5 units and 5 px at this scale; wd 0 falls back to
// the pen's width, which the 3 px expected puts at 0.3 units for pen 5.
TEST_F(GraphMarkerCalls, WidthsComeFromHundredthsOrThePen) {
  g.GLTenMarker(0, 0, 0, -4, 0, 1, 0, 102, 50, 0);  // 0.5 units: 5 px
  EXPECT_EQ(canvas.GetStroke().thickness, 5.0f);
  g.GLTenMarker(0, 0, 0, -4, 0, 1, 0, 5, 0, 0);  // pen 5: 0.3 units
  EXPECT_EQ(canvas.GetStroke().thickness, 3.0f);
  g.GLTenMarker(0, 0, 0, -3, 0, 1, 0, 5, 90, 0);  // -3 ignores wd
  EXPECT_EQ(canvas.GetStroke().thickness, 3.0f);
}

TEST_F(GraphMarkerCalls, DotsAreDiscsOfPenWidthAndPointRadius) {
  att.SetAttrCol(5, 0.3, 0.5);  // width 0.3, point radius 0.5
  g.GLTenMarker(0, 0, 0, 0, 1.0, 3.0, 0, 5, 0, 0);  // neither ba nor a apply
  // The disc's radius adds half the pen width to the point radius, so its first outline point sits
  // on the +x axis.
  auto fill = canvas.Calls(TraceOp::FillPolygon);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_NEAR(fill[0].points[0].x, 100 + 6.5, 1e-3);  // (0.15 + 0.5) · 10
  EXPECT_EQ(canvas.GetStroke().thickness, 1.0f);       // pen set again, width 0
  canvas.Reset();
  att.SetAttrCol(5, 0.0, 0.0);
  // With width and radius both 0 there is nothing to fill, and the answer is GLDot for kind 0 and
  // for the stroked kind -3 alike.
  EXPECT_EQ(g.GLTenMarker(0, 0, 0, 0, 0, 1, 0, 5, 0, 0), GLDot);  // the 2 px minimum
  EXPECT_EQ(g.GLTenMarker(0, 0, 0, -3, 0, 1, 0, 5, 0, 0), GLDot);
}

TEST_F(GraphMarkerCalls, ArrowheadOutlinesPointAlongTheTurnedAxis) {
  g.GLTenMarker(0, 0, 0, 11, kPi / 2, 1, 0, 102, 0, 0);
  const auto lines = canvas.Calls(TraceOp::DrawPolyline);
  ASSERT_EQ(lines.size(), 1u);
  // The outline has four points and starts at the marker point; pixel y grows downward, so drawing
  // y -7.5 lands 75 px below row 100.
  const auto& p = lines[0].points;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], (PointF{100, 100}));
  EXPECT_NEAR(p[1].x, 100 - 12.5, 1e-3);  // (-7.5, 1.25) turned up: (-1.25, -7.5)
  EXPECT_NEAR(p[1].y, 100 + 75, 1e-3);
  EXPECT_EQ(canvas.Count(TraceOp::FillPolygon), 0u);
  // Building the outline leaves the shared point buffer's count at 0.
  EXPECT_EQ(GPointBufN, 0);
}

TEST_F(GraphMarkerCalls, HollowFillsUseTheBackgroundThenTheStrokeColour) {
  // Kind 1 fills with white while the marker is drawn, yet afterwards the canvas fill holds the
  // colour passed last; kind 5, given colour 0, fills with the red stroke.
  g.GLTenMarker(0, 0, 0, 1, 0, 1, 0, 102, 0, 0xFF00FF00);
  const auto fills = canvas.Calls(TraceOp::FillPolygon);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].state.fill.color, 0xFFFFFFFFu);
  EXPECT_EQ(canvas.GetFill().color, 0xFF00FF00u);
  canvas.Reset();
  g.GLTenMarker(0, 0, 0, 5, 0, 1, 0, 102, 0, 0);
  EXPECT_EQ(canvas.Calls(TraceOp::FillPolygon)[0].state.fill.color, 0xFFFF0000u);
}

TEST_F(GraphMarkerCalls, StrokeMarkersAnswerFromTheirStrokes) {
  EXPECT_EQ(g.GLTenMarker(0, 0, 0, -4, 0, 1, 0, 102, 0, 0), GLDrawn);
  EXPECT_EQ(canvas.Count(TraceOp::DrawLine), 2u);
  // x 500 is 5100 px right of the view, while kind 9 shrunk to 0.01 answers GLOutside even at the
  // view centre.
  EXPECT_EQ(g.GLTenMarker(500, 0, 0, -1, 0, 1, 0, 102, 0, 0), GLOutside);
  EXPECT_EQ(g.GLTenMarker(0, 0, 0, 9, 0, 0.01, 0, 102, 0, 0), GLOutside);  // dots only
  EXPECT_EQ(g.GLTenMarker(0, 0, 0, 10, 0, 0.01, 0, 102, 0, 0), GLDot);  // one stroke: its own answer
  EXPECT_EQ(g.GLTenMarker(0, 0, 0, 10, 0, 1, 0, 102, 0, 0), GLDrawn);
  EXPECT_EQ(g.GLTenMarker(500, 0, 0, 7, 0, 1, 0, 102, 0, 0), GLOutside);
  EXPECT_EQ(g.GLTenMarker(0, 0, 0, 7, 0, 1, 0, 102, 0, 0), GLDrawn);
}

}  // namespace
}  // namespace zv::test
