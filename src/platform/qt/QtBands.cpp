#include "platform/qt/QtBands.h"

#include <algorithm>

namespace zv {
namespace {

// Bands of about this many rows: more bands than threads keep every thread
// busy to the end, fewer keep down the calls drawn in more than one band.
constexpr int kBandRows = 64;
constexpr int kMaxBands = 32;

}  // namespace

std::vector<BandRows> ImageBands(int height) {
  const int n = std::clamp((height + kBandRows - 1) / kBandRows, 1, kMaxBands);
  std::vector<BandRows> bands;
  for (int i = 0; i < n; ++i)
    bands.push_back({int(int64_t(height) * i / n), int(int64_t(height) * (i + 1) / n)});
  return bands;
}

QtBandRaster::Band::Band(uchar* bits, const QImage& whole, BandRows r, QtCanvas::Options options)
    : rows(r),
      image(bits + r.top * whole.bytesPerLine(), whole.width(), r.bottom - r.top,
            whole.bytesPerLine(), whole.format()),
      canvas(image, options, QPoint(0, r.top)) {}

QtBandRaster::QtBandRaster(QImage& image, WorkerPool& pool, QtCanvas::Options options)
    : pool_(pool) {
  if (image.isNull()) return;
  uchar* bits = image.bits();  // detached here, on this thread
  for (BandRows rows : ImageBands(image.height()))
    bands_.push_back(std::make_unique<Band>(bits, image, rows, options));
}

QtBandRaster::~QtBandRaster() { Wait(); }

void QtBandRaster::Add(std::shared_ptr<const DisplayList> list) {
  std::lock_guard lock(mutex_);
  for (auto& band : bands_) {
    band->lists.push_back(list);
    if (band->queued) continue;
    band->queued = true;
    pool_.Post(group_, [this, b = band.get()] { Drain(*b); });
  }
}

void QtBandRaster::Wait() { pool_.Wait(group_); }

void QtBandRaster::Drain(Band& band) {
  for (;;) {
    std::shared_ptr<const DisplayList> list;
    {
      std::lock_guard lock(mutex_);
      if (band.lists.empty()) {
        band.queued = false;
        return;
      }
      list = std::move(band.lists.front());
      band.lists.pop_front();
    }
    list->Replay(band.canvas, float(band.rows.top), float(band.rows.bottom));
  }
}

}  // namespace zv
