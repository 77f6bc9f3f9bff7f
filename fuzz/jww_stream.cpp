// Fuzz target: the object stream alone, as JWW and JWS files hold it after
// their header. The first byte picks the version whose forms are read.
#include "jww_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr int32_t kVersions[] = {220, 230, 300, 350, 351, 419, 420, 700};
  if (size == 0) return 0;
  zv::TJwwData d;
  d.Limits.maxTreeNodes = 200000;
  zv::ByteCursor c(std::span<const uint8_t>(data + 1, size - 1));
  int32_t n1 = 0, n2 = 0;
  try {
    d.ReadObjectStream(c, kVersions[data[0] % 8], n1, n2);
  } catch (const zv::TReadError&) {
  }
  d.MakeBlockTree();
  zv::fuzz::RequireSound(d);
  return 0;
}
