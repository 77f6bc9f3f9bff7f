// The two layer images of a comparison and how they are shown: each drawing
// is drawn by the current renderer Graph into an image of its own, cleared to
// the attribute table's background, in its pen colours or in one colour; the
// two images are then blended over a white base, drawing 2 above drawing 1,
// each at its own opacity. The window and zv-render both go through here.
//
// A layer is drawn in one of two ways. By default its canvas records the
// calls into display lists, which are rasterised in horizontal bands on a
// pool of worker threads while the calling thread goes on drawing (the rest
// of the drawing, the other layer); the image is complete once Finish
// returns, and Image waits for that. Without a pool the canvas draws
// straight into the image, in one pass on the calling thread. Both ways give
// the same pixels, on any number of threads.
#pragma once

#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "platform/DisplayList.h"
#include "platform/WorkerPool.h"
#include "platform/qt/QtBands.h"
#include "platform/qt/QtCanvas.h"

#include <QImage>
#include <QPainter>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zv {

// The pool that rasterises the layers: a thread for each core but one,
// as the drawing thread helps once it waits, unless SetLayerPoolThreads
// set another number before its first use.
WorkerPool& LayerPool();
unsigned LayerPoolThreads();
void SetLayerPoolThreads(unsigned threads);

// A layer image and the canvas that draws on it. The canvas holds on to the
// image, so a layer image never moves: keep it behind a pointer. The first
// layer image fixes the C library's heap trimming, so that the memory of a
// process drawing again and again stays flat.
class TLayerImage {
 public:
  // w x h pixels, each rounded to the nearest whole number (at least 1);
  // rasterised in bands on pool, or in one pass when pool is null, by
  // QPainter canvases with the options. Throws std::bad_alloc when the
  // image cannot be had (so does the other constructor for a null image).
  TLayerImage(double w, double h, bool antialiasing, WorkerPool* pool = &LayerPool(),
              QtCanvas::Options options = {});
  explicit TLayerImage(QImage image, WorkerPool* pool = &LayerPool(), QtCanvas::Options options = {});
  ~TLayerImage();
  TLayerImage(const TLayerImage&) = delete;
  TLayerImage& operator=(const TLayerImage&) = delete;

  // The image with everything drawn so far (after Finish, which may throw).
  QImage& Image();
  zv::Canvas& Canvas();
  // Starts rasterising what was drawn and is not yet on its way; returns
  // at once.
  void Rasterise();
  // Rasterises what is left and waits until the image is complete. When a
  // band failed, the rasterising stopped there: the image keeps what was
  // drawn, and Finish throws the band's exception (once; the layer can be
  // drawn on again). So it does for a failure handed to Fail.
  void Finish();
  // A failure of the drawing on the canvas, for Finish to throw (the first
  // one handed in); what was drawn before it is still rasterised.
  void Fail(std::exception_ptr failure) noexcept;

 private:
  void Rasterise(DisplayList list);

  QImage image_;
  WorkerPool* pool_;
  QtCanvas::Options options_;
  QtCanvas direct_;
  ListCanvas list_;
  std::unique_ptr<QtBandRaster> raster_;  // while rasterising
  std::exception_ptr failure_;            // handed to Fail
};

// A view window in drawing units with its scale in pixels per drawing unit.
struct TViewBox {
  double minX, minY, maxX, maxY, scale;
};

// The window's whole-drawing view of a w x h pixel area: the drawing extent
// (ZahyoMin/Max) fills 90 % of the tighter direction, times bai, centred
// and moved by (px, py) pixels.
TViewBox FitExtentView(double w, double h, double bai = 1.0, double px = 0.0, double py = 0.0);

// Replaces Graph by a renderer bound to the layer's canvas (it stays bound
// there) and fills the layer with the background colour. When doc holds any
// object or block definition, the layer's one-colour mode is set (nothing:
// the drawing's own pens) and the drawing is drawn at the current view.
// Returns when the renderer is done; the rasterising may still go on (see
// TLayerImage::Finish). Never throws: a failure of the drawing (memory
// running out, say) is handed to DrawingFailed (which ends a tool), ends
// the drawing, and Finish throws it.
void DrawLayer(TLayerImage& layer, TJwwData* doc, std::optional<uint32_t> oneColour);
void DrawLayer(TLayerImage& layer, TJwsData* doc, std::optional<uint32_t> oneColour);
// The same for a document of any kind: draw paints it when it holds anything
// (filled).
void DrawLayer(TLayerImage& layer, bool filled, const std::function<void()>& draw,
               std::optional<uint32_t> oneColour);

// Finishes both layers, also when the first fails; then throws the first
// failure.
void FinishLayers(TLayerImage& layer1, TLayerImage& layer2);
// The text of a failure caught while drawing, for a warning.
std::string FailureText(const std::exception_ptr& failure);

// The white base, then layer 1 at opacity o1, then layer 2 at opacity o2, in
// the painter's rectangle area. A null image is no layer. The picture of its
// own throws std::bad_alloc when it cannot be had.
void ComposeLayers(QPainter& p, const QRect& area, const QImage& im1, double o1,
                   const QImage& im2, double o2);
QImage ComposeLayers(const QImage& im1, double o1, const QImage& im2, double o2);

}  // namespace zv
