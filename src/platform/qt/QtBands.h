// Display lists rasterised into an image in horizontal bands on a worker
// pool: each band is a QImage over its own rows of the image, drawn by a
// QPainter canvas of its own with the calls of each list that may ink those
// rows, list after list. The bands share no pixel, so the threads need no
// locking, and a band's pixels depend neither on the thread that draws it
// nor on the order in which the bands are drawn.
#pragma once

#include "platform/DisplayList.h"
#include "platform/WorkerPool.h"
#include "platform/qt/QtCanvas.h"

#include <QImage>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

// The rows [top, bottom) of each band of an image of that height, top to
// bottom. They depend on the height alone, so a view always draws the same
// way.
struct BandRows {
  int top = 0;
  int bottom = 0;
};
std::vector<BandRows> ImageBands(int height);

class QtBandRaster {
 public:
  // image (premultiplied ARGB) must outlive the raster, and nothing else may
  // touch it until Wait has returned.
  QtBandRaster(QImage& image, WorkerPool& pool, QtCanvas::Options options = {});
  ~QtBandRaster();  // waits
  QtBandRaster(const QtBandRaster&) = delete;
  QtBandRaster& operator=(const QtBandRaster&) = delete;

  // Queues list to be drawn over what the lists queued before drew;
  // returns at once.
  void Add(std::shared_ptr<const DisplayList> list);
  // Returns once every list queued is drawn.
  void Wait();

 private:
  struct Band {
    Band(uchar* bits, const QImage& image, BandRows rows, QtCanvas::Options options);
    BandRows rows;
    QImage image;  // over the rows of the whole image
    QtCanvas canvas;
    std::deque<std::shared_ptr<const DisplayList>> lists;  // waiting
    bool queued = false;  // a task of the pool drains lists
  };
  void Drain(Band& band);

  WorkerPool& pool_;
  WorkerGroup group_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Band>> bands_;
};

}  // namespace zv
