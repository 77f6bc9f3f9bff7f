// Drawing both layers (a full draw), the repaint from the stored copies, the
// colour lists and the opacity sliders.
#include "kernel/UnitVal.h"
#include "viewer/Unit1.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTime>

#include <exception>
#include <new>

namespace zv {

namespace {

std::optional<uint32_t> ListColour(const TColorComboBox& list) {
  return OneColour(list.currentIndex() >= 0 ? list.currentText().toStdU16String() : u"",
                   list.Color());
}

// Whether a drawing holds any object or block definition.
bool Holds(const TJwwData* d) { return d && (d->Enthd.n1 > 0 || d->Enthd.n2 > 0); }

// A full draw's elapsed time as hours, minutes and seconds.
QString ElapsedText(qint64 ms) {
  return QStringLiteral("描画完了：") + QTime(0, 0).addMSecs(ms).toString(QStringLiteral("H:mm:ss"));
}

// Why a full draw stopped, on the log; nothing when even that cannot be had.
void SayDrawingStopped(const std::exception_ptr& failure) noexcept {
  try {
    qWarning().noquote() << "zemlovar: the drawing stopped:" << FailureText(failure).c_str();
  } catch (...) {
  }
}

}  // namespace

void TForm1::dispDraw() {
  if (closed_) return;
  QElapsedTimer clock;
  clock.start();
  Selection1->hide();
  try {
    NewLayerImages(false);
    // Drawing 2 is drawn while the bands of drawing 1 are rasterised.
    // Whether a layer is drawn at all follows the JWW document of its row,
    // whatever kind of document the first layer then shows.
    DrawLayer(*Layout1->Layer(), Holds(JwwData1), [this] { DrawDocument1(); },
              ListColour(*ColorComboBox1));
    DrawLayer(*Layout2->Layer(), Holds(JwwData2),
              [this] { if (JwType == 3) JwwData2->GLDrawALL(); }, ListColour(*ColorComboBox2));
    FinishLayers(*Layout1->Layer(), *Layout2->Layer());
  } catch (...) {  // the layers keep what was drawn (memory ran out, say)
    SayDrawingStopped(std::current_exception());
  }
  const qint64 elapsed = clock.elapsed();
  // Snapshots: the images share their pixels until either is painted on.
  RepBmp1 = im1();
  RepBmp2 = im2();
  Label2->setText(ElapsedText(elapsed));
  Layout1->update();
}

// The first layer shows the document of the kind loaded last: a JWW
// drawing, or a JWC drawing, JWK symbol or JWS part.
void TForm1::DrawDocument1() const {
  switch (JwType) {
    case 1: JwcData->GLDrawALL(); break;
    case 2: JwkData->GLDrawALL(); break;
    case 3: JwwData1->GLDrawALL(); break;
    case 4: JwsData->GLDrawALL(); break;
    default: break;
  }
}

// New layer images the size of the view; from the stored copies on white,
// or left for a full draw, which says it stopped when memory runs out. Both
// are made before either is shown, so that when one cannot be had the view
// keeps both layers it showed: for a full draw the last good view, from the
// copies what was there until the next paint.
void TForm1::NewLayerImages(bool fromCopies) {
  try {
    std::unique_ptr<TLayerImage> layers[2];
    const QImage* copies[2] = {&RepBmp1, &RepBmp2};
    for (int n = 0; n < 2; ++n) {
      layers[n] = std::make_unique<TLayerImage>(ViewW, ViewH, Antialiasing,
                                                ParallelDraw ? &LayerPool() : nullptr);
      if (fromCopies) {
        QPainter p(&layers[n]->Image());
        p.fillRect(layers[n]->Image().rect(), Qt::white);
        if (!copies[n]->isNull()) p.drawImage(0, 0, *copies[n]);
      }
    }
    Layout1->SetLayer(std::move(layers[0]));
    Layout2->SetLayer(std::move(layers[1]));
  } catch (const std::bad_alloc&) {
    if (!fromCopies) throw;
  }
}

// The drawing area is about to be painted. When its size is not the size of
// the layer images (or there are none yet), the view window follows the new
// size from its top-left corner at the same scale and the layer images are
// made anew from the stored copies; the uncovered part stays white until the
// next full draw. Nothing is drawn anew, and during a left drag nothing
// changes. Rebuilding only on a change of size keeps a paint from causing
// another.
void TForm1::Layout1Paint() {
  if (closed_ || !WrkBmp.isNull()) return;
  const QSize area = Layout1->size();
  if (!im1().isNull() && !im2().isNull() && im1().size() == area && im2().size() == area) return;
  if (area.isEmpty()) return;
  ViewW = area.width();
  ViewH = area.height();
  ViewMaxX = ViewMinX + ViewW / ViewScale;
  ViewMinY = ViewMaxY - ViewH / ViewScale;
  NewLayerImages(true);
}

void TForm1::ColorComboBox1ClosePopup() {
  if (Idle()) dispDraw();
}

void TForm1::SmallScrollBar1Change() { Layout1->SetOpacity(SmallScrollBar1->Value()); }

void TForm1::SmallScrollBar2Change() { Layout2->SetOpacity(SmallScrollBar2->Value()); }

}  // namespace zv
