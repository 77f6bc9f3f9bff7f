// Archive primitives: counted strings, archive counts and class references
// (attribute blocks are read with the object bodies).
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "platform/Sjis.h"

namespace zv {

namespace {

// Plain ASCII needs no converter; anything else goes through Shift-JIS.
std::u16string Decode(std::span<const uint8_t> b) {
  size_t n = 0;
  bool ascii = true;
  // Stops at the first zero byte, so the bytes A, B, 0, C decode as AB.
  for (; n < b.size() && b[n] != 0; ++n) ascii = ascii && b[n] < 0x80;
  if (!ascii) return ByteStr(b.first(n));
  return std::u16string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::span<const uint8_t> TJwwObjectStore::CStrBytes(ByteCursor& c) {
  size_t n = c.u8();
  // A first byte of 0xFF escapes to a 16-bit length: 300 bytes are stored as FF 2C 01.
  if (n == 0xFF) n = c.u16();
  return c.bytes(n);
}

std::u16string TJwwObjectStore::CStrText(std::span<const uint8_t> bytes) {
  std::u16string s = Decode(bytes);
  for (char16_t ch : s)
    if (ch < 0x20) return Q3Trim(s);
  return s;
}

std::u16string TJwwObjectStore::GetCStrM(ByteCursor& c) { return Decode(CStrBytes(c)); }

std::u16string TJwwObjectStore::GetCStr(ByteCursor& c) { return CStrText(CStrBytes(c)); }

bool TJwwObjectStore::PutCStr(std::vector<uint8_t>& out, std::u16string_view s) {
  // Text after a NUL is dropped; a string Shift-JIS cannot encode, or one over 65535 bytes, fails
  // before anything is written.
  const auto encoded = SjisEncodeStrict(s.substr(0, s.find(u'\0')));
  if (!encoded || encoded->size() > 0xFFFF) return false;
  const std::vector<uint8_t>& b = *encoded;
  // Exactly 255 bytes takes the long form, as a lone FF would read as the escape.
  if (b.size() < 0xFF) {
    out.push_back(static_cast<uint8_t>(b.size()));
  } else {
    out.push_back(0xFF);
    PutU16(out, static_cast<uint16_t>(b.size()));
  }
  out.insert(out.end(), b.begin(), b.end());
  return true;
}

void TJwwObjectStore::PutEntNo(std::vector<uint8_t>& out, uint32_t n) {
  // Counts up to 65534 take two bytes; from 65535 on, FFFF precedes the 32-bit count.
  if (n < 0xFFFF) {
    PutU16(out, static_cast<uint16_t>(n));
  } else {
    PutU16(out, 0xFFFF);
    PutU32(out, n);
  }
}

void TJwwObjectStore::PutEntN(std::vector<uint8_t>& out, int32_t /*ver*/, uint32_t index) {
  // The high bit marks a class index: index 5 is written 0x8005; from 0x7FFF on, 0x7FFF precedes a
  // 32-bit value with bit 31 set.
  if (index < 0x7FFF) {
    PutU16(out, static_cast<uint16_t>(0x8000 + index));
  } else {
    PutU16(out, 0x7FFF);
    PutU32(out, 0x80000000u + index);
  }
}

}  // namespace zv
