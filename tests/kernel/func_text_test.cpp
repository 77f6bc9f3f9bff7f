/*
 * Checks the code page 932 text helpers: converting text to and from bytes, counting bytes,
 * writing fixed-width byte fields, measuring drawn text width, case mapping, trimming, widening
 * half-width characters and splitting folder paths. Bytes stands for a byte field. The decoder and
 * the byte counters stop at the first zero byte, and the field writers stay within the target
 * vector's size.
 */
#include "kernel/Func_.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace zv {
namespace {

using Bytes = std::vector<uint8_t>;

// A half-width character becomes one byte and a full-width one two; backslash and tilde keep the
// single bytes 0x5C and 0x7E, and empty text gives no bytes.
TEST(StrByte, EncodesCodePage932) {
  EXPECT_EQ(StrByte(u"\uFF71A"), (Bytes{0xB1, 0x41}));
  EXPECT_EQ(StrByte(u"\u6F22"), (Bytes{0x8A, 0xBF}));
  EXPECT_EQ(StrByte(u"C:\\a~"), (Bytes{0x43, 0x3A, 0x5C, 0x61, 0x7E}));
  EXPECT_EQ(StrByte(u""), Bytes{});
}

// A byte that begins a pair but is not completed becomes U+FFFD, and the byte after it is decoded
// on its own, so 0x81 0x20 yields a replacement and then a space.
TEST(ByteStr, DecodesUpToTheFirstZero) {
  EXPECT_EQ(ByteStr(Bytes{0x41, 0x00, 0x42}), u"A");
  EXPECT_EQ(ByteStr(Bytes{0x5C, 0x8A, 0xBF}), u"\\\u6F22");
  EXPECT_EQ(ByteStr(Bytes{0x41, 0x81, 0x20, 0x42}), u"A\uFFFD B");
  EXPECT_EQ(ByteStr(Bytes{0x41, 0x8A, 0x00, 0x42}), u"A\uFFFD");  // field ends in a lone lead
}

// Both overloads stop at the first zero, and a character with no code page mapping counts as one
// byte, so A, a two-byte character and a one-byte character total 4.
TEST(ByteLen, CountsShiftJisBytes) {
  EXPECT_EQ(ByteLen(u"A\u6F22\uFF71"), 4);
  EXPECT_EQ(ByteLen(std::u16string(u"AB\0CD", 5)), 2);
  EXPECT_EQ(ByteLen(u"\u00A6"), 1);  // unmappable: one byte
  EXPECT_EQ(ByteLen(Bytes{0x41, 0x42, 0x00, 0x43}), 2);
  EXPECT_EQ(ByteLen(Bytes{0x41, 0x42}), 2);
}

struct FieldCase {
  std::u16string_view s;
  int32_t n;
  Bytes zero, blank;  // StrByte1, StrByte2
};

// n is the field width; StrByte1 pads with zero bytes and StrByte2 with spaces, and a two-byte
// character that would straddle the end, as at width 2 after A, is left out and the slot padded
// instead.
TEST(StrByte1, FixedFieldsNeverCutACharacter) {
  const FieldCase cases[] = {
      {u"A\u6F22", 2, {0x41, 0x00}, {0x41, 0x20}},
      {u"A\u6F22", 3, {0x41, 0x8A, 0xBF}, {0x41, 0x8A, 0xBF}},
      {u"AB", 4, {0x41, 0x42, 0x00, 0x00}, {0x41, 0x42, 0x20, 0x20}},
      {u"", 2, {0x00, 0x00}, {0x20, 0x20}},
  };
  for (const auto& c : cases) {
    // Prefilled with 0xEE so that any byte the writers fail to set shows up in the comparison.
    Bytes a(c.n, 0xEE), b(c.n, 0xEE);
    StrByte1(c.s, c.n, a);
    StrByte2(c.s, c.n, b);
    EXPECT_EQ(a, c.zero);
    EXPECT_EQ(b, c.blank);
  }
}

// The bytes written are limited to the vector's size, not n: width 4 into two bytes keeps AB, the
// two-byte character after A is dropped rather than split, and a negative count leaves the bytes
// untouched.
TEST(StrByte1, ShortArraysAreNotOverrun) {
  Bytes a(2, 0xEE);
  StrByte1(u"ABCD", 4, a);
  EXPECT_EQ(a, (Bytes{0x41, 0x42}));
  StrByte2(u"A\u6F22", 4, a);
  EXPECT_EQ(a, (Bytes{0x41, 0x20}));
  Strings(0x2A, 5, a);
  EXPECT_EQ(a, (Bytes{0x2A, 0x2A}));
  Strings(0x00, -1, a);
  EXPECT_EQ(a, (Bytes{0x2A, 0x2A}));
}

// A two-byte character takes the full width w and a one-byte one half of it; spacing goes only
// between characters and is scaled like the character before it, so after a half-width one it is
// 0.5.
TEST(GetMojiDist, FullAndHalfCellsWithSpacingBetween) {
  EXPECT_EQ(GetMojiDist(u"\u6F22A", 4, 1), 7);  // 4 + 1 + 2
  EXPECT_EQ(GetMojiDist(u"A\u6F22", 4, 1), 6.5);  // 2 + 0.5 + 4
  EXPECT_EQ(GetMojiDist(u"\u6F22", 4, 1), 4);    // no spacing after the last
  EXPECT_EQ(GetMojiDist(u"", 4, 1), 0);
  EXPECT_EQ(GetMojiDist(u"\U0001F600", 4, 1), 2);  // unmappable: one half cell
}

// True exactly when the text encodes to two bytes, whether as one character or as two one-byte
// ones.
TEST(Kanji, TrueForTwoBytes) {
  EXPECT_TRUE(Kanji(u"\u6F22"));
  EXPECT_FALSE(Kanji(u"\uFF71"));
  EXPECT_TRUE(Kanji(u"AB"));
  EXPECT_FALSE(Kanji(u"\u6F22A"));
  EXPECT_FALSE(Kanji(u""));
}

// Only characters with a one-character counterpart change, so sharp s and the two-byte character
// stay and the length never changes.
TEST(Case, LengthPreservingAndLocaleFree) {
  EXPECT_EQ(StrUpper(u"plan.jww"), u"PLAN.JWW");
  EXPECT_EQ(StrLower(u"REF_FILE=C:\\X"), u"ref_file=c:\\x");
  EXPECT_EQ(StrUpper(u"\u00DF\u6F22"), u"\u00DF\u6F22");  // sharp s stays one character
  EXPECT_EQ(StrUpper(u"\u00E9"), u"\u00C9");
}

struct TrimCase {
  std::u16string_view in, out;
};

// KTrim removes every blank, ideographic space and tab, not just those at the ends. KTrimC deletes
// ^m inside text, drops CR LF and control characters and leaves ^M alone; text of just ^m or a tab
// becomes one space. Q3Trim removes the tab but keeps both kinds of space.
TEST(Trims, DropBlanksControlsAndCaretM) {
  const TrimCase ktrim[] = {{u" a\u3000b\t", u"ab"}, {u"", u""}, {u"\u3000", u""}};
  for (const auto& c : ktrim) EXPECT_EQ(KTrim(c.in), c.out);
  const TrimCase ktrimc[] = {
      {u"^m", u" "}, {u"a^mb", u"ab"}, {u"", u""}, {u"a b\r\n", u"a b"},
      {u"^M", u"^M"}, {u"^\x01m", u"^m"}, {u"x^", u"x^"}, {u"\t", u" "},
  };
  for (const auto& c : ktrimc) EXPECT_EQ(KTrimC(c.in), c.out);
  EXPECT_EQ(Q3Trim(u" a\tb\u3000"), u" ab\u3000");
}

// Half-width katakana widen to their full-width forms, but the trailing semi-voiced mark is not
// merged with the kana before it and maps to a separate character.
TEST(HanToZen, WidensAsciiAndKatakana) {
  EXPECT_EQ(HanToZen(u"R12.5"), u"\uFF32\uFF11\uFF12\uFF0E\uFF15");
  EXPECT_EQ(HanToZen(u"\uFF8A\uFF9F"), u"\u30CF\u00B0");
  EXPECT_EQ(HanToZen(u" \"'\\~,"), u"\u3000\u201D\u2019\uFFE5\uFF5E\uFF0C");
  EXPECT_EQ(HanToZen(u"\uFF61\uFF70\uFF9D\uFF9E\u03C6\u6F22"),
            u"\u3002\u30FC\u30F3\u309B\u03C6\u6F22");
}

// The return value is the index of the last part, not the count; a doubled backslash separates
// once, a backslash beside a slash twice. When parts outrun the slots, later parts overwrite the
// last slot and the return is held at its index, so two slots end as a and c.
TEST(SepFolder, SplitsAtSeparators) {
  std::array<std::u16string, 81> big;
  EXPECT_EQ(SepFolder(u"a\\\\b/c", big), 2);
  EXPECT_EQ(big[0], u"a");
  EXPECT_EQ(big[1], u"b");
  EXPECT_EQ(big[2], u"c");

  std::array<std::u16string, 2> two{u"old", u"old"};
  EXPECT_EQ(SepFolder(u"a\\\\b/c", two), 1);
  EXPECT_EQ(two[0], u"a");
  EXPECT_EQ(two[1], u"c");

  EXPECT_EQ(SepFolder(u"/a/b.jww", big), 2);
  EXPECT_EQ(big[0], u"");
  EXPECT_EQ(big[2], u"b.jww");
  EXPECT_EQ(SepFolder(u"a\\/b", big), 2);  // mixed separators count twice
  EXPECT_EQ(SepFolder(u"a/", big), 1);
  EXPECT_EQ(big[1], u"");
  EXPECT_EQ(SepFolder(u"", big), 0);
  EXPECT_EQ(big[0], u"");
  EXPECT_EQ(SepFolder(u"a/b", std::span<std::u16string>()), 0);  // no slots: nothing written
}

}  // namespace
}  // namespace zv
