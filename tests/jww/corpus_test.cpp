// Real drawings saved by the CAD program: every fixture, and every drawing in
// the folder named by ZV_EXTRA_DRAWINGS, must read whole.
#include "jww/JwwUnit.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Walks the tree recursively and matches the extension in lower case, so .JWW counts too. An
// error, such as a missing folder, ends the walk and returns what was found so far. The result is
// sorted so the run order is stable.
std::vector<fs::path> Drawings(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec)) {
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (it->is_regular_file() && ext == ".jww") out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::u16string U16(const fs::path& p) { return FromUtf8(p.string()); }

const fs::path kSample = fs::path(ZV_FIXTURES_DIR) / "jww" / "sample.jww";

// Fixtures come first, then any drawings under ZV_EXTRA_DRAWINGS. BindImageExr lets the
// carried-file section be read without writing files, and every drawing must load with no objects
// dropped.
TEST(JwwCorpus, EveryDrawingReads) {
  std::vector<fs::path> files = Drawings(ZV_FIXTURES_DIR);
  if (const char* extra = std::getenv("ZV_EXTRA_DRAWINGS")) {
    const auto more = Drawings(extra);
    files.insert(files.end(), more.begin(), more.end());
  }
  if (files.empty())
    GTEST_SKIP() << "no real drawings in " << ZV_FIXTURES_DIR << " (ZV_FIXTURES_DIR=/path ./test.sh)";
  for (const auto& f : files) {
    TJwwData d;
    d.BindImageExr = true;
    EXPECT_TRUE(d.FileIn(U16(f))) << f << ": " << d.LastLoad.message;
    EXPECT_EQ(d.LastLoad.droppedObjects, 0) << f;
  }
}

// The seven per-kind counts add up to the header's n1 (2539), and the definitions match n2 (20).
// Every tree node finds its definition.
TEST(JwwCorpus, SampleReadsCompletely) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "no " << kSample;
  TJwwData d;
  d.BindImageExr = true;
  ASSERT_TRUE(d.FileIn(U16(kSample))) << d.LastLoad.message;
  EXPECT_EQ(d.LastLoad.bytesRead, fs::file_size(kSample));
  EXPECT_EQ(d.Enthd.jwVer, 700);
  EXPECT_EQ(d.Enthd.n1, 2539);
  EXPECT_EQ(d.EntLineN + d.EntEnkoN + d.EntTenN + d.EntMojiN + d.EntSunpoN + d.EntSolidN + d.EntBlockN,
            2539);
  EXPECT_GT(d.EntLineN, 0);
  EXPECT_GT(d.EntEnkoN, 0);
  EXPECT_GT(d.EntTenN, 0);
  EXPECT_GT(d.EntMojiN, 0);
  for (const auto& no : d.EntNo) EXPECT_NE(no.EntType, JwwNone);
  EXPECT_EQ(d.EntBlockN, 54);
  EXPECT_EQ(d.EntBlockDefN, 20);
  EXPECT_EQ(d.Enthd.n2, 20);
  EXPECT_EQ(d.BindImageN, 0);
  EXPECT_EQ(d.LastLoad.skippedTags, 0);
  // 54 insertions and one nested one make 55 nodes.
  ASSERT_EQ(d.EntBlockTreeN, 55);  // 54 insertions and one nested one
  EXPECT_EQ(d.EntBlockTree[54].level, 1);
  for (const auto& n : d.EntBlockTree) EXPECT_GE(n.defno, 0);
  EXPECT_EQ(d.EntBlockNum, 20);
}

// The sample cut at every offset of its first 16 KB and at a stride beyond:
// every cut fails with the message of the place it lies in.
TEST(JwwCorpus, CutSampleFails) {
  // Every offset below 16384 is tried, then every 251st. A cut before 8 bytes fails on the header,
  // one before 12 fails on the version, and anything later fails as an I/O error.
  std::vector<uint8_t> file;
  if (!ReadFileBytes(U16(kSample), file)) GTEST_SKIP() << "no " << kSample;
  int32_t last = 0;
  for (size_t cut = 0; cut < file.size(); cut += cut < 16384 ? 1 : 251) {
    TJwwData d;
    d.BindImageExr = true;
    ASSERT_FALSE(d.ReadFromMemory(std::span(file).first(cut))) << cut;
    ASSERT_EQ(d.LastLoad.message, cut < 8    ? "JWW-Header Error"
                                  : cut < 12 ? "JWW-Version Error"
                                             : "File I/O Error") << cut;
    // A longer prefix never yields fewer objects before the failure, which shows that objects read
    // before a cut are kept.
    const int32_t objects = d.EntLineN + d.EntEnkoN + d.EntTenN + d.EntMojiN + d.EntBlockN;
    ASSERT_GE(objects, last) << cut;
    last = objects;
  }
}

}  // namespace
}  // namespace zv
