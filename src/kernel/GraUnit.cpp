// Renderer core: construction, pen set-up from the attribute table, the
// mapping to pixels and the pixel primitives with their dot degradation.
#include "kernel/GraUnit.h"

#include "kernel/UnitGraAtt.h"

#include <algorithm>
#include <cmath>

namespace zv {

TGraph::TGraph(Canvas* Ca) : C(Ca) {
  br0 = StrokeBrush{0xFF000000, 1.0f};
  PolyBufN = 0;
  PolyBuf.clear();
  GPointBufN = 0;
  GPointBuf.clear();
}

TGraph::~TGraph() {
  PolyBufN = 0;
  PolyBuf.clear();
  GPointBufN = 0;
  GPointBuf.clear();
}

void TGraph::GCls(uint32_t col) { C->Clear(col); }

void TGraph::GPenSet(uint32_t col, uint32_t typ, uint32_t wid) {
  static constexpr StrokeDash dashes[] = {StrokeDash::Solid, StrokeDash::Dash, StrokeDash::Dot,
                                          StrokeDash::DashDot, StrokeDash::DashDotDot};
  Stroke s;
  s.kind = BrushKind::Solid;
  s.color = col;
  s.thickness = static_cast<float>(wid);
  s.cap = StrokeCap::Round;
  s.join = StrokeJoin::Miter;
  s.dash = typ <= 4 ? dashes[typ] : StrokeDash::Solid;
  const Fill f{BrushKind::Solid, col};
  if (!SkipSamePen || !(C->GetStroke() == s)) C->SetStroke(s);
  if (!SkipSamePen || !(C->GetFill() == f)) C->SetFill(f);
  br0.color = col;
}

namespace {

uint32_t PenColor(int32_t lay, int32_t col) {
  uint32_t c = 0xFF000000;
  if (GAtt) {
    switch (GAtt->GetAttrLayerState(lay)) {
      case 2: c = GAtt->GetGrayColor(); break;
      case 3: c = GAtt->GetBackColor(); break;
      default: c = GAtt->GetAttrColcol(col);
    }
    if (GAtt->GetAll1ColorState()) c = GAtt->GetAll1Color();
  }
  return c;
}

// Pixels for a pen width in drawing units: 1 to 400, halves to even; written
// so that a NaN width gives 1.
uint32_t PenWidth(double wid) {
  if (!GAtt || !GAtt->GetDisplayMode()) return 1;
  double w = wid * ViewScale;
  if (!(w > 1.0))
    w = 1.0;
  else if (w > 400.0)
    w = 400.0;
  return static_cast<uint32_t>(std::nearbyint(w));
}

}  // namespace

void TGraph::GLPenSet(int32_t lay, int32_t col, int32_t typ, double wid) {
  GLPenSet(lay, col, typ, wid, 0);
}

void TGraph::GLPenSet(int32_t lay, int32_t col, int32_t typ, double wid, uint32_t dcol) {
  GPenSet(dcol != 0 ? dcol : PenColor(lay, col), 0, PenWidth(wid));
}

void TGraph::SetStrokeColor(uint32_t col) {
  Stroke s = C->GetStroke();
  s.color = col;
  C->SetStroke(s);
}

namespace {
// Pixels as the canvas takes them, held inside the float range.
float F(double v) { return static_cast<float>(std::clamp(v, -1e30, 1e30)); }
PointF P(double x, double y) { return {F(x), F(y)}; }
}  // namespace

RectF TGraph::PixelRect(double x1, double y1, double x2, double y2) {
  return {F(x1), F(y1), F(x2), F(y2)};
}

void TGraph::GLine(double x1, double y1, double x2, double y2) {
  if (AllFinite(x1, y1, x2, y2)) C->DrawLine(P(x1, y1), P(x2, y2));
}

void TGraph::GTen(double x, double y) {
  if (AllFinite(x, y)) C->DrawLine(P(x, y), P(x + 1.0, y), br0);
}

void TGraph::GBox(double x1, double y1, double x2, double y2) { GRBox(x1, y1, x2, y2, 0.0, 0.0); }

// A box at most 2 pixels across one way becomes a line, both ways a dot;
// false when it is wider.
bool TGraph::DegradeBox(double x1, double y1, double x2, double y2) {
  const bool thinX = std::fabs(x1 - x2) <= 2.0;
  const bool thinY = std::fabs(y1 - y2) <= 2.0;
  if (thinX && thinY)
    GTen(x1, y1);
  else if (thinX)
    GLine(x1, y1, x1, y2);
  else if (thinY)
    GLine(x1, y1, x2, y1);
  return thinX || thinY;
}

void TGraph::GRBox(double x1, double y1, double x2, double y2, double rx, double ry) {
  if (!DegradeBox(x1, y1, x2, y2))
    C->DrawRect(PixelRect(x1, y1, x2, y2), F(rx), F(ry));
}

void TGraph::GCircle(double x, double y, double r) {
  if (r <= 2.0)
    GTen(x, y);
  else
    C->DrawEllipse(PixelRect(x - r, y - r, x + r, y + r));
}

void TGraph::GEllipse(double x1, double y1, double x2, double y2) {
  if (!DegradeBox(x1, y1, x2, y2)) C->DrawEllipse(PixelRect(x1, y1, x2, y2));
}

void TGraph::GArc(double x, double y, double r, double sa, double da) {
  if (r <= 2.0)
    GTen(x, y);
  else
    C->DrawArc(P(x, y), P(r, r), F(sa), F(da));
}

void TGraph::GEllipseArc(double x, double y, double rx, double ry, double sa, double da) {
  if (rx <= 2.0 && ry <= 2.0)
    GTen(x, y);
  else if (rx <= 2.0)
    GLine(x, y - ry, x, y + ry);
  else if (ry <= 2.0)
    GLine(x - rx, y, x + rx, y);
  else
    C->DrawArc(P(x, y), P(rx, ry), F(sa), F(da));
}

// Hands every point of PolyBuf to the canvas.
void TGraph::DrawPixelList(bool fill) {
  pts_.clear();
  for (const TPointF& p : PolyBuf) pts_.push_back({p.x, p.y});
  if (fill)
    C->FillPolygon(pts_);
  else
    C->DrawPolyline(pts_);
}

void TGraph::GPolyline() {
  if (PolyBufN > 1 && PolyBuf.size() >= 2) DrawPixelList(false);
}

// Closes the chain by appending a copy of its first point to PolyBuf (the
// count stays), then draws it.
void TGraph::GPolygon() {
  if (PolyBufN <= 2 || PolyBuf.size() <= 2) return;
  const TPointF first = PolyBuf.front();
  const TPointF last = PolyBuf.back();
  if (std::fabs(first.x - last.x) > 1e-6 || std::fabs(first.y - last.y) > 1e-6)
    PolyBuf.push_back(first);
  DrawPixelList(false);
}

void TGraph::GSolid() {
  if (PolyBufN > 2 && PolyBuf.size() > 2) DrawPixelList(true);
}

}  // namespace zv
