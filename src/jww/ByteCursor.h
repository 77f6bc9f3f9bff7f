// Bounds-checked little-endian reading from one in-memory buffer, for the
// readers of every drawing format. A read that would pass the end moves the
// cursor to the end and throws TReadError with the reader's message, so a
// damaged file can never be read out of bounds. Counts taken from a file are
// checked against the bytes left (FitCount) before anything is allocated.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>

namespace zv {

// A failure inside a reader: one of the format's fixed messages and where it
// happened. Thrown and caught inside the reader's public routine.
class TReadError : public std::runtime_error {
 public:
  TReadError(const char* message, size_t offset)
      : std::runtime_error(message), offset_(offset) {}
  size_t offset() const { return offset_; }

 private:
  size_t offset_;
};

inline constexpr const char* kFileIOError = "File I/O Error";

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> data) : data_(data) {}

  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t left() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ == data_.size(); }

  // The next n bytes; fails when fewer are left.
  std::span<const uint8_t> bytes(size_t n) {
    need(n);
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void skip(size_t n) { bytes(n); }

  uint8_t u8() { return bytes(1)[0]; }
  uint16_t u16() { return static_cast<uint16_t>(le(2)); }
  uint32_t u32() { return static_cast<uint32_t>(le(4)); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  double f64() { return std::bit_cast<double>(le(8)); }

  // Reads fields in order; a failure leaves the fields after it untouched.
  void read(std::initializer_list<int32_t*> fields) {
    for (int32_t* f : fields) *f = i32();
  }
  void read(std::initializer_list<double*> fields) {
    for (double* f : fields) *f = f64();
  }

  // The largest number of records of at least minBytes each that the bytes
  // left can hold, at most n: what may be allocated for a count n.
  size_t FitCount(uint64_t n, size_t minBytes) const {
    return static_cast<size_t>(std::min<uint64_t>(n, left() / minBytes));
  }

  [[noreturn]] void fail(const char* message) const { throw TReadError(message, pos_); }

 private:
  void need(size_t n) {
    if (n > left()) {
      const size_t at = pos_;
      pos_ = data_.size();  // like a stream: a short read leaves it at the end
      throw TReadError(kFileIOError, at);
    }
  }
  uint64_t le(size_t n) {
    auto s = bytes(n);
    uint64_t v = 0;
    for (size_t i = n; i > 0; --i) v = (v << 8) | s[i - 1];
    return v;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace zv
