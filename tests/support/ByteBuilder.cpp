/*
 * Appends fixed-width values to a byte vector, low byte first, with each wider writer built from
 * the narrower one and every call returning the builder so calls chain. cstr and count switch to
 * an escape value and a wider length at their limit. Sjis converts text one UTF-16 unit at a time
 * through a single iconv descriptor.
 */
#include "ByteBuilder.h"

#include <iconv.h>

#include <bit>

namespace zv::test {

std::string Sjis(std::u16string_view s) {
  std::string out;
  iconv_t cd = iconv_open("CP932", "UTF-16LE");
  for (char16_t c : s) {
    char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char buf[4];
    char* ip = in;
    char* op = buf;
    size_t il = 2, ol = sizeof buf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
      // A unit that fails to convert becomes one '?', and this reset clears the descriptor's
      // conversion state before the next unit.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += '?';
    } else {
      out.append(buf, op);
    }
  }
  iconv_close(cd);
  return out;
}

ByteBuilder& ByteBuilder::u8(uint8_t v) {
  b_.push_back(v);
  return *this;
}

ByteBuilder& ByteBuilder::u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }

ByteBuilder& ByteBuilder::u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }

ByteBuilder& ByteBuilder::f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }

ByteBuilder& ByteBuilder::f64(double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
}

ByteBuilder& ByteBuilder::raw(std::string_view bytes) {
  b_.insert(b_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteBuilder& ByteBuilder::raw(std::span<const uint8_t> bytes) {
  b_.insert(b_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteBuilder& ByteBuilder::fill(size_t n, uint8_t v) {
  b_.insert(b_.end(), n, v);
  return *this;
}

ByteBuilder& ByteBuilder::cstr(std::string_view bytes) {
  if (bytes.size() < 255) u8(static_cast<uint8_t>(bytes.size()));
  else u8(0xFF).u16(static_cast<uint16_t>(bytes.size()));
  return raw(bytes);
}

ByteBuilder& ByteBuilder::count(uint32_t n) {
  // 0xFFFF itself takes the long form, FF FF FF FF 00 00, just as a 255-byte string in cstr starts
  // FF FF 00.
  if (n < 0xFFFF) return u16(static_cast<uint16_t>(n));
  return u16(0xFFFF).u32(n);
}

}  // namespace zv::test
