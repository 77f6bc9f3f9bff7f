/*
 * Upper- and lower-cases single UTF-16 units: ASCII letters by arithmetic, other BMP units through
 * towupper_l or towlower_l under a C.UTF-8 locale made once, while surrogates stay as they are.
 */
#include "platform/TextCase.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

namespace zv {
namespace {

// The process keeps this locale object for its whole run.
locale_t Utf8Locale() {
  // Null when the C.UTF-8 locale is missing; the callers then return non-ASCII units unchanged.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
}

// Takes the library's answer only when it is a nonzero BMP code point outside the surrogate range;
// a mapping beyond U+FFFF, for example, leaves c as it was.
char16_t Mapped(char16_t c, wint_t m) {
  return m > 0 && m < 0x10000 && !(m >= 0xD800 && m < 0xE000) ? static_cast<char16_t>(m) : c;
}

}  // namespace

char16_t UpperChar(char16_t c) {
  if (c < 0x80) return AsciiUpper(c);
  if (c >= 0xD800 && c < 0xE000) return c;
  const locale_t loc = Utf8Locale();
  return loc ? Mapped(c, towupper_l(c, loc)) : c;
}

char16_t LowerChar(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xD800 && c < 0xE000) return c;
  const locale_t loc = Utf8Locale();
  return loc ? Mapped(c, towlower_l(c, loc)) : c;
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace zv
