// Fixture of the drawing tests on the trace canvas: a drawing built byte by
// byte and read, an attribute table with the window's start-up switches and
// pens of distinct colours as GAtt, a TGraph on a TraceCanvas as Graph, and
// the view (0, 0)-(100, 100) at scale 1 unless a test sets another.
#pragma once

#include "draw_records.h"
#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/TraceCanvas.h"
#include "support/JwwBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::test {

// Pen n (1 to 9) of the fixture draws in 0xFF0000n0 | n.
constexpr Argb PenColor(int n) { return 0xFF000000u | (uint32_t(n) << 4) | uint32_t(n); }

inline void SetView(double minX, double minY, double scale, double w, double h) {
  ViewMinX = minX;
  ViewMinY = minY;
  ViewScale = scale;
  ViewW = w;
  ViewH = h;
  ViewMaxX = minX + w / scale;
  ViewMaxY = minY + h / scale;
}

// The attribute table as the window sets it up, with recognisable pens.
inline void SetUpAtt(TgraAttribute& att) {
  att.SetDisplayMode(true);
  att.SetBackColor(0);
  att.SetDefaultColor();
  att.SetDefaultLayer();
  att.SetDefaultWidth();
  att.SetDefaultTenR();
  att.SetDefaultLtype();
  att.SetDispHojo(1);
  att.SetDispKijun(1);
  att.SetGrayColor(0xFF808080);
  for (int n = 1; n <= 9; ++n) att.SetAttrCol(n, PenColor(n), 0.0, 0.0);
}

// The colour a drawing call draws in.
inline Argb ColorOf(const TraceCall& c) {
  switch (c.op) {
    case TraceOp::DrawLineBrush: return c.brush.color;
    case TraceOp::FillPolygon:
    case TraceOp::FillText: return c.state.fill.color;
    case TraceOp::DrawBitmap: return 0;
    default: return c.state.stroke.color;
  }
}

class DrawTrace : public ::testing::Test {
 protected:
  TgraAttribute att;
  TraceCanvas canvas;
  std::unique_ptr<TGraph> graph = std::make_unique<TGraph>(&canvas);
  TJwwData doc;

  void SetUp() override {
    SetUpAtt(att);
    GAtt = &att;
    Graph = graph.get();
    SetView(0.0, 0.0, 1.0, 100.0, 100.0);
    CurGroupScale = 1.0;
  }
  void TearDown() override {
    Graph = nullptr;
    GAtt = nullptr;
  }

  void Load(const JwwBuilder& b) { ASSERT_TRUE(doc.ReadFromMemory(b.build())); }
  // The drawing calls of one GLDrawALL.
  std::vector<TraceCall> Draw() {
    canvas.Reset();
    doc.GLDrawALL();
    return canvas.Drawings();
  }
  // The colours of the drawing calls, runs of one colour counted once.
  std::vector<Argb> ColorRuns() {
    std::vector<Argb> out;
    for (const TraceCall& c : Draw())
      if (out.empty() || out.back() != ColorOf(c)) out.push_back(ColorOf(c));
    return out;
  }
  // The characters of every glyph drawn, in order.
  std::u16string TextDrawn() const {
    std::u16string s;
    for (const TraceCall& c : canvas.Calls(TraceOp::FillText)) s += c.text;
    return s;
  }
};

}  // namespace zv::test
