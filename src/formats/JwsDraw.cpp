// A JWS drawing's layers, extent and drawing: what differs from a JWW
// drawing is that every layer is normal with its group's scale, that the
// extent starts at the base point, and the base-point marker.
#include "formats/JwsUnit.h"

#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

#include <cmath>

namespace zv {

namespace {

constexpr uint32_t kMarkerColor = 0xFFFF0000;  // opaque red
constexpr uint32_t kMarkerWidth = 2;           // pixels
constexpr double kMarkerRadius = 5.0;          // pixels

}  // namespace

void TJwsData::SetGAttLayer() const {
  if (!GAtt) return;
  GAtt->SetDefaultLayer();
  for (int32_t n = 0; n < 256; ++n) GAtt->SetAttrLayer(n, 1, LayerScale(EntLgrp[n / 16].adScale));
}

void TJwsData::GetMinMaxZahyo() const {
  const double x = Enthd.BasePoint_x, y = Enthd.BasePoint_y;
  // A base point that is not a number cannot start the box: the first
  // point of the drawing does, as in a JWW drawing.
  const bool seeded = std::isfinite(x) && std::isfinite(y);
  if (seeded) GetMinMaxZahyoSub1(ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY, x, y, 1.0);
  GrowZahyo(seeded);
}

void TJwsData::GLDrawALL() const {
  if (!Graph || !GAtt) return;
  TJwwObjectStore::GLDrawALL();
  if (GAtt->GetDispKijun() != 1) return;
  Graph->GPenSet(kMarkerColor, 0, kMarkerWidth);
  Graph->GLEllipse(Enthd.BasePoint_x, Enthd.BasePoint_y, kMarkerRadius / ViewScale, 1.0, 0.0);
}

}  // namespace zv
