// Display lists rasterised into an image in horizontal bands on a worker
// pool: each band is drawn by a QPainter canvas of its own, on a QImage over
// the pixels of the whole image clipped to the band's rows, with the band's
// calls of each list, list after list. The lists must be recorded with the
// bands of ImageBands of the image's height. Every call is drawn with the
// same coordinates as in one pass over the whole image, so the bands give
// the one-pass pixels. The bands share no pixel, so the threads need no
// locking, and a band's pixels depend neither on the thread that draws it
// nor on the order in which the bands are drawn.
#pragma once

#include "platform/DisplayList.h"
#include "platform/WorkerPool.h"
#include "platform/qt/QtCanvas.h"

#include <QImage>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

class QtBandRaster {
 public:
  // image (premultiplied ARGB) must outlive the raster, and nothing else may
  // touch it until Wait has returned.
  QtBandRaster(QImage& image, WorkerPool& pool, QtCanvas::Options options = {});
  // Waits; a failure nobody waited for is dropped.
  ~QtBandRaster();
  QtBandRaster(const QtBandRaster&) = delete;
  QtBandRaster& operator=(const QtBandRaster&) = delete;

  // Queues list to be drawn over what the lists queued before drew;
  // returns at once. When memory runs out it throws, and the raster stops.
  void Add(std::shared_ptr<const DisplayList> list);
  // Returns once every list queued is drawn. When drawing a band threw, the
  // raster stops (the image keeps what was drawn, nothing more is drawn)
  // and Wait throws that exception, once.
  void Wait();

 private:
  struct Band {
    Band(uchar* bits, const QImage& image, size_t index, BandRows rows, QtCanvas::Options options);
    size_t index;  // in the lists
    QImage image;  // over the pixels of the whole image
    QtCanvas canvas;
    std::deque<std::shared_ptr<const DisplayList>> lists;  // waiting
    bool queued = false;  // a task of the pool drains lists
    bool inScene = false;  // the canvas's scene stays open until Wait
  };
  // Adds list to every band's lists; answers the tasks for the bands that
  // had none.
  std::vector<std::function<void()>> Queue(const std::shared_ptr<const DisplayList>& list);
  void Drain(Band& band);

  WorkerPool& pool_;
  WorkerGroup group_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Band>> bands_;
  bool failed_ = false;  // a band threw: the lists are dropped
};

}  // namespace zv
