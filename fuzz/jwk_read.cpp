// Fuzz target: a JWK symbol read from memory, whole and as a preview, then
// measured, drawn and written (jwc_invariants.h).
#include "jwc_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::fuzz::ReadAndExercise<zv::TJwkData>({data, size});
  return 0;
}
