// The seed parts of the JWS fuzz targets: each must read whole. With
// ZV_FUZZ_SEEDS_DIR set to the fuzz corpus folder they are written:
//   ZV_FUZZ_SEEDS_DIR=fuzz/corpus build/asan/tests/formats_tests --gtest_filter='JwsFuzzSeeds.*'
#include "formats/JwsUnit.h"

#include "support/JwsBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zv {
namespace {

// The stream holds one line, one text, one insertion of definition 1 at (50, 50), and definition 1
// holding one arc. Base x 5 and group 1 scale 50 differ from the defaults.
test::JwsBuilder SeedPart(int32_t ver) {
  const TEntJwwAttr att{.nPenStyle = 1, .nPenColor = 2, .nPenWidth = 25, .nLayer = 1};
  test::JwsBuilder b(ver);
  b.header.hd.BasePoint_x = 5;
  b.header.scales[1] = 50;
  b.objects.line({att, 0, 0, 100, 50}).text({att, 0, 0, 30, 0, 1, 3, 3, 0.5, 0, u"ＭＳ ゴシック", u"部品"});
  b.objects.insert({att, 50, 50, 1, 1, 0.5, 1});
  b.objects.beginDef({.att = att, .nNumber = 1, .strName = u"A"}).arc({att, 0, 0, 1, 0, 0, 0, 1, 1}).endDef();
  return b;
}

TEST(JwsFuzzSeeds, SeedPartsRead) {
  const char* dir = std::getenv("ZV_FUZZ_SEEDS_DIR");
  // These are the oldest accepted version, the first that reads pen widths back, and the newest.
  for (const int32_t ver : {230, 351, 700}) {
    const auto file = SeedPart(ver).build();
    TJwsData d;
    ASSERT_TRUE(d.ReadFromMemory(file)) << ver << ": " << d.LastLoad.message;
    // The single insertion gives exactly one tree node.
    EXPECT_EQ(d.EntBlockTreeN, 1);
    // Without the variable the seeds are only checked. With it, the same bytes go to the folder of
    // each target, which is created if missing.
    if (!dir) continue;
    for (const char* target : {"jws_read", "jws_write"}) {
      const auto path = std::filesystem::path(dir) / target / ("v" + std::to_string(ver) + ".jws");
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
  }
}

}  // namespace
}  // namespace zv
