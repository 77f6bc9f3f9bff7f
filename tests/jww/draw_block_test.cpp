// Block members on the trace canvas: every kind through its node's
// transform (moved, turned, scaled unevenly, mirrored, nested), the group
// scale of member texts, images measured along the mapped axes, and
// dimension values computed afresh inside distorted blocks.
#include "draw_fixture.h"

#include <numbers>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

class DrawBlock : public DrawTrace {
 protected:
  void SetUp() override {
    DrawTrace::SetUp();
    SetView(0, 0, 1, 200, 200);
  }
  // Definition 1 holding one object, inserted once by ins.
  template <class Add>
  void LoadOne(const TEntJwwBlock& ins, Add add) {
    JwwBuilder b(600);
    b.insert(ins);
    b.beginDef(Def(1));
    add(b);
    b.endDef();
    Load(b);
  }
  // The pixel ends of the only line drawn, in drawing units.
  std::array<double, 4> OnlyLine() {
    const auto calls = Draw();
    EXPECT_EQ(calls.size(), 1u) << canvas.Dump();
    if (calls.size() != 1 || calls[0].points.size() != 2) return {};
    const auto& p = calls[0].points;
    return {p[0].x, ViewH - p[0].y, p[1].x, ViewH - p[1].y};
  }
};

TEST_F(DrawBlock, MemberLineThroughItsNode) {
  struct Case {
    const char* what;
    TEntJwwBlock ins;
    std::array<double, 4> ends;
  } cases[] = {
      {"moved", Ins(1, 100, 50), {100, 50, 110, 50}},
      {"scaled 2 by 1", Ins(1, 100, 50, 0, 2, 1), {100, 50, 120, 50}},
      {"turned 90°", Ins(1, 100, 50, kPi / 2), {100, 50, 100, 60}},
      {"mirrored", Ins(1, 100, 50, 0, -1, 1), {100, 50, 90, 50}},
  };
  for (const Case& c : cases) {
    LoadOne(c.ins, [](JwwBuilder& b) { b.line(Line(0, 0, 10, 0, Att(3))); });
    const auto got = OnlyLine();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.ends[i], 1e-3) << c.what;
  }
}

TEST_F(DrawBlock, NestedDefinitionsComposeTheirTransforms) {
  // Definition 1, scaled 2 at (100, 100), holds definition 2 turned 90° at
  // (10, 0); its line (0, 0)-(5, 0) lands at (120, 100)-(120, 110).
  JwwBuilder b(600);
  b.insert(Ins(1, 100, 100, 0, 2, 2));
  b.beginDef(Def(1)).insert(Ins(2, 10, 0, kPi / 2)).endDef();
  b.beginDef(Def(2)).line(Line(0, 0, 5, 0, Att(3))).endDef();
  Load(b);
  const auto got = OnlyLine();
  const std::array<double, 4> want{120, 100, 120, 110};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3);
}

TEST_F(DrawBlock, CurvesAndAreasGoThroughTheBlockPrimitives) {
  // Outside display mode a full circle of radius 10 under scale (2, 1) is
  // an ellipse through (120, 50) and (100, 60); the filled square's corners
  // are mapped one by one.
  att.SetDisplayMode(false);
  LoadOne(Ins(1, 100, 50, 0, 2, 1), [](JwwBuilder& b) {
    b.arc(Arc(0, 0, 10, 0, 0, Att(3)));
    b.solid(Rect(0, 0, 10, 10, Att(4)));
  });
  const auto calls = Draw();
  ASSERT_EQ(calls.size(), 2u) << canvas.Dump();
  const auto& fill = calls[0].points;  // filled areas come before arcs
  ASSERT_GE(fill.size(), 4u);
  EXPECT_NEAR(fill[2].x, 120, 1e-3);
  EXPECT_NEAR(ViewH - fill[2].y, 60, 1e-3);
  const auto& arc = calls[1].points;
  ASSERT_EQ(arc.size(), 73u);
  EXPECT_NEAR(arc[0].x, 120, 1e-3);
  EXPECT_NEAR(ViewH - arc[0].y, 50, 1e-3);
  EXPECT_NEAR(arc[18].x, 100, 1e-3);
  EXPECT_NEAR(ViewH - arc[18].y, 60, 1e-3);
}

TEST_F(DrawBlock, MemberTextsTakeTheNodesGroupScaleUnlessTheNodeSaysOwn) {
  // Node on group 0 (scale 100), member text on group 1 (scale 50).
  for (const bool own : {false, true}) {
    TEntJwwBlock ins = Ins(1, 50, 50);
    if (own) ins.att.nPenStyle |= 0x40;
    TEntJwwMoji t = Text(0, 0, u"%ss", 10, Att(4));
    t.att.nGLayer = 1;
    JwwBuilder b(600);
    b.header.lgrp[0].adScale = 100;
    b.header.lgrp[1].adScale = 50;
    b.insert(ins).beginDef(Def(1)).text(t).endDef();
    Load(b);
    Draw();
    EXPECT_EQ(TextDrawn(), own ? u"50" : u"100");
  }
}

TEST_F(DrawBlock, MirroredTextKeepsItsReadingDirection) {
  // The mirrored text (0, 0)-(20, 0) starts at the mapped end point (80, 50)
  // and still reads from left to right (half-width cells of 5).
  LoadOne(Ins(1, 100, 50, 0, -1, 1),
          [](JwwBuilder& b) { b.text(Text(0, 0, u"AB", 10, Att(4))); });
  Draw();
  const auto glyphs = canvas.Calls(TraceOp::FillText);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(TextDrawn(), u"AB");
  EXPECT_NEAR(glyphs[0].rect.left, 80, 0.5);
  EXPECT_NEAR(glyphs[1].rect.left, 85, 0.5);
}

TEST_F(DrawBlock, ImagesAreMeasuredAlongTheMappedAxes) {
  // Outside display mode the frame shows the box and its turn.
  att.SetDisplayMode(false);
  struct Case {
    const char* what;
    TEntJwwBlock ins;
    std::u16string text;
    std::array<double, 4> corner2;  // second and third frame corners
  } cases[] = {
      // Turned 90°: width 40 along the mapped x axis, which points up.
      {"short form turned", Ins(1, 100, 50, kPi / 2), u"^@BMp.png,40,20", {100, 90, 80, 90}},
      // Own turn 30° plus the node's 90°.
      {"own turn", Ins(1, 100, 50, kPi / 2), u"^@BMp.png,40,20,0,0,1,30",
       {100 + 40 * std::cos(2 * kPi / 3), 50 + 40 * std::sin(2 * kPi / 3),
        100 + 40 * std::cos(2 * kPi / 3) - 20 * std::sin(2 * kPi / 3),
        50 + 40 * std::sin(2 * kPi / 3) + 20 * std::cos(2 * kPi / 3)}},
      // Scaled (2, 3): the box becomes 80 by 60.
      {"scaled", Ins(1, 100, 50, 0, 2, 3), u"^@BMp.png,40,20", {180, 50, 180, 110}},
  };
  for (const Case& c : cases) {
    LoadOne(c.ins, [&](JwwBuilder& b) { b.text(Text(0, 0, c.text, 5, Att(4))); });
    const auto calls = Draw();
    ASSERT_EQ(calls.size(), 1u) << c.what << canvas.Dump();
    const auto& p = calls[0].points;
    ASSERT_EQ(p.size(), 5u) << c.what;
    EXPECT_NEAR(p[0].x, 100, 1e-3) << c.what;
    EXPECT_NEAR(p[1].x, c.corner2[0], 1e-3) << c.what;
    EXPECT_NEAR(ViewH - p[1].y, c.corner2[1], 1e-3) << c.what;
    EXPECT_NEAR(p[2].x, c.corner2[2], 1e-3) << c.what;
    EXPECT_NEAR(ViewH - p[2].y, c.corner2[3], 1e-3) << c.what;
  }
}

TEST_F(DrawBlock, DimensionValueComputedAfreshInADistortedBlock) {
  // Line of length 40 with the value "40" (flags 0x2: recompute in blocks).
  TEntJwwSunpo d = Dim(Line(0, 0, 40, 0, Att(3)), u"40");
  d.Moji.att.nPenWidth = 0x2;
  struct Case {
    const char* what;
    TEntJwwBlock ins;
    uint16_t flags;
    std::u16string text;
  } cases[] = {
      {"scaled", Ins(1, 50, 50, 0, 2, 2), 0x2, u"80"},
      {"identity", Ins(1, 50, 50), 0x2, u"40"},
      {"turned, flag set", Ins(1, 100, 50, kPi / 2, 1.5, 1.5), 0x2, u"60"},
      {"turned, flag clear", Ins(1, 100, 50, kPi / 2, 1.5, 1.5), 0x0, u"40"},
  };
  for (const Case& c : cases) {
    d.Moji.att.nPenWidth = c.flags;
    LoadOne(c.ins, [&](JwwBuilder& b) { b.dim(d); });
    Draw();
    EXPECT_EQ(TextDrawn(), c.text) << c.what;
  }
}

TEST_F(DrawBlock, RecomputedValueIsCentredOnTheTurnedLineInRoundedSizes) {
  TEntJwwSunpo d = Dim(Line(0, 0, 40, 0, Att(3)), u"40");
  d.Moji.att.nPenWidth = 0x2;
  d.Moji.dSizeX = d.Moji.dSizeY = 6.123456;
  LoadOne(Ins(1, 100, 50, kPi / 2), [&](JwwBuilder& b) { b.dim(d); });
  SetView(0, 0, 10, 2000, 2000);
  Draw();
  const auto glyphs = canvas.Calls(TraceOp::FillText);
  ASSERT_EQ(glyphs.size(), 2u) << canvas.Dump();
  EXPECT_FLOAT_EQ(glyphs[0].state.font.size, 61.235f);  // 6.1235 units at scale 10
}

}  // namespace
}  // namespace zv::test
