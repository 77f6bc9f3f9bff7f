// Fixture of the renderer's pixel tests: a TGraph on a QtCanvas on an
// offscreen QImage, antialiasing off, cleared to white.
#pragma once

#include "../graph_view.h"
#include "kernel/GraUnit.h"
#include "platform/qt/QtCanvas.h"

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kBlack = 0xFF000000;

class GraphPixels : public ::testing::Test {
 protected:
  ScopedAtt scoped;
  TgraAttribute& att = scoped.att;
  QImage img;
  std::unique_ptr<QtCanvas> canvas;
  std::unique_ptr<TGraph> g;

  void SetUp() override { MakeLayer(100, 100, 0.0, 0.0, 1.0); }

  // A new layer image of w × h pixels showing the view from (minX, minY).
  void MakeLayer(int w, int h, double minX, double minY, double scale,
                 QtCanvas::Options opt = {}) {
    g.reset();
    canvas.reset();
    img = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas = std::make_unique<QtCanvas>(img, opt);
    canvas->SetAntialiasing(false);
    canvas->BeginScene();
    g = std::make_unique<TGraph>(canvas.get());
    g->GCls(kWhite);
    SetView(minX, minY, scale, w, h);
  }
  Argb Px(int x, int y) {
    canvas->Flush();
    return img.pixel(x, y);
  }
  // Pixels of colour c in r (inclusive corners).
  int Count(QRect r, Argb c) {
    canvas->Flush();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += img.valid(x, y) && img.pixel(x, y) == c;
    return n;
  }
  int CountNot(QRect r, Argb c) { return r.width() * r.height() - Count(r, c); }
  QImage Snapshot() {
    canvas->Flush();
    return img.copy();
  }
};

}  // namespace zv::test
