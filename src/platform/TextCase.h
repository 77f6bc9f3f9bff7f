// Letter case of single UTF-16 units, independent of the user's locale:
// the C library's simple Unicode case mapping (locale "C.UTF-8"), ASCII only
// when that locale is missing. Length-preserving: a unit whose counterpart
// lies outside the BMP, and every surrogate, stays as it is.
#pragma once

#include <string_view>

namespace zv {

char16_t UpperChar(char16_t c);
char16_t LowerChar(char16_t c);

// Equal but for the case of ASCII letters (file names, settings keys).
bool SameTextAscii(std::u16string_view a, std::u16string_view b);

}  // namespace zv
