// The full draw and the paper zoom for the further document kinds that the
// first layer can show: a JWS part (kind 4) and a JWC drawing (kind 1), each
// read into the window's own document and chosen by hand, as nothing in the
// window loads them. Each is drawn into layer 1 once drawing 1 holds
// anything, layer 2 stays the background, and the paper zoom shows the
// part's own rectangle or the JWC paper from the origin.
#include "ViewerHarness.h"

#include "support/JwcBuilder.h"
#include "support/JwsBuilder.h"

#include <algorithm>

using zv::test::Drawing;
using zv::test::Line;
using zv::test::View;
using zv::test::Viewer;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

bool Uniform(const QImage& im, QRgb c) {
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (im.pixel(x, y) != c) return false;
  return true;
}

// Whether the layer has ink (anything but white) within two pixels of the
// drawing point.
bool InkAt(const Viewer& v, int layer, double x, double y) {
  const QPoint q = Viewer::PixelOf(x, y).toPoint();
  const QImage& im = v.Layer(layer);
  for (int py = q.y() - 2; py <= q.y() + 2; ++py)
    for (int px = q.x() - 2; px <= q.x() + 2; ++px)
      if (im.valid(px, py) && im.pixel(px, py) != kWhite) return true;
  return false;
}

// The view the paper zoom gives for the rectangle (x1, y1)-(x2, y2).
View PaperView(double x1, double y1, double x2, double y2) {
  const double w = std::abs(x2 - x1) * 1.05, h = std::abs(y2 - y1) * 1.05;
  const double s = std::min(zv::ViewW / w, zv::ViewH / h);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  return {cx - zv::ViewW / 2 / s, cy - zv::ViewH / 2 / s, cx + zv::ViewW / 2 / s,
          cy + zv::ViewH / 2 / s, s};
}

// Drawing 1: vertical lines at x = -150 and 150, so that the fitted view
// shows (-150, -60)-(150, 60); drawing 2: a vertical line at x = 120.
// None crosses y = 40 between x = -100 and 100, where the other documents
// draw.
void LoadBothDrawings(Viewer& v) {
  auto d1 = Drawing();
  d1.line(Line(-150, -60, -150, 60)).line(Line(150, -60, 150, 60));
  auto d2 = Drawing();
  d2.line(Line(120, -60, 120, 60));
  v.Choose(1, v.Save(QStringLiteral("d1.jww"), d1));
  v.Choose(2, v.Save(QStringLiteral("d2.jww"), d2));
  QCOMPARE(v.form->JwType, 3);
}

// A right drag down and to the left: the paper zoom.
void PaperZoom(Viewer& v) {
  v.Drag(Qt::RightButton, QPointF(200, 50), QPointF(100, 120));
}

}  // namespace

class FurtherKindsTest : public QObject {
  Q_OBJECT
 private slots:
  void jwsPartInLayer1WithItsPaper();
  void jwcDrawingInLayer1WithItsPaper();
  void nothingDrawnWhileDrawing1IsEmpty();
};

void FurtherKindsTest::jwsPartInLayer1WithItsPaper() {
  Viewer v;
  LoadBothDrawings(v);
  zv::test::JwsBuilder part(700);
  part.header.hd.BasePoint_x = 0;
  part.header.hd.BasePoint_y = 0;
  part.header.hd.Mx1 = -80;
  part.header.hd.My1 = -20;
  part.header.hd.Mx2 = 120;
  part.header.hd.My2 = 100;
  part.objects.line(Line(-50, 40, 50, 40));
  QVERIFY(zv::JwsData->ReadFromMemory(part.build()));
  v.form->JwType = 4;

  v.form->dispDraw();
  QVERIFY(InkAt(v, 1, 0, 40));        // the part's line
  QVERIFY(InkAt(v, 1, 5 / zv::ViewScale, 0));  // its base-point mark, 5 pixels round
  QVERIFY(!InkAt(v, 1, -150, -30));   // drawing 1 is not drawn
  QVERIFY(Uniform(v.Layer(2), kWhite));  // drawing 2 is not drawn

  PaperZoom(v);
  QCOMPARE_VIEW(View::Now(), PaperView(-80, -20, 120, 100));
  QVERIFY(InkAt(v, 1, 0, 40));
  QVERIFY(Uniform(v.Layer(2), kWhite));
}

void FurtherKindsTest::jwcDrawingInLayer1WithItsPaper() {
  Viewer v;
  LoadBothDrawings(v);
  zv::test::JwcBuilder jwc;
  jwc.field(2, 11, "4");  // A4: 297 x 210
  jwc.line({10, 40, 90, 40});
  QVERIFY(zv::JwcData->ReadFromMemory(jwc.build()));
  QCOMPARE(zv::JwcData->Enthd.psize, 4);
  const zv::TEntJwcLine& line = zv::JwcData->EntLine.at(0);
  v.form->JwType = 1;

  v.form->dispDraw();
  const double mx = (line.x1 + line.x2) / 2, my = (line.y1 + line.y2) / 2;
  QVERIFY(InkAt(v, 1, mx, my));
  QVERIFY(!InkAt(v, 1, -150, -30));
  QVERIFY(Uniform(v.Layer(2), kWhite));

  PaperZoom(v);
  QCOMPARE_VIEW(View::Now(), PaperView(0, 0, 297, 210));
  QVERIFY(InkAt(v, 1, mx, my));
}

// Whether a layer is drawn follows drawing 1, whatever kind layer 1 shows.
void FurtherKindsTest::nothingDrawnWhileDrawing1IsEmpty() {
  Viewer v;
  zv::test::JwsBuilder part(700);
  part.objects.line(Line(-50, 40, 50, 40));
  QVERIFY(zv::JwsData->ReadFromMemory(part.build()));
  v.form->JwType = 4;
  v.form->dispDraw();
  QVERIFY(Uniform(v.Layer(1), kWhite));
  QVERIFY(Uniform(v.Layer(2), kWhite));
}

QTEST_MAIN(FurtherKindsTest)
#include "further_kinds_test.moc"
