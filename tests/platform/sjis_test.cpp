#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

using Bytes = std::vector<uint8_t>;

struct DecodeCase {
  Bytes in;
  std::u16string out;
};

TEST(SjisDecode, MapsCodePage932AndReplacesBadSequences) {
  const DecodeCase cases[] = {
      {{0x5C, 0x7E}, u"\\~"},                    // backslash and tilde, not yen and overline
      {{0x8A, 0xBF, 0xB1}, u"\u6F22\uFF71"},     // kanji, half-width katakana
      {{0x81, 0x60, 0x81, 0x7C}, u"\uFF5E\uFF0D"},
      {{0x87, 0x90}, u"\u2252"},                 // NEC row 13
      {{0xF0, 0x40}, u"\uE000"},                 // user-defined area
      {{0x41, 0x81, 0x20, 0x42}, u"A\uFFFD B"},  // bad trail byte: only the lead is lost
      {{0x41, 0x8A}, u"A\uFFFD"},                // cut after a lead byte
      {{0x80, 0xA0, 0xFD, 0xFF, 0x41}, u"\uFFFD\uFFFD\uFFFD\uFFFDA"},
      {{0x41, 0x00, 0x42}, std::u16string(u"A\0B", 3)},
      {{}, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(SjisDecode(c.in), c.out) << testing::PrintToString(c.in);
}

struct EncodeCase {
  std::u16string in;
  Bytes lenient;
  bool strictOk;
};

TEST(SjisEncode, LenientGivesQuestionMarksStrictFails) {
  const EncodeCase cases[] = {
      {u"A\\~", {0x41, 0x5C, 0x7E}, true},
      {u"\u6F22\uFF71", {0x8A, 0xBF, 0xB1}, true},
      {u"\u2252", {0x81, 0xE0}, true},       // the duplicate in NEC row 13 is not chosen
      {u"a\u00A6b", {0x61, 0x3F, 0x62}, false},  // broken bar: not in code page 932
      {u"\U0001F600", {0x3F}, false},            // a surrogate pair is one character
      {std::u16string(1, char16_t(0xD800)), {0x3F}, false},
      {u"\u00A5", {0x5C}, false},  // one-way fallback to the backslash: not for writers
      {u"\u301C", {0x81, 0x60}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SjisEncode(c.in), c.lenient) << testing::PrintToString(c.in);
    const auto strict = SjisEncodeStrict(c.in);
    EXPECT_EQ(strict.has_value(), c.strictOk) << testing::PrintToString(c.in);
    if (strict) {
      EXPECT_EQ(*strict, c.lenient);
    }
  }
}

TEST(SjisEncode, EveryStrictlyEncodableCharacterReadsBack) {
  int pairs = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::u16string s(1, static_cast<char16_t>(c));
    const auto bytes = SjisEncodeStrict(s);
    if (!bytes) continue;
    ASSERT_EQ(SjisDecode(*bytes), s) << std::hex << uint32_t(c);
    std::size_t i = 0;
    ASSERT_EQ(SjisNextLen(s, i), static_cast<int>(bytes->size()));
    pairs += bytes->size() == 2;
  }
  EXPECT_GT(pairs, 7000);  // JIS X 0208, NEC and IBM extensions, user-defined area
}

TEST(SjisNextLen, CountsBytesPerCharacter) {
  const std::u16string s = u"A\u6F22\U0001F600\uFF71\u00A6";
  std::size_t i = 0;
  std::vector<int> lens;
  while (i < s.size()) lens.push_back(SjisNextLen(s, i));
  EXPECT_EQ(lens, (std::vector<int>{1, 2, 1, 1, 1}));
  EXPECT_TRUE(SjisIsLeadByte(0x81));
  EXPECT_TRUE(SjisIsLeadByte(0xFC));
  EXPECT_FALSE(SjisIsLeadByte(0x80));
  EXPECT_FALSE(SjisIsLeadByte(0xA0));
  EXPECT_FALSE(SjisIsLeadByte(0xFD));
}

}  // namespace
}  // namespace zv
