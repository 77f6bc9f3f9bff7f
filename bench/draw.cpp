// Drawing the generated drawings as the window does (antialiased, pens and
// layers of the drawing, carried images unpacked): one layer through the
// renderer at the fitted view and zoomed in eight times, with every speed
// switch on and with all of them off, beside bare QPainter drawing the
// primitives that the renderer handed to its canvas at that view (recorded
// once, then replayed with the same pens, fills, fonts, matrices and
// antialiasing, runs of lines with one pen in one drawLines call where that
// gives the same pixels): the limit the renderer can approach.
#include "BenchDrawings.h"
#include "BenchTargets.h"

#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/TraceCanvas.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/PenConvert.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace zv;
namespace fs = std::filesystem;

using bench::Att;
using bench::Drawing;
using bench::SetSwitches;
constexpr int kW = bench::kW, kH = bench::kH;
constexpr double kZoom = 8.0;

// One full draw of the layer: cleared to the background, then the drawing.
void DrawLayer(TJwwData& doc, Canvas& canvas, bool fast) {
  TGraph g(&canvas);
  Graph = &g;
  SetSwitches(doc, g, fast);
  canvas.BeginScene();
  g.GCls(Att().GetBackColor());
  canvas.EndScene();
  Att().SetAll1Color(false);
  canvas.BeginScene();
  doc.GLDrawALL();
  canvas.EndScene();
  SetSwitches(doc, g, true);
  Graph = nullptr;
}

QtCanvas::Options CanvasOptions(bool fast) { return {fast, fast, fast}; }

void Renderer(benchmark::State& state, std::string name, double zoom, bool fast) {
  Drawing* d = bench::Prepare(name, zoom);
  if (!d) return state.SkipWithError("no drawing");
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QtCanvas canvas(img, CanvasOptions(fast));
    DrawLayer(d->doc, canvas, fast);
  }
}

void NoRaster(benchmark::State& state, std::string name, double zoom) {
  Drawing* d = bench::Prepare(name, zoom);
  if (!d) return state.SkipWithError("no drawing");
  for (auto _ : state) {
    NullCanvas canvas;  // the renderer's own work, without rasterising
    DrawLayer(d->doc, canvas, true);
  }
}

// --- Bare QPainter ------------------------------------------------------------------

// The recorded primitives, ready to hand to QPainter: every pen, brush,
// font and matrix made once, each primitive naming its own by number.
struct Scene {
  enum Kind { Line, Polyline, Polygon, Rect, Ellipse, Text, Bitmap };
  struct Prim {
    Kind kind = Line;
    int pen = 0, brush = 0, font = 0, matrix = 0;
    bool aa = true;
    int first = 0, count = 0;  // points
    QRectF rect, src;
    QString text;
    int image = -1;
    qreal opacity = 1;
    bool smooth = true;
  };
  std::vector<Prim> prims;
  std::vector<QPointF> points;
  std::vector<QPen> pens;
  std::vector<QColor> brushes;
  std::vector<QFont> fonts;
  std::vector<QTransform> matrices;
  std::vector<QImage> images;
  Argb background = 0;
};

template <class T, class K>
int Intern(std::vector<T>& table, std::map<K, int>& index, const K& key, const T& value) {
  auto [it, added] = index.try_emplace(key, int(table.size()));
  if (added) table.push_back(value);
  return it->second;
}

QRectF Rect(RectF r) {
  return QRectF(QPointF(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                QPointF(std::max(r.left, r.right), std::max(r.top, r.bottom)));
}

// What the renderer handed to the canvas for this drawing at this view.
Scene Record(TJwwData& doc) {
  TraceCanvas trace;
  DrawLayer(doc, trace, true);
  Scene s;
  s.background = Att().GetBackColor();
  std::map<std::tuple<uint32_t, float, int, int, int, int>, int> penIndex;
  std::map<uint32_t, int> brushIndex;
  std::map<std::tuple<std::u16string, float, int>, int> fontIndex;
  std::map<std::tuple<double, double, double, double, double, double>, int> matrixIndex;
  for (const TraceCall& c : trace.Drawings()) {
    Scene::Prim p;
    const CanvasState& st = c.state;
    Stroke stroke = st.stroke;
    if (c.op == TraceOp::DrawLineBrush) stroke = Stroke{BrushKind::Solid, c.brush.color, c.brush.thickness};
    p.pen = Intern(s.pens, penIndex,
                   std::tuple{stroke.color, stroke.thickness, int(stroke.kind), int(stroke.cap),
                              int(stroke.join), int(stroke.dash)},
                   PenOf(stroke));
    p.brush = Intern(s.brushes, brushIndex, st.fill.color, QColor::fromRgba(st.fill.color));
    const Matrix& m = st.matrix;
    p.matrix = Intern(s.matrices, matrixIndex, std::tuple{m.m11, m.m12, m.m21, m.m22, m.dx, m.dy},
                      QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy));
    p.aa = st.antialiasing;
    p.first = int(s.points.size());
    for (PointF q : c.points) s.points.emplace_back(q.x, q.y);
    p.count = int(c.points.size());
    p.rect = Rect(c.rect);
    switch (c.op) {
      case TraceOp::DrawLine:
      case TraceOp::DrawLineBrush: p.kind = Scene::Line; break;
      case TraceOp::DrawPolyline: p.kind = Scene::Polyline; break;
      case TraceOp::FillPolygon: p.kind = Scene::Polygon; break;
      case TraceOp::DrawRect: p.kind = Scene::Rect; break;
      case TraceOp::DrawEllipse: p.kind = Scene::Ellipse; break;
      case TraceOp::FillText: {
        p.kind = Scene::Text;
        p.text = QString::fromStdU16String(c.text);
        QFont f(ResolveFontFamily(st.font.family));
        f.setPixelSize(std::max(1, int(std::lround(st.font.size))));
        f.setBold(st.font.style & FontBold);
        f.setItalic(st.font.style & FontItalic);
        p.font = Intern(s.fonts, fontIndex, std::tuple{st.font.family, st.font.size, st.font.style}, f);
        break;
      }
      case TraceOp::DrawBitmap: {
        p.kind = Scene::Bitmap;
        p.src = Rect(c.src);
        p.opacity = c.values.at(0);
        p.smooth = c.values.at(1) != 0;
        p.image = int(s.images.size());
        // Pixels of the same size (the trace keeps no pixels).
        QImage img(int(c.values.at(2)), int(c.values.at(3)), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::gray);
        s.images.push_back(img);
        break;
      }
      default: continue;  // arcs: no drawing path uses them
    }
    s.prims.push_back(std::move(p));
  }
  return s;
}

// Draws the scene with QPainter, setting each pen, brush, font, matrix and
// hint only when it changes and drawing each run of lines with one pen in
// one call.
void Replay(const Scene& s, QImage& img) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(img.rect(), QColor::fromRgba(s.background));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Pens by number; kNoPen, and kTextPen + brush for the colour of a text.
  constexpr int kNoPen = -2, kTextPen = 1 << 20, kNoBrush = -2;
  int pen = -1, brush = -1, font = -1, matrix = -1;
  bool aa = true;
  std::vector<QLineF> run;
  auto flush = [&] {
    if (!run.empty()) p.drawLines(run.data(), int(run.size()));
    run.clear();
  };
  auto usePen = [&](int n, const auto& make) {
    if (n != pen) p.setPen(make()), pen = n;
  };
  auto useBrush = [&](int n) {
    if (n != brush) n == kNoBrush ? p.setBrush(Qt::NoBrush) : p.setBrush(s.brushes[n]), brush = n;
  };
  for (const Scene::Prim& q : s.prims) {
    // Runs only of pens the raster engine draws line by line anyway: a run
    // of wider antialiased lines would be stroked as one outline, which
    // covers overlaps once and gives other pixels.
    const QPen& qp = s.pens[q.pen];
    const bool batch = !q.aa || (qp.widthF() <= 1.0 && qp.style() == Qt::SolidLine &&
                                 s.matrices[q.matrix].isIdentity());
    if (q.kind != Scene::Line || !batch || q.pen != pen || q.matrix != matrix || q.aa != aa)
      flush();
    if (q.matrix != matrix) p.setWorldTransform(s.matrices[matrix = q.matrix]);
    if (q.aa != aa) p.setRenderHint(QPainter::Antialiasing, aa = q.aa);
    const QPointF* pts = s.points.data() + q.first;
    auto strokePen = [&] { return s.pens[q.pen]; };
    switch (q.kind) {
      case Scene::Line:
        usePen(q.pen, strokePen);
        run.emplace_back(pts[0], pts[1]);
        break;
      case Scene::Polyline:
      case Scene::Rect:
      case Scene::Ellipse:
        usePen(q.pen, strokePen);
        useBrush(kNoBrush);
        if (q.kind == Scene::Polyline) p.drawPolyline(pts, q.count);
        else if (q.kind == Scene::Rect) p.drawRect(q.rect);
        else p.drawEllipse(q.rect);
        break;
      case Scene::Polygon:
        usePen(kNoPen, [] { return QPen(Qt::NoPen); });
        useBrush(q.brush);
        p.drawPolygon(pts, q.count, Qt::WindingFill);
        break;
      case Scene::Text:
        if (q.font != font) p.setFont(s.fonts[font = q.font]);
        usePen(kTextPen + q.brush, [&] { return QPen(s.brushes[q.brush]); });
        p.drawText(q.rect, Qt::AlignCenter | Qt::TextDontClip, q.text);
        break;
      case Scene::Bitmap:
        p.setOpacity(q.opacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform, q.smooth);
        p.drawImage(q.rect, s.images[q.image], q.src);
        p.setOpacity(1);
        break;
    }
  }
  flush();
}

void Bare(benchmark::State& state, std::string name, double zoom) {
  Drawing* d = bench::Prepare(name, zoom);
  if (!d) return state.SkipWithError("no drawing");
  const Scene scene = Record(d->doc);
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) Replay(scene, img);
  state.counters["primitives"] = double(scene.prims.size());
}

// The renderer and the bare replay taken in turns, the fastest of each kept,
// so that both see the same moments of a shared machine.
void Paired(benchmark::State& state, std::string name, double zoom) {
  Drawing* d = bench::Prepare(name, zoom);
  if (!d) return state.SkipWithError("no drawing");
  const Scene scene = Record(d->doc);
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  using Clock = std::chrono::steady_clock;
  double ours = 1e300, bare = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      QtCanvas canvas(img, CanvasOptions(true));
      DrawLayer(d->doc, canvas, true);
    }
    const auto t1 = Clock::now();
    Replay(scene, img);
    const auto t2 = Clock::now();
    ours = std::min(ours, std::chrono::duration<double, std::milli>(t1 - t0).count());
    bare = std::min(bare, std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  state.counters["ours_ms"] = ours;
  state.counters["bare_ms"] = bare;
  state.counters["ratio"] = ours / bare;
}

// --- Registration and targets --------------------------------------------------

const char* const kDrawings[] = {"plan-100k", "plan-1m", "deep"};

void Register() {
  for (const char* name : kDrawings) {
    if (bench::DrawingFile(name).empty()) continue;
    const std::string n = name;
    for (const auto& [view, zoom] : {std::pair{"fit", 1.0}, std::pair{"zoom", kZoom}}) {
      const std::string v = "/" + n + "/" + view;
      bench::Repeat(benchmark::RegisterBenchmark(("draw" + v).c_str(), Renderer, n, zoom, true))
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      bench::Repeat(benchmark::RegisterBenchmark(("draw_unoptimised" + v).c_str(), Renderer, n, zoom, false), 1)
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      bench::Repeat(benchmark::RegisterBenchmark(("bare_qpainter" + v).c_str(), Bare, n, zoom))
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      bench::Repeat(benchmark::RegisterBenchmark(("draw_no_raster" + v).c_str(), NoRaster, n, zoom))
          ->Unit(benchmark::kMillisecond)->UseRealTime();
      benchmark::RegisterBenchmark(("draw_vs_bare" + v).c_str(), Paired, n, zoom)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
    }
  }
}

void Targets(const bench::Collector& c) {
  for (const char* name : kDrawings) {
    const std::string n = name;
    if (const bench::Result* p = c.find("draw_vs_bare/" + n + "/fit"))
      bench::Target("draw-fit-vs-bare-" + n, p->counters.at("ratio"), 1.5, "x");
  }
}

}  // namespace

int main(int argc, char** argv) { return zv::bench::RunAsTheWindow(argc, argv, Register, Targets); }
