// Fuzz target: a whole JWW file read from memory, as FileIn reads it (the
// carried files are read but not written), and the same bytes as a preview.
#include "jww_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  zv::TJwwData d;
  d.Limits.maxTreeNodes = 200000;  // keeps each run short; the limit itself is exercised
  d.BindImageExr = true;
  d.ReadFromMemory(bytes);
  zv::fuzz::RequireSound(d);

  zv::TJwwData p;
  p.Limits.maxTreeNodes = 200000;
  p.ReadPreviewFromMemory(bytes, size > 0 ? data[size - 1] % 8 : 0);
  zv::fuzz::RequireSound(p);
  return 0;
}
