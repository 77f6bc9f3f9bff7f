// JWK symbols: text types from the JWC defaults, the header, the section
// order, the 16-bit string offset, the preview, the writer and its round
// trips, and the layer set-up.
#include "jwc_fixture.h"

#include "../kernel/graph_view.h"
#include "formats/JwcFormat.h"
#include "kernel/UnitGraAtt.h"

#include <functional>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::JwkBuilder;

// Same JWC defaults as the writer tests. The target is a .jwk file in a scratch directory.
class Jwk : public test::WithJwcDefaults {
 protected:
  TJwkData d;
  test::TempDir dir;
  fs::path target() const { return dir.path() / "door.jwk"; }
};

TEST_F(Jwk, TextTypesComeFromTheJwcDefaults) {
  TJwkData k;  // created after the defaults were set
  ASSERT_EQ(k.EntMjtp.size(), 12u);
  EXPECT_EQ(k.EntMjtp[0], TEntJwcMojiType{});
  // Entries 1 to 10 are the JWC default types at ten times their sizes: type 2 has width 2.5 and
  // gap 0.5, giving 25 and 5.
  EXPECT_EQ(k.EntMjtp[1], (TEntJwcMojiType{1, 20, 20, 0}));
  EXPECT_EQ(k.EntMjtp[2], (TEntJwcMojiType{1, 25, 25, 5}));
  EXPECT_EQ(k.EntMjtp[10], (TEntJwcMojiType{5, 100, 100, 10}));
  EXPECT_EQ(k.EntMjtp[11], TEntJwcMojiType{});
  k.DataFree();
  EXPECT_TRUE(k.EntMjtp.empty());
  k.DataInit();
  EXPECT_EQ(k.EntMjtp.size(), 12u);
  // Clearing the defaults shows that a new TJwkData takes them at construction.
  JWC_DefMojiType = {};  // before the defaults: all zero
  EXPECT_EQ(TJwkData().EntMjtp[2], TEntJwcMojiType{});
  JWC_def_init();
}

TEST_F(Jwk, ScaleAtOrBelowZeroReadsOne) {
  const struct {
    std::string field;
    float scale;
  } table[] = {{"0", 1}, {"0.5", 0.5f}, {"-3", 1}, {"1e-15", 1}, {"2", 2}, {"2 ", 1}};
  for (const auto& t : table) {
    JwkBuilder b;
    b.field(8, t.field);
    ASSERT_TRUE(d.ReadFromMemory(b.build())) << t.field;
    EXPECT_EQ(d.Enthd.scale, t.scale) << t.field;
  }
  JwkBuilder b;
  // A second line of only six fields, ended by a zero byte.
  b.rawLine2 = std::string("0,0,0,0,1.5,2.5\0", 16);
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  EXPECT_EQ(d.Enthd.org_x, 1.5f);
  EXPECT_EQ(d.Enthd.org_y, 2.5f);
  EXPECT_EQ(d.Enthd.dispScale, 0.0f);  // a missing field reads 0; only the scale is mended
  EXPECT_EQ(d.Enthd.scale, 1.0f);
}

TEST_F(Jwk, ObjectsInStoredUnitsInTheirOwnOrder) {
  ASSERT_TRUE(d.ReadFromMemory(test::EveryKindJwk().build())) << d.LastError;
  EXPECT_EQ(d.Enthd.comment1, u"ドア");
  EXPECT_EQ(d.Enthd.scale, 2.0f);
  EXPECT_EQ(d.Enthd.org_x, 0.5f);
  EXPECT_EQ(d.Enthd.strSpace, 6);
  ASSERT_EQ(d.lineN, 1);
  EXPECT_EQ(d.EntLine[0], (TEntJwcLine{0, 0, 10, 4, 1, 2, 0}));
  ASSERT_EQ(d.arcN, 1);
  EXPECT_EQ(d.EntArc[0], (TEntJwcArc2{0, 0, 4, 1, 0, 90, 0, 2, 3, 0}));
  ASSERT_EQ(d.tenN, 1);  // points come before texts
  EXPECT_EQ(d.EntTen[0], (TEntJwcTen{2, 2, 0, 3}));
  ASSERT_EQ(d.mojiN, 2);
  EXPECT_EQ(d.EntMoji[0].s, u"AB");
  EXPECT_EQ(d.EntMoji[1].s, u"扉");
  EXPECT_EQ(d.EntMoji[1].no, 4);
}

TEST_F(Jwk, TextOffsetIsTheLowWordAlone) {
  const struct {
    uint16_t low, high;
    std::u16string s;
  } table[] = {{0, 0, u"AB"}, {3, 0xFFFF, u"CD"}, {1, 0, u"B"}, {6, 0, u""}, {0xFFFF, 0, u""}};
  JwkBuilder b;
  b.buffer = std::string("AB\0CD\0", 6);
  for (const auto& t : table) b.text({0, 0, 1, 0, t.low, t.high});
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  for (size_t i = 0; i < std::size(table); ++i) EXPECT_EQ(d.EntMoji[i].s, table[i].s) << i;

  b.field(7, "0");  // no buffer: every text empty
  b.autoCounts = false;
  // With automatic counts off, fields 0 to 3 are set by hand: 0 for the first three and 5 for
  // field 3, matching the five texts.
  for (int i = 0; i < 4; ++i) b.field(i, i == 3 ? "5" : "0");
  b.buffer.clear();
  ASSERT_TRUE(d.ReadFromMemory(b.build())) << d.LastError;
  for (const auto& e : d.EntMoji) EXPECT_EQ(e.s, u"");
}

TEST_F(Jwk, TextsSharingTheBufferTakeABoundedTotal) {
  constexpr size_t kRun = 65536;  // bytes without a zero
  JwkBuilder b;
  b.buffer.assign(kRun, 'A');
  // Every text points at offset 0 of one 65536-byte run with no zero, so each takes the whole run.
  // One text more than kMaxTextBytes / kRun puts the total over the limit.
  for (size_t i = 0; i <= jwcfile::kMaxTextBytes / kRun; ++i) b.text({0, 0, 1, 0, 0, 0});
  EXPECT_FALSE(d.ReadFromMemory(b.build()));
  EXPECT_EQ(d.LastError, "Out of memory");
  EXPECT_FALSE(d.LastOutOfMemory);  // the file's own limit: damage
  // The text read before the limit was reached keeps its full run.
  EXPECT_EQ(d.EntMoji[0].s.size(), kRun);
}

TEST_F(Jwk, PreviewCountsLinesArcsPointsAndTexts) {
  const struct {
    int32_t zmax;
    size_t lines, arcs, points, texts;
    std::u16string text;
  } table[] = {{0, 1, 0, 0, 0, u""}, {2, 1, 1, 1, 0, u""}, {3, 1, 1, 1, 1, u""},
               {4, 1, 1, 1, 2, u""},  // every object, but the budget is spent: no buffer
               {5, 1, 1, 1, 2, u"AB"}};
  for (const auto& t : table) {
    ASSERT_TRUE(d.ReadPreviewFromMemory(test::EveryKindJwk().build(), t.zmax)) << t.zmax;
    EXPECT_EQ(d.EntLine.size(), t.lines) << t.zmax;
    EXPECT_EQ(d.EntArc.size(), t.arcs) << t.zmax;
    EXPECT_EQ(d.EntTen.size(), t.points) << t.zmax;
    EXPECT_EQ(d.EntMoji.size(), t.texts) << t.zmax;
    if (t.texts > 0) {
      EXPECT_EQ(d.EntMoji[0].s, t.text) << t.zmax;
    }
    // Whatever the preview loaded, the header keeps the file's text count.
    EXPECT_EQ(d.Enthd.mojiCount, 2);
  }
}

TEST_F(Jwk, DamagedAndHostileFilesFail) {
  const auto whole = test::EveryKindJwk().build();
  const struct {
    size_t keep;
    int32_t lines, texts;
  } table[] = {{100, 0, 0}, {410, 0, 0}, {400 + 22 + 32 + 12 + 30, 1, 1}, {whole.size() - 1, 1, 2}};
  for (const auto& t : table) {
    EXPECT_FALSE(d.ReadFromMemory(std::vector(whole.begin(), whole.begin() + t.keep))) << t.keep;
    EXPECT_EQ(d.LastError, "File I/O Error");
    EXPECT_EQ(d.lineN, t.lines) << t.keep;
    EXPECT_EQ(d.mojiN, t.texts) << t.keep;
  }
  // A count of 2147483647 in field 0 or 7, or -1 in field 3, must make the read fail.
  for (const auto& [field, value] : {std::pair{0, "2147483647"}, std::pair{3, "-1"},
                                     std::pair{7, "2147483647"}}) {
    JwkBuilder b;
    b.autoCounts = false;
    b.field(field, value);
    EXPECT_FALSE(d.ReadFromMemory(b.build())) << field;
  }
}

TEST_F(Jwk, WritingWhatWasReadGivesTheSameBytes) {
  const auto bytes = test::EveryKindJwk().build();
  ASSERT_TRUE(d.ReadFromMemory(bytes));
  ASSERT_TRUE(d.FileOut(target().u16string())) << d.LastError;
  EXPECT_EQ(test::LoadBytes(target()), bytes);

  // After these edits the writer must derive the header's line count from lineN, strip %temp% from
  // the first text and recompute strSpace.
  d.Enthd.org_x = 0.1f;
  d.EntMoji[0].s = u"^@BM%temp%a.png,1,1";
  d.EntMoji[1].s = u"開き戸";
  d.EntLine.push_back({1, 1, 2, 2, 19, 9, 4});
  d.lineN = 2;
  std::vector<uint8_t> b;
  ASSERT_TRUE(d.WriteToMemory(b));
  EXPECT_EQ(std::string(b.begin() + 200, b.begin() + 225), "2,1,1,2,0.100000001490116");
  // 13 characters plus a zero for the first text, and 3 kanji at 2 bytes plus a zero for the
  // second: 14 + 7.
  EXPECT_EQ(d.Enthd.strSpace, 14 + 7);
  EXPECT_EQ(d.EntMoji[0].s, u"^@BMa.png,1,1");
  // The second text's record comes after the 400-byte header, two lines, one arc, one point and
  // the first text. Its 16-bit offset is 14, right after the first text.
  const size_t text1 = 400 + 2 * 22 + 32 + 12 + 24;
  EXPECT_EQ(std::vector(b.begin() + text1 + 16, b.begin() + text1 + 20),
            (std::vector<uint8_t>{14, 0, 0, 0}));
  EXPECT_EQ(b[400 + 22 + 16], 1);  // line type 19 -> 1
  EXPECT_EQ(b[400 + 22 + 17], 1);  // pen 9 -> 1
  TJwkData again;
  ASSERT_TRUE(again.ReadFromMemory(b));
  // The expected header is the edited one with the written line count and the reader's scratch
  // para.
  TEntJwkHeader h = d.Enthd;
  h.lineCount = 2;
  h.para = again.Enthd.para;
  EXPECT_EQ(again.Enthd, h);
  EXPECT_EQ(again.EntLine[0], d.EntLine[0]);
  // The added line comes back with type 19 and pen 9 passed through the checks. Its last field, 4,
  // is kept.
  EXPECT_EQ(again.EntLine[1], (TEntJwcLine{1, 1, 2, 2, 1, 1, 4}));
  EXPECT_EQ(again.EntArc, d.EntArc);
  EXPECT_EQ(again.EntTen, d.EntTen);
  EXPECT_EQ(again.EntMoji[0].s, d.EntMoji[0].s);
  EXPECT_EQ(again.EntMoji[1].s, u"開き戸");
}

TEST_F(Jwk, RefusesWhatItCannotWrite) {
  // In the "offset" row, 65535 bytes plus a zero put the second text at 65536, beyond 16 bits.
  const struct {
    const char* name;
    std::function<void(TJwkData&)> edit;
    std::string message;
  } table[] = {
      {"text", [](TJwkData& x) { x.EntMoji[1].s = u"\u00e9"; }, "Text not encodable in Shift-JIS"},
      {"id", [](TJwkData& x) { x.Enthd.jwID = u"\u00e9"; }, "Text not encodable in Shift-JIS"},
      // The second text starts beyond the 16 bits the reader takes.
      {"offset", [](TJwkData& x) { x.EntMoji[0].s.assign(65535, u'A'); },
       "String buffer too large"},
      // More text than the reader takes.
      {"length", [](TJwkData& x) { x.EntMoji[1].s.assign(jwcfile::kMaxTextBytes + 1, u'A'); },
       "String buffer too large"},
      {"not finite", [](TJwkData& x) { x.Enthd.scale = std::numeric_limits<float>::quiet_NaN(); },
       "Number not finite"},
  };
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const auto& t : table) {
    ASSERT_TRUE(d.ReadFromMemory(test::EveryKindJwk().build()));
    t.edit(d);
    test::SaveBytes(target(), old);
    EXPECT_FALSE(d.FileOut(target().u16string())) << t.name;
    EXPECT_EQ(d.LastError, t.message) << t.name;
    EXPECT_EQ(test::LoadBytes(target()), old) << t.name;
    // A refused write leaves strSpace at the value read, 6.
    EXPECT_EQ(d.Enthd.strSpace, 6) << t.name;
  }
  // A buffer may pass 64 KiB as long as every text starts within it.
  ASSERT_TRUE(d.ReadFromMemory(test::EveryKindJwk().build()));
  // 65534 bytes plus a zero start the second text at 65535, the largest 16-bit offset, while the
  // buffer itself ends past 64 KiB.
  d.EntMoji[0].s.assign(65534, u'A');
  d.EntMoji[1].s.assign(100, u'B');
  std::vector<uint8_t> b;
  ASSERT_TRUE(d.WriteToMemory(b)) << d.LastError;
  TJwkData again;
  ASSERT_TRUE(again.ReadFromMemory(b));
  EXPECT_EQ(again.EntMoji[1].s, d.EntMoji[1].s);
}

TEST_F(Jwk, EveryLayerNormalAtTheSymbolsScale) {
  test::ScopedAtt att;
  JwkBuilder b;
  b.field(8, "4");
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  // Layer 5 gets other values first, so the test shows that SetGAttLayer overwrites them.
  GAtt->SetAttrLayer(5, 3, 2.0);
  d.SetGAttLayer();
  for (const int n : {0, 5, 255}) {
    EXPECT_EQ(GAtt->GetAttrLayerState(n), 1);
    // A scale field of 4 gives each layer 1/4 = 0.25.
    EXPECT_EQ(GAtt->GetAttrLayerScale(n), 0.25);
  }
  EXPECT_EQ(GAtt->GetAttrLayerName(5), u"(5) ");
}

}  // namespace
}  // namespace zv
