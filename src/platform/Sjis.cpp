#include "platform/Sjis.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

namespace zv {
namespace {

constexpr char16_t kNone = 0xFFFF;      // no character / no byte form
constexpr char16_t kReplacement = 0xFFFD;
constexpr uint8_t kUnknownByte = 0x3F;  // "?"

struct IconvClose {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvClose>;

IconvHandle OpenIconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return IconvHandle(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Runs one conversion of a short input; answers the output byte count, or -1
// when iconv rejects the input or leaves part of it unconverted.
int ConvertOnce(void* cd, const void* in, std::size_t inLen, void* out, std::size_t outCap) {
  auto* h = static_cast<iconv_t>(cd);
  iconv(h, nullptr, nullptr, nullptr, nullptr);
  char* ip = static_cast<char*>(const_cast<void*>(in));
  char* op = static_cast<char*>(out);
  std::size_t il = inLen, ol = outCap;
  if (iconv(h, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return -1;
  return static_cast<int>(outCap - ol);
}

// Both directions of code page 932 as lookup tables.
//   dec[b] for a single byte b, dec[lead << 8 | trail] for a pair: the
//   character, or kNone;
//   enc[c]: the byte form of UTF-16 unit c (below 0x100: one byte, else
//   lead << 8 | trail), or kNone.
struct Tables {
  std::array<char16_t, 0x10000> dec;
  std::array<char16_t, 0x10000> enc;
  std::array<bool, 0x100> lead{};

  Tables() {
    dec.fill(kNone);
    enc.fill(kNone);
    IconvHandle toUtf = OpenIconv("UTF-32LE", "CP932");
    IconvHandle toSjis = OpenIconv("CP932", "UTF-32LE");
    if (!toUtf || !toSjis) {  // no converter: ASCII only
      for (char16_t c = 0; c < 0x80; ++c) dec[c] = enc[c] = c;
      return;
    }
    BuildDecode(toUtf.get());
    BuildEncode(toSjis.get());
  }

  void BuildDecode(void* cd) {
    for (unsigned b = 0; b < 0x100; ++b) {
      const uint8_t in[1] = {static_cast<uint8_t>(b)};
      char32_t out[2];
      if (ConvertOnce(cd, in, 1, out, sizeof out) == 4) {
        dec[b] = static_cast<char16_t>(out[0]);
        continue;
      }
      lead[b] = errno == EINVAL;  // a cut sequence: b begins a pair
      if (!lead[b]) continue;
      for (unsigned t = 0; t < 0x100; ++t) {
        const uint8_t pair[2] = {static_cast<uint8_t>(b), static_cast<uint8_t>(t)};
        if (ConvertOnce(cd, pair, 2, out, sizeof out) == 4 && out[0] < 0xFFFF)
          dec[b << 8 | t] = static_cast<char16_t>(out[0]);
      }
    }
  }

  void BuildEncode(void* cd) {
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c < 0xE000) continue;
      uint8_t out[4];
      const int n = ConvertOnce(cd, &c, 4, out, sizeof out);
      if (n == 1) enc[c] = out[0];
      else if (n == 2 && lead[out[0]]) enc[c] = static_cast<char16_t>(out[0] << 8 | out[1]);
    }
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Byte form of the character at s[i] (kNone when unmappable); i moves past it.
char16_t NextCode(const Tables& t, std::u16string_view s, std::size_t& i) {
  const char16_t c = s[i++];
  if (IsHighSurrogate(c) && i < s.size() && IsLowSurrogate(s[i])) {
    ++i;  // no character beyond the BMP exists in code page 932
    return kNone;
  }
  return t.enc[c];
}

void Append(std::vector<uint8_t>& out, char16_t code) {
  if (code > 0xFF) out.push_back(static_cast<uint8_t>(code >> 8));
  out.push_back(static_cast<uint8_t>(code & 0xFF));
}

}  // namespace

int SjisNextLen(std::u16string_view s, std::size_t& i) {
  const char16_t code = NextCode(T(), s, i);
  return code != kNone && code > 0xFF ? 2 : 1;
}

std::vector<uint8_t> SjisEncode(std::u16string_view s) {
  const Tables& t = T();
  std::vector<uint8_t> out;
  out.reserve(s.size() * 2);
  for (std::size_t i = 0; i < s.size();) {
    const char16_t code = NextCode(t, s, i);
    Append(out, code == kNone ? kUnknownByte : code);
  }
  return out;
}

std::optional<std::vector<uint8_t>> SjisEncodeStrict(std::u16string_view s) {
  const Tables& t = T();
  std::vector<uint8_t> out;
  out.reserve(s.size() * 2);
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const char16_t code = NextCode(t, s, i);
    // Only characters that read back as themselves: the converter's one-way
    // fallbacks (yen sign to 0x5C, wave dash to 0x8160 ...) would change text.
    if (code == kNone || t.dec[code] != s[at]) return std::nullopt;
    Append(out, code);
  }
  return out;
}

std::u16string SjisDecode(std::span<const uint8_t> bytes) {
  const Tables& t = T();
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    char16_t c = t.dec[b];
    if (t.lead[b]) {
      c = i + 1 < bytes.size() ? t.dec[b << 8 | bytes[i + 1]] : kNone;
      if (c != kNone) ++i;
    }
    out.push_back(c == kNone ? kReplacement : c);
  }
  return out;
}

bool SjisIsLeadByte(uint8_t b) { return T().lead[b]; }

}  // namespace zv
