/*
 * Records each canvas call as a TraceCall in calls_. The Set calls update state_ first, and Add
 * then copies state_ into the new entry, so every entry carries the state in force. The drawing
 * calls fill points, rect, values or text as the header lays out. Calls, Count and Drawings filter
 * the list by op, and Dump prints it one line per call.
 */
#include "platform/TraceCanvas.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstdio>

namespace zv {

const char* TraceOpName(TraceOp op) {
  static constexpr const char* names[] = {
      "BeginScene", "EndScene",     "Clear",       "SetStroke",     "SetFill",
      "SetFont",    "SetMatrix",    "MultiplyMatrix", "SetAntialiasing", "DrawLine",
      "DrawLineBrush", "DrawRect",  "DrawEllipse", "DrawArc",       "DrawPolyline",
      "FillPolygon", "FillText",    "DrawBitmap"};
  // Indexes by the enum's value, so the names must stay in the declaration order of TraceOp, and
  // op must be one of its values.
  return names[static_cast<int>(op)];
}

std::vector<TraceCall> TraceCanvas::Calls(TraceOp op) const {
  std::vector<TraceCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [op](const TraceCall& c) { return c.op == op; });
  return out;
}

size_t TraceCanvas::Count(TraceOp op) const {
  return std::count_if(calls_.begin(), calls_.end(),
                       [op](const TraceCall& c) { return c.op == op; });
}

std::vector<TraceCall> TraceCanvas::Drawings() const {
  std::vector<TraceCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [](const TraceCall& c) { return c.op >= TraceOp::DrawLine; });
  return out;
}

std::string TraceCanvas::Dump() const {
  std::string out;
  char buf[64];
  for (const TraceCall& c : calls_) {
    out += TraceOpName(c.op);
    for (const PointF& p : c.points) {
      // %g prints at most six significant digits, so 0.1234567 shows as 0.123457 and 1e20 stays
      // short.
      std::snprintf(buf, sizeof buf, " (%g,%g)", p.x, p.y);
      out += buf;
    }
    for (double v : c.values) {
      std::snprintf(buf, sizeof buf, " %g", v);
      out += buf;
    }
    if (!c.text.empty()) out += " \"" + ToUtf8(c.text) + "\"";
    // Colours print as eight hex digits with leading zeros (0xFF printed as 000000FF); the
    // thickness prints with %g.
    std::snprintf(buf, sizeof buf, " stroke=%08X/%g fill=%08X\n", c.state.stroke.color,
                  c.state.stroke.thickness, c.state.fill.color);
    out += buf;
  }
  return out;
}

TraceCall& TraceCanvas::Add(TraceOp op) {
  // The returned reference holds only until the next Add, since emplace_back may reallocate
  // calls_, so each caller fills the entry at once.
  TraceCall& c = calls_.emplace_back();
  c.op = op;
  c.state = state_;
  return c;
}

void TraceCanvas::BeginScene() { Add(TraceOp::BeginScene); }

void TraceCanvas::EndScene() { Add(TraceOp::EndScene); }

void TraceCanvas::Clear(Argb color) { Add(TraceOp::Clear).values = {double(color)}; }

// Updates state_ before Add, so the recorded entry shows the new stroke.
void TraceCanvas::SetStroke(const Stroke& s) {
  state_.stroke = s;
  Add(TraceOp::SetStroke);
}

void TraceCanvas::SetFill(const Fill& f) {
  state_.fill = f;
  Add(TraceOp::SetFill);
}

void TraceCanvas::SetFont(const Font& f) {
  state_.font = f;
  Add(TraceOp::SetFont);
}

void TraceCanvas::SetMatrix(const Matrix& m) {
  state_.matrix = m;
  Add(TraceOp::SetMatrix);
}

void TraceCanvas::MultiplyMatrix(const Matrix& m) {
  // Multiplies the current matrix by m on the right; values keeps only m's six numbers, and the
  // product is kept in the entry's state.
  state_.matrix = state_.matrix * m;
  Add(TraceOp::MultiplyMatrix).values = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
}

void TraceCanvas::SetAntialiasing(bool on) {
  state_.antialiasing = on;
  Add(TraceOp::SetAntialiasing).values = {on ? 1.0 : 0.0};
}

void TraceCanvas::DrawLine(PointF a, PointF b) { Add(TraceOp::DrawLine).points = {a, b}; }

void TraceCanvas::DrawLine(PointF a, PointF b, const StrokeBrush& brush) {
  TraceCall& c = Add(TraceOp::DrawLineBrush);
  c.points = {a, b};
  c.brush = brush;
}

void TraceCanvas::DrawRect(RectF r, float rx, float ry) {
  TraceCall& c = Add(TraceOp::DrawRect);
  c.rect = r;
  c.values = {rx, ry};
}

void TraceCanvas::DrawEllipse(RectF r) { Add(TraceOp::DrawEllipse).rect = r; }

void TraceCanvas::DrawArc(PointF centre, PointF radii, float startDeg, float sweepDeg) {
  TraceCall& c = Add(TraceOp::DrawArc);
  c.points = {centre, radii};
  c.values = {startDeg, sweepDeg};
}

void TraceCanvas::DrawPolyline(std::span<const PointF> pts) {
  Add(TraceOp::DrawPolyline).points.assign(pts.begin(), pts.end());
}

void TraceCanvas::FillPolygon(std::span<const PointF> pts) {
  Add(TraceOp::FillPolygon).points.assign(pts.begin(), pts.end());
}

void TraceCanvas::FillText(RectF r, std::u16string_view text) {
  TraceCall& c = Add(TraceOp::FillText);
  c.rect = r;
  c.text = text;
}

void TraceCanvas::DrawBitmap(const Bitmap& bmp, RectF src, RectF dst, float opacity,
                             bool smooth) {
  TraceCall& c = Add(TraceOp::DrawBitmap);
  c.src = src;
  c.rect = dst;
  // Keeps the bitmap's width and height but not its pixels; smooth is stored as 1.0 or 0.0.
  c.values = {opacity, smooth ? 1.0 : 0.0, double(bmp.width), double(bmp.height)};
}

}  // namespace zv
