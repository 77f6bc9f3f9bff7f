// Texts on pixels: Japanese glyphs come from the IPA fonts, glyphs sit in
// their boxes, turn, flip, take their style and the fill colour, and sizes
// stay fractional. Ink is measured, never compared with exact glyph shapes.
#include "graph_pixels.h"

#include "platform/qt/QtFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>
#include <numbers>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

struct Ink {
  int count = 0;
  double darkness = 0;  // sum of 1 - grey level, antialiased edges count part
  QRect box;
  double cx = 0, cy = 0;
};

Ink Measure(const QImage& img, QRect r = {}) {
  if (r.isNull()) r = img.rect();
  Ink ink;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (p == kWhite) continue;
      ++ink.count;
      ink.darkness += 1.0 - qGray(p) / 255.0;
      ink.box |= QRect(x, y, 1, 1);
      ink.cx += x;
      ink.cy += y;
    }
  if (ink.count > 0) {
    ink.cx /= ink.count;
    ink.cy /= ink.count;
  }
  return ink;
}

class TextPixels : public GraphPixels {
 protected:
  // 200 × 200 pixels showing (0, 0)-(40, 40) at 5 pixels per unit.
  void SetUp() override { Layer(); }
  void Layer(bool antialiased = false) {
    MakeLayer(200, 200, 0, 0, 5);
    canvas->SetAntialiasing(antialiased);
    g->GPenSet(kBlack, 0, 1);
  }
  QImage Text(std::u16string_view font, std::u16string_view s, int32_t Ftyp = 0) {
    Layer();
    EXPECT_EQ(g->GLAText3(10, 10, 30, 10, 12, 12, 0, Ftyp, font, s), 0);
    return Snapshot();
  }
};

TEST_F(TextPixels, JapaneseGlyphsComeFromTheIpaFonts) {
  ASSERT_TRUE(QFontDatabase::hasFamily("IPAGothic"));
  ASSERT_TRUE(QFontDatabase::hasFamily("IPAMincho"));
  ASSERT_TRUE(QFontMetricsF(QFont("IPAGothic")).inFont(QChar(0x6F22)));

  const QImage gothic = Text(u"IPAGothic", u"漢");
  const QImage mincho = Text(u"IPAMincho", u"漢");
  EXPECT_EQ(Text(u"ＭＳ ゴシック", u"漢"), gothic);
  EXPECT_EQ(Text(u"MS Gothic", u"漢"), gothic);
  EXPECT_EQ(Text(u"No Such Font", u"漢"), gothic);
  EXPECT_EQ(Text(u"", u"漢"), gothic);
  EXPECT_EQ(Text(u"ＭＳ 明朝", u"漢"), mincho);
  EXPECT_EQ(Text(u"MS Mincho", u"漢"), mincho);
  EXPECT_NE(gothic, mincho);

  // A real glyph, not a box: much ink inside the cell, and another kanji
  // looks different.
  const Ink ink = Measure(gothic);
  EXPECT_GT(ink.count, 600);
  EXPECT_NE(Text(u"IPAGothic", u"字"), gothic);
  EXPECT_GT(Measure(gothic, QRect(65, 105, 30, 30)).count, 150);  // the middle of the cell
}

TEST_F(TextPixels, FontNamesResolveToInstalledFamilies) {
  struct Case {
    std::u16string_view name;
    const char* family;
  };
  const Case cases[] = {
      {u"ＭＳ ゴシック", "IPAGothic"},  {u"@ＭＳ ゴシック", "IPAGothic"},
      {u"MS Gothic", "IPAGothic"},      {u"ms-gothic", "IPAGothic"},
      {u"ＭＳゴシック", "IPAGothic"},   {u"ＭＳ 明朝", "IPAMincho"},
      {u"@ＭＳ 明朝", "IPAMincho"},     {u"MS Mincho", "IPAMincho"},
      {u"ＭＳ Ｐゴシック", "IPAPGothic"}, {u"ＭＳ Ｐ明朝", "IPAPMincho"},
      {u"IPAMincho", "IPAMincho"},      {u"@IPAMincho", "IPAMincho"},
      {u"HGS創英角ﾎﾟｯﾌﾟ体", "IPAGothic"}, {u"", "IPAGothic"}, {u"@", "IPAGothic"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveFontFamily(c.name).toStdString(), c.family) << ToUtf8(c.name);
}

TEST_F(TextPixels, GlyphFillsItsBox) {
  // "■" in the box (10, 10)-(20, 20): pixels 50..100 across, 100..150 down.
  EXPECT_EQ(g->GLAText1(10, 10, 10, 10, 0, 0, u"■"), 0);
  const Ink ink = Measure(Snapshot());
  EXPECT_NEAR(ink.cx, 75, 6);
  EXPECT_NEAR(ink.cy, 125, 6);
  EXPECT_TRUE(QRect(45, 95, 61, 61).contains(ink.box)) << ink.box.x() << "," << ink.box.y();
  EXPECT_GT(ink.box.width(), 30);

  // Turned a quarter, the box stands to the left of its base line.
  Layer();
  EXPECT_EQ(g->GLAText1(20, 10, 10, 10, kPi / 2, 0, u"■"), 0);
  const Ink turned = Measure(Snapshot());
  EXPECT_NEAR(turned.cx, 75, 6);
  EXPECT_NEAR(turned.cy, 125, 6);
}

TEST_F(TextPixels, GlyphsTurnAndFlip) {
  EXPECT_EQ(g->GLAText1(10, 10, 10, 10, 0, 4, u"━"), 0);
  const Ink flat = Measure(Snapshot());
  EXPECT_GT(flat.box.width(), 2 * flat.box.height());
  Layer();
  EXPECT_EQ(g->GLAText1(10, 10, 10, 10, kPi / 2, 4, u"━"), 0);
  const Ink upright = Measure(Snapshot());
  EXPECT_GT(upright.box.height(), 2 * upright.box.width());

  // "▲" is heavier at its base; flipped, at its top.
  Layer();
  EXPECT_EQ(g->GLAText1(10, 10, 10, 10, 0, 4, u"▲"), 0);
  const Ink up = Measure(Snapshot());
  Layer();
  EXPECT_EQ(g->GLAText1(10, 10, -10, 10, 0, 4, u"▲"), 0);
  const Ink down = Measure(Snapshot());
  EXPECT_GT(up.cy, 152);  // below the box centre, the anchor (50, 150)
  EXPECT_LT(down.cy, 148);
  EXPECT_NEAR(up.cx, down.cx, 2);
}

TEST_F(TextPixels, VerticalRunsStandKanjiUpright) {
  // Running down from (20, 30): "一" turns with the run's quarter, "ー" keeps
  // the run's angle, so on screen the first lies flat and the second stands.
  EXPECT_EQ(g->GLAText2(20, 30, 3 * kPi / 2, 8, 8, 0, 0, u"@IPAGothic", u"一"), 0);
  const Ink one = Measure(Snapshot());
  Layer();
  EXPECT_EQ(g->GLAText2(20, 30, 3 * kPi / 2, 8, 8, 0, 0, u"@IPAGothic", u"ー"), 0);
  const Ink bar = Measure(Snapshot());
  EXPECT_GT(one.box.width(), 2 * one.box.height());
  EXPECT_GT(bar.box.height(), 2 * bar.box.width());
}

TEST_F(TextPixels, StylesColourAndFractionalSizes) {
  const Ink plain = Measure(Text(u"", u"漢"));
  const Ink bold = Measure(Text(u"", u"漢", 1));
  EXPECT_GT(bold.count, plain.count * 1.1);
  const Ink italic = Measure(Text(u"", u"|", 2));
  const Ink upright = Measure(Text(u"", u"|"));
  EXPECT_GT(italic.box.width(), upright.box.width() + 4);  // slanted
  // "'" has ink at the top only; an underline adds ink low, a strike-out
  // in the middle.
  const QRect low(50, 135, 60, 15), middle(50, 115, 60, 12);
  EXPECT_EQ(Measure(Text(u"", u"'"), low).count, 0);
  EXPECT_GT(Measure(Text(u"", u"'", 4), low).count, 10);
  EXPECT_EQ(Measure(Text(u"", u"'"), middle).count, 0);
  EXPECT_GT(Measure(Text(u"", u"'", 8), middle).count, 10);

  // Text takes the fill colour, not the stroke.
  Layer();
  canvas->SetStroke({BrushKind::Solid, kRed, 1.0f});
  canvas->SetFill({BrushKind::Solid, kBlue});
  g->GLAText3(10, 10, 30, 10, 12, 12, 0, 0, u"", u"■");
  EXPECT_GT(Count(QRect(0, 0, 200, 200), kBlue), 1000);
  EXPECT_EQ(Count(QRect(0, 0, 200, 200), kRed), 0);

  // Sizes between whole pixels give more ink step by step.
  double last = 0;
  for (double h : {4.0, 4.05, 4.1, 4.15}) {
    Layer(true);
    g->GLAText1(10, 10, h, h, 0, 0, u"■");
    const double d = Measure(Snapshot()).darkness;
    EXPECT_GT(d, last + 0.5) << h;
    last = d;
  }
}

TEST_F(TextPixels, ColourCodesOverrideOneColourMode) {
  att.SetAttrCol(3, 0xFF0000FFu);
  att.SetAll1Color(true, 0xFF00FF00u);
  g->GLPenSet(0, 1, 1, 0);
  EXPECT_EQ(g->GLAText3(10, 10, 30, 10, 6, 6, 0, 0, u"", u"■^$3■"), 0);
  EXPECT_EQ(Px(65, 135), 0xFF00FF00u);  // centre of the first square
  EXPECT_EQ(Px(95, 135), 0xFF0000FFu);  // of the second
}

// The outline cache and the skipping of runs beyond the view change no pixel.
TEST_F(TextPixels, CacheAndCullingKeepThePixels) {
  auto draw = [&](double minX, double minY, double scale, bool on) {
    SetGlyphCache(on);
    MakeLayer(160, 120, minX, minY, scale);
    g->CullTexts = on;
    const std::u16string_view texts[] = {u"漢字かな", u"AB^!cd", u"図面^$2寸法", u"R12.5",
                                         u"^u2乗^n○"};
    const std::u16string_view fonts[] = {u"ＭＳ ゴシック", u"@ＭＳ 明朝", u"Arial"};
    for (int i = 0; i < 120; ++i) {
      const double x = (i * 37) % 200 - 60, y = (i * 53) % 160 - 40;
      const double a = i * 0.7, h = 2 + i % 7, w = (i % 5 == 0 ? -1 : 1) * (1.5 + i % 4);
      g->GLPenSet(0, 1 + i % 8, 1, 0);
      g->GLAText3(x, y, x + std::cos(a), y + std::sin(a), h, w, (i % 3) * 0.3, i % 4,
                  fonts[i % 3], texts[i % 5]);
    }
    canvas->EndScene();
    return img.copy();
  };
  const double views[][3] = {{-60, -40, 1}, {0, 0, 3}, {-20, 10, 0.4}, {30, 20, 8}};
  for (const auto& v : views) EXPECT_EQ(draw(v[0], v[1], v[2], true), draw(v[0], v[1], v[2], false));
  SetGlyphCache(true);
}

}  // namespace
}  // namespace zv::test
