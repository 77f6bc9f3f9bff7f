// The glyphs a text operation drew on the trace canvas, read back into
// drawing units: each text-fill call is one glyph. The glyph's transform
// turns about the top-left corner of its box, so the corner is the call's
// rectangle corner; the angle comes from the matrix, a flip from its sign.
#pragma once

#include "graph_trace.h"
#include "platform/Files.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace zv::test {

struct Glyph {
  std::string text;  // UTF-8, for readable failures
  double x0 = 0, y0 = 0;  // top-left corner of the glyph box
  double gw = 0, h = 0;   // box width and height
  double a = 0;           // base-line angle, 0 to 2π
  bool mirrored = false;
  double stretch = 1;     // horizontal stretch of the glyph
  double cx = 0, cy = 0;  // box centre
  Font font;
  Argb color = 0;
};

inline double ToUnitsX(double px) { return px / ViewScale + ViewMinX; }
inline double ToUnitsY(double py) { return ViewMinY + (ViewH - py) / ViewScale; }

inline std::vector<Glyph> Glyphs(const TraceCanvas& canvas) {
  std::vector<Glyph> out;
  for (const TraceCall& c : canvas.Calls(TraceOp::FillText)) {
    Glyph g;
    g.text = ToUtf8(c.text);
    g.x0 = ToUnitsX(c.rect.left);
    g.y0 = ToUnitsY(c.rect.top);
    g.gw = (c.rect.right - c.rect.left) / ViewScale;
    g.h = (c.rect.bottom - c.rect.top) / ViewScale;
    const Matrix& m = c.state.matrix;
    g.a = std::fmod(-std::atan2(m.m12, m.m11) + 4 * std::numbers::pi, 2 * std::numbers::pi);
    if (g.a > 2 * std::numbers::pi - 1e-9) g.a = 0;
    g.mirrored = m.m11 * m.m22 - m.m12 * m.m21 < 0;
    g.stretch = std::hypot(m.m11, m.m12);
    // The centre lies (gw/2, -h/2) from the corner, turned by a.
    const double ca = std::cos(g.a), sa = std::sin(g.a);
    g.cx = g.x0 + ca * g.gw / 2 + sa * g.h / 2;
    g.cy = g.y0 + sa * g.gw / 2 - ca * g.h / 2;
    g.font = c.state.font;
    g.color = c.state.fill.color;
    out.push_back(g);
  }
  return out;
}

// The one-pixel dots drawn (with the dot brush).
inline std::vector<TraceCall> Dots(const TraceCanvas& canvas) {
  return canvas.Calls(TraceOp::DrawLineBrush);
}

}  // namespace zv::test
