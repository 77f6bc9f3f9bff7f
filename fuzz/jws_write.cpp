// Fuzz target: every JWS part that the reader reads completely is written at
// its version (300 is written as 351) and read again (RequireWriteBack).
#include "jww_invariants.h"

#include "formats/JwsUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool init = (zv::JWW_def_init(), true);
  (void)init;
  zv::fuzz::RequireWriteBack<zv::TJwsData>({data, size}, zv::TJwsData::OutVersion);
  return 0;
}
