// What the JWC and JWK files share: the 200-byte header lines (line 1 with
// identification and comments; lines of comma-separated number fields), the
// fixed-layout object records, the string buffer and the preview budget,
// for reading and for writing. Used by JwcFile.cpp and JwkFile.cpp only.
#pragma once

#include "formats/jwctype.h"
#include "jww/ByteCursor.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::jwcfile {

inline constexpr size_t kLineBytes = 200;
inline constexpr size_t kLineRec = 22, kArcRec = 32, kTextRec = 24, kPointRec = 12;
inline constexpr std::u16string_view kJwcSignature = u"jw_cad(c)data.......";
inline constexpr std::u16string_view kJwkSignature = u"jw_cad(c)sym........";

// --- Reading ------------------------------------------------------------------

// True when the file's first 20 bytes, decoded and cut at a zero byte, are sig.
bool HasSignature(std::u16string_view FName, std::u16string_view sig);

// Line 1: identification (bytes 0-39) and the two comments (40-71, 72-103),
// each decoded and cut at its first zero byte.
void ReadLine1(ByteCursor& c, std::u16string& id, std::u16string& comment1,
               std::u16string& comment2);
// A header line of fields as text, one character per byte.
std::u16string ReadFieldLine(ByteCursor& c);
// The first n fields of a line split at ","; missing fields are "0".
void SplitFields(std::u16string_view s, int32_t n, std::vector<std::u16string>& para);
// A number field cut at its first zero character; 0 when what is left is not
// a number as a whole.
void FieldValue(std::u16string_view f, int32_t& v);
void FieldValue(std::u16string_view f, float& v);
// An address field "SSSS:OOOO" (hexadecimal segment and offset):
// segment * 16 + offset; a part that is no hexadecimal number reads 0.
int32_t FieldAddress(std::u16string_view f);

// Slot i of a list sized by ListRoom: one the data could not hold fails the
// read.
template <class T>
T& Slot(std::vector<T>& list, int32_t i, const ByteCursor& c) {
  if (static_cast<size_t>(i) >= list.size()) c.fail(kFileIOError);
  return list[i];
}

// Room for a list of count records of recBytes each: the count, or fewer
// when the bytes left cannot hold them. A negative count fails the read.
size_t ListRoom(const ByteCursor& c, int32_t count, size_t recBytes);

// The objects a read may still take: Take() before each record answers
// false once more than zmax were taken (a preview), and uses one otherwise.
class ObjectBudget {
 public:
  static constexpr int64_t kAll = INT64_MAX;  // a full read
  explicit ObjectBudget(int64_t zmax) : zmax_(zmax) {}
  bool Take() {
    if (Spent()) return false;
    ++k_;
    return true;
  }
  bool Spent() const { return k_ > zmax_; }

 private:
  int64_t zmax_;
  int64_t k_ = 0;
};

template <class R>
float F32(R& r) {
  return std::bit_cast<float>(r.u32());
}
// v times unit, and v divided by unit, each rounded once to a float.
float Scaled(float v, float unit);
float Unscaled(float v, float unit);

// Records; coordinates (and radii) multiplied by unit. A text's two address
// words go to lo and hi, its string stays empty.
TEntJwcLine ReadLineRec(ByteCursor& c, float unit);
TEntJwcArc2 ReadArcRec(ByteCursor& c, float unit);
TEntJwcMoji2 ReadTextRec(ByteCursor& c, float unit, uint16_t& lo, uint16_t& hi);
TEntJwcTen ReadPointRec(ByteCursor& c, float unit);

// The bytes the texts of one read may take from the string buffer together.
// Texts written one after another take at most the buffer; texts that share
// its bytes could otherwise take memory and time of the order of the
// square of the file's size.
inline constexpr int64_t kMaxTextBytes = int64_t{16} << 20;

// The text at offset at of a string buffer: decoded up to the next zero
// byte (or the buffer's end), control characters dropped; empty when at
// lies outside the buffer. Its bytes are taken from budget; a text larger
// than what is left fails the read with "Out of memory".
std::u16string BufferText(std::span<const uint8_t> buffer, int64_t at, int64_t& budget,
                          const ByteCursor& c);
// A fixed-width name field: cut at its first zero byte, decoded, control
// characters dropped.
std::u16string NameText(std::span<const uint8_t> field);

// --- Writing ------------------------------------------------------------------

// Why a document cannot be written; thrown while encoding, before any file
// is touched.
struct Refusal {
  const char* message;
};

// A file being encoded, little-endian.
class FileBytes {
 public:
  void u8(uint8_t v) { b_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  void raw(std::span<const uint8_t> bytes) { b_.insert(b_.end(), bytes.begin(), bytes.end()); }
  // Text into a zero-padded field of n bytes, never splitting a two-byte
  // character; refuses text that Shift-JIS cannot hold.
  void Field(std::u16string_view s, size_t n);
  std::vector<uint8_t>& bytes() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// How many records of a list the writer writes: n, at most the list's size.
template <class T>
size_t WrittenCount(int32_t n, const std::vector<T>& list) {
  return std::min(list.size(), static_cast<size_t>(std::max(n, 0)));
}

// Shift-JIS bytes of s; refuses text that Shift-JIS cannot hold.
std::vector<uint8_t> StrictBytes(std::u16string_view s);
// A text as it is written: control characters dropped and an image path
// "^@BM%temp%..." turned into "^@BM...".
std::u16string WrittenText(std::u16string_view s);

// The texts as written, their bytes and their offsets in the string buffer,
// which holds each text's bytes followed by a zero byte.
struct BufferTexts {
  std::vector<std::u16string> texts;
  std::vector<std::vector<uint8_t>> bytes;
  std::vector<int64_t> offsets;
  int64_t total = 0;  // bytes of the whole buffer
};
BufferTexts PrepareTexts(std::span<const TEntJwcMoji2> texts);
void PutBuffer(FileBytes& out, const BufferTexts& t);

// Line 1: identification (40 bytes), comments (32 each), blanks, line feed.
void PutLine1(FileBytes& out, std::u16string_view id, std::u16string_view comment1,
              std::u16string_view comment2);
// A line of fields joined by ",", a zero byte, blanks, a line feed at byte
// 199; refuses fields that do not fit.
void PutFieldLine(FileBytes& out, const std::vector<std::u16string>& fields);
// Field texts: decimal integers; floats rounded to 3 decimals, or unrounded
// with up to 15 significant digits; a value that is not finite is refused.
std::u16string IntField(int32_t v);
std::u16string FloatField(float v);
std::u16string GeneralField(float v);

// v rounded to the nearest integer (halves to even), then its low 16 or 32
// bits; 0 when v is not finite.
uint16_t Low16(double v);
uint32_t Low32(double v);

// Records; coordinates (and radii) divided by unit, pens and line types
// through the writer's checks.
void PutLineRec(FileBytes& out, const TEntJwcLine& e, float unit);
void PutArcRec(FileBytes& out, const TEntJwcArc2& e, float unit);
void PutTextRec(FileBytes& out, const TEntJwcMoji2& e, float unit, uint16_t lo, uint16_t hi);
void PutPointRec(FileBytes& out, const TEntJwcTen& e, float unit);

// Writes the bytes through a temporary file renamed over FName; false (and
// FName as it was, error set) after any failure.
bool WriteFile(std::u16string_view FName, std::span<const uint8_t> bytes, std::string& error);

}  // namespace zv::jwcfile
