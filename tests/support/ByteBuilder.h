// Little-endian byte builder for drawing-file fixtures: tests write files
// field by field from the format's tables, independent of our writers.
// Texts given as std::string are raw bytes (Shift-JIS where it matters);
// Sjis() encodes UTF-16 text through iconv's CP932 of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

// UTF-16 text as CP932 bytes (unmappable characters become '?').
std::string Sjis(std::u16string_view s);

class ByteBuilder {
 public:
  ByteBuilder& u8(uint8_t v);
  ByteBuilder& u16(uint16_t v);
  ByteBuilder& u32(uint32_t v);
  ByteBuilder& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  ByteBuilder& f32(float v);
  ByteBuilder& f64(double v);
  ByteBuilder& raw(std::string_view bytes);
  ByteBuilder& raw(std::span<const uint8_t> bytes);
  ByteBuilder& fill(size_t n, uint8_t v);
  // Counted string: 1-byte length below 255, else 0xFF and a 2-byte length.
  ByteBuilder& cstr(std::string_view bytes);
  // Archive count: 2 bytes below 0xFFFF, else 0xFFFF and 4 bytes.
  ByteBuilder& count(uint32_t n);

  size_t size() const { return b_.size(); }
  const std::vector<uint8_t>& bytes() const { return b_; }
  std::vector<uint8_t> take() { return std::move(b_); }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace zv::test
