// Text entities on the trace canvas: direction and mirroring, layout
// suffixes, text variables and references, and every control-code family.
#include "text_glyphs.h"

#include <cmath>
#include <numbers>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

class TextLayout : public GraphTrace {
 protected:
  // The view (0, 0)-(20, 20) at 5 pixels per unit.
  void SetUp() override { SetView(0, 0, 5, 100, 100); }
  std::vector<Glyph> G() const { return Glyphs(canvas); }
  std::string Texts() const {
    std::string t;
    for (const Glyph& gl : G()) t += gl.text + "|";
    return t;
  }
  // Draws s from (1, 1) along x, w = h = 2, spacing 0.4.
  int32_t Draw(std::u16string_view s, int32_t Ftyp = 0) {
    canvas.Reset();
    return g.GLAText3(1, 1, 9, 1, 2, 2, 0.4, Ftyp, u"IPAGothic", s);
  }
};

TEST_F(TextLayout, DirectionAndMirroredTexts) {
  EXPECT_EQ(g.GLAText3(1, 1, 1, 1, 1, 1, 0, 0, u"", u"漢字"), 0);  // no direction: angle 0
  auto gl = G();
  ASSERT_EQ(gl.size(), 2u);
  EXPECT_NEAR(gl[0].a, 0, 1e-12);
  EXPECT_NEAR(gl[1].cx, 2.5, 1e-4);

  // A negative width starts at the end point and runs back, turned by π.
  canvas.Reset();
  EXPECT_EQ(g.GLAText3(1, 1, 5, 1, 1, -1, 0.5, 0, u"", u"漢字"), 0);
  gl = G();
  ASSERT_EQ(gl.size(), 2u);
  EXPECT_NEAR(gl[0].a, kPi, 1e-9);
  EXPECT_NEAR(gl[0].cx, 4.5, 1e-4);
  EXPECT_NEAR(gl[0].cy, 0.5, 1e-4);
  EXPECT_NEAR(gl[1].cx, 4.0, 1e-4);  // width 1, spacing -0.5

  canvas.Reset();
  EXPECT_EQ(g.GLAText3(1, 1, 1, 5, 1, 1, 0, 0, u"", u"漢"), 0);
  EXPECT_NEAR(G()[0].a, kPi / 2, 1e-9);
}

TEST_F(TextLayout, SizeChecksComeFirst) {
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 0.4, 2, 0, 0, u"", u"漢"), 2);    // 2 px high
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 2, 0.8, 0, 0, u"", u"A"), 2);     // 2 px long
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 2, 2, 0, 0, u"", u" \u3000\t"), 2);
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 600.1, 2, 0, 0, u"", u"漢"), 1);  // above 3000 px
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 2, -600.1, 0, 0, u"", u"漢"), 1);
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, NAN, 2, 0, 0, u"", u"漢"), 2);
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 2, 2, NAN, 0, u"", u"漢"), 2);
  EXPECT_EQ(g.GLAText3(NAN, 1, 9, 1, 2, 2, 0, 0, u"", u"漢"), 1);
  EXPECT_EQ(g.GLAText3(50, 50, 60, 50, 2, 2, 0, 0, u"", u"漢^!字"), 1);  // coded, outside
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 2, 2, 0, 0, u"", u"^!"), 1);        // codes only
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(TextLayout, SuffixesRespaceOrSqueeze) {
  // Three full-width characters and an end dot keep their length of 10.5.
  canvas.Reset();
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 3, 3, 0, 0, u"", u"漢字仮\uFF65"), 0);
  auto gl = G();
  ASSERT_EQ(gl.size(), 3u) << Texts();
  EXPECT_NEAR(gl[0].cx, 2.5, 1e-4);
  EXPECT_NEAR(gl[1].cx, 6.25, 1e-4);
  EXPECT_NEAR(gl[2].cx, 10.0, 1e-4);

  // Two dots: their width and the old gaps go into the one gap left.
  canvas.Reset();
  EXPECT_EQ(g.GLAText3(1, 1, 9, 1, 2, 2, 0.2, 0, u"", u"漢字・・"), 0);
  gl = G();
  ASSERT_EQ(gl.size(), 2u) << Texts();
  EXPECT_NEAR(gl[1].cx - gl[0].cx, 2 + 4.6, 1e-4);

  // Eight characters squeezed by three: width and gap times 5/8.
  EXPECT_EQ(Draw(u"ABCDEFGH^3"), 0);
  gl = G();
  ASSERT_EQ(gl.size(), 8u) << Texts();
  EXPECT_NEAR(gl[0].gw, 2 * 5.0 / 8 / 2, 1e-4);
  for (int i = 1; i < 8; ++i) EXPECT_NEAR(gl[i].cx - gl[i - 1].cx, 2.4 * 5 / 16, 1e-4);

  EXPECT_EQ(Draw(u"ABC^3"), 0);  // 3 - 3 < 2: suffix dropped, not squeezed
  EXPECT_EQ(Texts(), "A|B|C|");
  EXPECT_NEAR(G()[0].gw, 1, 1e-4);
  EXPECT_EQ(Draw(u"ABC^0"), 0);  // no suffix
  EXPECT_EQ(Texts(), "A|B|C|^|0|");
  EXPECT_EQ(Draw(u"A\uFF65B"), 0);  // an end dot that is not at the end
  EXPECT_EQ(Texts(), "A|･|B|");
}

TEST_F(TextLayout, VariablesAndReferencesAreDrawnPlainly) {
  CurFileName = u"/x/y/plan.jww";
  RefList = {{u"%%k", u"x^!y"}, {u"%%k", u"second"}};
  RefListN = 2;
  EXPECT_EQ(Draw(u"%f"), 0);
  EXPECT_EQ(Texts(), "p|l|a|n|.|j|w|w|");
  EXPECT_EQ(Draw(u"%f\uFF65"), 0);  // the suffix goes first
  EXPECT_EQ(Texts(), "p|l|a|n|.|j|w|w|");
  EXPECT_EQ(Draw(u"%%k"), 0);  // the replacement holds no codes
  EXPECT_EQ(Texts(), "x|^|!|y|");
  EXPECT_EQ(Draw(u"%%a^!b"), 0);  // no key: as written, without codes
  EXPECT_EQ(Texts(), "%|%|a|^|!|b|");
  for (const Glyph& gl : G()) EXPECT_EQ(gl.font.style, 0);
  EXPECT_EQ(Draw(u"$T"), 2);  // an empty replacement
  EXPECT_EQ(Draw(u" $F"), 0);  // not a variable
  EXPECT_EQ(Texts(), "$|F|");
  CurFileName.clear();
  RefList.clear();
  RefListN = 0;
}

TEST_F(TextLayout, StyleCodesSplitRuns) {
  EXPECT_EQ(Draw(u"abc^!def", 2), 0);
  auto gl = G();
  ASSERT_EQ(gl.size(), 6u) << Texts();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(gl[i].font.style, i < 3 ? 2 : 3) << i;
    EXPECT_NEAR(gl[i].cx, 1 + 0.5 + 1.2 * i, 1e-4) << i;  // the second run follows on
  }
  struct Case {
    std::u16string_view s;
    int32_t Ftyp;
    std::vector<int32_t> styles;
  };
  const Case cases[] = {
      {u"a^!b^#c", 2, {2, 3, 2}},
      {u"a^/b", 0, {0, 2}},
      {u"a^_b^-c", 0, {0, 4, 12}},
      {u"^*^!x^^^!y", 0, {0, 0, 0, 1}},  // codes off: "^!" is text; "^^" on again
      {u"a^^b", 0, {0, 0, 0, 0}},        // with codes on, "^^" is text
      {u"a^u^!b", 0, {0, 0, 0, 1}},      // a mode letter before "^" is text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Draw(c.s, c.Ftyp), 0);
    gl = G();
    ASSERT_EQ(gl.size(), c.styles.size()) << ToUtf8(c.s) << ": " << Texts();
    for (size_t i = 0; i < gl.size(); ++i) EXPECT_EQ(gl[i].font.style, c.styles[i]) << i;
  }
  EXPECT_EQ(Draw(u"^*^!x^^^!y"), 0);
  EXPECT_EQ(Texts(), "^|!|x|y|");
  EXPECT_EQ(Draw(u"a^u"), 0);
  EXPECT_EQ(Texts(), "a|^|u|");
  EXPECT_EQ(Draw(u"a^"), 0);
  EXPECT_EQ(Texts(), "a|^|");
  EXPECT_EQ(Draw(u"a^Zb"), 0);
  EXPECT_EQ(Texts(), "a|^|Z|b|");
}

TEST_F(TextLayout, ColourCodesTakeThePenColourEvenInOneColourMode) {
  att.SetAttrCol(3, 0xFF123456u);
  att.SetAll1Color(true, 0xFF00FF00u);
  g.GLPenSet(0, 1, 1, 0);
  EXPECT_EQ(Draw(u"■^$3■"), 0);
  auto gl = G();
  ASSERT_EQ(gl.size(), 2u);
  EXPECT_EQ(gl[0].color, 0xFF00FF00u);
  EXPECT_EQ(gl[1].color, 0xFF123456u);
  EXPECT_EQ(canvas.GetStroke().color, 0xFF123456u);  // kept after the text
  EXPECT_EQ(g.br0.color, 0xFF123456u);              // and tiny glyphs' dots

  g.GLPenSet(0, 1, 1, 0);
  EXPECT_EQ(Draw(u"■^$0■^$x■^$"), 0);
  EXPECT_EQ(Texts(), "■|^|$|0|■|^|$|x|■|^|$|");
  for (const Glyph& one : G()) EXPECT_EQ(one.color, 0xFF00FF00u);
}

struct ModeCase {
  std::u16string_view s;
  size_t index;  // of the glyph looked at
  double cx, cy, gw, h;
};

// w = h = 2, spacing 0.4 from (1, 1): a full-width first character is centred
// at x 2, a half-width one at 1.5, both at y 2; the point after them is at
// x 3.4 and 2.2.
TEST_F(TextLayout, ModeCodesPlaceCharacters) {
  const ModeCase cases[] = {
      {u"漢^n字", 1, 2.0, 2.0, 2, 2},   {u"A^nB", 1, 1.5, 2.0, 1, 2},    // on the last one
      {u"漢^o字", 1, 2.0, 2.0, 1, 1},   {u"A^oB", 1, 1.5, 2.0, 0.5, 1},  // half size on it
      {u"漢^b字", 1, 2.5, 2.0, 2, 2},   {u"A^bB", 1, 1.75, 2.0, 1, 2},   // a quarter cell on
      {u"漢^B字", 1, 2.4, 2.0, 2, 2},   {u"A^BB", 1, 1.7, 2.0, 1, 2},
      {u"漢^u字", 1, 3.9, 2.5, 1, 1},   {u"A^uB", 1, 2.7, 2.5, 1, 1},    // upper half
      {u"漢^d字", 1, 3.9, 1.5, 1, 1},   {u"A^dB", 1, 2.7, 1.5, 1, 1},    // lower half
      {u"漢^c字", 1, 3.9, 2.0, 1, 1},   {u"A^cB", 1, 2.7, 2.0, 1, 1},    // middle
      {u"漢^u字漢", 2, 5.6, 2.0, 2, 2},  // u, d and c move on by half a cell and gap
      {u"漢^n字漢", 2, 4.4, 2.0, 2, 2},  // the others do not
      {u"A^w12", 1, 1.25, 2.0, 0.5, 1}, {u"A^w12", 2, 1.75, 2.0, 0.5, 1},
      {u"漢^w12", 1, 1.75, 2.0, 0.5, 1}, {u"漢^w12", 2, 2.25, 2.0, 0.5, 1},
      {u"A^w1", 1, 1.5, 2.0, 0.5, 1},   {u"A^w12B", 3, 2.7, 2.0, 1, 2},
      {u"A^w1あ", 1, 1.5, 2.0, 0.5, 1}, {u"A^w1あ", 2, 3.2, 2.0, 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Draw(c.s), 0);
    const auto gl = G();
    ASSERT_GT(gl.size(), c.index) << ToUtf8(c.s);
    const Glyph& one = gl[c.index];
    EXPECT_NEAR(one.cx, c.cx, 1e-4) << ToUtf8(c.s) << " " << one.text;
    EXPECT_NEAR(one.cy, c.cy, 1e-4) << ToUtf8(c.s) << " " << one.text;
    EXPECT_NEAR(one.gw, c.gw, 1e-4) << ToUtf8(c.s);
    EXPECT_NEAR(one.h, c.h, 1e-4) << ToUtf8(c.s);
  }
  EXPECT_EQ(Draw(u"A^wあ"), 0);  // the w mode takes half-width characters only
  EXPECT_EQ(Texts(), "A|^|w|あ|");
  EXPECT_EQ(Draw(u"A^w12"), 0);  // the second digit is not drawn again
  EXPECT_EQ(canvas.Count(TraceOp::FillText), 3u);
}

}  // namespace
}  // namespace zv::test
