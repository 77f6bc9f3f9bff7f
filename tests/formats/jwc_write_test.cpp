// Writing JWC drawings: what was read is written back byte for byte, edits
// survive a round trip field by field, the forms of numbers and addresses,
// the checks on pens and line types, and the documents the writer refuses
// without touching the target.
#include "jwc_fixture.h"

#include "platform/SafeFile.h"

#include <functional>
#include <limits>

namespace zv {
namespace {

namespace fs = std::filesystem;

// Each test starts from the JWC defaults of the base fixture. d is the document under test and dir
// is a scratch directory whose only expected entry is out.jwc, so the directory counts below catch
// files left beside the target.
class JwcWrite : public test::WithJwcDefaults {
 protected:
  // FileFaults is global fault injection for file writes. Clearing it here keeps a fault set by a
  // test that stopped early from reaching the next test.
  void TearDown() override { FileFaults = {}; }
  TJwcData d;
  test::TempDir dir;
  fs::path target() const { return dir.path() / "out.jwc"; }

  // The written bytes from byte `at` as text, up to n characters.
  static std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::string(b.begin() + at, b.begin() + std::min(b.size(), at + n));
  }
};

// Compares two documents as the writer sees them. The header counts of a are replaced by its
// lineN, arcN, mojiN and tenN, because edits change those and not the header, so a stale count in
// a.Enthd is not a difference.
void ExpectSameDocument(const TJwcData& a, const TJwcData& b) {
  TEntJwcHeader ha = a.Enthd, hb = b.Enthd;
  ha.lineCount = a.lineN, ha.arcCount = a.arcN, ha.mojiCount = a.mojiN, ha.tenCount = a.tenN;
  ha.para = hb.para;  // the scratch fields of the line read last
  EXPECT_EQ(ha, hb);
  EXPECT_EQ(a.EntVten, b.EntVten);
  EXPECT_EQ(std::vector(a.EntMjtp.begin(), a.EntMjtp.begin() + 11),
            std::vector(b.EntMjtp.begin(), b.EntMjtp.begin() + 11));
  EXPECT_EQ(a.EntLgrp, b.EntLgrp);
  EXPECT_EQ(a.EntLay, b.EntLay);
  EXPECT_EQ(a.EntLine, b.EntLine);
  EXPECT_EQ(a.EntArc, b.EntArc);
  // ASSERT rather than EXPECT, so the loop below never indexes past the texts of b.
  ASSERT_EQ(a.EntMoji.size(), b.EntMoji.size());
  for (size_t i = 0; i < a.EntMoji.size(); ++i) {
    TEntJwcMoji2 e = a.EntMoji[i];
    e.p = b.EntMoji[i].p;  // the address the writer gave it
    EXPECT_EQ(e, b.EntMoji[i]) << i;
  }
  EXPECT_EQ(a.EntTen, b.EntTen);
}

TEST_F(JwcWrite, WritingWhatWasReadGivesTheSameBytes) {
  // The fixture is built with floatScales both true and false, and each form must come back
  // unchanged byte for byte.
  for (const bool floatScales : {true, false}) {
    const auto bytes = test::EveryKindJwc(floatScales).build();
    ASSERT_TRUE(d.ReadFromMemory(bytes)) << d.LastError;
    ASSERT_TRUE(d.FileOut(target().u16string())) << d.LastError;
    EXPECT_EQ(test::LoadBytes(target()), bytes) << floatScales;
    TJwcData again;
    ASSERT_TRUE(again.FileIn(target().u16string()));
    // Reading the written file back through FileIn must give the same document as the in-memory
    // read.
    ExpectSameDocument(d, again);
  }
}

TEST_F(JwcWrite, EditsSurviveTheRoundTrip) {
  ASSERT_TRUE(d.ReadFromMemory(test::EveryKindJwc(true).build()));
  d.Enthd.comment2 = u"改訂";
  d.Enthd.wLayScale = 0.1f;
  d.Enthd.vtenCount = 3;
  d.EntVten[3] = {5.0f, -7.5f, 4};
  d.EntLine.push_back({1, 2, 3, 4, 2, 3, 0x23});
  // ExpectSameDocument counts a's lines through lineN rather than Enthd.lineCount, so the added
  // line must be counted here; the same holds for mojiN below.
  ++d.lineN;
  d.EntMoji[0].s = u"長い文字列 with ASCII";
  d.EntMoji.push_back({0, 0, 16, 0, 0, 2, 5, 0, 0, u"追加"});
  ++d.mojiN;
  d.EntLgrp[15].name = u"外構";
  d.EntLay[255].name = u"植栽";
  d.EntArc[1].st = -45.5f;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(d.WriteToMemory(bytes)) << d.LastError;
  TJwcData again;
  ASSERT_TRUE(again.ReadFromMemory(bytes)) << again.LastError;
  ExpectSameDocument(d, again);
  // Buffer bytes per text in Shift-JIS with its closing zero: the edited first text is 5 kanji at
  // 2 bytes, plus 11 ASCII, plus 1, giving 22. The fixture's other two texts take 7 and 2, and 追加
  // takes 2×2+1 = 5.
  EXPECT_EQ(again.Enthd.sBufAdr2 - again.Enthd.sBufAdr1, 22 + 7 + 2 + 5);

  // A preview writes what it read: one line and nothing else.
  ASSERT_TRUE(d.ReadPreviewFromMemory(test::EveryKindJwc(true).build(), 0));
  ASSERT_TRUE(d.WriteToMemory(bytes));
  ASSERT_TRUE(again.ReadFromMemory(bytes));
  EXPECT_EQ(again.Enthd.lineCount, 1);
  EXPECT_EQ(again.Enthd.arcCount + again.Enthd.mojiCount + again.Enthd.tenCount, 0);
  ExpectSameDocument(d, again);
}

TEST_F(JwcWrite, NumbersAddressesAndChecksTakeTheWritersForms) {
  ASSERT_TRUE(d.ReadFromMemory(test::JwcBuilder().build()));
  d.Enthd.wLayScale = 0.1f;
  d.Enthd.lpitch1 = 1.23456f;
  d.Enthd.gridX = -2.5f;
  // The address text checked below shows 393216 + 5 as 6000:0005, segment then offset in hex.
  d.Enthd.sBufAdr1 = 393216 + 5;
  // On writing, the second text loses its tab and the third loses its %temp%, as the last checks
  // show.
  d.EntMoji = {{0, 0, 1, 0, 0, 1, 0, 0, 0, u"AB"},
               {0, 0, 1, 0, 0, 1, 0, 0, 0, u"C\tDEF"},
               {0, 0, 1, 0, 0, 1, 0, 0, 0, u"^@BM%temp%a.png,1,1"}};
  d.mojiN = 3;
  d.EntLine = {{0, 0, 1, 1, 19, 7, 0}};
  d.lineN = 1;
  d.EntArc = {{0, 0, 1, 0.5f, 0, 90, -1, 10, 6, 0}};
  d.arcN = 1;
  d.EntTen = {{0, 0, 0, 0}};
  d.tenN = 1;
  d.EntMjtp[0].penNo = 0;
  d.EntLgrp[0].scale = 2.5f;
  d.EntLgrp[1].scale = 3.5f;
  d.EntLgrp[2].scale = 70000;
  d.EntLgrp[3].scale = -1;
  d.EntLay[7].name = u"A\tB";
  std::vector<uint8_t> b;
  ASSERT_TRUE(d.WriteToMemory(b)) << d.LastError;

  // The second header line starts at byte 200 and its slot ends in a space and a newline at 398
  // and 399. The test keeps only the text before the first zero byte.
  const std::string line2 = Text(b, 200, 200);
  // 0.1f is written as its double value to 15 significant digits, 1.23456 is rounded to three
  // decimals, and -2.5 is written as is.
  EXPECT_EQ(line2.substr(0, line2.find('\0')),
            "1,1,3,1,0,1,1,1,1,0.100000001490116,0,3,2,1,0,0,1.235,10,0,0,0,0,0,0,0,-2.5,5,0,0,0,"
            "518,0");
  EXPECT_EQ(b[399], '\n');
  EXPECT_EQ(b[398], ' ');
  // Offsets add up from the start 5: "AB" with its zero makes 8, "CDEF" with its zero 13, and
  // "^@BMa.png,1,1" with its zero 27 = 0x1B. That is the end address written second.
  EXPECT_EQ(Text(b, 600, 20), "6000:0005,6000:001B,");  // 5 + 3 + 5 + 14 bytes
  // The writer also stores the end address back into the document's header.
  EXPECT_EQ(d.Enthd.sBufAdr2, 393216 + 0x1B);
  EXPECT_EQ(b[1709], 1);  // text type 0's pen through the check
  const size_t scales = 1797;
  EXPECT_EQ(b[scales], 2);  // 2.5 -> 2, 3.5 -> 4: halves to even
  EXPECT_EQ(b[scales + 2], 4);
  // Layer-group scales are written as 16-bit words: 70000 keeps its low 16 bits and -1 becomes
  // FFFF.
  EXPECT_EQ(b[scales + 4] | b[scales + 5] << 8, 70000 & 0xFFFF);
  EXPECT_EQ(b[scales + 6] | b[scales + 7] << 8, 0xFFFF);
  // The offsets give the record sizes: 22 bytes per line, 32 per arc and 24 per text, then the
  // string buffer.
  const size_t line = 2389, arc = line + 22, text = arc + 32;
  EXPECT_EQ(b[line + 16], 1);  // line type 19 -> 1
  EXPECT_EQ(b[line + 17], 1);  // pen 7 -> 1
  EXPECT_EQ(d.EntLine[0].col, 7);  // the document keeps its own
  // Pins the arc's bytes 12 to 25 exactly, including the -1 written as FF FF.
  EXPECT_EQ(std::vector(b.begin() + arc + 12, b.begin() + arc + 26),
            (std::vector<uint8_t>{0x88, 0x13, 0, 0, 0, 0, 0, 0, 0x5A, 0, 0, 0, 0xFF, 0xFF}));
  EXPECT_EQ(b[arc + 26], 1);  // line type 10 -> 1
  EXPECT_EQ(b[arc + 27], 6);
  // Bytes 16 to 19 of each text hold its address little-endian: the offset 5, 8 or 13 in the low
  // word and the segment 0x6000 in the high word.
  const uint8_t words[3][4] = {{5, 0, 0, 0x60}, {8, 0, 0, 0x60}, {13, 0, 0, 0x60}};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::vector(b.begin() + text + 24 * i + 16, b.begin() + text + 24 * i + 20),
              std::vector(words[i], words[i] + 4));
  // 22 bytes = 3 + 5 + 14, the three written texts each with its zero.
  EXPECT_EQ(Text(b, text + 72, 22), std::string("AB\0CDEF\0^@BMa.png,1,1\0", 22));
  EXPECT_EQ(b[text + 72 + 22 + 9], 1);  // the point's pen 0 -> 1
  // Unlike pens and line types, text that the writer strips is changed in the document too.
  EXPECT_EQ(d.EntMoji[1].s, u"CDEF");
  EXPECT_EQ(d.EntMoji[2].s, u"^@BMa.png,1,1");
  EXPECT_EQ(d.EntLay[7].name, u"AB");
}

TEST_F(JwcWrite, RefusesWhatItCannotWriteAndTouchesNothing) {
  const std::u16string unmappable = u"caf\u00e9";
  const std::string sjis = "Text not encodable in Shift-JIS", large = "String buffer too large",
                    range = "String buffer address out of range";
  // The drawing's other texts take 7 + 2 bytes of the buffer: a first text
  // of 65525 bytes ends it at offset FFFF.
  constexpr size_t kFits = 65525;
  // Each row edits a freshly read drawing into a form the writer must refuse, together with the
  // message it must set.
  const struct {
    const char* name;
    std::function<void(TJwcData&)> edit;
    std::string message;
  } table[] = {
      {"never read", [](TJwcData& x) { x.DataInit(); }, "Settings lists not read"},
      {"text", [&](TJwcData& x) { x.EntMoji[0].s = unmappable; }, sjis},
      {"name", [&](TJwcData& x) { x.EntLay[3].name = unmappable; }, sjis},
      {"comment", [&](TJwcData& x) { x.Enthd.comment1 = unmappable; }, sjis},
      {"buffer", [](TJwcData& x) { x.EntMoji[0].s.assign(kFits + 1, u'A'); }, large},
      {"offset", [](TJwcData& x) {
         // Starting 15 bytes further in while the text is 14 bytes shorter ends the buffer one
         // byte past FFFF.
         x.Enthd.sBufAdr1 += 15;
         x.EntMoji[0].s.assign(kFits - 14, u'A');
       }, large},
      {"segment", [](TJwcData& x) { x.Enthd.sBufAdr1 = 0x100000; }, range},
      {"negative", [](TJwcData& x) { x.Enthd.sBufAdr1 = -16; }, range},
      {"long line", [](TJwcData& x) {
         // -FLT_MAX written in full into ten header fields makes the header line too long for its
         // slot.
         for (float* f : {&x.Enthd.plotOrgX, &x.Enthd.plotOrgY, &x.Enthd.lpitch1, &x.Enthd.lpitch2,
                          &x.Enthd.gridX, &x.Enthd.gridY, &x.Enthd.gridOrgX, &x.Enthd.gridOrgY,
                          &x.Enthd.gridScale, &x.Enthd.wLayScale})
           *f = -std::numeric_limits<float>::max();
       }, "Header line too long"},
      {"not finite", [](TJwcData& x) { x.Enthd.hiHi = std::numeric_limits<float>::infinity(); },
       "Number not finite"},
  };
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const auto& t : table) {
    ASSERT_TRUE(d.ReadFromMemory(test::EveryKindJwc(true).build()));
    t.edit(d);
    // The copy is taken after the edit. A successful write changes addresses and strips text, so
    // an unchanged header and texts show the refusal happened before anything was changed.
    const TJwcData before = d;
    test::SaveBytes(target(), old);
    EXPECT_FALSE(d.FileOut(target().u16string())) << t.name;
    EXPECT_EQ(d.LastError, t.message) << t.name;
    EXPECT_EQ(test::LoadBytes(target()), old) << t.name;
    EXPECT_EQ(d.Enthd, before.Enthd) << t.name;
    EXPECT_EQ(d.EntMoji, before.EntMoji) << t.name;
    // One entry means no temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << t.name;
    // Second pass: with no target present, a refused write must not create one.
    fs::remove(target());
    EXPECT_FALSE(d.FileOut(target().u16string()));
    EXPECT_FALSE(fs::exists(target())) << t.name;
  }
  ASSERT_TRUE(d.ReadFromMemory(test::EveryKindJwc(true).build()));
  // 65525 A's, plus a zero, plus the other 9 bytes fill offsets 0 to FFFF exactly, and that is
  // still accepted.
  d.EntMoji[0].s.assign(kFits, u'A');
  std::vector<uint8_t> b;
  ASSERT_TRUE(d.WriteToMemory(b)) << d.LastError;
  EXPECT_EQ(Text(b, 600, 19), "6000:0000,6000:FFFF");
}

TEST_F(JwcWrite, AFailedWriteLeavesTheTargetAsItWas) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(d.ReadFromMemory(test::EveryKindJwc(true).build()));
  const TFileFaults faults[] = {{.failWriteAtByte = 100}, {.failFlush = true},
                                {.failClose = true},      {.failRename = true}};
  // Each fault in turn makes FileOut fail: a write failing at byte 100, then a failed flush, close
  // or rename. Each time the old three bytes must stay and no other file may remain.
  for (const auto& f : faults) {
    test::SaveBytes(target(), old);
    FileFaults = f;
    EXPECT_FALSE(d.FileOut(target().u16string()));
    // Faults are cleared before the checks, so a failing EXPECT cannot carry them into the next
    // pass.
    FileFaults = {};
    EXPECT_EQ(d.LastError, "File I/O Error");
    EXPECT_EQ(test::LoadBytes(target()), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
  }
}

}  // namespace
}  // namespace zv
