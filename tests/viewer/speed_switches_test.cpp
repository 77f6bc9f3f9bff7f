// The speed switches of the drawing path, on drawings loaded and set up as
// the window does (generated floor plans with every kind of object, line
// types, texts, a carried image, nested, turned, scaled and mirrored blocks;
// deeply nested blocks; the real drawing) at many random views, with and
// without antialiasing:
// - every switch of the renderer and canvas changes no pixel, whether the
//   layer is rasterised in bands or in one pass;
// - the bands give the same pixels on any number of threads as one after
//   another on one thread;
// - the bands give exactly the pixels of one pass, with and without
//   antialiasing.
// First: the builder has a member named emit, which Qt's headers define away.
#include "support/JwwPlan.h"
#include "support/TempDir.h"

#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/LayerDraw.h"
#include "viewer/PenConvert.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace zv;

constexpr int kW = 320, kH = 240;

std::vector<uint8_t> Png() {
  QImage img(8, 6, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(30 * x, 40 * y, 200));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return {bytes.begin(), bytes.end()};
}

// A drawing with its carried files in a folder of its own, its pens, line
// types and layers in the attribute table, its extent known.
struct Loaded {
  test::TempDir images;
  TJwwData doc;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;

  explicit Loaded(const test::JwwBuilder& b) {
    Prepare();
    const bool read = doc.ReadFromMemory(b.build());
    QVERIFY2(read, doc.LastLoad.message.c_str());
    Extent();
  }
  explicit Loaded(const std::filesystem::path& file) {
    Prepare();
    const bool read = doc.FileIn(FromPath(file));
    QVERIFY2(read, doc.LastLoad.message.c_str());
    doc.BindImageExplode();
    Extent();
  }
  // Its pens, line types and layers into the attribute table, as when it
  // was loaded last.
  void MakeCurrent(TgraAttribute& att) {
    TPenSwitches sw;
    JwwFileColorSet(att, doc, sw);
    JwwFileLtypeSet(att, doc, sw);
    doc.SetGAttLayer();
  }

 private:
  void Prepare() {
    doc.BindImageFolder = images.folder();
    doc.BindImageExp = true;
  }
  void Extent() {
    doc.GetMinMaxZahyo();
    minX = ZahyoMinX, minY = ZahyoMinY, maxX = ZahyoMaxX, maxY = ZahyoMaxY;
  }
};

// The layer as the window draws it, in bands on pool or in one pass (null),
// with every switch of the drawing path on or off: culling of objects and
// nodes, of curves, the curve caches, quick chains, pen and state elision,
// line and dot batching, the glyph and image caches.
QImage Draw(TJwwData& doc, TgraAttribute& att, bool on, bool antialiasing, WorkerPool* pool) {
  TLayerImage layer(kW, kH, antialiasing, pool, QtCanvas::Options{on, on, on});
  TGraph g(&layer.Canvas());
  g.CullShapes = g.CacheCurves = g.QuickChains = g.SkipSamePen = on;
  doc.CullOutside = on;
  SetGlyphCache(on);
  InstallQtImageDecoder().SetEnabled(on);
  Graph = &g;
  layer.Canvas().BeginScene();
  g.GCls(att.GetBackColor());
  layer.Canvas().EndScene();
  att.SetAll1Color(false);
  layer.Canvas().BeginScene();
  doc.GLDrawALL();
  layer.Canvas().EndScene();
  Graph = nullptr;
  return layer.Image();
}

QString Difference(const QImage& a, const QImage& b) {
  int n = 0, fx = -1, fy = -1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0) fx = x, fy = y;
  return QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(n).arg(fx).arg(fy);
}

bool Inked(const QImage& img, uint32_t background) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != background) return true;
  return false;
}

// Random views: from the whole drawing to 200 times closer, anywhere over it
// and a little beyond; every third without antialiasing.
class Views {
 public:
  Views(const Loaded& d, uint32_t seed) : d_(d), rng_(seed) {}
  // Sets the next view; answers its antialiasing.
  bool Next() {
    const double w = std::max(d_.maxX - d_.minX, 1e-9), h = std::max(d_.maxY - d_.minY, 1e-9);
    ViewW = kW, ViewH = kH;
    ViewScale = std::min(kW / w, kH / h) * 0.9 * std::exp(unit_(rng_) * std::log(200.0));
    const double cx = d_.minX - 0.1 * w + unit_(rng_) * 1.2 * w;
    const double cy = d_.minY - 0.1 * h + unit_(rng_) * 1.2 * h;
    ViewMinX = cx - kW / 2.0 / ViewScale, ViewMaxX = cx + kW / 2.0 / ViewScale;
    ViewMinY = cy - kH / 2.0 / ViewScale, ViewMaxY = cy + kH / 2.0 / ViewScale;
    return n_++ % 3 != 2;
  }
  QString Name() const {
    return QStringLiteral("view %1 (scale %2, centre %3, %4)")
        .arg(n_ - 1).arg(ViewScale).arg((ViewMinX + ViewMaxX) / 2).arg((ViewMinY + ViewMaxY) / 2);
  }

 private:
  const Loaded& d_;
  std::mt19937 rng_;
  std::uniform_real_distribution<double> unit_{0.0, 1.0};
  int n_ = 0;
};

void SwitchesChangeNothing(Loaded& d, TgraAttribute& att, uint32_t seed, int views) {
  Views view(d, seed);
  int inked = 0;
  for (int v = 0; v < views; ++v) {
    const bool aa = view.Next();
    for (WorkerPool* pool : {&LayerPool(), static_cast<WorkerPool*>(nullptr)}) {
      const QImage on = Draw(d.doc, att, true, aa, pool), off = Draw(d.doc, att, false, aa, pool);
      QVERIFY2(on == off, qPrintable(view.Name() + (pool ? " in bands: " : " in one pass: ") +
                                     Difference(on, off)));
      inked += pool && Inked(on, att.GetBackColor());
    }
  }
  QVERIFY2(inked >= views / 4, "many views show something of the drawing");
}

void ThreadsChangeNothing(Loaded& d, TgraAttribute& att, uint32_t seed, int views) {
  static WorkerPool none(0), one(1), three(3), eight(8);
  Views view(d, seed);
  for (int v = 0; v < views; ++v) {
    const bool aa = view.Next();
    const QImage inTurn = Draw(d.doc, att, true, aa, &none);
    for (WorkerPool* pool : {&one, &three, &eight}) {
      const QImage got = Draw(d.doc, att, true, aa, pool);
      QVERIFY2(got == inTurn, qPrintable(view.Name() + ": " + Difference(inTurn, got)));
    }
  }
}

// The test's own folder for the pictures of a failure.
const test::TempDir& Output() {
  static const test::TempDir dir;
  return dir;
}

// Saves both pictures into the test's folder; answers where they went.
QString Saved(const QImage& bands, const QImage& onePass) {
  static int n = 0;
  const std::filesystem::path base = Output().path() / std::to_string(n++);
  const QString a = QString::fromStdString(base.string() + "-bands.png");
  const QString b = QString::fromStdString(base.string() + "-onepass.png");
  bands.save(a);
  onePass.save(b);
  return QStringLiteral(" (pictures: %1, %2)").arg(a, b);
}

void BandsDrawAsOnePass(Loaded& d, TgraAttribute& att, uint32_t seed, int views) {
  Views view(d, seed);
  for (int v = 0; v < views; ++v) {
    view.Next();
    for (const bool aa : {true, false}) {
      const QImage bands = Draw(d.doc, att, true, aa, &LayerPool());
      const QImage onePass = Draw(d.doc, att, true, aa, nullptr);
      if (bands == onePass) continue;
      QFAIL(qPrintable(view.Name() + (aa ? " antialiased: " : " aliased: ") +
                       Difference(bands, onePass) + Saved(bands, onePass)));
    }
  }
}

}  // namespace

class SpeedSwitchesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    InitSharedStateStartValues(kW, kH);
    JWW_def_init();
    SetViewerDefaults(att_, 0);
    GAtt = &att_;
    InstallQtImageDecoder();
    test::JwwBuilder plan(test::kPlanVersion), deep(test::kPlanVersion);
    test::BuildPlan(plan, 1200, 7, Png());
    test::BuildDeep(deep, 3000, 3, 7);
    plan_ = std::make_unique<Loaded>(plan);
    deep_ = std::make_unique<Loaded>(deep);
    const std::filesystem::path sample = std::filesystem::path(ZV_FIXTURES_DIR) / "jww" / "sample.jww";
    if (std::filesystem::exists(sample)) sample_ = std::make_unique<Loaded>(sample);
  }
  void cleanupTestCase() {
    SetGlyphCache(true);
    InstallQtImageDecoder().SetEnabled(true);
    GAtt = nullptr;
  }

  void floorPlansDrawTheSame() { Run(SwitchesChangeNothing, plan_.get(), 1, 60); }
  void deepBlocksDrawTheSame() { Run(SwitchesChangeNothing, deep_.get(), 2, 40); }
  void realDrawingDrawsTheSame() { Run(SwitchesChangeNothing, sample_.get(), 3, 20); }

  void bandsDrawTheSameOnAnyNumberOfThreads() {
    Run(ThreadsChangeNothing, plan_.get(), 4, 20);
    Run(ThreadsChangeNothing, deep_.get(), 5, 20);
    Run(ThreadsChangeNothing, sample_.get(), 6, 20);
  }

  void bandsDrawExactlyAsOnePass() {
    Run(BandsDrawAsOnePass, plan_.get(), 7, 30);
    Run(BandsDrawAsOnePass, deep_.get(), 8, 30);
    Run(BandsDrawAsOnePass, sample_.get(), 9, 30);
  }

 private:
  void Run(void (*check)(Loaded&, TgraAttribute&, uint32_t, int), Loaded* d, uint32_t seed,
           int views) {
    if (!d) QSKIP("no real drawing at " ZV_FIXTURES_DIR "/jww/sample.jww");
    d->MakeCurrent(att_);
    check(*d, att_, seed, views);
  }

  TgraAttribute att_;
  std::unique_ptr<Loaded> plan_, deep_, sample_;
};

QTEST_MAIN(SpeedSwitchesTest)
#include "speed_switches_test.moc"
