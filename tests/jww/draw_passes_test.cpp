// Drawing a whole document on the trace canvas: the order of the passes, the
// skip rules (layer states, the auxiliary switch), filled-area colours, pen
// widths, texts, points, the dash phase and lists whose counts fall short.
#include "draw_fixture.h"

#include "platform/Images.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr Argb kAll1 = 0xFFAA0000;

// Answers every existing file as a 20 × 10 bitmap.
class StandInDecoder final : public ImageDecoder {
 public:
  std::vector<uint32_t> px = std::vector<uint32_t>(200, 0xFFFF0000);
  std::optional<BitmapSize> ReadSize(std::u16string_view p) override {
    if (!FileExists(p)) return std::nullopt;
    return BitmapSize{20, 10};
  }
  Bitmap Decode(std::u16string_view p) override {
    if (!FileExists(p)) return {};
    return Bitmap{20, 10, px, nullptr};
  }
};

class DrawPasses : public DrawTrace {
 protected:
  TempDir dir;
  StandInDecoder decoder;
  ImageDecoder* before = nullptr;

  void SetUp() override {
    DrawTrace::SetUp();
    before = GetImageDecoder();
    SetImageDecoder(&decoder);
    std::ofstream(dir.path() / "pic.png") << "x";
    doc.BindImageFolder = dir.folder();
  }
  void TearDown() override {
    SetImageDecoder(before);
    DrawTrace::TearDown();
  }
  void Load(const JwwBuilder& b) {
    const std::u16string folder = doc.BindImageFolder;
    DrawTrace::Load(b);
    doc.BindImageFolder = folder;
  }
};

TEST_F(DrawPasses, KindsFollowTheFixedOrderWhateverTheListOrder) {
  // Listed in the reverse of the drawing order; everything overlaps.
  JwwBuilder b(600);
  b.insert(Ins(1, 0, 0));
  b.dim(Dim(Line(10, 60, 90, 60, Att(7)), u"80"));
  b.text(Text(10, 40, u"AB", 10, Att(6)));
  b.point(Point(50, 50, Att(5)));
  b.arc(Arc(50, 50, 20, 0, 0, Att(4)));
  b.line(Line(10, 50, 90, 50, Att(3)));
  b.solid(Rect(20, 20, 80, 80, Att(2)));
  b.text(Text(30, 30, u"^@BM%temp%pic.png,40,40", 10, Att(1)));
  b.beginDef(Def(1)).line(Line(10, 45, 90, 45, Att(8))).endDef();
  Load(b);
  EXPECT_EQ(ColorRuns(), (std::vector<Argb>{0, PenColor(2), PenColor(3), PenColor(4),
                                            PenColor(5), PenColor(6), PenColor(7), PenColor(8)}))
      << canvas.Dump();
}

TEST_F(DrawPasses, BlockMembersComeAfterEveryTopLevelKind) {
  // Two nodes of one definition: each node draws its seven kinds before the
  // next node starts.
  JwwBuilder b(600);
  b.insert(Ins(1, 0, 0)).insert(Ins(1, 0, 10));
  b.text(Text(10, 80, u"T", 10, Att(9)));
  b.beginDef(Def(1))
      .text(Text(10, 20, u"M", 10, Att(6)))
      .solid(Rect(10, 10, 30, 30, Att(2)))
      .endDef();
  Load(b);
  EXPECT_EQ(ColorRuns(),
            (std::vector<Argb>{PenColor(9), PenColor(2), PenColor(6), PenColor(2), PenColor(6)}));
}

// Lines on layers stored as normal, display only and hidden.
JwwBuilder LayeredLines() {
  JwwBuilder b(600);
  StoreLayerStates(b);
  for (uint16_t layer = 0; layer < 3; ++layer)
    b.line(Line(10, 10 + 20 * layer, 90, 10 + 20 * layer, Att(3, 1, layer)));
  return b;
}

TEST_F(DrawPasses, LayerStatesAndTheOneColourSwitch) {
  Load(LayeredLines());
  doc.SetGAttLayer();
  EXPECT_EQ(ColorRuns(), (std::vector<Argb>{PenColor(3), 0xFF808080}));
  att.SetAll1Color(true, kAll1);
  EXPECT_EQ(ColorRuns(), (std::vector<Argb>{kAll1}));
  EXPECT_EQ(Draw().size(), 2u);  // the hidden layer stays hidden
}

TEST_F(DrawPasses, AuxiliarySwitchPerKind) {
  struct Case {
    const char* what;
    std::function<void(JwwBuilder&)> add;
    size_t hidden;  // drawing calls left with auxiliary objects hidden
  } cases[] = {
      {"line, pen 9", [](JwwBuilder& b) { b.line(Line(10, 10, 90, 10, Att(9))); }, 0},
      {"line, type 9", [](JwwBuilder& b) { b.line(Line(10, 10, 90, 10, Att(3, 9))); }, 0},
      {"arc, type 9", [](JwwBuilder& b) { b.arc(Arc(50, 50, 20, 0, 0, Att(3, 9))); }, 0},
      {"point, type 9", [](JwwBuilder& b) { b.point(Point(50, 50, Att(3, 9))); }, 1},
      {"point, pen 9", [](JwwBuilder& b) { b.point(Point(50, 50, Att(9))); }, 0},
      {"solid, type 9", [](JwwBuilder& b) { b.solid(Rect(10, 10, 90, 90, Att(3, 9))); }, 1},
      {"solid, pen 9", [](JwwBuilder& b) { b.solid(Rect(10, 10, 90, 90, Att(9))); }, 0},
      {"text, type 9", [](JwwBuilder& b) { b.text(Text(10, 10, u"A", 10, Att(3, 9))); }, 1},
      {"text, pen 9", [](JwwBuilder& b) { b.text(Text(10, 10, u"A", 10, Att(9))); }, 0},
      {"dimension, pen 9, parts pen 1",
       [](JwwBuilder& b) { b.dim(Dim(Line(10, 10, 90, 10, Att(1)), u"A", Att(9))); }, 2},
      {"dimension, text pen 9", [](JwwBuilder& b) {
         TEntJwwSunpo d = Dim(Line(10, 10, 90, 10, Att(1)), u"A");
         d.Moji.att.nPenColor = 9;
         b.dim(d);
       }, 1},
      {"dimension, line type 9", [](JwwBuilder& b) {
         b.dim(Dim(Line(10, 10, 90, 10, Att(1, 9)), u"A"));
       }, 1},
  };
  for (const Case& c : cases) {
    JwwBuilder b(600);
    c.add(b);
    Load(b);
    att.SetDispHojo(1);
    EXPECT_GT(Draw().size(), 0u) << c.what;
    att.SetDispHojo(0);
    EXPECT_EQ(Draw().size(), c.hidden) << c.what << "\n" << canvas.Dump();
  }
}

TEST_F(DrawPasses, FilledAreaInItsOwnColour) {
  JwwBuilder b(600);
  StoreLayerStates(b);
  b.solid(Rect(10, 10, 90, 90, Att(10), 0x000000FF));        // red, stored as BGR
  b.solid(Rect(10, 10, 90, 90, Att(10, 1, 1), 0x000000FF));  // display-only layer
  b.solid(Rect(10, 10, 90, 90, Att(10, 1, 2), 0x000000FF));  // hidden layer
  Load(b);
  doc.SetGAttLayer();
  auto fills = [&] {
    std::vector<Argb> out;
    for (const TraceCall& c : Draw()) out.push_back(ColorOf(c));
    return out;
  };
  EXPECT_EQ(fills(), (std::vector<Argb>{0xFFFF0000, 0xFF808080}));
  att.SetAll1Color(true, kAll1);
  EXPECT_EQ(fills(), (std::vector<Argb>{kAll1, kAll1}));

  // The painter itself: a hidden layer paints the background colour, an
  // override colour beats the stored one, the one-colour switch beats both.
  auto paint = [&](const TEntJwwSolid& s, uint32_t dcol) {
    canvas.Reset();
    doc.GLDrawSolid(true, dcol, s);
    return ColorOf(canvas.Drawings().at(0));
  };
  att.SetAll1Color(false);
  EXPECT_EQ(paint(doc.EntSolid[2], 0), att.GetBackColor());
  EXPECT_EQ(paint(doc.EntSolid[0], 0xFF00FF00), 0xFF00FF00u);
  att.SetAll1Color(true, kAll1);
  EXPECT_EQ(paint(doc.EntSolid[0], 0xFF00FF00), kAll1);
}

TEST_F(DrawPasses, OwnPenWidthOrThePensWidth) {
  SetView(0, 0, 10, 100, 100);
  att.SetAttrCol(3, 0.3);
  TEntJwwLine own = Line(1, 1, 9, 1, Att(3));
  own.att.nPenWidth = 50;
  JwwBuilder b(600);
  b.line(own).line(Line(1, 2, 9, 2, Att(3)));
  Load(b);
  const auto calls = Draw();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].state.stroke.thickness, 5.0f);  // 0.5 units at scale 10
  EXPECT_EQ(calls[1].state.stroke.thickness, 3.0f);
}

TEST_F(DrawPasses, DashPatternStartsAfreshOnEveryLine) {
  // Dash 0.4, gap 0.4 at scale 10: the first line ends 0.2 into a dash; the
  // second, touching it, starts with a whole dash of its own.
  SetView(0, 0, 10, 100, 100);
  att.SetAttrTypseg(2, 2);
  att.SetAttrTyppat(2, std::vector<double>{0.4, -0.4});
  att.SetAttrTypPit(2);
  JwwBuilder b(600);
  b.line(Line(5, 5, 6, 5, Att(3, 2))).line(Line(6, 5, 7, 5, Att(3, 2)));
  Load(b);
  const auto calls = Draw();
  ASSERT_EQ(calls.size(), 4u) << canvas.Dump();
  EXPECT_FLOAT_EQ(calls[2].points[0].x, 60.0f);
  EXPECT_FLOAT_EQ(calls[2].points[1].x, 64.0f);
}

TEST_F(DrawPasses, PointMarkerOnlyWithItsOwnStyle) {
  TEntJwwTen plain = Point(50, 50, Att(3, 7));
  plain.nCode = 9;  // not its style: drawn as the plain dot whatever the code
  TEntJwwTen marker = Point(50, 50, Att(3, 100));
  marker.nCode = 9;  // open arrowhead: two strokes
  marker.dBairitsu = 4;
  for (const auto& [p, op, n] : {std::tuple{plain, TraceOp::DrawLineBrush, size_t{1}},
                                 std::tuple{marker, TraceOp::DrawLine, size_t{2}}}) {
    canvas.Reset();
    doc.GLDrawTen(true, 0, p);
    const auto calls = canvas.Drawings();
    ASSERT_EQ(calls.size(), n) << canvas.Dump();
    EXPECT_EQ(calls[0].op, op);
  }
}

TEST_F(DrawPasses, TextStyleSizeAndFont) {
  // dSizeX 3, dSizeY 5: the height is 5, for a vertical text 3 (its glyphs
  // turned a quarter, the font without its "@").
  struct Case {
    uint32_t kind;
    uint16_t sFlg;
    int32_t style;
    float sizePx;
    bool turned;
  } cases[] = {{25000, 0, FontBold, 50, false},
               {15000, 0, FontItalic, 50, false},
               {35000, 0, FontBold | FontItalic, 50, false},
               {9999, 0, 0, 50, false},
               {0, 0x20, 0, 30, true}};
  for (const Case& c : cases) {
    TEntJwwMoji t = Text(10, 50, u"文字", 5, Att(4));
    t.nMojiShu = c.kind;
    t.att.sFlg = c.sFlg;
    t.dSizeX = 3;
    t.dSizeY = 5;
    JwwBuilder b(600);
    b.text(t);
    Load(b);
    SetView(0, 0, 10, 1000, 1000);
    Draw();
    const auto glyphs = canvas.Calls(TraceOp::FillText);
    ASSERT_EQ(glyphs.size(), 2u) << c.kind;
    EXPECT_EQ(TextDrawn(), u"文字");
    const Font& f = glyphs[0].state.font;
    EXPECT_EQ(f.style, c.style) << c.kind;
    EXPECT_EQ(f.family, u"ＭＳ ゴシック") << c.kind;
    EXPECT_EQ(f.size, c.sizePx) << c.kind;
    EXPECT_EQ(std::fabs(glyphs[0].state.matrix.m12) > 0.5, c.turned) << c.kind;
    EXPECT_EQ(glyphs[0].state.fill.color, PenColor(4));
  }
}

TEST_F(DrawPasses, ImageTextsInTheirTwoRoles) {
  struct Case {
    std::u16string text;
    size_t bitmaps;
    std::u16string glyphs;
    float height;  // of the image box, pixels
  } cases[] = {
      {u"^@BM%temp%pic.png,40,40", 1, u"", 20},      // short form: height from the image
      {u"^@BM%temp%pic.png,40,30,0,0,1,0", 1, u"", 30},  // long form: the box
      {u"^@BM%TEMP%pic.png,40,40", 0, u"", 0},       // only "%temp%" names the folder
      {u"^@BMpic", 0, u"^@BMpic", 0},                // no comma: an ordinary text
  };
  for (const Case& c : cases) {
    JwwBuilder b(600);
    b.text(Text(10, 10, c.text, 5, Att(4)));
    Load(b);
    const auto calls = Draw();
    const auto bitmaps = canvas.Calls(TraceOp::DrawBitmap);
    ASSERT_EQ(bitmaps.size(), c.bitmaps) << ToUtf8(c.text);
    EXPECT_EQ(TextDrawn(), c.glyphs) << ToUtf8(c.text);
    if (c.bitmaps) {
      EXPECT_NEAR(std::fabs(bitmaps[0].rect.bottom - bitmaps[0].rect.top), c.height, 0.01);
    }
  }
}

TEST_F(DrawPasses, ImageFrameOutsideDisplayMode) {
  att.SetDisplayMode(false);
  JwwBuilder b(600);
  b.text(Text(40, 20, u"^@BM%temp%pic.png,40,20,0,0,1,90", 5, Att(4)));
  Load(b);
  const auto calls = Draw();
  ASSERT_EQ(calls.size(), 1u) << canvas.Dump();
  EXPECT_EQ(calls[0].op, TraceOp::DrawPolyline);
  EXPECT_EQ(calls[0].state.stroke.color, PenColor(4));
  // Turned by 90° about the start: (40, 20), (40, 60), (20, 60), (20, 20).
  const auto& p = calls[0].points;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_NEAR(p[1].x, 40, 1e-3);
  EXPECT_NEAR(p[1].y, 100 - 60, 1e-3);
  EXPECT_NEAR(p[2].x, 20, 1e-3);
}

TEST_F(DrawPasses, CountsShortOfTheListsAndGroupsBeyondTheTable) {
  JwwBuilder b(600);
  b.line(Line(10, 10, 90, 10, Att(3)));
  TEntJwwMoji t = Text(10, 50, u"%ss", 5, Att(4));
  t.att.nGLayer = 40;  // no such group: scale 1
  b.text(t);
  Load(b);
  doc.EntLine.push_back(Line(10, 20, 90, 20, Att(5)));  // beyond EntLineN
  doc.EntLgrp[0].adScale = 50;
  SetView(0, 0, 1, 100, 100);
  EXPECT_EQ(ColorRuns(), (std::vector<Argb>{PenColor(3), PenColor(4)}));
  EXPECT_EQ(TextDrawn(), u"1");
  EXPECT_EQ(CurGroupScale, 1.0);
}

TEST_F(DrawPasses, NothingWithoutRendererOrTable) {
  JwwBuilder b(600);
  b.line(Line(10, 10, 90, 10, Att(3)));
  Load(b);
  Graph = nullptr;
  doc.GLDrawALL();
  Graph = graph.get();
  GAtt = nullptr;
  doc.GLDrawALL();
  GAtt = &att;
  EXPECT_TRUE(canvas.Drawings().empty());
}

}  // namespace
}  // namespace zv::test
