// Fuzz target: every input that the reader reads completely is written at
// its version and read again (RequireWriteBack).
#include "jww_invariants.h"

namespace {

int32_t Same(int32_t v) { return v; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool init = (zv::JWW_def_init(), true);
  (void)init;
  zv::fuzz::RequireWriteBack<zv::TJwwData>({data, size}, Same);
  return 0;
}
