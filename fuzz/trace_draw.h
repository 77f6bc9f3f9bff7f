// Measuring a document and drawing it on a trace canvas, on screen and in
// print mode with every display switch on, so that each input of a reading
// target reaches the layer set-up and the painters.
#pragma once

#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/TraceCanvas.h"

namespace zv::fuzz {

template <class Doc>
void MeasureAndDraw(const Doc& d) {
  InitSharedStateStartValues(200.0, 200.0);
  d.GetMinMaxZahyo();

  TraceCanvas canvas;
  TGraph graph(&canvas);
  TgraAttribute att;
  att.SetDisplayMode(true);
  att.SetDispHojo(1);
  att.SetDispKijun(1);
  GAtt = &att;
  Graph = &graph;
  d.SetGAttLayer();
  d.GLDrawALL();
  att.SetDisplayMode(false);
  d.GLDrawALL();
  Graph = nullptr;
  GAtt = nullptr;
}

}  // namespace zv::fuzz
