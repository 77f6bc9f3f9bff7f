// Reading JWC drawings: the file check, header lines and their number fields,
// paper codes, the two forms of group scales, the string buffer's addresses,
// every object kind, the preview, damaged and hostile files, and the layer
// set-up.
#include "jwc_fixture.h"

#include "../kernel/graph_view.h"

#include "formats/JwcFormat.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

#include <cmath>

namespace zv {
namespace {

using test::JwcBuilder;

// Several tests read into the one document d more than once and check only what the last read left
// in it.
class JwcRead : public test::WithJwcDefaults {
 protected:
  TJwcData d;
  // Builds the bytes and reads them whole from memory; on failure the message is in d.LastError,
  // which the tests print.
  bool Read(const JwcBuilder& b) { return d.ReadFromMemory(b.build()); }
  // Runs only the header part over a byte cursor, so header fields can be checked without valid
  // records after them.
  bool Header(const std::vector<uint8_t>& bytes) {
    ByteCursor c(bytes);
    return d.FileHeaderInSub(c);
  }
};

// A file is JWC only if its first twenty bytes are exactly the data identification, and JWK only
// for the symbol one; later bytes do not matter. A zero byte in place of the twentieth character
// fails, a shorter file fails, and so does a missing one.
TEST_F(JwcRead, FileCheckLooksAtTheFirstTwentyBytes) {
  test::TempDir dir;
  const struct {
    std::string head;
    bool jwc, jwk;
  } table[] = {
      {"jw_cad(c)data.......", true, false},
      {"jw_cad(c)data.......anything", true, false},
      {"jw_cad(c)sym........", false, true},
      {std::string("jw_cad(c)data......\0x", 21), false, false},
      {"jw_cad(c)data", false, false},
      {"JwwData.", false, false},
      {"", false, false},
  };
  for (const auto& t : table) {
    const auto path = dir.path() / "f";
    // Every row overwrites the same file, so each check sees only that row's bytes.
    test::SaveBytes(path, {t.head.begin(), t.head.end()});
    EXPECT_EQ(d.FileCheck(path.u16string()), t.jwc) << t.head;
    // The same file also goes through a fresh TJwkData, so every head is judged by both formats,
    // and no row is accepted by both.
    EXPECT_EQ(TJwkData().FileCheck(path.u16string()), t.jwk) << t.head;
  }
  EXPECT_FALSE(d.FileCheck((dir.path() / "missing").u16string()));
}

TEST_F(JwcRead, LineTwoSplitsAtCommasAndReadsAFieldOnlyUpToItsZeroByte) {
  const struct {
    std::string line;
    int32_t line_, arc, moji, curFno;
  } table[] = {
      {std::string("5,3,0\0", 6), 5, 3, 0, 0},  // fields after the text read 0
      {"5,3,0", 5, 3, 0, 0},                    // the last field runs into blanks: 0 anyway
      {"5,3,7", 5, 3, 0, 0},                    // ... and 7 becomes 0
      {std::string("$10,0x10, 7\0", 12), 16, 16, 7, 0},
      {std::string("1,,3\0", 5), 1, 0, 3, 0},
      {std::string("1 ,2,3\0", 7), 0, 2, 3, 0},  // a trailing blank spoils a number
      {std::string("1,2,3,4,5,6\0", 12), 1, 2, 3, 6},
      {std::string("1,2\0,3,4,5,6,7", 14), 1, 2, 3, 6},  // a zero byte cuts one field only
  };
  for (const auto& t : table) {
    JwcBuilder b;
    b.rawLine2 = t.line;
    ASSERT_TRUE(Header(b.build()));
    EXPECT_EQ(d.Enthd.lineCount, t.line_) << t.line;
    EXPECT_EQ(d.Enthd.arcCount, t.arc) << t.line;
    EXPECT_EQ(d.Enthd.mojiCount, t.moji) << t.line;
    EXPECT_EQ(d.Enthd.curFno, t.curFno) << t.line;
    EXPECT_EQ(d.Enthd.para.size(), 22u);  // line 4 was split last
  }
}

TEST_F(JwcRead, ShortLinesReadZeroNotTheDefaults) {
  JwcBuilder b;
  b.rawLine2 = std::string("1\0", 2);
  b.rawLine3 = "";
  ASSERT_TRUE(Header(b.build()));
  EXPECT_EQ(d.Enthd.curFno, 0);
  EXPECT_EQ(d.Enthd.psize, 0);
  EXPECT_EQ(d.Enthd.drawWidth, 518);  // the one repaired field
  EXPECT_EQ(d.Enthd.arLen, 0.0f);
  EXPECT_EQ(d.Enthd.mvKeta, 0);
  EXPECT_EQ(d.Enthd.svScrnScl, 0.0f);
  // psize 0 gives a paper length of 1189, divided by the repaired width 518, which is about 2.295
  // per unit.
  EXPECT_EQ(d.Enthd.dataUnit, static_cast<float>(1189.0 / 518));
}

TEST_F(JwcRead, EveryHeaderFieldLandsInItsPlace) {
  JwcBuilder b;
  b.id = "jw_cad(c)data.......ID";
  b.comment1 = "first";
  b.comment2 = "second";
  for (size_t i = 0; i < b.line2.size(); ++i) b.line2[i] = std::to_string(100 + i);
  for (size_t i = 0; i < b.line3.size(); ++i) b.line3[i] = std::to_string(200 + i);
  for (size_t i = 2; i < b.line4.size(); ++i) b.line4[i] = std::to_string(300 + i);
  b.autoCounts = false;
  ASSERT_TRUE(Header(b.build()));
  const TEntJwcHeader& h = d.Enthd;
  EXPECT_EQ(h.jwID, u"jw_cad(c)data.......ID");
  EXPECT_EQ(h.comment1, u"first");
  EXPECT_EQ(h.comment2, u"second");
  EXPECT_EQ(h.lineCount, 100);
  EXPECT_EQ(h.vtenCount, 104);
  EXPECT_EQ(h.curMpcol, 108);
  EXPECT_EQ(h.wLayScale, 109.0f);
  EXPECT_EQ(h.psize, 111);
  EXPECT_EQ(h.lpitch2, 117.0f);
  EXPECT_EQ(h.penWidth[0], 119);
  EXPECT_EQ(h.penWidth[5], 124);
  EXPECT_EQ(h.gridScale, 129.0f);
  EXPECT_EQ(h.drawWidth, 130);
  EXPECT_EQ(h.flgPthin, 131);
  EXPECT_EQ(h.mvDist, 200.0f);
  EXPECT_EQ(h.mvKeta, 209);
  EXPECT_EQ(h.sOfsetYT, 215.0f);
  EXPECT_EQ(h.sOrgYm, 218);
  EXPECT_EQ(h.dlinDistB, 219.0f);
  EXPECT_EQ(h.dlinDist[4], 224.0f);
  EXPECT_EQ(h.svScrnScl, 227.0f);
  EXPECT_EQ(h.subZm0X, 302.0f);
  EXPECT_EQ(h.subZm4S, 316.0f);
  EXPECT_EQ(h.hiTaka, 319.0f);
  EXPECT_EQ(h.flgHok, 320);
  EXPECT_EQ(h.flg25Dm, 321);
  EXPECT_FALSE(h.scaleF);  // the identification ends before character 22
}

TEST_F(JwcRead, StringBufferAddressesAreHexadecimalSegmentAndOffset) {
  const struct {
    std::string field;
    int32_t address;
  } table[] = {
      {"6000:0000", 0x60000},     {"6000:0008", 0x60008}, {"a000:000f", 0xA000F},
      {"0000:FFFF", 0xFFFF},      {"60:0", 0},            {"6000", 0x60000},
      {"600x:0010", 0x10},        {"6000:-001", 0x60000}, {"", 0},
  };
  for (const auto& t : table) {
    JwcBuilder b;
    b.field(4, 1, t.field);
    ASSERT_TRUE(Header(b.build()));
    EXPECT_EQ(d.Enthd.sBufAdr2, t.address) << t.field;
  }
}

// dataUnit is the paper length of the code divided by drawWidth, with a width of 0 repaired to
// 518. For example, psize 2 with width 1000 gives 594 / 1000 = 0.594 per unit.
TEST_F(JwcRead, PaperCodeAndDrawingWidthGiveTheUnit) {
  const struct {
    int psize;
    double paper;
  } table[] = {{0, 1189},   {1, 841},    {2, 594},    {3, 420},     {4, 297},
               {5, 0},      {6, 0},      {7, 0},      {8, 1682},    {9, 2378},
               {10, 3364},  {11, 4756},  {12, 10000}, {13, 50000},  {14, 100000},
               {15, 0},     {-1, 0}};
  for (const auto& t : table) {
    for (const int width : {1000, 0}) {
      JwcBuilder b;
      b.field(2, 11, std::to_string(t.psize)).field(2, 30, std::to_string(width));
      ASSERT_TRUE(Header(b.build()));
      const double w = width == 0 ? 518 : width;
      // Codes without a paper length (5 to 7, 15 and -1) give a unit of 1.0 whatever the width.
      const float unit = t.paper > 0 ? static_cast<float>(t.paper / w) : 1.0f;
      EXPECT_EQ(d.Enthd.dataUnit, unit) << t.psize << " " << width;
      EXPECT_EQ(d.Enthd.drawWidth, w);
    }
  }
}

// With float scales the line records start at byte 2421; otherwise at 2389, which is 32 bytes
// earlier, two fewer bytes for each of the 16 group scales. Both forms must read scale[2] as 3 and
// the line in the right place.
TEST_F(JwcRead, GroupScaleFormFollowsCharacterTwentyTwoAndShiftsWhatFollows) {
  const struct {
    std::string id;
    bool scaleF;
    size_t lineAt;
  } table[] = {{test::JwcId(true), true, 2421},
               {test::JwcId(false), false, 2389},
               {"jw_cad(c)data.......", false, 2389}};
  for (const auto& t : table) {
    JwcBuilder b;
    b.id = t.id;
    b.floatScales = t.scaleF;
    b.unit(1000);  // 10 mm per unit
    b.scale[2] = 3;
    b.line({1.5f, 0, 0, 0});
    const auto bytes = b.build();
    // Checks that the record really starts at lineAt, so that the reading below is tested against
    // that exact place.
    ASSERT_EQ(bytes[t.lineAt + 2], 0xC0) << t.id;  // the line's 1.5f: 00 00 C0 3F
    ASSERT_TRUE(d.ReadFromMemory(bytes)) << t.id << d.LastError;
    EXPECT_EQ(d.Enthd.scaleF, t.scaleF);
    EXPECT_EQ(d.EntLgrp[2].scale, 3.0f);
    ASSERT_EQ(d.lineN, 1);
    // At 10 mm per unit, the stored 1.5 reads as 15 mm.
    EXPECT_EQ(d.EntLine[0].x1, 15.0f);
  }
}

TEST_F(JwcRead, TextsTakeTheirBytesFromTheStringBuffer) {
  const struct {
    uint16_t offset, segment;
    std::u16string s;
  } table[] = {
      {0x0000, 0x6000, u"AB"},  {0x0003, 0x6000, u"CDEF"}, {0x0008, 0x6000, u""},  // at the end
      {0x000F, 0x5FFF, u""},                                                   // one below it
      {0x0010, 0x5FFF, u"AB"},                                                 // the same place
      {0x0001, 0x6000, u"B"},   {0xFFFF, 0xFFFF, u""},
  };
  JwcBuilder b;
  b.buffer = std::string("AB\0CDEF\0", 8);
  b.field(4, 1, "6000:0008");
  for (const auto& t : table) b.text({0, 0, 1, 0, t.offset, t.segment});
  ASSERT_TRUE(Read(b)) << d.LastError;
  for (size_t i = 0; i < std::size(table); ++i) EXPECT_EQ(d.EntMoji[i].s, table[i].s) << i;
  // p keeps the flat address: 0x6000 * 16 + 3 = 0x60003.
  EXPECT_EQ(d.EntMoji[1].p, 0x60003);

  // The buffer is four bytes here, so the end address moves to 6000:0004; the tab between A and B
  // is dropped.
  b.buffer = std::string("A\tB\0", 4);  // control characters go
  b.field(4, 1, "6000:0004");
  ASSERT_TRUE(Read(b));
  EXPECT_EQ(d.EntMoji[0].s, u"AB");

  // The end address equals the start, so the buffer holds nothing and no text has bytes.
  b.buffer.clear();  // no buffer: every text empty
  b.field(4, 1, "6000:0000");
  ASSERT_TRUE(Read(b));
  for (const auto& e : d.EntMoji) EXPECT_EQ(e.s, u"");
}

// psize 12 with width 625 gives 10000 / 625 = 16 mm per unit, so every coordinate is multiplied by
// 16: 1.5 reads 24, and the line end 100, 50 reads 1600, 800. Arc flatness is stored times 10000
// (5000 reads 0.5) and angles times 65536 (30 * 65536 reads 30).
TEST_F(JwcRead, EveryObjectKindInMillimetres) {
  for (const bool floatScales : {true, false}) {
    ASSERT_TRUE(Read(test::EveryKindJwc(floatScales))) << d.LastError;
    EXPECT_EQ(d.Enthd.dataUnit, 16.0f);
    EXPECT_EQ(d.Enthd.comment1, u"平面図");
    // The virtual point list always has 101 slots, and the text type list has 12 entries, the last
    // left at its default.
    ASSERT_EQ(d.EntVten.size(), 101u);
    EXPECT_EQ(d.EntVten[1], (TEntJwcVten{24.0f, 40.0f, 3}));
    EXPECT_EQ(d.EntVten[2], (TEntJwcVten{-64.0f, 128.0f, 17}));
    ASSERT_EQ(d.EntMjtp.size(), 12u);
    EXPECT_EQ(d.EntMjtp[2], (TEntJwcMojiType{1, 25, 25, 5}));
    EXPECT_EQ(d.EntMjtp[10], (TEntJwcMojiType{5, 100, 100, 10}));
    EXPECT_EQ(d.EntMjtp[11], TEntJwcMojiType{});
    EXPECT_EQ(d.EntLgrp[1].scale, 100.0f);
    EXPECT_EQ(d.EntLgrp[1].srchF, 0);
    EXPECT_EQ(d.EntLgrp[3].w_lay, 7);
    EXPECT_EQ(d.EntLay[2].dispF, 0);
    EXPECT_EQ(d.EntLay[0].name, u"壁");
    EXPECT_EQ(d.EntLay[1].name, u"column");
    EXPECT_EQ(d.EntLgrp[0].name, u"一階平面");

    ASSERT_EQ(d.lineN, 2);
    EXPECT_EQ(d.EntLine[0], (TEntJwcLine{0, 0, 1600, 800, 1, 2, 0, 1, 2, 3}));
    EXPECT_EQ(d.EntLine[1], (TEntJwcLine{-160, 80, 320, -80, 11, 6, 17}));
    ASSERT_EQ(d.arcN, 2);
    EXPECT_EQ(d.EntArc[0], (TEntJwcArc2{160, 160, 80, 1, 0, 0, 0, 2, 3, 1}));
    EXPECT_EQ(d.EntArc[1], (TEntJwcArc2{-320, 0, 128, 0.5f, 30, 120, 15, 1, 4, 18, 1, 0, 9}));
    ASSERT_EQ(d.mojiN, 3);
    EXPECT_EQ(d.EntMoji[0].s, u"AB");
    EXPECT_EQ(d.EntMoji[1].s, u"平面図");
    EXPECT_EQ(d.EntMoji[1].flg1, 0x20);
    // The stored y2 of -40 times 16 gives -640.
    EXPECT_EQ(d.EntMoji[1].y2, -640.0f);
    EXPECT_EQ(d.EntMoji[2].s, u"C");
    EXPECT_EQ(d.EntMoji[2].no, 10);
    EXPECT_EQ(d.EntMoji[2].lay, 33);
    ASSERT_EQ(d.tenN, 2);
    EXPECT_EQ(d.EntTen[0], (TEntJwcTen{48, 64, 0, 5}));
    EXPECT_EQ(d.EntTen[1], (TEntJwcTen{-48, -64, 18, 1, 1, 2}));
  }
}

TEST_F(JwcRead, PreviewReadsAtMostZMaxNPlusOneObjects) {
  JwcBuilder b;
  b.line({0, 0, 1, 1}).line({1, 1, 2, 2});
  b.layName[0] = "L0";
  // A budget of 0 still reads one line, while lineCount keeps the file's 2 and the layer names are
  // not read.
  EXPECT_TRUE(d.ReadPreviewFromMemory(b.build(), 0));
  EXPECT_EQ(d.EntLine.size(), 1u);
  EXPECT_EQ(d.Enthd.lineCount, 2);
  EXPECT_EQ(d.EntLay[0].name, u"");

  JwcBuilder c;
  c.buffer = std::string("T\0", 2);
  c.field(4, 1, "6000:0002");
  c.line({0, 0, 1, 1}).text({0, 0, 1, 0, 0, 0x6000}).point({1, 1});
  c.layName[0] = "L0";
  const struct {
    int32_t zmax;
    size_t lines, texts, points;
    std::u16string text, name;
  } table[] = {
      {-1, 0, 0, 0, u"", u""},       {0, 1, 0, 0, u"", u""},
      {1, 1, 1, 0, u"", u""},  // the budget ends with the texts: no buffer
      {2, 1, 1, 1, u"T", u""},       // ... with the points: no names
      {3, 1, 1, 1, u"T", u"L0"},
  };
  for (const auto& t : table) {
    ASSERT_TRUE(d.ReadPreviewFromMemory(c.build(), t.zmax)) << t.zmax;
    EXPECT_EQ(d.EntLine.size(), t.lines) << t.zmax;
    EXPECT_EQ(d.EntMoji.size(), t.texts) << t.zmax;
    EXPECT_EQ(d.EntTen.size(), t.points) << t.zmax;
    if (t.texts > 0) {
      EXPECT_EQ(d.EntMoji[0].s, t.text) << t.zmax;
    }
    EXPECT_EQ(d.EntLay[0].name, t.name) << t.zmax;
    // Header counts stay the file's, even when the budget stopped before any point was read.
    EXPECT_EQ(d.Enthd.tenCount, 1);
  }
}

// Every cut fails with "File I/O Error". lineN and arcN count only the whole records before the
// cut; a partly present record is dropped. Cutting the last byte keeps all lines and arcs, because
// the cut falls after them.
TEST_F(JwcRead, DamagedFileFailsWhereItEndsAndKeepsWhatWasRead) {
  JwcBuilder b = test::EveryKindJwc(true);
  const auto whole = b.build();
  const size_t objects = 2421;  // after the settings with float scales
  const struct {
    size_t keep;
    int32_t lines, arcs;
  } table[] = {{150, 0, 0},  {700, 0, 0}, {2000, 0, 0}, {objects + 30, 1, 0},
               {objects + 44 + 10, 2, 0}, {whole.size() - 1, 2, 2}};
  for (const auto& t : table) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + t.keep);
    EXPECT_FALSE(d.ReadFromMemory(cut)) << t.keep;
    EXPECT_EQ(d.LastError, "File I/O Error") << t.keep;
    EXPECT_EQ(d.lineN, t.lines) << t.keep;
    EXPECT_EQ(d.arcN, t.arcs) << t.keep;
    // The lists are shrunk to the records read, so counts and lists agree after a failure.
    EXPECT_EQ(d.EntLine.size(), size_t(t.lines)) << t.keep;  // cut to what was read
    EXPECT_EQ(d.EntArc.size(), size_t(t.arcs)) << t.keep;
  }
}

// A count far beyond what the file holds: the lists get room for what the
// bytes left can hold at most, and the read ends at the first record that is
// not there instead of going on through the count.
TEST_F(JwcRead, HostileCountsFailWithoutAllocating) {
  const struct {
    int field;
    std::string value;
  } table[] = {{0, "2147483647"}, {1, "-1"}, {2, "$FFFFFFFF"}, {3, "1000000000"}};
  for (const auto& t : table) {
    JwcBuilder b;
    b.autoCounts = false;
    b.field(2, t.field, t.value);
    // The file's size bounds every list: no list may reserve more records than the whole file
    // could hold.
    const size_t bytes = b.build().size();
    EXPECT_FALSE(Read(b)) << t.value;
    EXPECT_EQ(d.LastError, "File I/O Error") << t.value;
    EXPECT_LE(d.EntLine.size() + d.EntArc.size() + d.EntMoji.size() + d.EntTen.size(), 4800u);
    EXPECT_LE(d.EntLine.capacity(), bytes / jwcfile::kLineRec) << t.value;
    EXPECT_LE(d.EntArc.capacity(), bytes / jwcfile::kArcRec) << t.value;
    EXPECT_LE(d.EntMoji.capacity(), bytes / jwcfile::kTextRec) << t.value;
    EXPECT_LE(d.EntTen.capacity(), bytes / jwcfile::kPointRec) << t.value;
    // The four counts are summed in 64 bits, so that large counts cannot wrap around.
    EXPECT_LE(int64_t{d.lineN} + d.arcN + d.mojiN + d.tenN, int64_t(bytes / jwcfile::kPointRec))
        << t.value;
  }
  JwcBuilder b;  // a string buffer far longer than the file
  // 0xFFFF * 16 + 0xFFFF = 0x10FFEF is far beyond the file's bytes, so the read fails instead of
  // reserving room for such a buffer.
  b.field(4, 1, "FFFF:FFFF");
  EXPECT_FALSE(Read(b));
  EXPECT_EQ(d.LastError, "File I/O Error");
}

// Texts may share the buffer's bytes; together they take at most
// kMaxTextBytes, so a small file cannot ask for gigabytes of text.
TEST_F(JwcRead, TextsSharingTheBufferTakeABoundedTotal) {
  // The end address 7000:0000 is 0x70000, exactly kRun bytes after 0x60000. So the buffer is one
  // run with no zero byte, and every text at 6000:0000 takes all of it.
  constexpr size_t kRun = 65536;  // bytes without a zero
  const auto fits = static_cast<int>(jwcfile::kMaxTextBytes / kRun);
  JwcBuilder b;
  b.buffer.assign(kRun, 'A');
  b.field(4, 1, "7000:0000");
  for (int i = 0; i < fits; ++i) b.text({0, 0, 1, 0, 0x0000, 0x6000});
  ASSERT_TRUE(Read(b)) << d.LastError;
  EXPECT_EQ(d.EntMoji[fits - 1].s.size(), kRun);

  // One text more than the limit allows: the read fails as "Out of memory", but LastOutOfMemory
  // stays false. mojiN still counts that record, its text stays empty, and the earlier texts keep
  // their bytes.
  b.text({0, 0, 1, 0, 0x0000, 0x6000});
  EXPECT_FALSE(Read(b));
  EXPECT_EQ(d.LastError, "Out of memory");
  EXPECT_FALSE(d.LastOutOfMemory);  // the file's own limit: damage
  EXPECT_EQ(d.mojiN, fits + 1);
  EXPECT_EQ(d.EntMoji[fits - 1].s.size(), kRun);
  EXPECT_EQ(d.EntMoji[fits].s, u"");
}

TEST_F(JwcRead, ReadsFilesAndHeadersFromDisk) {
  test::TempDir dir;
  const auto path = dir.path() / "plan.jwc";
  test::SaveBytes(path, test::EveryKindJwc(true).build());
  ASSERT_TRUE(d.FileIn(path.u16string())) << d.LastError;
  EXPECT_EQ(d.mojiN, 3);
  // FileHeaderIn reads the header only: the counts come from the file, but the lists stay empty.
  ASSERT_TRUE(d.FileHeaderIn(path.u16string()));
  EXPECT_EQ(d.Enthd.mojiCount, 3);
  EXPECT_TRUE(d.EntMoji.empty() && d.EntLay.empty());
  // A preview budget of 0 reads one line, as the preview test shows.
  ASSERT_TRUE(d.FilePrevIn(path.u16string(), 0));
  EXPECT_EQ(d.EntLine.size(), 1u);
  EXPECT_FALSE(d.FileIn((dir.path() / "missing.jwc").u16string()));
  EXPECT_EQ(d.LastError, "File I/O Error");
}

TEST_F(JwcRead, DataInitEmptiesTheDocument) {
  ASSERT_TRUE(Read(test::EveryKindJwc(true)));
  // DataFree empties every list and count and puts the header defaults back. sBufAdr1 393216 is
  // 0x60000, the address 6000:0000, and the float-scale form is the default.
  d.DataFree();
  EXPECT_EQ(d.lineN + d.arcN + d.mojiN + d.tenN, 0);
  EXPECT_TRUE(d.EntVten.empty() && d.EntMjtp.empty() && d.EntLgrp.empty() && d.EntLay.empty() &&
              d.EntLine.empty() && d.EntArc.empty() && d.EntMoji.empty() && d.EntTen.empty());
  EXPECT_EQ(d.Enthd.sBufAdr1, 393216);
  EXPECT_EQ(d.Enthd.drawWidth, 518);
  EXPECT_EQ(d.Enthd.dlinDist[3], 100.0f);
  EXPECT_TRUE(d.Enthd.scaleF);
}

// A layer is in state 1 when all four flags have bit 0 set. It is in state 3 when the group or
// layer display flag has bit 0 clear, and in state 2 when it is displayed but a search flag has
// bit 0 clear.
TEST_F(JwcRead, LayerStatesFollowBitZeroOfTheGroupAndLayerFlags) {
  // group dispF, group srchF, layer dispF, layer srchF -> state
  const struct {
    uint8_t gd, gs, ld, ls;
    int32_t state;
  } table[] = {
      {0, 0, 0, 0, 3}, {0, 1, 1, 1, 3}, {2, 1, 1, 1, 3},  // flag 2 has bit 0 clear
      {1, 0, 1, 0, 2}, {1, 0, 1, 1, 2}, {1, 0, 0, 1, 3}, {1, 0, 0, 0, 3},
      {1, 1, 1, 1, 1}, {1, 1, 1, 0, 2}, {1, 1, 0, 1, 3}, {1, 1, 0, 0, 3},
      {3, 3, 3, 3, 1}, {1, 1, 1, 2, 2},
  };
  test::ScopedAtt att;
  for (const auto& t : table) {
    JwcBuilder b;
    b.groupDisp[1] = t.gd;
    b.groupSrch[1] = t.gs;
    b.layDisp[20] = t.ld;
    b.laySrch[20] = t.ls;
    b.scale[1] = 0;  // no reciprocal: scale 1
    b.scale[2] = 4;
    b.layName[20] = test::Sjis(u"柱");
    b.groupName[1] = "G1";
    ASSERT_TRUE(Read(b));
    // SetGAttLayer copies the read flags, scales and names into GAtt, which the checks below read
    // back.
    d.SetGAttLayer();
    int32_t st;
    double sc;
    std::u16string gname, name;
    // With 16 layers per group, layer 20 is layer 4 of group 1, hence the names "[1] G1" and "(4)
    // 柱".
    ASSERT_TRUE(GAtt->GetAttrLayer(20, st, sc, gname, name));
    EXPECT_EQ(st, t.state) << int(t.gd) << int(t.gs) << int(t.ld) << int(t.ls);
    EXPECT_EQ(sc, 1.0);
    EXPECT_EQ(gname, u"[1] G1");
    EXPECT_EQ(name, u"(4) 柱");
    EXPECT_EQ(GAtt->GetAttrLayerState(0), 1);
    // Layer 32 is in group 2, whose scale of 4 gives the layer scale 1 / 4 = 0.25.
    EXPECT_EQ(GAtt->GetAttrLayerScale(32), 0.25);
  }
  // After DataInit nothing was read, so SetGAttLayer gives state 1 and scale 1.0.
  d.DataInit();  // never read: the defaults stay
  d.SetGAttLayer();
  EXPECT_EQ(GAtt->GetAttrLayerState(20), 1);
  EXPECT_EQ(GAtt->GetAttrLayerScale(32), 1.0);
}

}  // namespace
}  // namespace zv
