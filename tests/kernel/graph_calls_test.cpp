// Call-level tests of the renderer core and the drawing-unit shapes.
#include "graph_trace.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zv::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

using GraphCalls = GraphTrace;

// Constructing a TGraph clears GPointBuf and PolyBuf and their counts, so the points seeded
// beforehand are gone; the first brush is opaque black at width 1.
TEST_F(GraphCalls, CreateEmptiesTheSharedListsAndStartsWithABlackDotBrush) {
  Put({{1, 1}, {2, 2}});
  PolyBuf = {{1, 1}};
  PolyBufN = 1;
  TGraph fresh(&canvas);
  EXPECT_EQ(GPointBufN, 0);
  EXPECT_TRUE(GPointBuf.empty());
  EXPECT_EQ(PolyBufN, 0);
  EXPECT_TRUE(PolyBuf.empty());
  EXPECT_EQ(fresh.br0, (StrokeBrush{0xFF000000, 1.0f}));
  EXPECT_EQ(fresh.LastLay, 0);
  EXPECT_EQ(fresh.LastLen, 0.0);
}

// The expected pixels fit x' = (x + 10) * 2 and y' = 100 - (y + 5) * 2, so pixel y grows downward:
// (0, 0) gives (20, 90).
TEST_F(GraphCalls, TransPtScalesShiftsAndFlips) {
  SetView(-10.0, -5.0, 2.0, 100.0, 100.0);
  double x, y;
  g.GLTransPt(0, 0, x, y);
  EXPECT_EQ(x, 20.0);
  EXPECT_EQ(y, 90.0);
  g.GLTransPt(0.3, 0.1, x, y);  // no rounding
  EXPECT_DOUBLE_EQ(x, 20.6);
  EXPECT_DOUBLE_EQ(y, 89.8);
}

// Kinds 0 to 4 give solid, dash, dot, dash-dot and dash-dot-dot, and 5 falls back to solid; cap,
// join and width stay the same for every kind, while the fill and the stored brush take the pen
// colour.
TEST_F(GraphCalls, PenSetGivesRoundCapsMitreJoinsAndTheDashKind) {
  const StrokeDash dashes[] = {StrokeDash::Solid, StrokeDash::Dash, StrokeDash::Dot,
                               StrokeDash::DashDot, StrokeDash::DashDotDot, StrokeDash::Solid};
  for (uint32_t typ = 0; typ <= 5; ++typ) {
    g.GPenSet(0xFF123456, typ, 7);
    const Stroke& s = canvas.GetStroke();
    EXPECT_EQ(s.dash, dashes[typ]) << typ;
    EXPECT_EQ(s.cap, StrokeCap::Round);
    EXPECT_EQ(s.join, StrokeJoin::Miter);
    EXPECT_EQ(s.thickness, 7.0f);
    EXPECT_EQ(canvas.GetFill(), (Fill{BrushKind::Solid, 0xFF123456}));
    EXPECT_EQ(g.br0.color, 0xFF123456u);
  }
}

TEST_F(GraphCalls, PenWidthIsOneTo400PixelsHalvesToEven) {
  SetView(0, 0, 1.0, 100, 100);
  const std::pair<double, float> cases[] = {{0.18, 1}, {2.5, 2}, {3.5, 4}, {1000, 400},
                                            {-3, 1},   {kNaN, 1}, {kInf, 400}, {400.5, 400}};
  for (auto [wid, px] : cases) {
    g.GLPenSet(0, 1, 1, wid);
    EXPECT_EQ(canvas.GetStroke().thickness, px) << wid;
  }
  SetView(0, 0, 10.0, 100, 100);
  g.GLPenSet(0, 1, 1, 0.25);  // 2.5 px
  EXPECT_EQ(canvas.GetStroke().thickness, 2.0f);
  att.SetDisplayMode(false);
  g.GLPenSet(0, 1, 1, 30.0);
  EXPECT_EQ(canvas.GetStroke().thickness, 1.0f);
}

// GPolygon closes the outline by appending the first point to PolyBuf itself, growing it to four
// while PolyBufN stays 3; a last point 5e-7 from the first already counts as closed, so three
// points are drawn.
TEST_F(GraphCalls, PolygonClosesByAppendingToPolyBuf) {
  PolyBuf = {{0, 0}, {10, 0}, {10, 10}};
  PolyBufN = 3;
  g.GPolygon();
  ASSERT_EQ(canvas.Count(TraceOp::DrawPolyline), 1u);
  EXPECT_EQ(canvas.Calls(TraceOp::DrawPolyline)[0].points.back(), (PointF{0, 0}));
  EXPECT_EQ(PolyBuf.size(), 4u);
  EXPECT_EQ(PolyBufN, 3);
  canvas.Reset();
  PolyBuf = {{0, 0}, {10, 0}, {0, 0.0000005f}};
  g.GPolygon();
  EXPECT_EQ(canvas.Calls(TraceOp::DrawPolyline)[0].points.size(), 3u);
}

// Radii of 2 px or less become a one-pixel line from the centre to its right neighbour; an ellipse
// with one semi-axis that small becomes a line along the other axis, 8 px each side of the centre.
TEST_F(GraphCalls, RoundShapesDegradeAtTwoPixels) {
  g.GCircle(10, 10, 2.0);
  g.GArc(10, 10, 1.5, 0, 90);
  g.GEllipseArc(10, 10, 2, 2, 0, 90);
  g.GEllipseArc(10, 10, 2, 8, 0, 90);  // a vertical line through the centre
  g.GEllipseArc(10, 10, 8, 1, 0, 90);  // a horizontal one
  g.GArc(10, 10, 2.5, 30, 60);         // angles as given, counter-clockwise
  const auto d = Drawn();
  ASSERT_EQ(d.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[i].op, TraceOp::DrawLineBrush);
    EXPECT_EQ(d[i].points[1], (PointF{11, 10}));
  }
  EXPECT_EQ(d[3].points, (std::vector<PointF>{{10, 2}, {10, 18}}));
  EXPECT_EQ(d[4].points, (std::vector<PointF>{{2, 10}, {18, 10}}));
  EXPECT_EQ(d[5].op, TraceOp::DrawArc);
  EXPECT_EQ(d[5].values, (std::vector<double>{30, 60}));
}

// Clipping comes first, so the line from x -50 starts at pixel 0, and a line on the border counts
// as outside. A clipped line whose Manhattan pixel length is at most 2 is drawn as a dot at its
// first end; 2.5 is drawn as a line.
TEST_F(GraphCalls, LinesClipToTheViewAndDegradeByManhattanLength) {
  g.GPenSet(0xFFFF0000, 0, 1);
  EXPECT_EQ(g.GLLine(-50, 50, 50, 50), GLDrawn);
  EXPECT_EQ(Drawn().back().points[0], (PointF{0, 50}));
  EXPECT_EQ(g.GLLine(0, 10, 0, 90), GLOutside);  // on the left edge
  canvas.Reset();
  EXPECT_EQ(g.GLLine(10, 10, 11, 11.0), GLDot);  // 2 px Manhattan
  EXPECT_EQ(g.GLLine(10, 10, 11.5, 10.0), GLDot);
  const auto d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].op, TraceOp::DrawLineBrush);
  EXPECT_EQ(d[0].points[0], (PointF{10, 90}));  // at the first end
  EXPECT_EQ(g.GLLine(10, 10, 11.5, 11.0), GLDrawn);
}

// A box crossing the view is not a rectangle but its outline, clipped edge by edge; the first run
// ends and the second starts on the right edge at x 100, and GPointBufN ends at 0.
TEST_F(GraphCalls, BoxesInsideAreOneRectangleOtherwiseACutChain) {
  EXPECT_EQ(g.GLBox(10, 10, 40, 30), GLDrawn);
  EXPECT_EQ(canvas.Count(TraceOp::DrawRect), 1u);
  canvas.Reset();
  EXPECT_EQ(g.GLBox(10, 10, 140, 30), GLDrawn);
  EXPECT_EQ(canvas.Count(TraceOp::DrawRect), 0u);
  const auto runs = canvas.Calls(TraceOp::DrawPolyline);
  ASSERT_EQ(runs.size(), 3u);  // every cut segment ends a run
  EXPECT_EQ(runs[0].points.back(), (PointF{100, 90}));
  EXPECT_EQ(runs[1].points.front(), (PointF{100, 70}));
  EXPECT_EQ(GPointBufN, 0);
}

TEST_F(GraphCalls, ChainsBreakWhereverTheyAreCut) {
  Put({{10, 10}, {50, 10}, {150, 50}, {50, 90}, {10, 90}});
  EXPECT_EQ(g.GLPolyline(), GLDrawn);
  // Out across the right edge and back: never joined across the outside;
  // the segment coming back in is a run of its own, as every cut one is.
  const auto runs = canvas.Calls(TraceOp::DrawPolyline);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].points.size(), 3u);
  EXPECT_EQ(runs[0].points.back().x, 100.0f);
  EXPECT_EQ(runs[1].points.front().x, 100.0f);
  EXPECT_EQ(runs[2].points.size(), 2u);
  EXPECT_EQ(GPointBufN, 5);  // the input stays
  EXPECT_EQ(PolyBufN, 0);
  canvas.Reset();
  // Each Put replaces the points, and this line clipped at x 0 is the only shape drawn from here
  // on, hence the count of 1 below.
  Put({{-10, 50}, {50, 50}});
  EXPECT_EQ(g.GLPolyline(), GLDrawn);
  Put({{10, 120}, {50, 130}, {90, 101}});
  EXPECT_EQ(g.GLPolyline(), GLOutside);
  Put({{10, 10}});
  EXPECT_EQ(g.GLPolyline(), GLNothing);
  EXPECT_EQ(canvas.Count(TraceOp::DrawPolyline), 1u);
}

// GLSolid closes an open list by appending its first point to GPointBuf, so three points become
// four in both the buffer and the fill. A list that already ends on its first point is left as is.
// A fill is not clipped to the view, so x -50 reaches the canvas, and no outline is drawn.
TEST_F(GraphCalls, SolidsCloseTheCallersListAndFillUnclipped) {
  Put({{10, 10}, {60, 10}, {60, 60}});
  EXPECT_EQ(g.GLSolid(), GLDrawn);
  EXPECT_EQ(GPointBufN, 4);
  EXPECT_EQ(GPointBuf.size(), 4u);
  const auto fills = canvas.Calls(TraceOp::FillPolygon);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].points.size(), 4u);
  EXPECT_EQ(canvas.Count(TraceOp::DrawPolyline), 0u);
  Put({{-50, 10}, {60, 10}, {60, 60}, {-50, 10}});
  g.GLSolid();
  EXPECT_EQ(canvas.Calls(TraceOp::FillPolygon)[1].points[0].x, -50.0f);
  EXPECT_EQ(GPointBufN, 4);  // already closed
}

// A solid half a pixel across becomes a dot and a two-point list draws nothing; a solid circle of
// radius 2 px is a dot at its centre, while at 2.5 px it is a polygon of at least 73 points.
TEST_F(GraphCalls, TinyOrShortSolidsAreADotOrNothing) {
  Put({{10, 10}, {10.5, 10}, {10.5, 10.4}});
  EXPECT_EQ(g.GLSolid(), GLDot);
  EXPECT_EQ(Drawn().back().op, TraceOp::DrawLineBrush);
  Put({{10, 10}, {50, 50}});
  EXPECT_EQ(g.GLSolid(), GLNothing);
  EXPECT_EQ(g.GLSolidCircle(50, 50, 2.0), GLDot);
  EXPECT_EQ(Drawn().back().points[0], (PointF{50, 50}));
  EXPECT_EQ(g.GLSolidCircle(50, 50, 2.5), GLDrawn);
  EXPECT_GE(Drawn().back().points.size(), 73u);
}

// The counts fit a 73-point arc, one point more than its 72 steps: 73 for the outline alone, 74 or
// 75 with a closing point and a centre or corner, and 2 × 73 + 1 = 147 for the rings.
TEST_F(GraphCalls, ArcAreasHandOverThePointsOfTheirKind) {
  struct Case {
    int sty;
    double zf;
    TraceOp op;
    size_t points;
  } cases[] = {
      {101, 0, TraceOp::FillPolygon, 75},      // sector: 74, closed
      {101, 100, TraceOp::FillPolygon, 74},    // whole ellipse: t = 72 steps misses 2π
      {101, 5, TraceOp::FillPolygon, 74},      // segment
      {101, 3, TraceOp::FillPolygon, 75},      // tangent corner
      {111, 100, TraceOp::DrawPolyline, 73},
      {111, 3, TraceOp::DrawPolyline, 73},
      {105, 4, TraceOp::FillPolygon, 147},
      {106, 4, TraceOp::FillPolygon, 147},
  };
  for (const Case& c : cases) {
    canvas.Reset();
    EXPECT_EQ(g.GLSolidArc(c.sty, 50, 50, 10, 1, 0, 0, kPi / 2, c.zf), GLDrawn) << c.sty;
    const auto d = Drawn();
    ASSERT_EQ(d.size(), 1u) << c.sty << " " << c.zf;
    EXPECT_EQ(d[0].op, c.op) << c.sty << " " << c.zf;
    EXPECT_EQ(d[0].points.size(), c.points) << c.sty << " " << c.zf;
  }
  // Kind 102 draws nothing, and every kind leaves GPointBuf empty with a zero count.
  EXPECT_EQ(g.GLSolidArc(102, 50, 50, 10, 1, 0, 0, kPi / 2, 0), GLNothing);
  EXPECT_EQ(GPointBufN, 0);
  EXPECT_TRUE(GPointBuf.empty());
}

// With the identity matrix and a divisor of 1, each BL form must hand the canvas exactly the
// points of the plain form.
TEST_F(GraphCalls, BlockFormsMapEveryPointAndRingsLetTheFillClose) {
  g.GLEllipse(50, 50, 10, 0.5, 0.3);
  g.GLEllipseBL(50, 50, 10, 0.5, 0.3, 0, 0, 1, 0, 0, 1, 1);
  g.GLSolidArcBL(105, 50, 50, 10, 1, 0, 0, kPi, 4, 0, 0, 1, 0, 0, 1, 1);
  // Turned a quarter and moved: (x, y) -> (-y + 100, x).
  g.GLEllipseArcBL(50, 20, 10, 1, 0, 0, kPi, 100, 0, 0, -1, 1, 0, 1);
  const auto d = Drawn();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].points, d[1].points);
  EXPECT_EQ(d[2].points.size(), 147u);
  EXPECT_EQ(d[3].points.front(), (PointF{80, 40}));  // (60, 20) -> (80, 60): pixel y 40
}

// Even with a zero inner size every point must stay finite, as the whole fill is checked.
TEST_F(GraphCalls, RingOfKind106WithNoInnerRadiusIsASector) {
  EXPECT_EQ(g.GLSolidArc(106, 50, 50, 10, 0.5, 0, 0, kPi / 2, 0.0), GLDrawn);
  const auto fill = canvas.Calls(TraceOp::FillPolygon);
  ASSERT_EQ(fill.size(), 1u);
  for (const PointF& p : fill[0].points) EXPECT_TRUE(IsFinite(p));
  EXPECT_EQ(fill[0].points[80], (PointF{50, 50}));  // the inner arc is the centre
}

// A NaN or infinite coordinate, radius, angle or scale makes the single shapes return GLNothing;
// the polyline still draws its finite segments, and every point passed to the canvas is checked
// finite.
TEST_F(GraphCalls, NonFiniteInputDrawsNothing) {
  EXPECT_EQ(g.GLLine(kNaN, 0, 50, 50), GLNothing);
  EXPECT_EQ(g.GLLine(10, 10, 50, kInf), GLNothing);
  EXPECT_EQ(g.GLBox(10, 10, kNaN, 50), GLNothing);
  EXPECT_EQ(g.GLBoxA(10, 10, 50, 50, kNaN), GLNothing);
  EXPECT_EQ(g.GLEllipse(50, 50, kNaN, 1, 0), GLNothing);
  EXPECT_EQ(g.GLEllipseArc(50, 50, 10, 1, 0, 0, kInf), GLNothing);
  EXPECT_EQ(g.GLEllipseBL(50, 50, 10, 1, 0, 0, 0, 1, 0, 0, 1, kNaN), GLNothing);
  EXPECT_EQ(g.GLSolidCircle(kNaN, 50, 10), GLNothing);
  EXPECT_EQ(g.GLSolidArc(101, 50, 50, 10, kNaN, 0, 0, 1, 0), GLNothing);
  Put({{10, 10}, {kNaN, 50}, {50, 50}});
  EXPECT_EQ(g.GLSolid(), GLNothing);
  Put({{10, 10}, {kNaN, 50}, {50, 50}, {90, 10}});
  g.GLPolyline();  // the finite segments only
  for (const TraceCall& c : Drawn())
    for (const PointF& p : c.points) EXPECT_TRUE(IsFinite(p)) << canvas.Dump();
}

// A fill far larger than the view is cut before it reaches the canvas, so every point lies within
// 2 px of the 100 by 100 view.
TEST_F(GraphCalls, HugeFillsAreCutToTheViewFirst) {
  Put({{-1e15, -1e15}, {1e15, -1e15}, {1e15, 1e15}, {-1e15, 1e15}});
  EXPECT_EQ(g.GLSolid(), GLDrawn);
  const auto fill = canvas.Calls(TraceOp::FillPolygon);
  ASSERT_EQ(fill.size(), 1u);
  for (const PointF& p : fill[0].points) {
    EXPECT_GE(p.x, -2.0f);
    EXPECT_LE(p.x, 102.0f);
    EXPECT_GE(p.y, -2.0f);
    EXPECT_LE(p.y, 102.0f);
  }
}

}  // namespace
}  // namespace zv::test
