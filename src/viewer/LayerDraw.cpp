#include "viewer/LayerDraw.h"

#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/DrawingFailure.h"
#include "platform/MemoryRoom.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <thread>
#include <utility>

namespace zv {

namespace {

// Lists of this size go to the bands while the drawing is recorded: small
// enough that the bands start early and little is left to draw when the
// drawing ends, large enough that waking the workers for each costs little.
constexpr size_t kListBytes = size_t(1) << 20;

int Pixels(double v) {
  return std::isfinite(v) ? static_cast<int>(std::clamp(std::nearbyint(v), 1.0, 32767.0)) : 1;
}

// The C library gives freed memory back to the system once more than its
// trim threshold lies free at the top of a heap. By default it raises that
// threshold itself after large blocks (layer images) are freed, and then
// keeps, draw after draw, what the display lists leave free in its heaps,
// or a layer image more or less. A fixed threshold gives that memory back; a
// pad of a few megabytes spares the heaps from shrinking and growing again
// all the time (the lists keep their own memory, see DisplayList.cpp). Set
// once, by the first layer image.
void KeepHeapsSmall() {
#ifdef __GLIBC__
  [[maybe_unused]] static const bool set =
      mallopt(M_TRIM_THRESHOLD, 128 << 10) == 1 && mallopt(M_TOP_PAD, 2 << 20) == 1;
#endif
}

// A layer image of w x h pixels; room for it is asked first, so that one too
// big for the memory left fails here and not inside Qt.
QImage NewImage(double w, double h) {
  const int pw = Pixels(w), ph = Pixels(h);
  NeedRoom(uint64_t(pw) * uint64_t(ph) * 4);
  return QImage(pw, ph, QImage::Format_ARGB32_Premultiplied);
}

unsigned layerThreads = std::max(1u, std::thread::hardware_concurrency()) - 1;

}  // namespace

unsigned LayerPoolThreads() { return layerThreads; }

void SetLayerPoolThreads(unsigned threads) { layerThreads = threads; }

WorkerPool& LayerPool() {
  static WorkerPool pool(layerThreads);
  return pool;
}

TLayerImage::TLayerImage(double w, double h, bool antialiasing, WorkerPool* pool,
                         QtCanvas::Options options)
    : TLayerImage(NewImage(w, h), pool, options) {
  Canvas().SetAntialiasing(antialiasing);
}

TLayerImage::TLayerImage(QImage image, WorkerPool* pool, QtCanvas::Options options)
    : image_(std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied)),
      pool_(pool),
      options_(options),
      direct_(image_, options),
      list_(ImageBands(image_.height()), kListBytes,
            [this](DisplayList list) { Rasterise(std::move(list)); }) {
  // QImage answers a null image when it cannot get its pixels.
  if (image_.isNull()) throw std::bad_alloc();
  KeepHeapsSmall();
}

TLayerImage::~TLayerImage() = default;

QImage& TLayerImage::Image() {
  Finish();
  return image_;
}

Canvas& TLayerImage::Canvas() {
  if (pool_) return list_;
  return direct_;
}

void TLayerImage::Rasterise(DisplayList list) {
  if (list.Empty()) return;
  // The bands are made anew after each Finish: meanwhile the image may have
  // been shared or painted on, and so have moved.
  if (!raster_) raster_ = std::make_unique<QtBandRaster>(image_, *pool_, options_);
  raster_->Add(std::make_shared<const DisplayList>(std::move(list)));
}

void TLayerImage::Rasterise() {
  if (pool_) Rasterise(list_.Take());
}

// The raster is waited for whatever failed, so that no band draws on the
// image once Finish has returned.
void TLayerImage::Finish() {
  std::exception_ptr failure = std::exchange(failure_, nullptr);
  try {
    Rasterise();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (const std::unique_ptr<QtBandRaster> raster = std::move(raster_)) {
    try {
      raster->Wait();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TLayerImage::Fail(std::exception_ptr failure) noexcept {
  if (!failure_) failure_ = std::move(failure);
  try {
    Canvas().EndScene();  // what was recorded is rasterised by Finish
  } catch (...) {  // the failure handed in is the one that counts
  }
}

TViewBox FitExtentView(double w, double h, double bai, double px, double py) {
  const double ew = std::max(std::abs(ZahyoMaxX - ZahyoMinX), 1e-12);
  const double eh = std::max(std::abs(ZahyoMaxY - ZahyoMinY), 1e-12);
  const double s = std::min(w / ew * 0.9, h / eh * 0.9) * bai;
  const double cx = (ZahyoMaxX + ZahyoMinX) / 2 + px / s, cy = (ZahyoMaxY + ZahyoMinY) / 2 + py / s;
  const double hw = w / 2 / s, hh = h / 2 / s;
  return {cx - hw, cy - hh, cx + hw, cy + hh, s};
}

namespace {

template <class Doc>
void DrawDocument(TLayerImage& layer, Doc* doc, std::optional<uint32_t> oneColour) {
  const bool filled = doc != nullptr && (doc->Enthd.n1 > 0 || doc->Enthd.n2 > 0);
  DrawLayer(layer, filled, [doc] { doc->GLDrawALL(); }, oneColour);
}

void DrawScenes(TLayerImage& layer, bool filled, const std::function<void()>& draw,
                std::optional<uint32_t> oneColour) {
  delete std::exchange(Graph, nullptr);
  Graph = new TGraph(&layer.Canvas());
  layer.Canvas().BeginScene();
  Graph->GCls(GAtt->GetBackColor());
  layer.Canvas().EndScene();
  if (filled) {
    if (oneColour)
      GAtt->SetAll1Color(true, *oneColour);
    else
      GAtt->SetAll1Color(false);
    layer.Canvas().BeginScene();
    draw();
    layer.Canvas().EndScene();
  }
  layer.Rasterise();
}

}  // namespace

void DrawLayer(TLayerImage& layer, TJwwData* doc, std::optional<uint32_t> oneColour) {
  DrawDocument(layer, doc, oneColour);
}

void DrawLayer(TLayerImage& layer, TJwsData* doc, std::optional<uint32_t> oneColour) {
  DrawDocument(layer, doc, oneColour);
}

void DrawLayer(TLayerImage& layer, bool filled, const std::function<void()>& draw,
               std::optional<uint32_t> oneColour) {
  try {
    DrawScenes(layer, filled, draw, oneColour);
  } catch (...) {
    DrawingFailed(std::current_exception());  // a tool ends here
    layer.Fail(std::current_exception());
  }
}

void FinishLayers(TLayerImage& layer1, TLayerImage& layer2) {
  std::exception_ptr failure;
  for (TLayerImage* layer : {&layer1, &layer2}) {
    try {
      layer->Finish();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown failure";
  }
}

void ComposeLayers(QPainter& p, const QRect& area, const QImage& im1, double o1,
                   const QImage& im2, double o2) {
  p.fillRect(area, Qt::white);
  const double opacity = p.opacity();
  for (auto [im, o] : {std::pair{&im1, o1}, std::pair{&im2, o2}}) {
    if (im->isNull()) continue;
    p.setOpacity(opacity * o);
    p.drawImage(area.topLeft(), *im);
  }
  p.setOpacity(opacity);
}

QImage ComposeLayers(const QImage& im1, double o1, const QImage& im2, double o2) {
  const QSize size = (im1.isNull() ? im2 : im1).size();
  NeedRoom(uint64_t(size.width()) * uint64_t(size.height()) * 4);
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) throw std::bad_alloc();
  QPainter p(&out);
  if (!p.isActive()) throw std::bad_alloc();
  ComposeLayers(p, out.rect(), im1, o1, im2, o2);
  p.end();
  return out;
}

}  // namespace zv
