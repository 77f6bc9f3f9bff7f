// The bytes of a drawing file being written: gathered little-endian in one
// buffer and handed on to a TSafeFileWriter in chunks as they grow, in one
// pass without seeking back. Without a file the output keeps every byte
// (writing into memory).
#pragma once

#include "platform/SafeFile.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace zv {

class TJwwOutput {
 public:
  explicit TJwwOutput(TSafeFileWriter* file = nullptr) : file_(file) {
    if (file_) buf_.reserve(kChunk + kChunk / 4);
  }

  // The buffer the bytes are appended to (what the archive primitives take).
  std::vector<uint8_t>& buf() { return buf_; }
  // Everything written, when there is no file; the part not handed on yet
  // otherwise.
  const std::vector<uint8_t>& Bytes() const { return buf_; }
  std::vector<uint8_t> TakeBytes() { return std::move(buf_); }

  void u8(uint8_t v) { buf_.push_back(v); }
  void u16(uint16_t v) { Put<2>(v); }
  void u32(uint32_t v) { Put<4>(v); }
  void i32(int32_t v) { Put<4>(static_cast<uint32_t>(v)); }
  void f64(double v) { Put<8>(std::bit_cast<uint64_t>(v)); }
  void raw(std::span<const uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
  void fill(size_t n, uint8_t v) { buf_.insert(buf_.end(), n, v); }

  // Hands the gathered bytes on once they fill a chunk. False when the file
  // failed (then and ever after).
  bool Spill() { return !file_ || buf_.size() < kChunk || Hand(); }
  // Hands on whatever is left; false when the file failed.
  bool Finish() { return !file_ || Hand(); }

 private:
  // A whole chunk goes to the file unbuffered: the bytes are copied once.
  static constexpr size_t kChunk = TSafeFileWriter::kBufferSize;

  template <size_t N, class U>
  void Put(U v) {
    uint8_t b[N];
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(b, &v, N);
    } else {
      for (size_t i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    buf_.insert(buf_.end(), b, b + N);
  }

  bool Hand() {
    const bool ok = file_->Write(buf_);
    buf_.clear();
    return ok;
  }

  TSafeFileWriter* file_;
  std::vector<uint8_t> buf_;
};

}  // namespace zv
