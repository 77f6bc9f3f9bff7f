// Every speed switch of the drawing path changes no pixel: generated floor
// plans (every kind of object, line types, texts, a carried image, nested,
// turned, scaled and mirrored blocks) and deeply nested blocks, loaded and
// set up as the window does, drawn at many random views with all switches
// on and with all of them off, must give identical layer images, with and
// without antialiasing.
// First: the builder has a member named emit, which Qt's headers define away.
#include "support/JwwPlan.h"
#include "support/TempDir.h"

#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/PenConvert.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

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

// A drawing read from memory with its carried files in a folder of its own,
// its pens, line types and layers in the attribute table, its extent known.
struct Loaded {
  test::TempDir images;
  TJwwData doc;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;

  Loaded(const test::JwwBuilder& b, TgraAttribute& att) {
    doc.BindImageFolder = images.folder();
    doc.BindImageExp = true;
    const bool read = doc.ReadFromMemory(b.build());
    QVERIFY2(read, doc.LastLoad.message.c_str());
    TPenSwitches sw;
    JwwFileColorSet(att, doc, sw);
    JwwFileLtypeSet(att, doc, sw);
    doc.SetGAttLayer();
    doc.GetMinMaxZahyo();
    minX = ZahyoMinX, minY = ZahyoMinY, maxX = ZahyoMaxX, maxY = ZahyoMaxY;
  }
};

// Every switch of the drawing path at once: culling of objects and nodes,
// of curves, the curve caches, quick chains, pen and state elision, line
// and dot batching, the glyph and image caches.
QImage Draw(TJwwData& doc, TgraAttribute& att, bool on, bool antialiasing) {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  QtCanvas canvas(img, QtCanvas::Options{on, on, on});
  canvas.SetAntialiasing(antialiasing);
  TGraph g(&canvas);
  g.CullShapes = g.CacheCurves = g.QuickChains = g.SkipSamePen = on;
  doc.CullOutside = on;
  SetGlyphCache(on);
  InstallQtImageDecoder().SetEnabled(on);
  Graph = &g;
  canvas.BeginScene();
  g.GCls(att.GetBackColor());
  canvas.EndScene();
  att.SetAll1Color(false);
  canvas.BeginScene();
  doc.GLDrawALL();
  canvas.EndScene();
  Graph = nullptr;
  return img;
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
// and a little beyond.
void CompareAtViews(Loaded& d, TgraAttribute& att, uint32_t seed, int views) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double w = std::max(d.maxX - d.minX, 1e-9), h = std::max(d.maxY - d.minY, 1e-9);
  int inked = 0;
  for (int v = 0; v < views; ++v) {
    ViewW = kW, ViewH = kH;
    ViewScale = std::min(kW / w, kH / h) * 0.9 * std::exp(unit(rng) * std::log(200.0));
    const double cx = d.minX - 0.1 * w + unit(rng) * 1.2 * w;
    const double cy = d.minY - 0.1 * h + unit(rng) * 1.2 * h;
    ViewMinX = cx - kW / 2.0 / ViewScale, ViewMaxX = cx + kW / 2.0 / ViewScale;
    ViewMinY = cy - kH / 2.0 / ViewScale, ViewMaxY = cy + kH / 2.0 / ViewScale;
    const bool aa = v % 3 != 2;
    const QImage on = Draw(d.doc, att, true, aa), off = Draw(d.doc, att, false, aa);
    QVERIFY2(on == off, qPrintable(QStringLiteral("view %1 (scale %2, centre %3, %4): %5")
                                       .arg(v).arg(ViewScale).arg(cx).arg(cy)
                                       .arg(Difference(on, off))));
    inked += Inked(on, att.GetBackColor());
  }
  QVERIFY2(inked >= views / 4, "many views show something of the drawing");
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
  }
  void cleanupTestCase() {
    SetGlyphCache(true);
    InstallQtImageDecoder().SetEnabled(true);
    GAtt = nullptr;
  }

  void floorPlansDrawTheSame() {
    test::JwwBuilder b(test::kPlanVersion);
    test::BuildPlan(b, 1200, 7, Png());
    Loaded d(b, att_);
    CompareAtViews(d, att_, 1, 60);
  }

  void deepBlocksDrawTheSame() {
    test::JwwBuilder b(test::kPlanVersion);
    test::BuildDeep(b, 3000, 3, 7);
    Loaded d(b, att_);
    CompareAtViews(d, att_, 2, 40);
  }

 private:
  TgraAttribute att_;
};

QTEST_MAIN(SpeedSwitchesTest)
#include "speed_switches_test.moc"
