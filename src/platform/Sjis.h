// Shift-JIS (code page 932) for the text of drawing files, "Jw_win.jwf" and
// the reference file. The conversion tables are built once, at first use,
// from the C library's iconv "CP932" converter (0x5C is the backslash, 0x7E
// the tilde); after that every call is a table lookup without allocation
// beyond the returned text.
//
// Three directions with three rules:
//   decoding  a bad or cut byte sequence gives U+FFFD for its first byte and
//             decoding goes on at the next byte;
//   measuring an unmappable character counts as one half-width byte ("?");
//   strict    an unmappable character fails (for the writers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Shift-JIS byte count (1 or 2) of the character starting at s[i], and i
// moved past it. A surrogate pair is one character; a character that code
// page 932 cannot represent counts as 1 byte. i must be below s.size().
int SjisNextLen(std::u16string_view s, std::size_t& i);

// Encodes s; an unmappable character becomes "?" (0x3F).
std::vector<uint8_t> SjisEncode(std::u16string_view s);
// Encodes s only when every character maps to code page 932 and decodes back
// to itself; std::nullopt otherwise.
std::optional<std::vector<uint8_t>> SjisEncodeStrict(std::u16string_view s);
// Decodes the whole array (zero bytes included, as U+0000).
std::u16string SjisDecode(std::span<const uint8_t> bytes);

// True when b begins a two-byte character of code page 932 (0x81-0x9F,
// 0xE0-0xFC).
bool SjisIsLeadByte(uint8_t b);

}  // namespace zv
