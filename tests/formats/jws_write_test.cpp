// Writing JWS parts: whole files compared byte for byte with what the fixture
// builder writes, the version adjustment, the text rules beside the JWW
// ones, failures that leave an existing file as it was, and every real part
// written at its own version and read back equal.
#include "formats/JwsUnit.h"

#include "jws_corpus.h"
#include "kernel/UnitVal.h"
#include "support/JwsBuilder.h"
#include "support/JwwCompare.h"
#include "support/KeptTarget.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace zv::test {
namespace {


TEntJwwAttr Att(uint16_t width = 0) { return {.nPenStyle = 1, .nPenColor = 2, .nPenWidth = width}; }

TEntJwwSunpo Dim(std::u16string text) {
  TEntJwwSunpo s;
  s.att = Att();
  s.Sen = {Att(), 0, 0, 10, 0};
  s.bSxfMode = 1;
  s.Moji = {.att = Att(), .dSizeX = 2, .strFontName = {}, .str = std::move(text)};
  s.Ho1 = s.Ho2 = s.Sen;
  s.Te1.att = s.Te2.att = s.Kt1.att = s.Kt2.att = Att();
  return s;
}

// A part with distinct header fields and the given objects, at version ver.
JwsBuilder Part(int32_t ver, const std::function<void(JwwBuilder&)>& objects) {
  JwsBuilder b(ver);
  b.header.hd = {u"", ver, 12.5, -3.25, 1, 2, 3, 4, 5, 6, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5,
                 -1, -2, 420, 297, 0, 0};
  for (int g = 0; g < 16; ++g) b.header.scales[g] = 10.0 * (g + 1);
  objects(b.objects);
  return b;
}

std::vector<uint8_t> Written(TJwsData& d, int32_t ver) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(d.WriteToMemory(out, ver)) << d.LastSave.message;
  return out;
}

// The version written, its attribute blocks (the line's record is the only
// part of the file that changes size), and the whole file against the
// builder's at that version.
TEST(JwsWriter, VersionAdjustment) {
  const auto line = [](JwwBuilder& b) { b.line({Att(), 1, 2, 3, 4}); };
  const struct {
    int32_t asked, written;
    size_t attrBytes;
  } cases[] = {{100, 230, 13}, {229, 230, 13}, {230, 230, 13}, {300, 351, 15}, {301, 301, 13},
               {351, 351, 15}, {420, 420, 15}, {700, 700, 15}};
  TJwsData d;
  ASSERT_TRUE(d.ReadFromMemory(Part(351, line).build()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const auto file = Written(d, c.asked);
    EXPECT_EQ(file, Part(c.written, line).build());
    ASSERT_GE(file.size(), 502u);
    EXPECT_EQ(file.size() - 502, c.attrBytes);  // header, counts, class record, 4 numbers
    EXPECT_EQ(std::count(file.begin() + 7, file.begin() + 200, 0x2E), 193);
    EXPECT_EQ(d.Enthd.jwVer, 351);  // the document keeps what it read
  }
  std::vector<uint8_t> out{1};
  EXPECT_FALSE(d.WriteToMemory(out, 701));
  EXPECT_EQ(d.LastSave.message, "JWS-Version Error");
  EXPECT_TRUE(out.empty());

  // A part read at 420 keeps the SXF parts of its dimensions at 420.
  const auto dim = [](JwwBuilder& b) { b.dim(Dim(u"1200")); };
  ASSERT_TRUE(d.ReadFromMemory(Part(420, dim).build()));
  EXPECT_EQ(Written(d, 420), Part(420, dim).build());
  EXPECT_EQ(d.Enthd.jwID, u"JwsData");
}

// Plain texts are trimmed and lose "%temp%" but never take reference values;
// dimension texts do, as in a JWW drawing; the JWW writer with its options
// off keeps "%temp%".
TEST(JwsWriter, TextRulesBesideTheJwwOnes) {
  JWW_MojRefOn = 1;
  RefList = {{u"%%A", u"X"}};
  RefListN = 1;
  const struct {
    std::u16string text, jws, jww;
  } texts[] = {
      {u"^@BM%temp%pic.jpg,100,50", u"^@BMpic.jpg,100,50", u"^@BM%temp%pic.jpg,100,50"},
      {u"%%A", u"%%A", u"X"},
      {u"a\x01^mb", u"ab", u"ab"},
      {u"^@BMC:/p/q.png,1,1", u"^@BMC:/p/q.png,1,1", u"^@BMC:/p/q.png,1,1"},
  };
  const auto objects = [&](JwwBuilder& b) {
    for (const auto& t : texts) b.text({.att = Att(), .dSizeX = 2, .strFontName = {}, .str = t.text});
    b.dim(Dim(u"%%A"));
  };
  TJwsData jws;
  ASSERT_TRUE(jws.ReadFromMemory(Part(420, objects).build()));
  JwwBuilder jwwFile(420);
  objects(jwwFile);
  TJwwData jww;
  ASSERT_TRUE(jww.ReadFromMemory(jwwFile.build()));

  TJwsData jwsBack;
  ASSERT_TRUE(jwsBack.ReadFromMemory(Written(jws, 420)));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(jww.WriteToMemory(bytes, 420)) << jww.LastSave.message;
  TJwwData jwwBack;
  ASSERT_TRUE(jwwBack.ReadFromMemory(bytes));
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(jwsBack.EntMoji[i].str, texts[i].jws) << i;
    EXPECT_EQ(jwwBack.EntMoji[i].str, texts[i].jww) << i;
  }
  EXPECT_EQ(jwsBack.EntSunpo[0].Moji.str, u"X");
  EXPECT_EQ(jwwBack.EntSunpo[0].Moji.str, u"X");
  JWW_MojRefOn = 0;
  RefList.clear();
  RefListN = 0;
}

// Every failure leaves an existing target byte for byte as it was and no
// temporary file behind.
TEST(JwsWriter, FailuresLeaveTheTargetAsItWas) {
  TJwsData good;
  ASSERT_TRUE(good.ReadFromMemory(Part(700, [](JwwBuilder& b) {
                                    for (int i = 0; i < 50; ++i) b.text({.att = Att(), .strFontName = {}, .str = u"部品"});
                                  }).build()));
  const struct {
    const char* name;
    std::function<void(TJwsData&, TFileFaults&, int32_t&)> set;
    const char* message;
  } cases[] = {
      {"write at the first byte", [](TJwsData&, TFileFaults& f, int32_t&) { f.failWriteAtByte = 0; }, "File I/O Error"},
      {"write in the header", [](TJwsData&, TFileFaults& f, int32_t&) { f.failWriteAtByte = 300; }, "File I/O Error"},
      {"flush", [](TJwsData&, TFileFaults& f, int32_t&) { f.failFlush = true; }, "File I/O Error"},
      {"rename", [](TJwsData&, TFileFaults& f, int32_t&) { f.failRename = true; }, "File I/O Error"},
      {"unencodable text", [](TJwsData& d, TFileFaults&, int32_t&) { d.EntMoji[40].str = u"\U0001F600"; },
       "Text not representable in Shift-JIS"},
      {"version 701", [](TJwsData&, TFileFaults&, int32_t& v) { v = 701; }, "JWS-Version Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TJwsData d = good;
    ExpectTargetKept("部品.JWS", [&](const std::u16string& path) {
      int32_t ver = 700;
      c.set(d, FileFaults, ver);
      const bool ok = d.FileOut(path, ver);
      FileFaults = TFileFaults{};
      return ok;
    });
    EXPECT_EQ(d.LastSave.message, c.message);
  }
  TempDir dir;
  const std::u16string path = FromPath(dir.path() / "new.jws");
  ASSERT_TRUE(good.FileOut(path, 700)) << good.LastSave.message;
  TJwsData back;
  ASSERT_TRUE(back.FileIn(path));
  EXPECT_TRUE(CompareObjects(good, back).empty());
}

// Every real part written at its own version reads back equal, and written
// again gives the same bytes. The bytes equal the original exactly for the
// parts whose definitions are all inserted somewhere: the writer leaves out
// the others and renumbers the rest.
TEST(JwsWriter, RealPartsWrittenAtTheirOwnVersionReadBackEqual) {
  int same = 0;
  for (const auto& f : JwsFixtures()) {
    SCOPED_TRACE(f);
    TJwsData d;
    ASSERT_TRUE(d.FileIn(U16(f)));
    const auto bytes = Written(d, d.Enthd.jwVer);
    TJwsData back;
    ASSERT_TRUE(back.ReadFromMemory(bytes)) << back.LastLoad.message;
    EXPECT_EQ(Lines(CompareObjects(d, back)), "");
    TEntJwsHeader want = d.Enthd;
    want.n2 = back.Enthd.n2;  // the definitions written
    EXPECT_EQ(back.Enthd, want);
    EXPECT_EQ(back.EntLgrp, d.EntLgrp);
    EXPECT_EQ(back.Enthd.n2, d.EntBlockNum);
    EXPECT_EQ(Written(back, back.Enthd.jwVer), bytes);
    std::vector<uint8_t> original;
    ASSERT_TRUE(ReadFileBytes(U16(f), original));
    const bool equal = bytes == original;
    EXPECT_EQ(equal, d.EntBlockNum == d.EntBlockDefN);
    same += equal;
  }
  RecordProperty("SameBytes", same);
  std::printf("real parts written with their original bytes: %d of 20\n", same);
}

}  // namespace
}  // namespace zv::test
