// Shift-JIS text helpers: conversion, measuring in Shift-JIS bytes, fixed
// byte fields, stripping, widening, case and path splitting.
#include "kernel/Func_.h"

#include "platform/Sjis.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <array>

namespace zv {
namespace {

// The lead-byte test of the byte-level helpers: one value wider at each end
// than the lead bytes of code page 932.
bool IsLead(uint8_t b) { return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFD); }

// Fills the first min(n, size) bytes with the filler, then copies the encoded text over them. A
// lead byte whose second byte would fall past the field stays filler: with a 2-byte field, "aあ"
// gives 'a' and then one filler.
void FixedField(std::u16string_view s, int32_t n, std::span<uint8_t> bytes, uint8_t filler) {
  const std::size_t field = std::min<std::size_t>(std::max(n, 0), bytes.size());
  std::fill_n(bytes.begin(), field, filler);
  const TBytes b = StrByte(s);
  const std::size_t m = std::min(b.size(), field);
  for (std::size_t i = 0; i < m; ++i) {
    if (!IsLead(b[i])) {
      bytes[i] = b[i];
    } else if (i + 1 < m) {  // never cut a two-byte character
      bytes[i] = b[i];
      bytes[i + 1] = b[i + 1];
      ++i;
    }
  }
}

template <class Keep>
std::u16string Filtered(std::u16string_view s, Keep keep) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s)
    if (keep(c)) out += c;
  return out;
}

// Full-width counterparts of the half-width katakana and marks U+FF61-U+FF9F.
constexpr std::array<char16_t, 63> kZenKana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x00B0};

// Printable ASCII moves by 0xFEE0 into the full-width forms, so 'A' becomes U+FF21. Space, both
// quotes and backslash are mapped first, half-width katakana go through the table, and everything
// else passes unchanged.
char16_t ZenChar(char16_t c) {
  switch (c) {
    case u' ': return 0x3000;
    case u'"': return 0x201D;
    case u'\'': return 0x2019;
    case u'\\': return 0xFFE5;
    default: break;
  }
  if (c >= 0x21 && c <= 0x7E) return static_cast<char16_t>(c + 0xFEE0);
  if (c >= 0xFF61 && c <= 0xFF9F) return kZenKana[c - 0xFF61];
  return c;
}

}  // namespace

TBytes StrByte(std::u16string_view s) { return SjisEncode(s); }

std::u16string ByteStr(std::span<const uint8_t> bytes) {
  // A zero byte is never the second byte of a pair, so the text ends there.
  return SjisDecode(bytes.first(ByteLen(bytes)));
}

// Stops at the first NUL. The loop does no ++i of its own, so SjisNextLen moves i on by one
// character.
int32_t ByteLen(std::u16string_view s) {
  int32_t n = 0;
  for (std::size_t i = 0; i < s.size() && s[i] != 0;) n += SjisNextLen(s, i);
  return n;
}

// Counts bytes up to the first zero, or the whole span when there is no zero.
int32_t ByteLen(std::span<const uint8_t> bytes) {
  return static_cast<int32_t>(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin());
}

void Strings(uint8_t c, int32_t n, std::span<uint8_t> bytes) {
  std::fill_n(bytes.begin(), std::min<std::size_t>(std::max(n, 0), bytes.size()), c);
}

void StrByte1(std::u16string_view s, int32_t n, std::span<uint8_t> bytes) {
  FixedField(s, n, bytes, 0x00);
}

void StrByte2(std::u16string_view s, int32_t n, std::span<uint8_t> bytes) {
  FixedField(s, n, bytes, 0x20);
}

// A two-byte character counts w and sp, a one-byte character half of each. Spacing goes only
// between characters: "aあ" with w = 4 and sp = 1 gives 2 + 0.5 + 4 = 6.5.
double GetMojiDist(std::u16string_view s, double w, double sp) {
  double total = 0.0;
  for (std::size_t i = 0; i < s.size();) {
    const bool full = SjisNextLen(s, i) == 2;
    total += full ? w : w / 2;
    if (i < s.size()) total += full ? sp : sp / 2;
  }
  return total;
}

// True only when the whole text comes to exactly two Shift-JIS bytes, as one full-width or two
// half-width characters. The scan stops once the count passes 2.
bool Kanji(std::u16string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size() && n <= 2;) n += SjisNextLen(s, i);
  return n == 2;
}

std::u16string StrUpper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = UpperChar(c);
  return out;
}

std::u16string StrLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = LowerChar(c);
  return out;
}

// Removes every blank and control character anywhere in the text, the ideographic space included,
// not only at the ends.
std::u16string KTrim(std::u16string_view s) {
  return Filtered(s, [](char16_t c) { return c > 0x20 && c != 0x3000; });
}

// Drops "^m" pairs and control characters. Empty input stays empty, but input that filters down to
// nothing becomes a single space.
std::u16string KTrimC(std::u16string_view s) {
  if (s.empty()) return {};
  std::u16string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'^' && i + 1 < s.size() && s[i + 1] == u'm') ++i;
    else if (s[i] >= 0x20) out += s[i];
  }
  return out.empty() ? u" " : out;
}

std::u16string Q3Trim(std::u16string_view s) {
  return Filtered(s, [](char16_t c) { return c >= 0x20; });
}

std::u16string HanToZen(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ZenChar(c);
  return out;
}

// Example: "C:\\dir\\f.txt" with 3 slots gives "C:", "dir", "f.txt" and answers 2. With 2 slots,
// the second separator clears slot 1, leaving "C:" and "f.txt", and answers 1. A leading separator
// leaves an empty first part.
int32_t SepFolder(std::u16string_view s, std::span<std::u16string> parts) {
  for (auto& p : parts) p.clear();
  if (parts.empty()) return 0;
  const std::size_t last = parts.size() - 1;
  std::size_t j = 0;
  auto isSep = [](char16_t c) { return c == u'\\' || c == u'/'; };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!isSep(s[i])) {
      parts[j] += s[i];
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == s[i]) ++i;  // a doubled separator counts once
    if (j < last) ++j;
    else parts[j].clear();  // the last slot keeps the text after the last separator
  }
  return static_cast<int32_t>(j);
}

// The defaults are set before any check, so every early return leaves them. Only w present copies
// it to h: "^@BMp.bmp,40" gives w = h = 40 and true. "^@BMp,40,30,1" gives drx = 1 and false.
bool SepJwwImgMoji(std::u16string_view s, std::u16string& path, double& w, double& h,
                   double& drx, double& dry, double& drr, double& dan) {
  path.clear();
  w = h = drx = dry = dan = 0.0;
  drr = 1.0;
  bool shortForm = true;
  if (!s.starts_with(u"^@BM")) return shortForm;
  std::u16string_view rest = s.substr(4);
  size_t comma = rest.find(u',');
  if (comma == std::u16string_view::npos) return shortForm;
  path = rest.substr(0, comma);
  rest = rest.substr(comma + 1);
  double* fields[] = {&w, &h, &drx, &dry, &drr};
  for (int i = 0; i < 5; ++i) {
    comma = rest.find(u',');
    if (comma == std::u16string_view::npos) {
      *fields[i] = SDbl(rest);
      if (i == 0) h = w;
      return shortForm;
    }
    *fields[i] = SDbl(rest.substr(0, comma));
    if (i == 1) shortForm = false;
    rest = rest.substr(comma + 1);
  }
  // dan takes all the text after the fifth comma; a further comma there makes SDbl answer 0.
  dan = SDbl(rest);
  return shortForm;
}

}  // namespace zv
