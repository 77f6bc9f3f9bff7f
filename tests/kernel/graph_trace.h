// Fixture of the renderer's call-level tests: a TGraph on a TraceCanvas, the
// view (0, 0)-(100, 100) at scale 1 unless a test sets another.
#pragma once

#include "graph_view.h"
#include "kernel/GraUnit.h"
#include "platform/TraceCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::test {

class GraphTrace : public ::testing::Test {
 protected:
  ScopedAtt scoped;
  TgraAttribute& att = scoped.att;
  TraceCanvas canvas;
  TGraph g{&canvas};

  void SetUp() override { SetView(0.0, 0.0, 1.0, 100.0, 100.0); }
  std::vector<TraceCall> Drawn() const { return canvas.Drawings(); }
  void Put(std::initializer_list<TGraph_Point> pts) {
    GPointBuf.assign(pts);
    GPointBufN = static_cast<int32_t>(GPointBuf.size());
  }
};

}  // namespace zv::test
