// Fixture of the drawing tests on the trace canvas: a drawing built byte by
// byte and read, an attribute table with the window's start-up switches and
// pens of distinct colours as GAtt, a TGraph on a TraceCanvas as Graph, and
// the view (0, 0)-(100, 100) at scale 1 unless a test sets another.
#pragma once

#include "../kernel/graph_view.h"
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

// Pens 1 to 9 in their fixture colours, 1 pixel wide, no point radius.
inline void SetPens(TgraAttribute& att) {
  for (int n = 1; n <= 9; ++n) att.SetAttrCol(n, PenColor(n), 0.0, 0.0);
}

// Group 0 shown; layers 0, 1 and 2 stored as normal, display only, hidden.
inline void StoreLayerStates(JwwBuilder& b) {
  b.header.lgrp[0].anGLay = 2;
  b.header.lay[0].aanLay = 2;
  b.header.lay[1].aanLay = 1;
  b.header.lay[2].aanLay = 0;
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
  ScopedAtt scoped;
  TgraAttribute& att = scoped.att;
  TraceCanvas canvas;
  std::unique_ptr<TGraph> graph = std::make_unique<TGraph>(&canvas);
  TJwwData doc;

  void SetUp() override {
    SetPens(att);
    Graph = graph.get();
    SetView(0.0, 0.0, 1.0, 100.0, 100.0);
    CurGroupScale = 1.0;
  }
  void TearDown() override { Graph = nullptr; }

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
