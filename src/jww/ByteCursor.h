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
#include <cstring>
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

// The little-endian number in the N bytes at p.
template <size_t N>
inline uint64_t LoadLE(const uint8_t* p) {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, N);
  } else {
    for (size_t i = N; i > 0; --i) v = (v << 8) | p[i - 1];
  }
  return v;
}

// The typed reads of the two readers below, from their le<N>().
template <class R>
class TypedReads {
 public:
  uint8_t u8() { return static_cast<uint8_t>(self().template le<1>()); }
  uint16_t u16() { return static_cast<uint16_t>(self().template le<2>()); }
  uint32_t u32() { return static_cast<uint32_t>(self().template le<4>()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  double f64() { return std::bit_cast<double>(self().template le<8>()); }

  // Reads fields in order; a failure leaves the fields after it untouched.
  void read(std::initializer_list<int32_t*> fields) {
    for (int32_t* f : fields) *f = i32();
  }
  void read(std::initializer_list<double*> fields) {
    for (double* f : fields) *f = f64();
  }

 private:
  R& self() { return static_cast<R&>(*this); }
};

class ByteCursor : public TypedReads<ByteCursor> {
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

  // The largest number of records of at least minBytes each that the bytes
  // left can hold, at most n: what may be allocated for a count n.
  size_t FitCount(uint64_t n, size_t minBytes) const {
    return static_cast<size_t>(std::min<uint64_t>(n, left() / minBytes));
  }

  [[noreturn]] void fail(const char* message) const { throw TReadError(message, pos_); }

 private:
  friend TypedReads<ByteCursor>;
  void need(size_t n) {
    if (n > left()) {
      const size_t at = pos_;
      pos_ = data_.size();  // like a stream: a short read leaves it at the end
      throw TReadError(kFileIOError, at);
    }
  }
  template <size_t N>
  uint64_t le() {
    return LoadLE<N>(bytes(N).data());
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// Unchecked little-endian reads from bytes that a ByteCursor has already
// checked and handed out: the fast path for fixed-size parts. It has the
// cursor's read methods, so one decoder template serves both.
class SpanReader : public TypedReads<SpanReader> {
 public:
  explicit SpanReader(std::span<const uint8_t> b) : p_(b.data()) {}

 private:
  friend TypedReads<SpanReader>;
  template <size_t N>
  uint64_t le() {
    const uint64_t v = LoadLE<N>(p_);
    p_ += N;
    return v;
  }
  const uint8_t* p_;
};

// Reads a part of exactly n bytes with read(reader): unchecked from one span
// when the data holds all of it, else field by field through the cursor, so
// that a short read fails at the field it meets, as every read does.
template <class F>
void ReadPart(ByteCursor& c, size_t n, F&& read) {
  if (c.left() >= n) {
    SpanReader r(c.bytes(n));
    read(r);
  } else {
    read(c);
  }
}

}  // namespace zv
