// Header and settings tables of every version band, the quick file check,
// derived header values and damaged headers.
#include "jww/JwwUnit.h"

#include "support/JwwBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace zv {
namespace {

using test::JwwBuilder;
using test::JwwHeaderFields;

// The header as the reader must leave it after reading fields h of version ver.
JwwHeaderFields AsRead(JwwHeaderFields h, int32_t ver) {
  h.hd.jwID = u"JwwData.";
  h.hd.jwVer = ver;
  // Positive widths pass through unchanged, as the {5, false, 5} row of
  // DerivedWidthAndPrinterValues shows, so the backup width equals the width written.
  h.hd.nMaxDrawWidBak = h.hd.nMaxDrawWid;  // FillDistinct's widths are positive
  return h;
}

// The tables are compared one by one, so a failure names the table that was read wrongly.
void ExpectTables(const TJwwData& d, const JwwHeaderFields& want) {
  EXPECT_EQ(d.Enthd, want.hd);
  EXPECT_EQ(d.EntLgrp, want.lgrp);
  EXPECT_EQ(d.EntLay, want.lay);
  EXPECT_EQ(d.EntCol, want.col);
  EXPECT_EQ(d.EntLtp1, want.ltp1);
  EXPECT_EQ(d.EntLtp2, want.ltp2);
  EXPECT_EQ(d.EntLtp3, want.ltp3);
  EXPECT_EQ(d.EntColS, want.colS);
  EXPECT_EQ(d.EntLtpS, want.ltpS);
  EXPECT_EQ(d.EntMoj, want.moj);
}

// The empty header size changes only between neighbouring cases such as 222 and 223 (4037 to 4097)
// or 419 and 420 (4337 to 14095), which pins where each band begins.
TEST(JwwHeader, EveryVersionBandReadsEveryField) {
  const struct {
    int32_t ver;
    size_t emptyHeaderBytes;
  } cases[] = {{220, 4037}, {222, 4037}, {223, 4097}, {224, 4097}, {225, 4129}, {229, 4129},
               {230, 4137}, {231, 4321}, {299, 4321}, {300, 4337}, {350, 4337}, {351, 4337},
               {419, 4337}, {420, 14095}, {600, 14095}, {700, 14095}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ver);
    EXPECT_EQ(JwwBuilder(c.ver).headerBytes().size(), c.emptyHeaderBytes);
    JwwBuilder b(c.ver);
    test::FillDistinct(b.header, c.ver);
    const auto file = b.build();
    TJwwData d;
    d.BindImageExr = true;
    ASSERT_TRUE(d.ReadFromMemory(file)) << d.LastLoad.message;
    // Every byte is consumed, so no field is skipped or read twice.
    EXPECT_EQ(d.LastLoad.bytesRead, file.size());
    EXPECT_TRUE(d.TablesReady);
    ExpectTables(d, AsRead(b.header, c.ver));
  }
}

// Rows a version does not have leave the fields of an emptied document.
TEST(JwwHeader, AbsentRowsKeepTheirDefaults) {
  // One document is reused for three reads. After the 230 read SolidColor is nonzero; the 222 read
  // then finds it 0, which shows that each read resets the rows its version lacks.
  TJwwData d;
  JwwBuilder b230(230);
  test::FillDistinct(b230.header, 230);
  ASSERT_TRUE(d.ReadFromMemory(b230.build()));
  for (int i = 5; i <= 8; ++i) EXPECT_EQ(d.Enthd.dZoomJumpBairitsu[i], 1.0);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(d.Enthd.nZoomJumpGLay[i], -1);
  EXPECT_EQ(d.Enthd.dDm11, 0.0);
  EXPECT_EQ(d.Enthd.nMojiBG, 0);
  EXPECT_EQ(d.Enthd.dTenkuuZuLevel, 0.0);
  EXPECT_NE(d.Enthd.SolidColor, 0);  // rows 24 to 26 are there at 230

  JwwBuilder b222(222);
  test::FillDistinct(b222.header, 222);
  ASSERT_TRUE(d.ReadFromMemory(b222.build()));
  EXPECT_EQ(d.Enthd.lnDrawTime, 0);
  EXPECT_EQ(d.Enthd.dSenNagasaSnpou, 0.0);
  EXPECT_EQ(d.Enthd.SolidColor, 0);

  JwwBuilder b351(351);
  test::FillDistinct(b351.header, 351);
  ASSERT_TRUE(d.ReadFromMemory(b351.build()));
  // At 351 the extended colour table has 257 entries. Entry 256 and line type 32 stay at their
  // empty values.
  EXPECT_EQ(d.EntColS.size(), 257u);
  EXPECT_EQ(d.EntColS[256], TEntJwwColorExNo{});
  EXPECT_EQ(d.EntLtpS[32], TEntJwwLineTypeExNo{});
}

TEST(JwwHeader, DerivedWidthAndPrinterValues) {
  const struct {
    int32_t w;
    bool haba100;
    int32_t bak;
  } widths[] = {{-100, false, -100}, {-101, true, -100}, {-401, true, -1},     {-500, true, -100},
                {-201, true, 1},     {-300, true, 100},  {-350, true, -100},   {INT_MIN, true, -100},
                {5, false, 5}};
  for (const auto& w : widths) {
    SCOPED_TRACE(w.w);
    JwwBuilder b(600);
    b.header.hd.nMaxDrawWid = w.w;
    TJwwData d;
    ASSERT_TRUE(d.ReadFromMemory(b.build()));
    EXPECT_EQ(d.Enthd.bSenHaba100, w.haba100);
    EXPECT_EQ(d.Enthd.nMaxDrawWidBak, w.bak);
  }
  const struct {
    int32_t word, dpi, flag;
  } words[] = {{3001, 300, 1}, {-15, -1, -5}, {INT_MIN, INT_MIN / 10, INT_MIN % 10}};
  for (const auto& w : words) {
    JwwBuilder b(600);
    b.header.hd.nPrtDispOnlyNonDraw = w.word;  // written as dpi * 10 + flag
    TJwwData d;
    ASSERT_TRUE(d.ReadFromMemory(b.build()));
    EXPECT_EQ(d.Enthd.nPrtDpi, w.dpi);
    EXPECT_EQ(d.Enthd.nPrtDispOnlyNonDraw, w.flag);
  }
}

// Tab, newline and 0x01 are dropped from layer, group and colour names. The memo keeps its CR LF
// and its tab.
TEST(JwwHeader, NamesLoseControlCharactersTheMemoKeepsThem) {
  JwwBuilder b(420);
  b.header.hd.strMemo = u"line 1\r\nline\t2";
  b.header.lay[17].aStrLayName = u"壁\t芯";
  b.header.lgrp[3].aStrGLayName = u"\x01平面図";
  b.header.colS[5].astrUDColorName = u"赤\n";
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  EXPECT_EQ(d.Enthd.strMemo, u"line 1\r\nline\t2");
  EXPECT_EQ(d.EntLay[17].aStrLayName, u"壁芯");
  EXPECT_EQ(d.EntLgrp[3].aStrGLayName, u"平面図");
  EXPECT_EQ(d.EntColS[5].astrUDColorName, u"赤");
}

TEST(JwwHeader, SignatureAndVersionFailures) {
  auto file = JwwBuilder(700).build();
  TJwwData d;

  auto wrongSig = file;
  // Byte 7 is the signature's final '.'. The failed read still leaves the changed signature in
  // jwID.
  wrongSig[7] = '_';
  EXPECT_FALSE(d.ReadFromMemory(wrongSig));
  EXPECT_EQ(d.LastLoad.message, "JWW-Header Error");
  EXPECT_EQ(d.Enthd.jwID, u"JwwData_");

  for (const int32_t v : {219, 701, -1}) {
    auto bad = file;
    // The version is a little-endian int32 at bytes 8 to 11. 219 and 701 lie just outside 220 to
    // 700, the versions FileCheck accepts.
    for (int i = 0; i < 4; ++i) bad[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    EXPECT_FALSE(d.ReadFromMemory(bad));
    EXPECT_EQ(d.LastLoad.message, "JWW-Version Error");
    EXPECT_EQ(d.Enthd.jwVer, v);
    // A failed version leaves no block tree.
    EXPECT_EQ(d.EntBlockTreeN, 0);
  }
}

// A header cut anywhere fails; what lies after the cut keeps its defaults.
TEST(JwwHeader, CutHeaderFailsAndKeepsDefaults) {
  JwwBuilder b(700);
  test::FillDistinct(b.header, 700);
  const auto file = b.build();
  const size_t header = b.headerBytes().size();
  // Steps of 1 cover the signature and version bytes exactly. Steps of 97 then walk the rest of
  // the header quickly.
  for (size_t cut = 0; cut < header; cut += cut < 64 ? 1 : 97) {
    SCOPED_TRACE(cut);
    TJwwData d;
    ASSERT_FALSE(d.ReadFromMemory(std::span(file).first(cut)));
    // A cut inside the 8 signature bytes is a header error, and one inside the 4 version bytes is
    // a version error. Any later cut is an I/O error.
    EXPECT_EQ(d.LastLoad.message, cut < 8    ? "JWW-Header Error"
                                  : cut < 12 ? "JWW-Version Error"
                                             : "File I/O Error");
    // The tables count as ready even when the header read fails part way.
    EXPECT_TRUE(d.TablesReady);
    EXPECT_EQ(d.EntBlockTreeN, 0);
    if (cut < 2500) {
      EXPECT_EQ(d.Enthd.dPrtBairitsu, 1.0);
    }
    if (cut < 4000) {
      EXPECT_EQ(d.Enthd.nZoomJumpGLay[8], -1);
    }
  }
}

TEST(JwwHeader, FileCheck) {
  test::TempDir dir;
  // Writes the bytes and returns the folder string followed by the name, widened one char at a
  // time.
  auto write = [&](const char* name, std::vector<uint8_t> bytes) {
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir.folder() + std::u16string(name, name + std::char_traits<char>::length(name));
  };
  // Takes a valid 700 file and patches only its version bytes.
  auto withVersion = [](int32_t v) {
    auto f = JwwBuilder(700).build();
    for (int i = 0; i < 4; ++i) f[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return f;
  };
  const TJwwData d;
  EXPECT_TRUE(d.FileCheck(write("a.jww", withVersion(220))));
  EXPECT_TRUE(d.FileCheck(write("b.jww", withVersion(700))));
  EXPECT_FALSE(d.FileCheck(write("c.jww", withVersion(219))));
  EXPECT_FALSE(d.FileCheck(write("d.jww", withVersion(701))));
  EXPECT_FALSE(d.FileCheck(write("e.jww", {'J', 'w', 'w', 'D', 'a', 't', 'a', '.'})));
  // After the signature only three of the four version bytes follow, so the version cannot be
  // read.
  EXPECT_FALSE(d.FileCheck(write("f.jww", {'J', 'w', 'w', 'D', 'a', 't', 'a', '.', 0xBC, 0x02, 0})));
  auto noDot = withVersion(700);
  noDot[7] = 0;
  EXPECT_FALSE(d.FileCheck(write("g.jww", noDot)));
  EXPECT_FALSE(d.FileCheck(dir.folder() + u"missing.jww"));
  // A FIFO must be refused rather than block the check while it waits for a writer.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.jww").c_str(), 0644), 0);
  EXPECT_FALSE(d.FileCheck(dir.folder() + u"pipe.jww"));  // never waited on
}

// A file whose signature or version fails gets the header's error from its
// first bytes, however large it is; one whose header passes is read whole,
// and a file too big to hold is refused, for memory, not as damage.
TEST(JwwHeader, FileInChecksTheHeaderBeforeHoldingTheFile) {
  test::TempDir dir;
  struct Case {
    std::string head;
    const char* message;
    bool outOfMemory;
  };
  const Case cases[] = {
      {std::string("JwwData.\xDB\0\0\0", 12), "JWW-Version Error", false},  // 219
      {std::string("JwwData_\x58\x02\0\0", 12), "JWW-Header Error", false},
      {std::string("JwwData.\x58\x02\0\0", 12), "Cannot open file", true},  // 600, 1 TiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto path = dir.path() / "big.jww";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.head;
    // Truncating to 1 TiB makes a sparse file with data only in its first 12 bytes. The first two
    // cases fail on those bytes alone; the third passes them and is refused for its size, with
    // outOfMemory set.
    ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 40), 0);  // sparse
    TJwwData d;
    EXPECT_FALSE(d.FileIn(dir.folder() + u"big.jww"));
    EXPECT_EQ(d.LastLoad.message, c.message);
    EXPECT_EQ(d.LastLoad.outOfMemory, c.outOfMemory);
  }
}

TEST(JwwHeader, FileHeaderInReadsOnlyTheHeader) {
  test::TempDir dir;
  JwwBuilder b(600);
  b.header.hd.nZumen = 3;
  b.line({});
  const auto file = b.build();
  std::ofstream(dir.path() / "h.jww", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  TJwwData d;
  // Only the header is taken: nZumen is read, but the line after it is not.
  ASSERT_TRUE(d.FileHeaderIn(dir.folder() + u"h.jww"));
  EXPECT_EQ(d.Enthd.nZumen, 3);
  EXPECT_EQ(d.EntLineN, 0);
  EXPECT_FALSE(d.FileHeaderIn(dir.folder() + u"missing.jww"));
  // This follows a failed header-only call. A failed whole-file read leaves the flag set, as in
  // CutHeaderFailsAndKeepsDefaults.
  EXPECT_FALSE(d.TablesReady);
}

}  // namespace
}  // namespace zv
