// Single glyphs and character runs on the trace canvas: box corners, sizes,
// angles, flips and fonts of every glyph.
#include "text_glyphs.h"

#include <cmath>
#include <numbers>
#include <random>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

// Adds G, the glyphs recorded on the trace canvas, to GraphTrace's view of (0, 0)-(100, 100) at
// scale 1.
class TextGlyph : public GraphTrace {
 protected:
  std::vector<Glyph> G() const { return Glyphs(canvas); }
};

TEST_F(TextGlyph, BlankOrEmptyGlyphsDrawNothing) {
  for (std::u16string_view s : {u"", u" ", u"\u3000"}) {
    // Empty, space and ideographic space return 2 for either sign of the height, and record no
    // call.
    EXPECT_EQ(g.GLAText1(20, 30, 10, 10, 0, 0, s), 2);
    EXPECT_EQ(g.GLAText1(20, 30, -10, 10, 0, 0, s), 2);
  }
  EXPECT_TRUE(Drawn().empty());
}

// Fm selects the anchor, a negative h mirrors the glyph, and x0, y0, gw and mirrored are the
// expected top-left corner, width and flip.
struct AnchorCase {
  int32_t Fm;
  double h;
  std::u16string_view s;
  double x0, y0, gw;
  bool mirrored;
};

// Unmirrored, codes 0 to 2 anchor the bottom row, 3 to 5 the middle and 6 to 8 the top, left to
// right; 9 and −1 place the box like 0.
TEST_F(TextGlyph, AnchorsPlaceTheBox) {
  // Anchor (20, 30), w = 10, |h| = 10: a half-width box is 5 wide.
  const AnchorCase cases[] = {
      {0, 10, u"A", 20, 40, 5, false},   {1, 10, u"A", 17.5, 40, 5, false},
      {2, 10, u"A", 15, 40, 5, false},   {3, 10, u"A", 20, 35, 5, false},
      {4, 10, u"A", 17.5, 35, 5, false}, {5, 10, u"A", 15, 35, 5, false},
      {6, 10, u"A", 20, 30, 5, false},   {7, 10, u"A", 17.5, 30, 5, false},
      {8, 10, u"A", 15, 30, 5, false},   {9, 10, u"A", 20, 40, 5, false},
      {-1, 10, u"A", 20, 40, 5, false},  {4, 10, u"漢", 15, 35, 10, false},
      // Mirrored: the anchor row is exchanged, the box stays below the top.
      {0, -10, u"A", 20, 30, 5, true},   {2, -10, u"A", 15, 30, 5, true},
      {8, -10, u"A", 15, 40, 5, true},   {4, -10, u"A", 17.5, 35, 5, true},
      {9, -10, u"A", 20, 35, 5, true},  // 9 - 6: middle left
  };
  for (const auto& c : cases) {
    // Clears the recorded calls so that each case sees only its own glyph.
    canvas.Reset();
    EXPECT_EQ(g.GLAText1(20, 30, c.h, 10, 0, c.Fm, c.s), 0) << c.Fm;
    const auto gl = G();
    ASSERT_EQ(gl.size(), 1u) << c.Fm;
    EXPECT_NEAR(gl[0].x0, c.x0, 1e-4) << c.Fm << " " << c.h;
    EXPECT_NEAR(gl[0].y0, c.y0, 1e-4) << c.Fm << " " << c.h;
    EXPECT_NEAR(gl[0].gw, c.gw, 1e-4);
    EXPECT_NEAR(gl[0].h, 10, 1e-4);
    EXPECT_EQ(gl[0].mirrored, c.mirrored);
    // The font size is height × scale, here 10 × 1.
    EXPECT_EQ(gl[0].font.size, 10.0f);
    EXPECT_NEAR(gl[0].a, 0, 1e-12);
  }
}

TEST_F(TextGlyph, TransformTurnsStretchesAndFlipsAboutTheCorner) {
  canvas.SetMatrix(Matrix::Translation(3, 4));
  EXPECT_EQ(g.GLAText1(50, 50, 10, 10, kPi / 2, 0, u"漢"), 0);
  // The caller's matrix must be back in place after the call.
  EXPECT_EQ(canvas.GetMatrix(), Matrix::Translation(3, 4));  // restored
  auto gl = G();
  ASSERT_EQ(gl.size(), 1u);
  // The base line runs up; the box lies to its left.
  const TraceCall call = canvas.Calls(TraceOp::FillText)[0];
  const Matrix local = Matrix::Translation(-3, -4) * call.state.matrix;
  // The rect's top-left is the unturned box's top-left, drawing (50, 60); a quarter turn about the
  // anchor (50, 50) takes it to (40, 50), and the top-right (60, 60) to (40, 60).
  const PointF corner = local.Map({call.rect.left, call.rect.top});
  EXPECT_NEAR(corner.x, call.rect.left, 1e-4);  // the corner stays put
  EXPECT_NEAR(corner.y, call.rect.top, 1e-4);
  EXPECT_NEAR(ToUnitsX(corner.x), 40, 1e-4);
  EXPECT_NEAR(ToUnitsY(corner.y), 50, 1e-4);
  const PointF right = local.Map({call.rect.right, call.rect.top});  // along the base line
  EXPECT_NEAR(ToUnitsX(right.x), 40, 1e-4);
  EXPECT_NEAR(ToUnitsY(right.y), 60, 1e-4);

  // Twice as wide as high: stretched by 2 from the corner.
  canvas.SetMatrix({});
  canvas.Reset();
  EXPECT_EQ(g.GLAText1(20, 30, 10, 20, 0, 0, u"漢"), 0);
  gl = G();
  EXPECT_NEAR(gl[0].stretch, 2, 1e-12);
  EXPECT_NEAR(gl[0].gw, 20, 1e-4);
  const TraceCall wide = canvas.Calls(TraceOp::FillText)[0];
  EXPECT_NEAR(wide.state.matrix.Map({wide.rect.right, wide.rect.top}).x, 20 + 40, 1e-4);

  // A flipped glyph covers its own box.
  canvas.Reset();
  EXPECT_EQ(g.GLAText1(20, 30, -10, 10, 0, 0, u"漢"), 0);
  const TraceCall flip = canvas.Calls(TraceOp::FillText)[0];
  const PointF top = flip.state.matrix.Map({flip.rect.left, flip.rect.top});
  // Flipped, the rect's top-left maps to its bottom-left, so the glyph is mirrored inside its own
  // box.
  EXPECT_NEAR(top.y, flip.rect.bottom, 1e-4);
  EXPECT_NEAR(top.x, flip.rect.left, 1e-4);
}

TEST_F(TextGlyph, VisibilityByCornersAndDotsForTinyGlyphs) {
  // A glyph counts as visible only when a corner lies strictly inside the view: covering the view,
  // corners on its edges and lying wholly outside each return 1 and record nothing.
  EXPECT_EQ(g.GLAText1(-100, -100, 300, 300, 0, 0, u"漢"), 1);  // covers the view
  EXPECT_EQ(g.GLAText1(0, 0, 100, 100, 0, 0, u"漢"), 1);        // corners on the edges
  EXPECT_EQ(g.GLAText1(200, 50, 10, 10, 0, 0, u"漢"), 1);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(g.GLAText1(-5, -5, 10, 10, 0, 0, u"漢"), 0);  // one corner inside
  EXPECT_EQ(G().size(), 1u);

  canvas.Reset();
  EXPECT_EQ(g.GLAText1(20, 30, 2, 10, 0, 0, u"漢"), 2);  // 2 px high
  EXPECT_EQ(g.GLAText1(20, 30, 10, 4, 0, 0, u"A"), 2);   // 2 px wide
  const auto dots = Dots(canvas);
  ASSERT_EQ(dots.size(), 2u);
  // The box's top is at y 30 + 2 = 32, pixel row 100 − 32 = 68; the dot is the two points (20, 68)
  // and (21, 68).
  EXPECT_EQ(dots[0].points[0], (PointF{20, 68}));  // at the top-left corner
  EXPECT_EQ(dots[0].points[1], (PointF{21, 68}));
  // A half-width "A" with w 4 is 2 px wide; its top at y 40 is row 60.
  EXPECT_EQ(dots[1].points[0], (PointF{20, 60}));
  EXPECT_TRUE(G().empty());
}

TEST_F(TextGlyph, RunPlacesMixedWidthsWithSpacing) {
  SetView(0, 0, 10, 100, 100);
  EXPECT_EQ(g.GLAText2(1, 1, 0, 4, 4, 1, 0x1F, u"IPAMincho", u"AＢC"), 0);
  const auto gl = G();
  ASSERT_EQ(gl.size(), 3u);
  // Half-width glyphs advance by w / 2 plus half the spacing, 2.5, and full-width ones by w plus
  // the spacing, 5: A covers 1 to 3.5, Ｂ covers 3.5 to 8.5, and each centre is half a glyph past
  // its start.
  const double cx[] = {2, 5.5, 9.5};  // A ends at 3.5, Ｂ at 8.5
  const double gw[] = {2, 4, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(gl[i].cx, cx[i], 1e-4) << i;
    // The centre sits h / 2 = 2 above the base line y 1.
    EXPECT_NEAR(gl[i].cy, 3, 1e-4) << i;
    EXPECT_NEAR(gl[i].gw, gw[i], 1e-4) << i;
    EXPECT_NEAR(gl[i].h, 4, 1e-4) << i;
    EXPECT_EQ(gl[i].font.family, u"IPAMincho");
    // Font size 40 is the height of 4 times the scale of 10.
    EXPECT_EQ(gl[i].font.size, 40.0f);
    // Of style 0x1F, only the low four bits remain.
    EXPECT_EQ(gl[i].font.style, 15);  // bold, italic, underline, strike-out; no more
  }
  EXPECT_EQ(gl[0].text, "A");
  EXPECT_EQ(gl[1].text, "Ｂ");

  // A negative width runs backwards; the half cell keeps its size.
  canvas.Reset();
  EXPECT_EQ(g.GLAText2(5, 5, 0, 4, -4, 0, 0, u"", u"ＡＢ"), 0);
  const auto back = G();
  ASSERT_EQ(back.size(), 2u);
  // The centres stay 4 apart, which is |w|, with the first glyph at 7 and the second at 3.
  EXPECT_NEAR(back[0].cx, 7, 1e-4);
  EXPECT_NEAR(back[1].cx, 3, 1e-4);

  // Turned runs turn every glyph and its centre.
  canvas.Reset();
  EXPECT_EQ(g.GLAText2(1, 1, kPi / 6, 4, 4, 0, 0, u"", u"ＡＢ"), 0);
  const auto turned = G();
  ASSERT_EQ(turned.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const double along = 2 + 4 * i;
    EXPECT_NEAR(turned[i].a, kPi / 6, 1e-6);
    // Centre i lies 2 + 4i along the turned base line and h / 2 = 2 to its left.
    EXPECT_NEAR(turned[i].cx, 1 + along * std::cos(kPi / 6) - 2 * std::sin(kPi / 6), 1e-4);
    EXPECT_NEAR(turned[i].cy, 1 + along * std::sin(kPi / 6) + 2 * std::cos(kPi / 6), 1e-4);
  }
}

TEST_F(TextGlyph, VerticalRunsTurnFullWidthCharactersByTheirLists) {
  SetView(0, 0, 10, 100, 100);
  const double ang = 3 * kPi / 2;  // running down
  EXPECT_EQ(g.GLAText2(2, 9.5, ang, 1, 1, 0, 0, u"@ＭＳ ゴシック", u"（ー、，漢A"), 0);
  const auto gl = G();
  ASSERT_EQ(gl.size(), 6u);
  struct Want {
    double a;
    bool mirrored;
    double v;  // centre height above the base line
  };
  // The brackets keep the run's angle, ー and 、 are also mirrored, ， and 漢 stand at angle 0 with ，
  // set 0.9 from the base line, and A keeps the run's angle.
  const Want want[] = {{ang, false, 0.5}, {ang, true, 0.5}, {ang, true, 0.5},
                       {0, false, 0.9},   {0, false, 0.5},  {ang, false, 0.5}};
  double along = 0;
  for (int i = 0; i < 6; ++i) {
    // Half of each glyph's advance: 0.5 for full-width characters and 0.25 for the half-width A.
    const double c = i == 5 ? 0.25 : 0.5;
    // Angles are compared modulo a full turn.
    EXPECT_NEAR(std::fmod(gl[i].a, 2 * kPi), want[i].a, 1e-6) << i;
    EXPECT_EQ(gl[i].mirrored, want[i].mirrored) << i;
    // Centre: along the run (downwards), then "up" (to the right).
    EXPECT_NEAR(gl[i].cx, 2 + want[i].v, 1e-4) << i;
    EXPECT_NEAR(gl[i].cy, 9.5 - along - c, 1e-4) << i;
    EXPECT_EQ(gl[i].font.family, u"ＭＳ ゴシック");
    along += 1;
  }
}

TEST_F(TextGlyph, EachLeadingAtTurnsAQuarterUpToFour) {
  SetView(0, 0, 10, 100, 100);
  struct Case {
    std::u16string_view f, family;
    double a;
  };
  // Up to four leading @ signs are used, each turning full-width glyphs a quarter and being
  // removed from the family; five leave one @ in the family and four quarters, which make angle 0.
  const Case cases[] = {{u"@@IPAGothic", u"IPAGothic", kPi},
                        {u"@@@@@IPAGothic", u"@IPAGothic", 0},
                        {u"@", u"", kPi / 2},
                        {u"", u"", 0}};
  for (const auto& c : cases) {
    canvas.Reset();
    EXPECT_EQ(g.GLAText2(5, 5, 0, 1, 1, 0, 0, c.f, u"漢A"), 0);
    const auto gl = G();
    ASSERT_EQ(gl.size(), 2u);
    EXPECT_NEAR(gl[0].a, c.a, 1e-6) << ToUtf8(c.f);
    EXPECT_NEAR(gl[1].a, 0, 1e-9);  // half width keeps the run's angle
    EXPECT_EQ(gl[0].font.family, c.family);
  }
}

TEST_F(TextGlyph, RunResultsAndSizeLimits) {
  EXPECT_EQ(g.GLAText2(50, 50, 0, 10, 10, 0, 0, u"", u"\u3000\u3000 \t"), 2);
  EXPECT_EQ(g.GLAText2(50, 50, 0, 2, 10, 0, 0, u"", u"漢"), 2);       // 2 px high
  EXPECT_EQ(g.GLAText2(50, 50, 0, 10, 4, 0, 0, u"", u"A"), 2);        // 2 px long
  // Heights above 3000 px and widths above 3000 return 1, while NaN or infinite sizes return 2; a
  // NaN position returns 1.
  EXPECT_EQ(g.GLAText2(50, 50, 0, 3000.5, 10, 0, 0, u"", u"漢"), 1);  // too high
  EXPECT_EQ(g.GLAText2(50, 50, 0, 10, 3001, 0, 0, u"", u"漢"), 1);    // too wide
  EXPECT_EQ(g.GLAText2(500, 50, 0, 10, 10, 0, 0, u"", u"漢字"), 1);   // outside
  EXPECT_EQ(g.GLAText2(NAN, 50, 0, 10, 10, 0, 0, u"", u"漢"), 1);
  EXPECT_EQ(g.GLAText2(50, 50, 0, NAN, 10, 0, 0, u"", u"漢"), 2);
  EXPECT_EQ(g.GLAText2(50, 50, 0, 10, INFINITY, 0, 0, u"", u"漢"), 2);
  EXPECT_EQ(g.GLAText1(50, NAN, 10, 10, 0, 0, u"漢"), 1);
  EXPECT_EQ(g.GLAText1(50, 50, NAN, 10, 0, 0, u"漢"), 2);
  EXPECT_TRUE(Drawn().empty()) << canvas.Dump();

  EXPECT_EQ(g.GLAText2(50, 50, 0, 3000, 10, 0, 0, u"", u"漢"), 0);  // 3000 px is drawn
  EXPECT_EQ(g.GLAText2(50, 50, 0, 10, 10, 0, 0, u"", u"A B"), 0);   // the blank is skipped
  // The 3000 px glyph and the two glyphs of "A B" make three.
  EXPECT_EQ(G().size(), 3u);
}

// Skipping runs beyond the view changes neither a result nor a drawing call.
TEST_F(TextGlyph, CullingKeepsResultsAndCalls) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(-150, 250), size(0.5, 40), unit(0, 1);
  const std::u16string_view texts[] = {u"漢字かな", u"AB", u"ＡbＣ", u"ー、。", u"W"};
  const std::u16string_view fonts[] = {u"", u"@IPAGothic", u"@@x"};
  auto draw = [&](bool cull, std::vector<int32_t>& results) {
    // Reseeding makes both passes draw identical inputs.
    rng.seed(5);
    g.CullTexts = cull;
    canvas.Reset();
    for (int i = 0; i < 3000; ++i) {
      // About a fifth of the widths are negative, so backward runs are culled too.
      const double h = size(rng), w = size(rng) * (unit(rng) < 0.2 ? -1 : 1);
      results.push_back(g.GLAText2(pos(rng), pos(rng), unit(rng) * 7, h, w, unit(rng) * 3 - 1,
                                   0, fonts[i % 3], texts[i % 5]));
    }
    return canvas.Calls();
  };
  std::vector<int32_t> on, off;
  const auto callsOn = draw(true, on);
  const auto callsOff = draw(false, off);
  EXPECT_EQ(on, off);
  // Counts glyph fills and line-brush calls, not their order.
  const auto drawnOn = std::count_if(callsOn.begin(), callsOn.end(), [](const TraceCall& c) {
    return c.op == TraceOp::FillText || c.op == TraceOp::DrawLineBrush;
  });
  const auto drawnOff = std::count_if(callsOff.begin(), callsOff.end(), [](const TraceCall& c) {
    return c.op == TraceOp::FillText || c.op == TraceOp::DrawLineBrush;
  });
  EXPECT_EQ(drawnOn, drawnOff);
  // Both outcomes, 1 and 0, must occur often enough for the comparison to mean something.
  EXPECT_GT(std::count(on.begin(), on.end(), 1), 500);
  EXPECT_GT(std::count(on.begin(), on.end(), 0), 200);
}

}  // namespace
}  // namespace zv::test
