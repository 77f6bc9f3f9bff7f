/*
 * Decompresses gzip data into a caller's sink and compresses a buffer into one gzip member, both
 * through zlib streams with gzip headers. Refill hands zlib the input in slices its 32-bit
 * counters can hold, and both directions drain a 64 KiB buffer after each call. Gunzip owns the
 * stream and frees it on every path. Inflate loops over members, resetting the stream between
 * them, and keeps only the first member's header.
 */
#include "jww/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace zv {

namespace {

constexpr int kGzipWindow = 15 + 16;  // zlib: window 2^15 with a gzip wrapper
constexpr size_t kChunk = 1 << 16;

// Feeds input to zlib in pieces that fit its 32-bit counters.
void Refill(z_stream& s, std::span<const uint8_t>& rest) {
  // New input is given only once the previous slice is consumed, or the unread bytes would be
  // lost.
  if (s.avail_in != 0 || rest.empty()) return;
  const size_t n = std::min<size_t>(rest.size(), UINT_MAX);
  s.next_in = const_cast<Bytef*>(rest.data());
  s.avail_in = static_cast<uInt>(n);
  rest = rest.subspan(n);
}

void TakeHeader(const gz_header& h, const std::vector<Bytef>& name, TGzipInfo& info) {
  info.mtime = static_cast<uint32_t>(h.time);
  if (h.name == Z_NULL) return;
  const auto end = std::find(name.begin(), name.end(), Bytef{0});
  if (end == name.end()) return;  // longer than the buffer: not used
  info.name.assign(name.begin(), end);
  info.hasName = !info.name.empty();
}

bool NextMemberFollows(const z_stream& s, std::span<const uint8_t> rest) {
  // The magic bytes 1F 8B may straddle zlib's current slice and rest, so each split is checked.
  if (s.avail_in >= 2) return s.next_in[0] == 0x1F && s.next_in[1] == 0x8B;
  if (s.avail_in == 1) return s.next_in[0] == 0x1F && !rest.empty() && rest[0] == 0x8B;
  return rest.size() >= 2 && rest[0] == 0x1F && rest[1] == 0x8B;
}

bool Inflate(z_stream& s, std::span<const uint8_t> rest, uint64_t maxOut, TGzipInfo& info,
             const TByteSink& sink) {
  std::vector<Bytef> name(4096);
  gz_header h{};
  h.name = name.data();
  h.name_max = static_cast<uInt>(name.size());
  if (inflateGetHeader(&s, &h) != Z_OK) return false;
  std::array<Bytef, kChunk> out;
  uint64_t total = 0;
  bool first = true;
  for (;;) {
    Refill(s, rest);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&s, Z_NO_FLUSH);
    const size_t got = out.size() - s.avail_out;
    total += got;
    // Checked before the sink sees the piece: with maxOut 100 and a first piece of 150 bytes,
    // nothing is delivered.
    if (total > maxOut) return false;
    if (got > 0 && !sink(std::span<const uint8_t>(out.data(), got))) return false;
    if (r == Z_OK) continue;
    if (r != Z_STREAM_END) return false;
    if (first) TakeHeader(h, name, info);
    first = false;
    if (!NextMemberFollows(s, rest)) return true;
    // Reset keeps next_in and avail_in, so the next member is read from where this one ended.
    if (inflateReset(&s) != Z_OK) return false;
  }
}

}  // namespace

bool Gunzip(std::span<const uint8_t> in, uint64_t maxOut, TGzipInfo& info, const TByteSink& sink) {
  info = TGzipInfo{};
  z_stream s{};
  if (inflateInit2(&s, kGzipWindow) != Z_OK) return false;
  const bool ok = Inflate(s, in, maxOut, info, sink);
  inflateEnd(&s);
  return ok;
}

bool Gzip(std::span<const uint8_t> in, uint32_t mtime, std::vector<uint8_t>& out) {
  out.clear();
  z_stream s{};
  if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return false;
  gz_header h{};
  h.time = mtime;
  h.os = 3;  // Unix
  bool ok = deflateSetHeader(&s, &h) == Z_OK;
  std::array<Bytef, kChunk> buf;
  std::span<const uint8_t> rest = in;
  int r = Z_OK;
  while (ok && r != Z_STREAM_END) {
    Refill(s, rest);
    s.next_out = buf.data();
    s.avail_out = static_cast<uInt>(buf.size());
    // Z_FINISH starts once the last slice is given, and the loop repeats until Z_STREAM_END,
    // emptying output that did not fit one buffer.
    r = deflate(&s, rest.empty() ? Z_FINISH : Z_NO_FLUSH);
    ok = r == Z_OK || r == Z_STREAM_END;
    out.insert(out.end(), buf.data(), buf.data() + (buf.size() - s.avail_out));
  }
  deflateEnd(&s);
  if (!ok) out.clear();
  return ok;
}

}  // namespace zv
