// The named colours of the colour lists, in list order: the 147 named colours
// of the platform's colour list (both spellings of grey), then "Null" (no
// colour) at index 147. An entry other than "Null" draws a whole layer in
// that one colour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zv {

struct TNamedColor {
  const char16_t* name;
  uint32_t color;  // ARGB
};

std::span<const TNamedColor> NamedColors();
inline constexpr int kNullColorIndex = 147;

// Index of the entry with this name in any letter case, or -1.
int NamedColorIndex(std::u16string_view name);

// The one-colour mode of a layer from the text and colour of its list's
// selected entry: none when the text is empty or "NULL" in any letter case.
std::optional<uint32_t> OneColour(std::u16string_view entryText, uint32_t color);

}  // namespace zv
