// The band raster against one pass: calls recorded into display lists (handed
// over in small pieces) and rasterised in bands on a worker pool give exactly
// the pixels a QPainter canvas draws straight into the whole image, for every
// kind of call, with and without antialiasing, under turned, scaled and
// mirrored matrices, on any number of threads. A band that fails stops the
// raster, and its exception comes out of Wait, never out of a destructor.
#include "platform/qt/QtBands.h"

#include "support/FailingPool.h"

#include <QFontDatabase>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv {
namespace {

constexpr int kW = 300, kH = 1000;  // 16 bands
constexpr Argb kWhite = 0xFFFFFFFF;

using Random = std::mt19937;
using Script = std::function<void(Canvas&, Random&)>;

float Uniform(Random& rng, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// A point anywhere over the image and a little beyond.
PointF Anywhere(Random& rng) { return {Uniform(rng, -20, kW + 20), Uniform(rng, -20, kH + 20)}; }

Argb Colour(Random& rng) {
  static const Argb colours[] = {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFF00A000, 0xFFFF00FF};
  return colours[rng() % std::size(colours)];
}

Stroke AnyStroke(Random& rng) {
  static const float widths[] = {0.0f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f};
  Stroke s;
  s.color = Colour(rng);
  s.thickness = widths[rng() % std::size(widths)];
  s.cap = rng() % 2 ? StrokeCap::Round : StrokeCap::Flat;
  s.join = StrokeJoin(rng() % 3);
  s.dash = rng() % 4 ? StrokeDash::Solid : StrokeDash(rng() % 5);
  return s;
}

// n calls of one kind, each in a stroke and fill of its own.
Script Each(int n, std::function<void(Canvas&, Random&)> call) {
  return [n, call](Canvas& c, Random& rng) {
    for (int i = 0; i < n; ++i) {
      c.SetStroke(AnyStroke(rng));
      c.SetFill({BrushKind::Solid, Colour(rng)});
      call(c, rng);
    }
  };
}

RectF Box(Random& rng, float size) {
  const PointF a = Anywhere(rng);
  return {a.x, a.y, a.x + Uniform(rng, -size, size), a.y + Uniform(rng, -size, size)};
}

const std::vector<uint32_t>& Pixels() {  // 7 x 5, every pixel another colour
  static const std::vector<uint32_t> px = [] {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < 35; ++i) v.push_back(0xFF000000u | (i * 0x070B13u));
    return v;
  }();
  return px;
}

// Smoothly, as the drawing draws images.
void AnyBitmap(Canvas& c, Random& rng, RectF dst) {
  const Bitmap bmp{7, 5, Pixels(), nullptr};
  const RectF src{Uniform(rng, -1, 3), Uniform(rng, -1, 2), Uniform(rng, 4, 8), Uniform(rng, 3, 6)};
  const float opacity = rng() % 3 ? 1.0f : Uniform(rng, 0.2f, 0.9f);
  c.DrawBitmap(bmp, src, dst, opacity, true);
}

struct Case {
  const char* name;
  Script draw;
  // The most a channel may differ with antialiasing. Qt fills an image's
  // outline by its antialiasing rasteriser, which covers an edge pixel on
  // the first row of a band a level differently, and steps its source
  // position along each span from where the span starts, so that a blend of
  // source pixels (most of all in a turned image) may come out a level or
  // two off.
  int antialiasedSlack = 0;
};

const Case kCases[] = {
    {"a long thin diagonal",
     [](Canvas& c, Random&) {
       c.SetStroke({});
       c.DrawLine({3, 2}, {kW - 7, kH - 3});
       c.DrawLine({kW - 2, 5}, {1.5f, kH - 0.5f});
     }},
    {"lines", Each(300, [](Canvas& c, Random& rng) { c.DrawLine(Anywhere(rng), Anywhere(rng)); })},
    {"short lines across band edges",
     Each(400,
          [](Canvas& c, Random& rng) {
            const float y = float(ImageBands(kH)[rng() % 16].top) + Uniform(rng, -3, 3);
            const float x = Uniform(rng, 0, kW);
            c.DrawLine({x, y}, {x + Uniform(rng, -40, 40), y + Uniform(rng, -6, 6)});
          })},
    {"markers",
     [](Canvas& c, Random& rng) {
       for (int i = 0; i < 600; ++i) {
         const PointF a = Anywhere(rng);
         c.DrawLine(a, {a.x + 1, a.y}, StrokeBrush{Colour(rng), float(1 + rng() % 3)});
       }
     }},
    {"rectangles", Each(80, [](Canvas& c, Random& rng) {
       c.DrawRect(Box(rng, 120), Uniform(rng, -2, 8), Uniform(rng, -2, 8));
     })},
    {"ellipses", Each(80, [](Canvas& c, Random& rng) { c.DrawEllipse(Box(rng, 200)); })},
    {"arcs", Each(120, [](Canvas& c, Random& rng) {
       c.DrawArc(Anywhere(rng), {Uniform(rng, 0.5f, 300), Uniform(rng, 0.5f, 300)},
                 Uniform(rng, -360, 360), Uniform(rng, -400, 400));
     })},
    {"polylines", Each(60, [](Canvas& c, Random& rng) {
       std::vector<PointF> pts(2 + rng() % 8);
       for (PointF& p : pts) p = Anywhere(rng);
       c.DrawPolyline(pts);
     })},
    {"solids", Each(60, [](Canvas& c, Random& rng) {
       std::vector<PointF> pts(3 + rng() % 6);
       for (PointF& p : pts) p = Anywhere(rng);
       c.FillPolygon(pts);
     })},
    {"texts", Each(80, [](Canvas& c, Random& rng) {
       static const std::u16string texts[] = {u"文字", u"Ab", u"\u25A0\u25A0", u"寸法 123"};
       c.SetFont({u"IPAGothic", Uniform(rng, 6, 60), int32_t(rng() % 4)});
       c.FillText(Box(rng, 80), texts[rng() % std::size(texts)]);
     })},
    {"images", Each(40, [](Canvas& c, Random& rng) { AnyBitmap(c, rng, Box(rng, 300)); }), 2},
    {"huge images", Each(4, [](Canvas& c, Random& rng) {
       const PointF a = Anywhere(rng);
       AnyBitmap(c, rng, {-2e4f, -3e4f, a.x, a.y});
     }), 2},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The matrices the calls are drawn in: none, a fraction of a pixel off, and
// turned and scaled about the middle, one of them mirrored.
const Matrix kMatrices[] = {
    {},
    Matrix::Translation(0.37, 0.61),
    Matrix::Translation(-kW / 2.0, -kH / 2.0) * Matrix::Rotation(0.3) *
        Matrix::Scaling(1.3, 0.9) * Matrix::Translation(kW / 2.0, kH / 2.0),
    Matrix::Translation(-kW / 2.0, -kH / 2.0) * Matrix::Scaling(-0.7, 1.1) *
        Matrix::Rotation(-1.2) * Matrix::Translation(kW / 2.0, kH / 2.0),
};

void Run(Canvas& c, const Script& draw, bool antialiasing, const Matrix& m) {
  c.SetAntialiasing(antialiasing);
  c.Clear(kWhite);
  c.BeginScene();
  c.SetMatrix(m);
  Random rng(11);
  draw(c, rng);
  c.EndScene();
}

QImage OnePass(const Script& draw, bool antialiasing, const Matrix& m) {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  QtCanvas c(img);
  Run(c, draw, antialiasing, m);
  return img;
}

QImage InBands(const Script& draw, bool antialiasing, const Matrix& m, WorkerPool& pool) {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  QtBandRaster raster(img, pool);
  const auto add = [&raster](DisplayList l) {
    raster.Add(std::make_shared<const DisplayList>(std::move(l)));
  };
  ListCanvas c(ImageBands(kH), 2048, add);
  Run(c, draw, antialiasing, m);
  add(c.Take());
  raster.Wait();
  return img;
}

struct Difference {
  int pixels = 0;
  int most = 0;  // in a channel
  QPoint first;
};

Difference Compare(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (p == q) continue;
      if (d.pixels++ == 0) d.first = {x, y};
      for (int shift : {0, 8, 16, 24})
        d.most = std::max(d.most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  return d;
}

std::ostream& operator<<(std::ostream& out, const Difference& d) {
  return out << d.pixels << " pixels differ, by up to " << d.most << ", the first at ("
             << d.first.x() << ", " << d.first.y() << ")";
}

class BandsAgainstOnePass : public ::testing::TestWithParam<Case> {};

TEST_P(BandsAgainstOnePass, GiveTheSamePixels) {
  ASSERT_TRUE(QFontDatabase::hasFamily("IPAGothic"));
  static WorkerPool none(0), three(3);
  const Case& c = GetParam();
  for (const bool aa : {false, true})
    for (size_t m = 0; m < std::size(kMatrices); ++m) {
      SCOPED_TRACE(std::string(aa ? "antialiased" : "aliased") + ", matrix " + std::to_string(m));
      const QImage want = OnePass(c.draw, aa, kMatrices[m]);
      for (WorkerPool* pool : {&none, &three}) {
        const Difference d = Compare(InBands(c.draw, aa, kMatrices[m], *pool), want);
        EXPECT_LE(d.most, aa ? c.antialiasedSlack : 0) << d;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfCall, BandsAgainstOnePass, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A list of lines across the whole image at rows ys, for every band.
std::shared_ptr<const DisplayList> Across(std::initializer_list<float> ys) {
  ListCanvas c(ImageBands(kH), 0, nullptr);
  c.SetAntialiasing(false);
  c.BeginScene();
  for (float y : ys) c.DrawLine({0, y}, {kW, y});
  c.EndScene();
  return std::make_shared<const DisplayList>(c.Take());
}

TEST(QtBandRaster, ABandsFailureComesOutOfWaitOnceAndTheImageKeepsWhatWasDrawn) {
  for (unsigned threads : {0u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    test::FailingPool pool(threads, 1);  // band 1, rows 62 to 124
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    img.fill(kWhite);
    {
      QtBandRaster raster(img, pool);
      raster.Add(Across({30.5f, 100.5f}));
      EXPECT_THROW(raster.Wait(), std::runtime_error);
      raster.Wait();  // reported once
      raster.Add(Across({900.5f}));
    }  // the destructor waits and throws nothing
    EXPECT_EQ(img.pixel(10, 30), 0xFF000000u);
    EXPECT_EQ(img.pixel(10, 100), kWhite);
    WorkerPool fine(threads);
    QtBandRaster again(img, fine);
    again.Add(Across({100.5f}));
    again.Wait();
    EXPECT_EQ(img.pixel(10, 100), 0xFF000000u);
  }
}

TEST(QtBandRaster, ABandThatThrowsWhileDrawingStopsTheRaster) {
  // A list recorded for one band holds nothing for the others: drawing it
  // into band 1 throws. In order on one thread, band 0 draws both lists,
  // band 1 fails, and the bands below draw nothing more.
  WorkerPool none(0);
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  img.fill(0xFF00FF00);
  QtBandRaster raster(img, none);
  ListCanvas whole;
  whole.SetAntialiasing(false);
  whole.Clear(kWhite);
  whole.BeginScene();
  whole.DrawLine({0, 10.5f}, {kW, 10.5f});
  whole.EndScene();
  raster.Add(std::make_shared<const DisplayList>(whole.Take()));
  raster.Add(Across({20.5f}));
  EXPECT_THROW(raster.Wait(), std::out_of_range);
  EXPECT_EQ(img.pixel(5, 5), kWhite);
  EXPECT_EQ(img.pixel(5, 10), 0xFF000000u);
  EXPECT_EQ(img.pixel(5, 20), 0xFF000000u);
  EXPECT_EQ(img.pixel(5, kH / 2), 0xFF00FF00u);
}

}  // namespace
}  // namespace zv
