// The seed drawings of the fuzz targets: each must read whole. With
// ZV_FUZZ_SEEDS_DIR set to the fuzz corpus folder they are written, with a
// few gzip files for the unpacking target:
//   ZV_FUZZ_SEEDS_DIR=fuzz/corpus build/asan/tests/jww_tests --gtest_filter='JwwFuzzSeeds.*'
#include "jww/JwwUnit.h"

#include "support/JwwBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zv {
namespace {

using test::JwwBuilder;

// Builds one small drawing for a version: a line, an arc, a point, a text, a dimension, a filled
// area, an insertion and two block definitions. Definition A holds an insertion of definition 2,
// so the block tree nests.
JwwBuilder SeedDrawing(int32_t ver) {
  const TEntJwwAttr att{.nPenStyle = 1, .nPenColor = 2, .nPenWidth = 25, .nLayer = 1};
  // marker takes pen style 100, the style with which a point keeps its code, turn and scale fields
  // when read. own takes pen colour 10, so the filled area keeps its own Color, 0x00FF00, instead
  // of a pen's.
  TEntJwwAttr marker = att, own = att;
  marker.nPenStyle = 100;
  own.nPenColor = 10;
  JwwBuilder b(ver);
  b.line({att, 0, 0, 100, 50}).arc({att, 10, 10, 5, 0, 1.5, 0, 1, 0});
  b.point({marker, 3, 4, 0, 2, 0.5, 1.5}).text({att, 0, 0, 30, 0, 1, 3, 3, 0.5, 0, u"ＭＳ ゴシック", u"平面図"});
  b.dim({.att = att, .Sen = {att, 0, -5, 100, -5}, .Moji = {att, 40, -4, 60, -4, 1, 2, 2, 0, 0, u"", u"100"}});
  b.solid({own, 0, 0, 10, 0, 10, 10, 0, 10, 0x00FF00}).insert({att, 50, 50, 1, 1, 0.5, 1});
  b.beginDef({.att = att, .nNumber = 1, .strName = u"A"}).line({att, 0, 0, 1, 1}).insert({att, 2, 0, 1, 1, 0, 2}).endDef();
  b.beginDef({.att = att, .nNumber = 2, .strName = u"B"}).arc({att, 0, 0, 1, 0, 0, 0, 1, 1}).endDef();
  // The carried image is added only from version 700.
  if (ver >= 700) b.carried(u"a.png", std::vector<uint8_t>(16, 0x42));
  return b;
}

// Creates the whole folder chain first, so a fresh corpus folder needs no set-up.
void Write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(JwwFuzzSeeds, SeedDrawingsRead) {
  // Without the variable the test only checks that each seed reads whole and writes nothing.
  const char* dir = std::getenv("ZV_FUZZ_SEEDS_DIR");
  const int32_t versions[] = {220, 230, 300, 351, 420, 700};
  for (const int32_t ver : versions) {
    const auto b = SeedDrawing(ver);
    const auto file = b.build();
    TJwwData d;
    d.BindImageExr = true;
    ASSERT_TRUE(d.ReadFromMemory(file)) << ver << ": " << d.LastLoad.message;
    // The seed's two definitions give two block tree entries in every version.
    EXPECT_EQ(d.EntBlockTreeN, 2);
    if (!dir) continue;
    const std::string name = "v" + std::to_string(ver);
    Write(std::filesystem::path(dir) / "jww_read" / (name + ".jww"), file);
    // Stream seeds are written only for the four versions that the pick table below covers.
    if (ver != 220 && ver != 351 && ver != 420 && ver != 700) continue;
    auto stream = b.stream();
    const uint8_t pick = ver == 220 ? 0 : ver == 351 ? 4 : ver == 420 ? 6 : 7;  // jww_stream's table
    // The stream target reads its version choice from the first byte, so the pick goes in front of
    // the bytes.
    stream.insert(stream.begin(), pick);
    Write(std::filesystem::path(dir) / "jww_stream" / (name + ".bin"), stream);
  }
  if (!dir) return;
  const std::vector<uint8_t> image(300, 0x42);
  // One gzip member that carries a file name, and below it two members joined into one file.
  Write(std::filesystem::path(dir) / "jww_gunzip" / "named.gz", test::GzipBytes(image, "a.png", 1600000000));
  auto two = test::GzipBytes(image);
  const auto second = test::GzipBytes({1, 2, 3});
  two.insert(two.end(), second.begin(), second.end());
  Write(std::filesystem::path(dir) / "jww_gunzip" / "two-members.gz", two);
}

}  // namespace
}  // namespace zv
