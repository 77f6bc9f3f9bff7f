// Damaged and hostile drawings: counts the data cannot hold, floods of empty
// tags, and a drawing cut at every byte.
#include "jww/JwwUnit.h"

#include "support/JwwBuilder.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::JwwBuilder;

// Every count read from the file is checked against the bytes left before
// anything is allocated: a hostile count fails the load without a large
// allocation and keeps what was read.
TEST(JwwHostile, CountsTheDataCannotHold) {
  for (const uint32_t big : {0x7FFFFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(big);
    for (int site = 0; site < 4; ++site) {
      JwwBuilder b(700);
      b.line({});
      if (site == 0) b.objectCount = big;
      if (site == 1) b.defCount = big;
      if (site == 2) b.beginDef({.nNumber = 1}, big).line({}).endDef();
      if (site == 3) b.carriedCount = static_cast<int32_t>(big);
      auto file = b.build();
      file.resize(file.size() + 10, 0x11);
      TJwwData d;
      d.BindImageExr = true;
      const bool ok = d.ReadFromMemory(file);
      if (site == 3 && static_cast<int32_t>(big) < 0) {  // a negative count means no entries
        EXPECT_TRUE(ok);
        continue;
      }
      EXPECT_FALSE(ok);
      EXPECT_EQ(d.LastLoad.message, "File I/O Error");
      EXPECT_LE(d.EntNo.capacity() + d.EntBlockDef.capacity() + d.BindImage.capacity(), file.size());
      for (const auto& def : d.EntBlockDef) EXPECT_LE(def.mNo.capacity(), file.size());
      if (site != 0) {
        EXPECT_EQ(d.EntLineN, 1);
      }
    }
  }
}

TEST(JwwHostile, FloodOfEmptyTags) {
  JwwBuilder b(600);
  for (int i = 0; i < 100000; ++i) b.emptyTag(0x1234);
  b.line({});
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  EXPECT_EQ(d.EntLineN, 1);
  EXPECT_EQ(d.LastLoad.skippedTags, 100000);
}

// A small drawing cut at every byte: never more than the whole, objects
// before the cut kept, the block tree built once the header is complete.
TEST(JwwHostile, CutAtEveryByte) {
  JwwBuilder b(420);
  b.line({.start_x = 1}).text({.strFontName = u"ＭＳ", .str = u"文字"}).insert({.nNumber = 3});
  b.beginDef({.nNumber = 3, .strName = u"B"}).arc({}).dim({}).endDef();
  const auto file = b.build();
  const size_t header = b.headerBytes().size();
  int32_t last = 0;
  for (size_t cut = 0; cut < file.size(); ++cut) {
    TJwwData d;
    ASSERT_FALSE(d.ReadFromMemory(std::span(file).first(cut))) << cut;
    const int32_t objects = d.EntLineN + d.EntMojiN + d.EntBlockN;
    ASSERT_GE(objects, last) << cut;
    last = objects;
    ASSERT_LE(d.EntBlockDefN, 1);
    if (cut >= header + 2 + 14 + 47) {
      EXPECT_EQ(d.EntLineN, 1) << cut;  // count, class, line
    }
    if (d.EntBlockN == 1) {
      ASSERT_EQ(d.EntBlockTreeN, 1) << cut;
    }
  }
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(file));
  EXPECT_EQ(d.EntBlockDef[0].mSunpoN, 1);
}

}  // namespace
}  // namespace zv
