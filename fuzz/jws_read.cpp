// Fuzz target: a whole JWS file read from memory, as FileIn reads it, and the
// same bytes as a preview; each then measured (the extent starts at the base
// point) and drawn on the trace canvas.
#include "jww_invariants.h"
#include "trace_draw.h"

#include "formats/JwsUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zv::TJwsData d;
  d.Limits.maxTreeNodes = 200000;  // keeps each run short; the limit itself is exercised
  d.ReadFromMemory(bytes);
  zv::fuzz::RequireSound(d);
  zv::fuzz::Require(d.BindImageN == 0);
  zv::fuzz::MeasureAndDraw(d);

  zv::TJwsData p;
  p.Limits.maxTreeNodes = 200000;
  p.ReadPreviewFromMemory(bytes, size > 0 ? data[size - 1] % 8 : 0);
  zv::fuzz::RequireSound(p);
  zv::fuzz::MeasureAndDraw(p);
  return 0;
}
