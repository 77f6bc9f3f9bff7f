/*
 * Draws display lists into one image split into row bands. Each band has its own QImage over the
 * shared pixel buffer and a canvas clipped to its rows. Add appends each list to every band's
 * queue and posts a drain task only for bands without one, so one task at a time replays a band's
 * lists in order. Any failure sets failed_, which empties every queue and stops further posting.
 */
#include "platform/qt/QtBands.h"

#include "platform/DrawingFailure.h"

#include <new>

namespace zv {

QtBandRaster::Band::Band(uchar* bits, const QImage& whole, size_t i, BandRows r,
                         QtCanvas::Options options)
    : index(i),
      image(bits, whole.width(), whole.height(), whole.bytesPerLine(), whole.format()),
      canvas(image, options, QRect(0, r.top, whole.width(), r.bottom - r.top)) {}

QtBandRaster::QtBandRaster(QImage& image, WorkerPool& pool, QtCanvas::Options options)
    : pool_(pool) {
  if (image.isNull()) return;
  uchar* bits = image.bits();  // detached here, on this thread
  if (!bits) throw std::bad_alloc();  // the detach found no memory
  const std::vector<BandRows> rows = ImageBands(image.height());
  for (size_t i = 0; i < rows.size(); ++i)
    bands_.push_back(std::make_unique<Band>(bits, image, i, rows[i], options));
}

QtBandRaster::~QtBandRaster() {
  try {
    Wait();
  } catch (...) {  // the bands are idle; nothing may leave a destructor
  }
}

void QtBandRaster::Add(std::shared_ptr<const DisplayList> list) {
  try {
    pool_.Post(group_, Queue(list));
  } catch (...) {  // memory ran out: nothing more is drawn
    // Once failed_ is set, Queue posts nothing and running drains stop at their next list.
    std::lock_guard lock(mutex_);
    failed_ = true;
    throw;
  }
}

std::vector<std::function<void()>> QtBandRaster::Queue(
    const std::shared_ptr<const DisplayList>& list) {
  std::vector<std::function<void()>> tasks;
  std::lock_guard lock(mutex_);
  if (failed_) return tasks;
  for (auto& band : bands_) {
    band->lists.push_back(list);
    // A band whose task is posted or running takes the new list from its own queue, so each band
    // has at most one task.
    if (band->queued) continue;
    band->queued = true;
    tasks.push_back([this, b = band.get()] { Drain(*b); });
  }
  return tasks;
}

void QtBandRaster::Wait() {
  std::exception_ptr failure;
  try {
    pool_.Wait(group_);
  } catch (...) {
    failure = std::current_exception();
  }
  // Scenes are ended only after the group is done, when no task touches a canvas; this happens
  // even when a task threw.
  for (auto& band : bands_) {
    if (!band->inScene) continue;
    band->inScene = false;
    try {
      band->canvas.EndScene();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void QtBandRaster::Drain(Band& band) {
  for (;;) {
    std::shared_ptr<const DisplayList> list;
    {
      std::lock_guard lock(mutex_);
      // Resetting queued under the same lock Queue takes means a list added after this check gets
      // a new task rather than being stranded.
      if (band.lists.empty() || failed_) {
        band.lists.clear();
        band.queued = false;
        return;
      }
      list = std::move(band.lists.front());
      band.lists.pop_front();
    }
    try {
      if (!band.inScene) band.canvas.BeginScene(), band.inScene = true;
      list->Replay(band.canvas, band.index);
      band.canvas.Flush();  // each list ends its runs of lines: the same pixels on any thread
    } catch (...) {
      DrawingFailed(std::current_exception());  // a tool ends here
      std::lock_guard lock(mutex_);
      failed_ = true;
      band.lists.clear();
      band.queued = false;
      throw;  // to Wait, through the pool
    }
  }
}

}  // namespace zv
