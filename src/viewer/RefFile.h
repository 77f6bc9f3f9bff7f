// The CAD program's settings file "Jw_win.jwf" names a text-reference file of
// "key<TAB>value" lines; drawings show a text that equals a key as its value.
// Both files are Shift-JIS text, lines ending in CR, LF or CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zv {

// The reference file named in "Jw_win.jwf" (upper-cased, as the lines are
// compared in upper case); nothing when no line names one before "END".
std::optional<std::u16string> JwfRefFileName(std::span<const uint8_t> jwf);
// Appends the accepted lines of a reference file to RefList.
void RefListAppend(std::span<const uint8_t> refFile);

}  // namespace zv
