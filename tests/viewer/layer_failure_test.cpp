// A full draw in which a band of a layer fails, or the recording of a layer
// runs out of memory, as the window's full draw goes: both layers drawn, then
// both finished. The failure comes out of
// FinishLayers to the caller once both layers are finished, not out of a
// destructor; the failing layer keeps what its other bands drew, the other
// layer is complete, and the next draw of the layer is whole.
#include "support/FailingPool.h"

#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "viewer/LayerDraw.h"
#include "viewer/PenConvert.h"

#include <QImage>
#include <QtTest>

#include <new>
#include <stdexcept>

namespace {

using namespace zv;

constexpr int kW = 200, kH = 1000;  // band 1 holds rows 62 to 124
constexpr QRgb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kGreen = 0xFF00FF00;

// Black lines across the layer on every tenth row.
void Lines(TLayerImage& layer) {
  const auto draw = [&layer] {
    for (int y = 0; y < kH; y += 10) layer.Canvas().DrawLine({0, y + 0.5f}, {kW, y + 0.5f});
  };
  DrawLayer(layer, true, draw, std::nullopt);
}

// A layer over green pixels, drawn without antialiasing.
std::unique_ptr<TLayerImage> Layer(WorkerPool& pool) {
  QImage green(kW, kH, QImage::Format_ARGB32_Premultiplied);
  green.fill(kGreen);
  auto layer = std::make_unique<TLayerImage>(green, &pool);
  layer->Canvas().SetAntialiasing(false);
  return layer;
}

}  // namespace

class LayerFailureTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    SetViewerDefaults(att_, 0);
    GAtt = &att_;
  }
  void cleanupTestCase() {
    delete Graph;
    Graph = nullptr;
    GAtt = nullptr;
  }

  void aFailingBandEndsTheFullDrawNotTheProgram() {
    QCOMPARE(att_.GetBackColor(), kWhite);
    test::FailingPool failing(3, 1);
    const auto one = Layer(failing), two = Layer(LayerPool());
    Lines(*one);
    Lines(*two);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FinishLayers(*one, *two));
    for (const QImage& im : {one->Image(), two->Image()}) {
      QCOMPARE(im.pixel(5, 30), kBlack);
      QCOMPARE(im.pixel(5, 35), kWhite);
      QCOMPARE(im.pixel(5, 900), kBlack);
    }
    QCOMPARE(one->Image().pixel(5, 100), kGreen);  // the failed band, as it was
    QCOMPARE(two->Image().pixel(5, 100), kBlack);

    Lines(*one);
    one->Finish();
    QCOMPARE(one->Image().pixel(5, 100), kBlack);
    QCOMPARE(one->Image().pixel(5, 105), kWhite);
  }

  // Memory running out while a layer is recorded ends the full draw the
  // same way: DrawLayer returns, and the failure comes out of FinishLayers;
  // what was drawn before it is on the layer.
  void aFailingRecordingEndsTheFullDrawNotTheProgram() {
    const auto one = Layer(LayerPool()), two = Layer(LayerPool());
    DrawLayer(*one, true, [&one] {
      one->Canvas().DrawLine({0, 30.5f}, {kW, 30.5f});
      throw std::bad_alloc();
    }, std::nullopt);
    Lines(*two);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, FinishLayers(*one, *two));
    QCOMPARE(one->Image().pixel(5, 30), kBlack);
    QCOMPARE(one->Image().pixel(5, 40), kWhite);
    QCOMPARE(two->Image().pixel(5, 40), kBlack);

    Lines(*one);
    one->Finish();
    QCOMPARE(one->Image().pixel(5, 40), kBlack);
  }

 private:
  TgraAttribute att_;
};

QTEST_MAIN(LayerFailureTest)
#include "layer_failure_test.moc"
