// Fuzz target: a whole JWS file read from memory, as FileIn reads it, and the
// same bytes as a preview; then its extent, which starts at the base point.
#include "jww_invariants.h"

#include "formats/JwsUnit.h"
#include "kernel/UnitVal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zv::TJwsData d;
  d.Limits.maxTreeNodes = 200000;  // keeps each run short; the limit itself is exercised
  d.ReadFromMemory(bytes);
  zv::fuzz::RequireSound(d);
  zv::fuzz::Require(d.BindImageN == 0);
  d.GetMinMaxZahyo();

  zv::TJwsData p;
  p.Limits.maxTreeNodes = 200000;
  p.ReadPreviewFromMemory(bytes, size > 0 ? data[size - 1] % 8 : 0);
  zv::fuzz::RequireSound(p);
  return 0;
}
