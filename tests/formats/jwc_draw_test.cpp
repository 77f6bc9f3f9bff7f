// Drawing JWC drawings and JWK symbols on the trace canvas, and their
// extents: the order of kinds, the skip rules, arcs, texts, virtual points,
// the reference-point mark, the JWK divisor, and documents whose counts and
// lists disagree.
#include "jwc_fixture.h"

#include "../kernel/graph_view.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/TraceCanvas.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Pen n (1 to 9) draws in 0xFF0000n0 | n.
constexpr Argb Pen(int n) { return 0xFF000000u | (uint32_t(n) << 4) | uint32_t(n); }

Argb ColorOf(const TraceCall& c) {
  switch (c.op) {
    case TraceOp::DrawLineBrush: return c.brush.color;
    case TraceOp::FillText: return c.state.fill.color;
    default: return c.state.stroke.color;
  }
}

template <class Doc, class T>
void Add(Doc& d, std::vector<T>& list, const T& e) {
  list.push_back(e);
  d.Enthd.lineCount = d.lineN = static_cast<int32_t>(d.EntLine.size());
  d.Enthd.arcCount = d.arcN = static_cast<int32_t>(d.EntArc.size());
  d.Enthd.mojiCount = d.mojiN = static_cast<int32_t>(d.EntMoji.size());
  d.Enthd.tenCount = d.tenN = static_cast<int32_t>(d.EntTen.size());
}

class JwcDraw : public test::WithJwcDefaults {
 protected:
  test::ScopedAtt scoped;
  TgraAttribute& att = scoped.att;
  TraceCanvas canvas;
  TGraph graph{&canvas};
  TJwcData jwc;
  TJwkData jwk;

  void SetUp() override {
    test::WithJwcDefaults::SetUp();
    jwk.DataInit();  // text types from the defaults
    for (int n = 1; n <= 9; ++n) att.SetAttrCol(n, Pen(n), 0.0, 0.0);
    Graph = &graph;
    test::SetView(0.0, 0.0, 10.0, 1000.0, 1000.0);  // (0, 0)-(100, 100) at 10 px per mm
    CurGroupScale = 1.0;
    // The settings lists as a read leaves them.
    jwc.EntVten.assign(101, {});
    jwc.EntMjtp = TJwkData().EntMjtp;
    jwc.EntLgrp.assign(16, {1.0f, 1, 1, 0, u""});
    jwc.EntLay.assign(256, {1, 1, u""});
  }
  void TearDown() override { Graph = nullptr; }

  template <class Doc>
  std::vector<TraceCall> Draw(const Doc& d) {
    canvas.Reset();
    d.GLDrawALL();
    return canvas.Drawings();
  }
  template <class Doc>
  std::vector<Argb> ColorRuns(const Doc& d) {
    std::vector<Argb> out;
    for (const TraceCall& c : Draw(d))
      if (out.empty() || out.back() != ColorOf(c)) out.push_back(ColorOf(c));
    return out;
  }
  // The pixel of a drawing point.
  static PointF Px(double x, double y) {
    double px, py;
    Graph->GLTransPt(x, y, px, py);
    return {static_cast<float>(px), static_cast<float>(py)};
  }
};

void ExpectNear(PointF a, PointF b) {
  EXPECT_NEAR(a.x, b.x, 0.01);
  EXPECT_NEAR(a.y, b.y, 0.01);
}

TEST_F(JwcDraw, LinesArcsTextsPointsThenVirtualPoints) {
  // Listed against the drawing order in colour.
  jwc.EntVten[1] = {50, 50, 0};
  jwc.Enthd.vtenCount = 1;
  Add(jwc, jwc.EntTen, {50, 50, 0, 4});
  jwc.EntMjtp[1].penNo = 3;
  Add(jwc, jwc.EntMoji, {10, 40, 40, 40, 0, 1, 0, 0, 0, u"AB"});
  Add(jwc, jwc.EntArc, {50, 50, 20, 1, 0, 0, 0, 1, 5, 0});
  Add(jwc, jwc.EntLine, {10, 50, 90, 50, 1, 1, 0});
  EXPECT_EQ(ColorRuns(jwc), (std::vector<Argb>{Pen(1), Pen(5), Pen(3), Pen(4), Pen(2)}))
      << canvas.Dump();
}

TEST_F(JwcDraw, SkipRulesForHiddenLayersAndAuxiliaryLines) {
  const struct {
    const char* what;
    uint8_t typ, col;
    int32_t state;
    bool auxShown;
    bool drawn;
  } table[] = {
      {"type 9, aux shown", 9, 1, 1, true, true},   {"type 9, aux hidden", 9, 1, 1, false, false},
      {"pen 9, aux hidden", 1, 9, 1, false, true},  {"hidden layer", 1, 1, 3, true, false},
      {"grey layer", 1, 1, 2, true, true},
  };
  for (const auto& t : table) {
    for (int kind = 0; kind < 2; ++kind) {
      TJwcData d = jwc;
      if (kind == 0) Add(d, d.EntLine, {10, 50, 90, 50, t.typ, t.col, 7});
      else Add(d, d.EntArc, {50, 50, 20, 1, 0, 0, 0, t.typ, t.col, 7});
      att.SetDispHojo(t.auxShown ? 1 : 0);
      att.SetAttrLayer(7, t.state);
      EXPECT_EQ(!Draw(d).empty(), t.drawn) << t.what << " " << kind;
      // Texts, points and virtual points go by the layer alone.
      TJwcData o = jwc;
      Add(o, o.EntMoji, {10, 40, 40, 40, 0, 1, 7, 0, 0, u"AB"});
      Add(o, o.EntTen, {50, 50, 7, 9});
      o.EntVten[1] = {60, 60, 7};
      o.Enthd.vtenCount = 1;
      const auto calls = Draw(o);
      EXPECT_EQ(!calls.empty(), t.state != 3) << t.what;
      if (t.state == 2) {  // grey, but a virtual point keeps pen 2
        EXPECT_EQ(ColorOf(calls.front()), att.GetGrayColor());
        EXPECT_EQ(ColorOf(calls.back()), Pen(2));
      }
    }
  }
}

TEST_F(JwcDraw, ArcSweepsAndFullTurns) {
  att.SetDisplayMode(false);
  const struct {
    float st, et;
    double from, to;  // degrees of the first and last point drawn
    bool full;
  } table[] = {
      {30, 30, 0, 360, true},      {0, 360, 0, 360, true},     {0, 720, 0, 360, true},
      {350, 10, 350, 370, false},  {10, 350, 10, 350, false},  {-90, 0, -90, 0, false},
      {0, 1e30f, 0, std::fmod(double{1e30f}, 360.0), false},
  };
  for (const auto& t : table) {
    TJwcData d = jwc;
    Add(d, d.EntArc, {50, 50, 20, 1, t.st, t.et, 0, 1, 1, 0});
    const auto calls = Draw(d);
    ASSERT_EQ(calls.size(), 1u) << t.st << " " << t.et;
    const auto& p = calls[0].points;
    ASSERT_GE(p.size(), 2u);
    auto at = [](double deg) {
      return Px(50 + 20 * std::cos(deg * kPi / 180), 50 + 20 * std::sin(deg * kPi / 180));
    };
    ExpectNear(p.front(), at(t.from));
    ExpectNear(p.back(), at(t.to));
  }
  for (const float bad : {kNaN, kInf}) {  // nothing to draw, and no endless loop
    TJwcData d = jwc;
    Add(d, d.EntArc, {50, 50, 20, 1, 0, bad, 0, 1, 1, 0});
    EXPECT_TRUE(Draw(d).empty());
  }
}

TEST_F(JwcDraw, TextSizesFontsAndVerticalWriting) {
  jwc.EntMjtp[3] = {6, 30, 50, 0};  // width 3 mm, height 5 mm
  jwk.EntMjtp[3] = {6, 30, 50, 0};
  jwk.Enthd.scale = 2;
  const struct {
    bool jwkDoc, vertical;
    float h, w;  // pixels
  } table[] = {{false, false, 50, 30},
               {false, true, 30, 50},
               {true, false, 50, 30},  // sizes of a symbol are not divided by its scale
               {true, true, 30, 50}};
  for (const auto& t : table) {
    const TEntJwcMoji2 e{20, 30, 30, 30, 0, 3, 0, uint8_t(t.vertical ? 0x20 : 0), 0, u"ア"};
    canvas.Reset();
    if (t.jwkDoc) jwk.GLDrawMoji(true, 0, e);
    else jwc.GLDrawMoji(true, 0, e);
    const auto texts = canvas.Calls(TraceOp::FillText);
    ASSERT_EQ(texts.size(), 1u) << canvas.Dump();
    const TraceCall& c = texts[0];
    EXPECT_EQ(c.text, u"ア");
    EXPECT_EQ(c.state.font.family, u"ＭＳ ゴシック");
    EXPECT_FLOAT_EQ(c.rect.bottom - c.rect.top, t.h);
    EXPECT_FLOAT_EQ(c.rect.right - c.rect.left, t.w);
    EXPECT_EQ(c.state.fill.color, Pen(6));
    // A vertical run turns its full-width characters a quarter.
    EXPECT_EQ(std::fabs(c.state.matrix.m11) < 1e-9, t.vertical);
  }
}

TEST_F(JwcDraw, TextsTakeTheirGroupsScaleAndSkipUnknownTypes) {
  jwc.EntLgrp[2].scale = 50;
  Add(jwc, jwc.EntMoji, {10, 40, 40, 40, 0, 1, 0x25, 0, 0, u"AB"});
  Draw(jwc);
  EXPECT_EQ(CurGroupScale, 50.0);
  jwc.EntMoji[0].no = 12;  // beyond the list
  EXPECT_TRUE(Draw(jwc).empty());
  jwk.Enthd.scale = 3;
  Add(jwk, jwk.EntMoji, {10, 40, 40, 40, 0, 1, 0x25, 0, 0, u"AB"});
  Draw(jwk);
  EXPECT_EQ(CurGroupScale, 1.0);
  att.SetDispKijun(0);
  jwk.DataFree();  // no text types at all
  Add(jwk, jwk.EntMoji, {10, 40, 40, 40, 0, 1, 0, 0, 0, u"AB"});
  EXPECT_TRUE(Draw(jwk).empty());
}

TEST_F(JwcDraw, SymbolCoordinatesAreDividedByItsScale) {
  att.SetDisplayMode(false);
  att.SetDispKijun(0);
  jwk.Enthd.scale = 2;
  Add(jwk, jwk.EntLine, {0, 0, 10, 4, 1, 1, 0});
  const auto calls = Draw(jwk);
  ASSERT_EQ(calls.size(), 1u) << canvas.Dump();
  ASSERT_EQ(calls[0].points.size(), 2u);
  ExpectNear(calls[0].points[0], Px(0, 0));
  ExpectNear(calls[0].points[1], Px(5, 2));
}

TEST_F(JwcDraw, ReferencePointMarkFollowsTheSwitch) {
  test::SetView(-50.0, -50.0, 1.0, 100.0, 100.0);
  att.SetDispKijun(1);
  auto calls = Draw(jwk);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].state.stroke.color, 0xFFFF0000u);
  EXPECT_EQ(calls[0].state.stroke.thickness, 2.0f);
  const PointF o = Px(0, 0);
  for (const PointF& p : calls[0].points) EXPECT_NEAR(std::hypot(p.x - o.x, p.y - o.y), 5.0, 0.01);
  att.SetDispKijun(0);
  EXPECT_TRUE(Draw(jwk).empty());
}

TEST_F(JwcDraw, CountsBeyondTheListsDrawWhatTheListsHold) {
  Add(jwc, jwc.EntLine, {10, 50, 90, 50, 1, 1, 0});
  jwc.Enthd.lineCount = 2;  // a preview keeps the file's counts
  jwc.Enthd.arcCount = jwc.Enthd.mojiCount = jwc.Enthd.tenCount = 5;
  EXPECT_EQ(Draw(jwc).size(), 1u);
  jwc.Enthd.lineCount = 0;
  for (auto& v : jwc.EntVten) v = {50, 50, 0};
  jwc.Enthd.vtenCount = 1;
  const size_t one = Draw(jwc).size();
  ASSERT_GT(one, 0u);
  jwc.Enthd.vtenCount = 500;  // 100 slots after slot 0
  EXPECT_EQ(Draw(jwc).size(), 100 * one);
  jwc.EntVten.clear();  // never read
  EXPECT_TRUE(Draw(jwc).empty());
  Graph = nullptr;
  jwc.GLDrawALL();
  jwk.GLDrawALL();
}

TEST_F(JwcDraw, DrawingReadFromAFile) {
  ASSERT_TRUE(jwc.ReadFromMemory(test::EveryKindJwc(true).build()));
  jwc.SetGAttLayer();
  test::SetView(-700.0, -700.0, 2.0, 4000.0, 4000.0);
  const auto calls = Draw(jwc);
  // Layer 2 (group 0) is hidden: everything is on other layers; group 1 is
  // grey (its search flag is off).
  EXPECT_FALSE(calls.empty());
  size_t grey = 0;
  for (const auto& c : calls) grey += ColorOf(c) == att.GetGrayColor();
  EXPECT_GT(grey, 0u) << canvas.Dump();
  EXPECT_EQ(canvas.Count(TraceOp::FillText), 2u + 3u + 1u);  // "AB", "平面図", "C"
}

// Ten lines and ten points near (1000, 1000), the file cut after the fifth
// line: the document holds the five lines that were in the file and no
// point; it is measured by them and drawn as a whole file of just those five
// lines is (a JWK extent always holds its reference point).
TEST_F(JwcDraw, ACutFileIsDrawnAndMeasuredByTheRecordsItHeld) {
  test::JwcBuilder c, c5;
  c.unit(10000);  // 1 mm per unit
  c5.unit(10000);
  test::JwkBuilder k, k5;
  for (float i = 0; i < 10; ++i) {
    const test::JwcLineRec line{1000 + i, 1000, 1000 + i, 1010, 1, 1, 0};
    c.line(line).point({1000, 1000 + i, 0, 1});
    k.line(line).point({1000, 1000 + i, 0, 1});
    if (i < 5) c5.line(line), k5.line(line);
  }
  const size_t kNames = 256 * 8 + 16 * 16, kTail = 5 * 22 + 10 * 12;  // five lines, ten points
  auto cut = [](std::vector<uint8_t> v, size_t tail) { return v.resize(v.size() - tail), v; };
  auto check = [&](auto& d, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& five,
                   std::vector<double> box) {
    ASSERT_FALSE(d.ReadFromMemory(bytes));
    EXPECT_EQ(d.Enthd.lineCount, 10);
    EXPECT_EQ(d.lineN, 5);
    EXPECT_EQ(d.EntLine.size(), 5u);
    EXPECT_EQ(d.EntTen.size(), 0u);
    ZahyoMinX = ZahyoMinY = -200;
    ZahyoMaxX = ZahyoMaxY = 200;
    d.GetMinMaxZahyo();
    EXPECT_EQ((std::vector<double>{ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY}), box);
    test::SetView(-10.0, -10.0, 0.5, 1000.0, 1000.0);  // the origin and the lines
    auto shapes = [&](const auto& doc) {
      std::vector<std::pair<TraceOp, std::vector<PointF>>> out;
      for (const TraceCall& call : Draw(doc)) out.emplace_back(call.op, call.points);
      return out;
    };
    auto whole = d;
    ASSERT_TRUE(whole.ReadFromMemory(five));
    EXPECT_EQ(shapes(d), shapes(whole));
  };
  check(jwc, cut(c.build(), kNames + kTail), c5.build(), {1000, 1000, 1004, 1010});
  check(jwk, cut(k.build(), kTail), k5.build(), {0, 0, 1004, 1010});
}

TEST_F(JwcDraw, Extents) {
  const auto circle = [](float st, float et, float h = 1, float tt = 0) {
    return TEntJwcArc2{1, 1, 2, h, st, et, tt, 1, 1, 0};
  };
  const double c80 = 1 + 2 * std::cos(80 * kPi / 180), c100 = 1 + 2 * std::cos(100 * kPi / 180);
  const double s10 = 1 + 2 * std::sin(10 * kPi / 180);
  const struct {
    const char* what;
    std::vector<TEntJwcArc2> arcs;
    double x1, y1, x2, y2;
  } table[] = {
      {"circle", {circle(0, 0)}, -1, -1, 3, 3},
      {"quarter", {circle(0, 90)}, 1, 1, 3, 3},  // the centre starts it
      {"80 to 100", {circle(80, 100)}, c100, 1, c80, 3},
      {"-30 to 10", {circle(-30, 10)}, 1, 0, 3, s10},
      {"350 to 10", {circle(350, 10)}, 1, 1 + 2 * std::sin(-10 * kPi / 180), 3, s10},
      {"tilted ellipse", {circle(0, 360, 0.5f, 90)}, 0, -1, 2, 3},
      {"angles not finite", {circle(0, kNaN)}, 1, 1, 1, 1},
  };
  for (const auto& t : table) {
    TJwcData d = jwc;
    for (const auto& a : t.arcs) Add(d, d.EntArc, a);
    ZahyoMinX = ZahyoMinY = -200;
    ZahyoMaxX = ZahyoMaxY = 200;
    d.GetMinMaxZahyo();
    EXPECT_NEAR(ZahyoMinX, t.x1, 1e-6) << t.what;
    EXPECT_NEAR(ZahyoMinY, t.y1, 1e-6) << t.what;
    EXPECT_NEAR(ZahyoMaxX, t.x2, 1e-6) << t.what;
    EXPECT_NEAR(ZahyoMaxY, t.y2, 1e-6) << t.what;
  }
}

TEST_F(JwcDraw, ExtentSeedsAndEmptyDocuments) {
  auto extent = [](const auto& d) {
    ZahyoMinX = ZahyoMinY = -200;
    ZahyoMaxX = ZahyoMaxY = 200;
    d.GetMinMaxZahyo();
    return std::vector<double>{ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY};
  };
  EXPECT_EQ(extent(jwc), (std::vector<double>{-200, -200, 200, 200}));  // nothing: unchanged
  EXPECT_EQ(extent(jwk), (std::vector<double>{0, 0, 0, 0}));  // the reference point

  TJwcData v = jwc;  // virtual points 1 .. vtenCount; slot 0 never counts
  v.EntVten[0] = {99, 99, 0};
  v.EntVten[1] = {5, 6, 0};
  v.EntVten[2] = {7, -1, 0};
  v.Enthd.vtenCount = 2;
  EXPECT_EQ(extent(v), (std::vector<double>{5, -1, 7, 6}));
  v.Enthd.vtenCount = 1000;  // beyond the slots: the rest are at (0, 0)
  EXPECT_EQ(extent(v), (std::vector<double>{0, -1, 7, 6}));

  TJwcData p = jwc;  // a point far out is held at 1e8; a NaN line does not start it
  Add(p, p.EntLine, {kNaN, 0, 1, 1, 1, 1, 0});
  Add(p, p.EntTen, {3e8f, 0.5f, 0, 1});
  EXPECT_EQ(extent(p), (std::vector<double>{1, 0.5, 1e8, 1}));

  TJwcData t = jwc;  // texts count by both ends of their base line
  Add(t, t.EntMoji, {2, 3, 8, -4, 0, 1, 0, 0, 0, u"x"});
  EXPECT_EQ(extent(t), (std::vector<double>{2, -4, 8, 3}));

  jwk.Enthd.scale = 2;
  Add(jwk, jwk.EntLine, {0, 0, 10, 4, 1, 1, 0});
  EXPECT_EQ(extent(jwk), (std::vector<double>{0, 0, 5, 2}));
  Add(jwk, jwk.EntArc, {4, 4, 4, 1, 0, 0, 0, 1, 1, 0});
  EXPECT_EQ(extent(jwk), (std::vector<double>{0, 0, 5, 4}));
}

}  // namespace
}  // namespace zv
