// Drawing text entities: GLAText3 through the QPainter canvas (glyph outline
// cache on and off), beside bare QPainter drawing the same strings whole,
// and beside texts that lie beyond the view.
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zv;

// One text to draw: its start point, its angle a in radians, its height h in drawing units and its
// string.
struct TextEntity {
  double x, y, a, h;
  std::u16string s;
};

// 2000 texts of drawing sizes over a 1000 × 800 view at 1 pixel per unit.
std::vector<TextEntity> Scene() {
  const std::u16string texts[] = {u"図面の寸法", u"1,234.5", u"平面図 S=1/100", u"ＲＣ造 ２階建",
                                  u"W1800×H2100", u"^u2乗のある文字"};
  std::vector<TextEntity> out;
  for (int i = 0; i < 2000; ++i)
    out.push_back({double((i * 137) % 950), double((i * 71) % 780),
                   i % 10 == 0 ? 1.5707963267948966 : 0.0, 6.0 + i % 9, texts[i % 6]});
  return out;
}

// Sets the shared view globals so that one unit is one pixel over a 1000 × 800 window with its
// lower left corner at (minX, minY).
void SetViewport(double minX, double minY) {
  ViewScale = 1;
  ViewW = 1000;
  ViewH = 800;
  ViewMinX = minX;
  ViewMinY = minY;
  ViewMaxX = minX + 1000;
  ViewMaxY = minY + 800;
}

void DrawScene(benchmark::State& state, bool cache, double minX) {
  QImage img(1000, 800, QImage::Format_ARGB32_Premultiplied);
  TgraAttribute att;
  GAtt = &att;
  SetGlyphCache(cache);
  // With minX 5000 the view spans x 5000..6000, so every text, starting below x 950, lies left of
  // it.
  SetViewport(minX, 0);
  const std::vector<TextEntity> scene = Scene();
  for (auto _ : state) {
    QtCanvas canvas(img);
    canvas.BeginScene();
    TGraph g(&canvas);
    g.GCls(0xFFFFFFFF);
    for (const TextEntity& t : scene) {
      g.GLPenSet(0, 2, 1, 0);
      // The second point lies one unit along angle a from the start, which gives the text its
      // direction. Height and width are both h.
      g.GLAText3(t.x, t.y, t.x + std::cos(t.a), t.y + std::sin(t.a), t.h, t.h, 0.5, 0,
                 u"ＭＳ ゴシック", t.s);
    }
    canvas.EndScene();
  }
  GAtt = nullptr;
  // Turns the cache back on for the benchmarks that run later.
  SetGlyphCache(true);
  // Counts one item for each text drawn, so 2000 per iteration.
  state.SetItemsProcessed(state.iterations() * int64_t(scene.size()));
}

void BM_Texts(benchmark::State& state) { DrawScene(state, true, 0); }
void BM_TextsNoGlyphCache(benchmark::State& state) { DrawScene(state, false, 0); }
void BM_TextsBeyondView(benchmark::State& state) { DrawScene(state, true, 5000); }

// Baseline: the same strings drawn whole, one drawText each.
void BM_BareQPainterText(benchmark::State& state) {
  QImage img(1000, 800, QImage::Format_ARGB32_Premultiplied);
  const std::vector<TextEntity> scene = Scene();
  for (auto _ : state) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), Qt::white);
    for (const TextEntity& t : scene) {
      QFont f(QStringLiteral("IPAGothic"));
      f.setPixelSize(int(t.h));
      p.setFont(f);
      p.setPen(Qt::black);
      p.save();
      // Image rows grow downward, so y is flipped within the 800-pixel height.
      p.translate(t.x, 800 - t.y);
      // Converts radians to degrees, negated for the flipped y. For example, π/2 becomes −90°.
      p.rotate(-t.a * 57.29577951308232);
      p.drawText(QPointF(0, 0), QString::fromStdU16String(t.s));
      p.restore();
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(scene.size()));
}

BENCHMARK(BM_Texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsNoGlyphCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsBeyondView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainterText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QGuiApplication is built so that no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
