// Fuzz target: unpacking a carried ".gz" file, with a small output limit,
// and the name its header stores.
#include "jww/Gzip.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::TGzipInfo info;
  uint64_t total = 0;
  const bool ok = zv::Gunzip(std::span<const uint8_t>(data, size), 1 << 20, info,
                             [&](std::span<const uint8_t> b) {
                               total += b.size();
                               return true;
                             });
  if (total > (1 << 20) + (1 << 16) || (info.hasName && info.name.empty())) std::abort();
  (void)ok;
  return 0;
}
