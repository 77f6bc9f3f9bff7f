// The seed files of the JWC and JWK fuzz targets: each must read whole. With
// ZV_FUZZ_SEEDS_DIR set to the fuzz corpus folder they are written:
//   ZV_FUZZ_SEEDS_DIR=fuzz/corpus build/asan/tests/formats_tests --gtest_filter='JwcFuzzSeeds.*'
#include "jwc_fixture.h"

#include <cstdlib>

namespace zv {
namespace {

void Seed(const char* target, const char* name, const std::vector<uint8_t>& bytes) {
  const char* dir = std::getenv("ZV_FUZZ_SEEDS_DIR");
  if (!dir) return;
  const auto folder = std::filesystem::path(dir) / target;
  std::filesystem::create_directories(folder);
  test::SaveBytes(folder / name, bytes);
}

class JwcFuzzSeeds : public test::WithJwcDefaults {};

TEST_F(JwcFuzzSeeds, SeedFilesRead) {
  for (const bool floatScales : {true, false}) {
    const auto bytes = test::EveryKindJwc(floatScales).build();
    TJwcData d;
    ASSERT_TRUE(d.ReadFromMemory(bytes)) << d.LastError;
    Seed("jwc_read", floatScales ? "every-kind-f.jwc" : "every-kind-w.jwc", bytes);
  }
  test::JwcBuilder empty;
  TJwcData d;
  ASSERT_TRUE(d.ReadFromMemory(empty.build()));
  Seed("jwc_read", "empty.jwc", empty.build());

  const auto symbol = test::EveryKindJwk().build();
  TJwkData k;
  ASSERT_TRUE(k.ReadFromMemory(symbol)) << k.LastError;
  Seed("jwk_read", "every-kind.jwk", symbol);
}

}  // namespace
}  // namespace zv
