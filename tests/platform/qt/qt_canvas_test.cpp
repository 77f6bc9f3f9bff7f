/*
 * Tests for QtCanvas drawing into a 60 x 60 premultiplied image, checked pixel by pixel. The
 * fixture starts each test aliased, cleared to white and inside a scene. At and CountNot call
 * Flush before they read, so drawing the canvas still holds reaches the image first. Later tests
 * check the matrix, bitmaps and text. The last compares images drawn under several
 * QtCanvas::Options and expects them to be identical.
 */
#include "platform/qt/QtCanvas.h"

#include <QFontDatabase>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace zv {
namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kBlue = 0xFF0000FF;

// Round caps on a solid pen; every other field keeps Stroke's default.
Stroke Pen(Argb c, float w) {
  Stroke s;
  s.color = c;
  s.thickness = w;
  s.cap = StrokeCap::Round;
  return s;
}

class QtCanvasTest : public ::testing::Test {
 protected:
  // img is declared before canvas, so it is built before canvas is constructed from it; swapping
  // the two lines would hand canvas an image not yet built.
  QImage img{60, 60, QImage::Format_ARGB32_Premultiplied};
  QtCanvas canvas{img};

  // Tests that need to be outside a scene call EndScene first.
  void SetUp() override {
    canvas.SetAntialiasing(false);
    canvas.Clear(kWhite);
    canvas.BeginScene();
  }
  Argb At(int x, int y) {
    canvas.Flush();
    return img.pixel(x, y);
  }
  int CountNot(Argb bg) {
    canvas.Flush();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != bg;
    return n;
  }
};

TEST_F(QtCanvasTest, LinesUseTheStrokeAndKeepItAcrossScenes) {
  canvas.EndScene();
  canvas.SetStroke(Pen(kRed, 3));  // set outside a scene
  canvas.BeginScene();
  canvas.DrawLine({5, 20}, {50, 20});
  // A 3-pixel pen centred on y 20 covers rows 19 to 21, so row 23 stays white.
  EXPECT_EQ(At(30, 19), kRed);
  EXPECT_EQ(At(30, 21), kRed);
  EXPECT_EQ(At(30, 23), kWhite);
  canvas.EndScene();
  // Read without Flush: EndScene alone has put the line into the image.
  EXPECT_EQ(img.pixel(30, 20), kRed);
}

TEST_F(QtCanvasTest, ClearFillsTheWholeDeviceWhateverTheMatrix) {
  canvas.SetMatrix(Matrix::Scaling(0.1, 0.1));
  // At a 0.1 scale, a Clear that went through the matrix would reach only about 6 x 6 pixels; (59,
  // 59) shows it covers the device.
  canvas.Clear(kBlue);
  EXPECT_EQ(At(59, 59), kBlue);
  EXPECT_EQ(canvas.GetMatrix(), Matrix::Scaling(0.1, 0.1));
}

TEST_F(QtCanvasTest, OutlinesAreNeverFilled) {
  canvas.SetStroke(Pen(kRed, 1));
  canvas.SetFill({BrushKind::Solid, kBlue});
  canvas.DrawRect({10, 10, 40, 40}, 0, 0);
  canvas.DrawEllipse({12, 12, 38, 38});
  canvas.DrawRect({45, 45, 55, 55}, 3, 3);
  EXPECT_EQ(At(10, 25), kRed);
  EXPECT_EQ(At(25, 25), kWhite);
  EXPECT_EQ(At(50, 50), kWhite);
  EXPECT_EQ(CountNot(kWhite) > 0, true);
  // Read straight from img, since CountNot has just flushed.
  EXPECT_EQ(img.pixel(25, 25), kWhite);
}

TEST_F(QtCanvasTest, PolygonsFillWithTheWindingRuleAndNoOutline) {
  canvas.SetStroke(Pen(kRed, 5));
  canvas.SetFill({BrushKind::Solid, kBlue});
  // A square walked twice: odd-even would leave it empty.
  const PointF sq[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10},
                       {50, 10}, {50, 50}, {10, 50}};
  canvas.FillPolygon(sq);
  EXPECT_EQ(At(30, 30), kBlue);
  EXPECT_EQ(At(10, 30), kBlue);  // the edge is fill, not the red stroke
  EXPECT_EQ(At(8, 30), kWhite);
}

TEST_F(QtCanvasTest, ArcsRunCounterClockwiseOnTheScreen) {
  canvas.SetStroke(Pen(kRed, 3));
  // From 0 through 90 degrees about (30, 30) at radius 20, the middle of the sweep is about (44.1,
  // 15.9), up and right.
  canvas.DrawArc({30, 30}, {20, 20}, 0, 90);
  EXPECT_EQ(At(44, 16), kRed);   // 45 degrees up and right
  EXPECT_EQ(At(44, 44), kWhite); // down and right is not swept
}

TEST_F(QtCanvasTest, AChainIsOpenUnlessItRepeatsItsStart) {
  canvas.SetStroke(Pen(kRed, 1));
  const PointF chain[] = {{10, 10}, {50, 10}, {50, 50}};
  canvas.DrawPolyline(chain);
  EXPECT_EQ(At(50, 30), kRed);
  EXPECT_EQ(At(30, 30), kWhite);  // no closing diagonal
}

TEST_F(QtCanvasTest, ADotIsOnePixelInTheBrushColourAndLeavesTheStroke) {
  canvas.SetStroke(Pen(kRed, 9));
  // 20.3 and 30.6 both fall in pixel (20, 30), so the dot is one pixel and the 9-wide pen is not
  // used.
  canvas.DrawLine({20.3f, 30.6f}, {21.3f, 30.6f}, StrokeBrush{kBlue, 1});
  EXPECT_EQ(CountNot(kWhite), 1);
  EXPECT_EQ(At(20, 30), kBlue);
  EXPECT_EQ(canvas.GetStroke().color, kRed);
}

TEST_F(QtCanvasTest, NonFiniteAndFarAwayInputDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  canvas.SetStroke(Pen(kRed, 1));
  canvas.SetFill({BrushKind::Solid, kRed});
  canvas.DrawLine({nan, 1}, {10, 10});
  canvas.DrawLine({1, 1}, {inf, 10}, StrokeBrush{kRed, 1});
  // In float, 1e30f + 1 rounds back to 1e30f, so this segment is also degenerate.
  canvas.DrawLine({1e30f, 1}, {1e30f + 1, 1}, StrokeBrush{kRed, 1});
  const PointF tri[] = {{0, 0}, {nan, 50}, {50, 50}};
  canvas.FillPolygon(tri);
  canvas.DrawPolyline(tri);
  canvas.DrawRect({0, 0, inf, 5}, 0, 0);
  EXPECT_EQ(CountNot(kWhite), 0);
}

TEST_F(QtCanvasTest, DrawingOutsideASceneIsIgnored) {
  canvas.EndScene();
  canvas.SetStroke(Pen(kRed, 3));
  canvas.DrawLine({5, 20}, {50, 20});
  EXPECT_EQ(img.pixel(30, 20), kWhite);
}

TEST_F(QtCanvasTest, MultiplyAppliesTheCurrentMatrixFirst) {
  canvas.SetMatrix(Matrix::Translation(10, 0));
  canvas.MultiplyMatrix(Matrix::Rotation(std::numbers::pi / 2));  // quarter turn clockwise
  // Translate first: (1, 0) goes to (11, 0), then turns to (0, 11); the other order would give
  // (10, 1).
  const PointF p = canvas.GetMatrix().Map({1, 0});
  EXPECT_NEAR(p.x, 0.0, 1e-6);
  EXPECT_NEAR(p.y, 11.0, 1e-6);
  canvas.SetStroke(Pen(kRed, 1));
  canvas.DrawLine({1, 0}, {40, 0});  // lands on x = 0, y 11..50
  EXPECT_EQ(At(0, 30), kRed);
}

// The pixels go into the caller's vector, which each test keeps alongside the Bitmap.
Bitmap Quadrants(std::vector<uint32_t>& px) {  // 2 x 2: red, green / blue, yellow
  px = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  return Bitmap{2, 2, px, nullptr};
}

TEST_F(QtCanvasTest, BitmapsDrawTheSourcePartIntoTheDestination) {
  std::vector<uint32_t> px;
  const Bitmap bmp = Quadrants(px);
  // Each source pixel spreads over a 10 x 10 block, so (12, 12) is red and (28, 28) yellow.
  canvas.DrawBitmap(bmp, {0, 0, 2, 2}, {10, 10, 30, 30}, 1.0f, false);
  EXPECT_EQ(At(12, 12), 0xFFFF0000u);
  EXPECT_EQ(At(28, 28), 0xFFFFFF00u);
  // Only the bottom row of the source lies on the bitmap: it is drawn at the
  // same scale, in the lower half of the destination.
  canvas.Clear(kWhite);
  canvas.DrawBitmap(bmp, {0, 1, 2, 3}, {10, 10, 30, 30}, 1.0f, false);
  // Source row 1 spans y 1 to 2, which at 10 px per unit lands on y 10 to 20; y 20 to 30 maps past
  // the bitmap and stays white.
  EXPECT_EQ(At(12, 15), 0xFF0000FFu);
  EXPECT_EQ(At(12, 25), kWhite);
}

TEST_F(QtCanvasTest, HugeBitmapDestinationsAreCutToTheDevice) {
  std::vector<uint32_t> px;
  const Bitmap bmp = Quadrants(px);
  // A 3e7 px square whose bottom-right quadrant covers the device.
  canvas.DrawBitmap(bmp, {0, 0, 2, 2}, {-2e7f, -2e7f, 1e7f, 1e7f}, 1.0f, true);
  EXPECT_EQ(At(30, 30), 0xFFFFFF00u);
  canvas.Clear(kWhite);
  // This destination is about 2e7 wide, so its halves meet near -1e7; (10, 10) lies in the
  // bottom-right quadrant, and (40, 40) lies past the destination.
  canvas.DrawBitmap(bmp, {0, 0, 2, 2}, {-2e7f, -2e7f, 30, 30}, 1.0f, false);
  EXPECT_EQ(At(10, 10), 0xFFFFFF00u);
  EXPECT_EQ(At(40, 40), kWhite);
}

TEST_F(QtCanvasTest, TextIsFilledWithTheFillColourAndNotClipped) {
  ASSERT_TRUE(QFontDatabase::hasFamily("IPAGothic"));
  canvas.SetStroke(Pen(kRed, 1));
  canvas.SetFill({BrushKind::Solid, kBlue});
  canvas.SetFont({u"IPAGothic", 40.0f, 0});
  canvas.FillText({28, 10, 32, 50}, u"\u25A0");  // a square far wider than its box
  int blue = 0, red = 0, outside = 0;
  canvas.Flush();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      blue += img.pixel(x, y) == kBlue;
      red += img.pixel(x, y) == kRed;
      // Counts blue pixels more than two pixels beyond the 28 to 32 box, which shows the glyph is
      // not clipped to the box.
      outside += img.pixel(x, y) == kBlue && (x < 26 || x > 33);
    }
  EXPECT_GT(blue, 400);
  EXPECT_EQ(red, 0);
  EXPECT_GT(outside, 200);
}

// The switches change speed only: a mix of lines, dots, chains, fills and
// state changes gives the same pixels with every switch on and off, with
// and without antialiasing (where overlapping wide lines drawn in one call
// would be covered once instead of blended twice).
QImage DrawMix(QtCanvas::Options opt, bool antialiasing = false) {
  QImage img(120, 90, QImage::Format_ARGB32_Premultiplied);
  QtCanvas c(img, opt);
  c.SetAntialiasing(antialiasing);
  c.BeginScene();
  c.Clear(kWhite);
  // Fixed seed: every call draws the same sequence, so images from different options can be
  // compared.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-10, 130), w(1, 4);
  const Argb colours[] = {kRed, kBlue, 0xFF00C000};
  for (int i = 0; i < 3000; ++i) {
    // The colour changes every 37 iterations, cycling through the three.
    const Argb col = colours[(i / 37) % 3];
    const PointF a{x(rng), x(rng) * 0.75f}, b{x(rng), x(rng) * 0.75f};
    // i % 11 picks the call: 0 a new pen of width 1 to 4, 1 a dot, 2 a fill, 3 a triangle, 4 the
    // same stroke set again, and the rest a line or a dot.
    switch (i % 11) {
      case 0: c.SetStroke(Pen(col, std::round(w(rng)))); break;
      case 1: c.DrawLine(a, {a.x + 1, a.y}, StrokeBrush{col, 1}); break;
      case 2: c.SetFill({BrushKind::Solid, col}); break;
      case 3: {
        const PointF tri[] = {a, b, {a.x, b.y}};
        // One triangle in seven is filled; the rest are drawn as open chains.
        if (i % 7 == 0) c.FillPolygon(tri); else c.DrawPolyline(tri);
        break;
      }
      case 4: c.SetStroke(c.GetStroke()); break;
      default:
        if (i % 3) c.DrawLine(a, b); else c.DrawLine(a, {a.x + 1, a.y}, StrokeBrush{col, 1});
    }
  }
  c.EndScene();
  return img;
}

TEST(QtCanvasSwitches, ElisionAndBatchingKeepEveryPixel) {
  for (const bool aa : {false, true}) {
    // The image from default options is the reference, and QImage equality makes the comparison
    // pixel exact.
    const QImage all = DrawMix({}, aa);
    EXPECT_EQ(all, DrawMix({false, false, false}, aa)) << aa;
    EXPECT_EQ(all, DrawMix({true, false, true}, aa)) << aa;
    EXPECT_EQ(all, DrawMix({false, true, false}, aa)) << aa;
  }
}

}  // namespace
}  // namespace zv
