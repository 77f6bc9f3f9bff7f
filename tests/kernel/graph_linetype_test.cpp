// Call-level tests of the line types: pattern layout, phase, chord counts,
// fallbacks and damaged tables.
#include "graph_trace.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zv::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

class GraphLineType : public GraphTrace {
 protected:
  void SetUp() override {
    SetView(0.0, -5.0, 10.0, 300.0, 100.0);  // drawing y 0 is pixel row 50
    g.GPenSet(0xFFFF0000, 0, 1);
    g.GLSetDT();
  }
  // Line type typ := the pattern pa with amplitude amp.
  void SetType(int32_t typ, std::vector<double> pa, double amp = 0.0) {
    att.SetAttrTypseg(typ, int32_t(pa.size()));
    att.SetAttrTyppat(typ, pa);
    att.SetAttrTypamp(typ, amp);
    att.SetAttrTypPit(typ);
  }
  TjwvLtype& Type(int32_t typ) { return att.jwvTyp[Typ_JwnoToIdx(typ)]; }
  // The strokes drawn, as pixel x ranges of lines (dots have equal ends).
  std::vector<std::pair<float, float>> Strokes() const {
    std::vector<std::pair<float, float>> out;
    for (const TraceCall& c : canvas.Drawings())
      out.emplace_back(c.points[0].x, c.op == TraceOp::DrawLine ? c.points[1].x : c.points[0].x);
    return out;
  }
};

void ExpectStrokes(const std::vector<std::pair<float, float>>& got,
                   std::vector<std::pair<float, float>> want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-3) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-3) << i;
  }
}

TEST_F(GraphLineType, ThePhaseRunsOnIntoATouchingSegment) {
  EXPECT_EQ(g.GLLineDT(0, 2, 0, 0, 1, 0), GLDrawn);  // dash 0-0.36, ends in the gap
  EXPECT_EQ(g.LastSeg, 1);
  EXPECT_NEAR(g.LastLen, 0.64, 1e-12);
  EXPECT_EQ(g.GLLineDT(0, 2, 1, 0, 2, 0), GLDrawn);  // gap to 1.08, then two dashes
  ExpectStrokes(Strokes(), {{0, 3.6f}, {10.8f, 14.4f}, {14.4f, 18.0f}});
  EXPECT_EQ(g.LastSeg, 1);
  EXPECT_NEAR(g.LastLen, 0.2, 1e-12);
  // Another layer, a reset or another start begins the pattern anew.
  for (int way = 0; way < 3; ++way) {
    canvas.Reset();
    g.GLLineDT(0, 2, 0, 0, 1, 0);
    if (way == 1) g.GLSetDT();
    g.GLLineDT(way == 0 ? 1 : 0, 2, way == 2 ? 1.0 + 1e-12 : 1.0, 0, 2, 0);
    ExpectStrokes(Strokes(), {{0, 3.6f}, {10, 13.6f}});
  }
}

TEST_F(GraphLineType, FinePatternsAreDrawnSolid) {
  SetView(0.0, -5.0, 1.0, 300.0, 100.0);
  g.GLLineDT(0, 2, 10, 0, 60, 0);  // period 1.44 px
  SetView(0.0, -5.0, 2.0, 300.0, 100.0);
  g.GLLineDT(0, 2, 10, 0, 60, 0);  // period 2.88 px but gap 1.44 px
  EXPECT_EQ(canvas.Count(TraceOp::DrawLine), 2u);
  canvas.Reset();
  g.GLLineDT(0, 9, 10, 0, 60, 0);  // gap 2.16 px: dashed (dots, at 0.36 px each)
  EXPECT_EQ(canvas.Drawings().size(), 69u);  // 34 periods and a piece
  canvas.Reset();
  SetView(0.0, -5.0, 6.0, 300.0, 100.0);
  g.GLLineDT(0, 11, 10, 0, 40, 0);  // zig-zag amplitude 1.8 px
  EXPECT_EQ(canvas.Count(TraceOp::DrawLine), 1u);
}

TEST_F(GraphLineType, ZigZagVerticesLieLeftAndRightAndTheLastOnTheLine) {
  EXPECT_EQ(g.GLLineDT(0, 11, 1, 0, 20, 0), GLDrawn);
  const auto d = canvas.Drawings();
  ASSERT_GT(d.size(), 3u);
  EXPECT_EQ(d[0].points[0], (PointF{10, 50}));
  EXPECT_NEAR(d[0].points[1].x, 16, 1e-4);  // one step of 0.6 along
  EXPECT_NEAR(d[0].points[1].y, 47, 1e-4);  // 0.3 to the left: up on screen
  EXPECT_NEAR(d[2].points[1].y, 53, 1e-4);  // the third entry ("0"): right
  EXPECT_EQ(d.back().points[1], (PointF{200, 50}));
}

TEST_F(GraphLineType, AZeroEntryDrawsADot) {
  SetType(31, {2, -2, 0, -2});
  g.GLLineDT(0, 31, 1, 0, 9, 0);
  const auto d = canvas.Drawings();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1].op, TraceOp::DrawLineBrush);
  EXPECT_EQ(d[1].points[0], (PointF{50, 50}));
  EXPECT_EQ(d[2].points[0], (PointF{70, 50}));
}

TEST_F(GraphLineType, ArcsUse72ChordsOrChordsOfAboutTwoPixels) {
  SetType(31, {1000, -2});  // one dash per chord
  SetView(-150, -150, 1.0, 300.0, 300.0);
  struct Case {
    double r, h;
    bool block;
    size_t chords;
  } cases[] = {{100, 1, false, 72}, {10, 1, false, 31}, {10, 1, true, 7},
               {10, 0.01, true, 7}};  // a flat block arc is measured on its long radius
  for (const Case& c : cases) {
    canvas.Reset();
    g.GLSetDT();
    const int32_t r = c.block ? g.GLEllipseArcBLDT(0, 31, 0, 0, c.r, c.h, 0, 0, 2 * kPi, 0, 0, 1,
                                                   0, 0, 1, 1)
                              : g.GLEllipseArcDT(0, 31, 0, 0, c.r, c.h, 0, 0, 2 * kPi);
    EXPECT_EQ(r, GLDrawn);
    EXPECT_EQ(canvas.Drawings().size(), c.chords) << c.r << " " << c.block;
  }
  canvas.Reset();
  EXPECT_EQ(g.GLEllipseArcDT(0, 31, 120, 120, 100, 1, 0, kPi, 0.01), GLDot);  // 1 px long
  EXPECT_EQ(canvas.Drawings()[0].points[0], (PointF{270, 30}));            // at the centre
  SetView(0, 0, 1.0, 300.0, 300.0);
  EXPECT_EQ(g.GLEllipseArcDT(0, 31, -500, -500, 10, 1, 0, 0, 2 * kPi), GLOutside);
}

TEST_F(GraphLineType, ASegmentOutsideLeavesThePhase) {
  g.GLLineDT(0, 2, 0, 0, 1, 0);
  EXPECT_EQ(g.GLLineDT(0, 2, 1, 20, 2, 20), GLOutside);
  EXPECT_EQ(g.LastSeg, 1);
  EXPECT_EQ(g.LastX, 1.0);
}

TEST_F(GraphLineType, DamagedTablesEndAndDrawSolid) {
  EXPECT_EQ(g.GLLineDT(0, 2, kNaN, 0, 1, 0), GLNothing);
  SetType(32, {1, -1});
  Type(32).pa[1] = kNaN;
  SetType(33, {1, -1});
  Type(33).pit = kNaN;
  SetType(34, {1, -1});
  Type(34).seg = 40;  // beyond the 32 places
  for (int32_t typ : {32, 33}) {
    canvas.Reset();
    EXPECT_EQ(g.GLLineDT(0, typ, 1, 0, 9, 0), GLDrawn);
    EXPECT_EQ(canvas.Drawings().size(), 1u) << typ;
  }
  canvas.Reset();
  EXPECT_EQ(g.GLLineDT(0, 34, 1, 0, 9, 0), GLDrawn);
  EXPECT_GT(canvas.Drawings().size(), 1u);
  // A zig-zag of tiny steps whose stored period claims more: the walk stops
  // after its step cap and draws the rest solid.
  SetType(35, {1e-12, -1e-12}, 1.0);
  Type(35).pit = 100;
  canvas.Reset();
  EXPECT_EQ(g.GLLineDT(0, 35, 1, 0, 29, 0), GLDrawn);
  EXPECT_LE(canvas.Drawings().size(), 2u * (140 + 2) + 1);
  EXPECT_EQ(canvas.Drawings().back().points[1], (PointF{290, 50}));
}

}  // namespace
}  // namespace zv::test
