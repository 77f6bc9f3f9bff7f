// The real JWS parts drawn onto a QImage fitted to their extent, as the
// window would show them: each leaves ink, and the base point its red ring.
#include "../../kernel/graph_view.h"
#include "../jws_corpus.h"

#include "formats/JwsUnit.h"
#include "kernel/GraUnit.h"
#include "platform/qt/QtCanvas.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zv::test {
namespace {

constexpr int kSize = 300;

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }

// The part fitted into the image with a margin of a tenth.
QImage Render(const TJwsData& d) {
  ZahyoMinX = ZahyoMinY = -200;
  ZahyoMaxX = ZahyoMaxY = 200;
  d.GetMinMaxZahyo();
  const double w = std::max(ZahyoMaxX - ZahyoMinX, 1e-9), h = std::max(ZahyoMaxY - ZahyoMinY, 1e-9);
  const double scale = 0.9 * kSize / std::max(w, h);
  SetView((ZahyoMinX + ZahyoMaxX - kSize / scale) / 2, (ZahyoMinY + ZahyoMaxY - kSize / scale) / 2,
          scale, kSize, kSize);
  QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  QtCanvas canvas(img);
  canvas.SetAntialiasing(false);
  TGraph graph(&canvas);
  Graph = &graph;
  canvas.BeginScene();
  graph.GCls(GAtt->GetBackColor());
  d.GLDrawALL();
  canvas.EndScene();
  Graph = nullptr;
  return img;
}

TEST(JwsPixels, EveryPartShowsInkAndItsBasePoint) {
  ScopedAtt scoped;
  const auto files = JwsFixtures();
  if (files.empty()) GTEST_SKIP() << NoJwsFixtures();
  ASSERT_EQ(files.size(), 20u);
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    TJwsData d;
    ASSERT_TRUE(d.FileIn(U16(f)));
    d.SetGAttLayer();
    const QImage img = Render(d);
    int ink = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) ink += img.pixel(x, y) != 0xFFFFFFFFu && !IsRed(img.pixel(x, y));
    EXPECT_GT(ink, 50);
    const int bx = static_cast<int>((d.Enthd.BasePoint_x - ViewMinX) * ViewScale);
    const int by = static_cast<int>(kSize - (d.Enthd.BasePoint_y - ViewMinY) * ViewScale);
    int red = 0;
    for (int y = by - 7; y <= by + 7; ++y)
      for (int x = bx - 7; x <= bx + 7; ++x) red += img.valid(x, y) && IsRed(img.pixel(x, y));
    EXPECT_GE(red, 20);
  }
}

}  // namespace
}  // namespace zv::test
