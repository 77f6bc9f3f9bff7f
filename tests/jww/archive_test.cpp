// Archive primitives: counted strings, archive counts, class references,
// attribute blocks, and the bounds-checked cursor under them.
#include "jww/JwwUnit.h"

#include "support/ByteBuilder.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// Narrows each int to a byte, so a table can mix character literals and hex values; values above
// 255 would wrap.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  return std::vector<uint8_t>(v.begin(), v.end());
}

// A leading length byte counts the bytes that follow; 0xFF brings in a 16-bit little-endian length
// instead (0xFF 3 0 reads 3). GetCStr drops the tab (9) that GetCStrM keeps, and both decode
// Shift-JIS pairs, e.g. 0x8A 0xBF to 漢 and 0x81 0x40 to U+3000.
TEST(JwwArchive, CountedStrings) {
  const struct {
    std::vector<uint8_t> bytes;
    std::u16string cstr, cstrM;
  } cases[] = {
      {Bytes({0}), u"", u""},
      {Bytes({3, 'a', 'b', 'c'}), u"abc", u"abc"},
      {Bytes({0xFF, 3, 0, 'a', 'b', 'c'}), u"abc", u"abc"},  // long form with a short length
      {Bytes({0xFF, 0, 0}), u"", u""},
      {Bytes({3, 'a', 0, 'b'}), u"a", u"a"},                  // cut at the first 0 byte
      {Bytes({3, 'a', 9, 'b'}), u"ab", u"a\tb"},
      {Bytes({2, 0x8A, 0xBF}), u"漢", u"漢"},
      {Bytes({4, 0x81, 0x40, 0x7F, 0x20}), u"\u3000\x7F ", u"\u3000\x7F "},  // only < U+0020 goes
  };
  // Each case uses two cursors because each read moves its cursor; atEnd shows that the whole
  // declared length is used up even when the text stops at a zero byte.
  for (const auto& c : cases) {
    ByteCursor a(c.bytes), b(c.bytes);
    EXPECT_EQ(TJwwData::GetCStr(a), c.cstr);
    EXPECT_EQ(TJwwData::GetCStrM(b), c.cstrM);
    EXPECT_TRUE(a.atEnd());
  }
  // A length of 5 with only two bytes behind it throws, and the cursor is left at the end.
  const auto cut = Bytes({5, 'a', 'b'});
  ByteCursor c(cut);
  EXPECT_THROW(TJwwData::GetCStr(c), TReadError);
  EXPECT_TRUE(c.atEnd());
}

TEST(JwwArchive, WritingForms) {
  std::vector<uint8_t> out;
  ASSERT_TRUE(TJwwData::PutCStr(out, u"abc"));
  EXPECT_EQ(out, Bytes({3, 'a', 'b', 'c'}));
  out.clear();
  ASSERT_TRUE(TJwwData::PutCStr(out, u"漢"));  // a full-width character counts 2
  EXPECT_EQ(out, Bytes({2, 0x8A, 0xBF}));
  // These sizes sit on either side of the one-byte form: 254 takes a one-byte head, while 255 and
  // 65535 take 0xFF and then the count low byte first (255 gives FF FF 00).
  for (const size_t n : {size_t{254}, size_t{255}, size_t{65535}}) {
    out.clear();
    ASSERT_TRUE(TJwwData::PutCStr(out, std::u16string(n, u'x')));
    const size_t head = n < 255 ? 1 : 3;
    ASSERT_EQ(out.size(), head + n);
    if (n >= 255) {
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3),
                Bytes({0xFF, static_cast<int>(n & 0xFF), static_cast<int>(n >> 8)}));
    }
    ByteCursor c(out);
    EXPECT_EQ(TJwwData::GetCStr(c).size(), n);
  }
  out.clear();
  // 65536 does not fit the 16-bit count, and the emoji has no Shift-JIS form; both return false
  // and append nothing.
  EXPECT_FALSE(TJwwData::PutCStr(out, std::u16string(65536, u'x')));
  EXPECT_FALSE(TJwwData::PutCStr(out, u"\U0001F600"));  // not in Shift-JIS
  EXPECT_TRUE(out.empty());

  out.clear();
  // 65534 fits two bytes (FE FF); 65535 is written as FF FF followed by the 32-bit value FF FF 00
  // 00.
  TJwwData::PutEntNo(out, 65534);
  TJwwData::PutEntNo(out, 65535);
  EXPECT_EQ(out, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
  out.clear();
  // 32766 with bit 15 set fits two bytes (FE FF); 32767 is written as the marker FF 7F followed by
  // the 32-bit value 0x80007FFF (FF 7F 00 80).
  TJwwData::PutEntN(out, 700, 32766);
  TJwwData::PutEntN(out, 700, 32767);
  EXPECT_EQ(out, Bytes({0xFE, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F, 0, 0x80}));
}

// The block is read as a 32-bit value, a byte and four 16-bit values. From version 351 a further
// 16-bit value (7 here) follows the third one, and at 350 that field stays 0.
TEST(JwwArchive, AttributeBlockBeforeAndFromVersion351) {
  const auto old = Bytes({1, 0, 0, 0, 2, 3, 0, 4, 0, 5, 0, 6, 0});
  const auto wide = Bytes({1, 0, 0, 0, 2, 3, 0, 7, 0, 4, 0, 5, 0, 6, 0});
  TEntJwwAttr a;
  ByteCursor c350(old);
  TJwwData::ReadAttr(c350, 350, a);
  EXPECT_EQ(a, (TEntJwwAttr{1, 2, 3, 0, 4, 5, 6}));
  EXPECT_TRUE(c350.atEnd());
  ByteCursor c351(wide);
  TJwwData::ReadAttr(c351, 351, a);
  EXPECT_EQ(a, (TEntJwwAttr{1, 2, 3, 7, 4, 5, 6}));
  EXPECT_TRUE(c351.atEnd());
}

// Two of the three bytes go to u16. FitCount clamps 1000 requested items of size 1 to the one byte
// left. u32 then fails, reporting offset 2, where it began, and leaves the cursor at the end, so a
// later u8 throws too.
TEST(JwwArchive, CursorNeverReadsPastTheEnd) {
  const auto b = Bytes({1, 2, 3});
  ByteCursor c(b);
  EXPECT_EQ(c.u16(), 0x0201);
  EXPECT_EQ(c.FitCount(1000, 1), 1u);
  try {
    c.u32();
    FAIL();
  } catch (const TReadError& e) {
    EXPECT_STREQ(e.what(), "File I/O Error");
    EXPECT_EQ(e.offset(), 2u);
  }
  EXPECT_TRUE(c.atEnd());
  EXPECT_THROW(c.u8(), TReadError);
}

}  // namespace
}  // namespace zv
