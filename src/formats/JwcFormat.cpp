/*
 * Reads and writes the parts that JWC drawings and JWK symbols share: the 200-byte header lines,
 * the fixed-size object records, the string buffer of texts and the file signature. Reading goes
 * through a ByteCursor, whose fail calls abort a malformed read, and each record is decoded from
 * its own slice through a SpanReader. Writing appends little-endian bytes to a FileBytes and
 * throws Refusal for anything the format cannot hold, before any file is touched. WriteFile then
 * puts the finished bytes on disk in one step.
 */
#include "formats/JwcFormat.h"

#include "kernel/Func_.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zv::jwcfile {

namespace {

// When f holds no zero, find returns npos and substr keeps the whole view.
std::u16string_view CutAtZero(std::u16string_view f) { return f.substr(0, f.find(u'\0')); }

// Characters from..from+3 of f as a hexadecimal number; 0 unless they are
// all hexadecimal digits (fewer when f ends sooner).
int32_t HexPart(std::u16string_view f, size_t from) {
  // Example: "0A1F" gives ((0*16+10)*16+1)*16+15 = 2591; any non-hex character among the four
  // gives 0 for the whole part.
  if (from >= f.size()) return 0;
  const std::u16string_view part = f.substr(from, 4);
  int32_t v = 0;
  for (const char16_t ch : part) {
    int d;
    if (ch >= u'0' && ch <= u'9') d = ch - u'0';
    else if (ch >= u'a' && ch <= u'f') d = ch - u'a' + 10;
    else if (ch >= u'A' && ch <= u'F') d = ch - u'A' + 10;
    else return 0;
    v = v * 16 + d;
  }
  return v;
}

// The six bytes after the numbers of a line or an arc: line type, pen,
// layer code and three flags.
template <class E>
void ReadStyleBytes(SpanReader& r, E& e) {
  // The same order typ, col, lay, flg1, flg2, flg3 is written back by PutLineRec and PutArcRec.
  for (uint8_t* b : {&e.typ, &e.col, &e.lay, &e.flg1, &e.flg2, &e.flg3}) *b = r.u8();
}

}  // namespace

// --- Reading ------------------------------------------------------------------

float Scaled(float v, float unit) {
  // The product is formed in double so that it is rounded to float only once.
  return static_cast<float>(static_cast<double>(v) * static_cast<double>(unit));
}

float Unscaled(float v, float unit) {
  return static_cast<float>(static_cast<double>(v) / static_cast<double>(unit));
}

bool HasSignature(std::u16string_view FName, std::u16string_view sig) {
  std::vector<uint8_t> head;
  // Only the first 20 bytes are read, so a file shorter than the signature cannot match it.
  return ReadFileHead(FName, 20, head) && !head.empty() && ByteStr(head) == sig;
}

void ReadLine1(ByteCursor& c, std::u16string& id, std::u16string& comment1,
               std::u16string& comment2) {
  // The reader uses only bytes 0 to 103 of the 200-byte line; PutLine1 fills the rest with 95
  // blanks and a line feed.
  const auto line = c.bytes(kLineBytes);
  id = ByteStr(line.subspan(0, 40));
  comment1 = ByteStr(line.subspan(40, 32));
  comment2 = ByteStr(line.subspan(72, 32));
}

std::u16string ReadFieldLine(ByteCursor& c) {
  const auto line = c.bytes(kLineBytes);
  // Each byte is widened to one char16_t without decoding, so the zero terminator and the padding
  // blanks stay in the text; FieldValue cuts at the zero later.
  return std::u16string(line.begin(), line.end());
}

void SplitFields(std::u16string_view s, int32_t n, std::vector<std::u16string>& para) {
  // Slots that are never filled keep "0". Example: s = "1,2," with n = 3 gives "1", "2", then s is
  // empty, so the return leaves para[2] as "0". The last field without a comma keeps the line's
  // tail.
  para.assign(static_cast<size_t>(std::max(n, 0)), u"0");
  for (int32_t i = 0; i < n; ++i) {
    const size_t comma = s.find(u',');
    if (comma == std::u16string_view::npos) {
      para[i] = s;
      return;
    }
    para[i] = s.substr(0, comma);
    s = s.substr(comma + 1);
    if (s.empty()) return;
  }
}

void FieldValue(std::u16string_view f, int32_t& v) { v = IVal(CutAtZero(f)); }

void FieldValue(std::u16string_view f, float& v) { v = SVal(CutAtZero(f)); }

int32_t FieldAddress(std::u16string_view f) {
  f = CutAtZero(f);
  // The colon at index 4 is skipped. Example: "1234:0010" gives 0x1234 * 16 + 0x10 = 4660 * 16 +
  // 16 = 74576.
  return HexPart(f, 0) * 16 + HexPart(f, 5);
}

size_t ListRoom(const ByteCursor& c, int32_t count, size_t recBytes) {
  // FitCount caps the count at the number of recBytes records left in the data, so a huge count
  // cannot size a list beyond the file.
  if (count < 0) c.fail(kFileIOError);
  return c.FitCount(static_cast<uint64_t>(count), recBytes);
}

TEntJwcLine ReadLineRec(ByteCursor& c, float unit) {
  SpanReader r(c.bytes(kLineRec));
  TEntJwcLine e;
  e.x1 = Scaled(F32(r), unit);
  e.y1 = Scaled(F32(r), unit);
  e.x2 = Scaled(F32(r), unit);
  e.y2 = Scaled(F32(r), unit);
  ReadStyleBytes(r, e);
  return e;
}

TEntJwcArc2 ReadArcRec(ByteCursor& c, float unit) {
  SpanReader r(c.bytes(kArcRec));
  TEntJwcArc2 e;
  e.x = Scaled(F32(r), unit);
  e.y = Scaled(F32(r), unit);
  e.r = Scaled(F32(r), unit);
  // The height is stored as a 16-bit value in units of 1/10000 and the angles as 32-bit fixed
  // point over 65536; PutArcRec undoes both through Low16 and Low32.
  e.h = static_cast<float>(r.u16() / 10000.0);
  e.st = static_cast<float>(r.i32() / 65536.0);
  e.et = static_cast<float>(r.i32() / 65536.0);
  e.tt = static_cast<float>(r.i32() / 65536.0);
  ReadStyleBytes(r, e);
  return e;
}

TEntJwcMoji2 ReadTextRec(ByteCursor& c, float unit, uint16_t& lo, uint16_t& hi) {
  SpanReader r(c.bytes(kTextRec));
  TEntJwcMoji2 e;
  e.x1 = Scaled(F32(r), unit);
  e.y1 = Scaled(F32(r), unit);
  e.x2 = Scaled(F32(r), unit);
  e.y2 = Scaled(F32(r), unit);
  lo = r.u16();
  hi = r.u16();
  e.no = r.u8();
  e.lay = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
  return e;
}

TEntJwcTen ReadPointRec(ByteCursor& c, float unit) {
  SpanReader r(c.bytes(kPointRec));
  TEntJwcTen e;
  e.x = Scaled(F32(r), unit);
  e.y = Scaled(F32(r), unit);
  e.lay = r.u8();
  e.col = r.u8();
  e.flg1 = r.u8();
  e.flg2 = r.u8();
  return e;
}

std::u16string BufferText(std::span<const uint8_t> buffer, int64_t at, int64_t& budget,
                          const ByteCursor& c) {
  // An offset outside the buffer gives an empty text instead of failing. The budget is charged
  // with the raw byte count before decoding, so texts that overlap in the buffer still add up.
  if (at < 0 || at >= static_cast<int64_t>(buffer.size())) return {};
  const auto rest = buffer.subspan(static_cast<size_t>(at));
  const auto text = rest.first(static_cast<size_t>(std::ranges::find(rest, 0) - rest.begin()));
  if (static_cast<int64_t>(text.size()) > budget) c.fail("Out of memory");
  budget -= static_cast<int64_t>(text.size());
  return Q3Trim(ByteStr(text));
}

std::u16string NameText(std::span<const uint8_t> field) { return Q3Trim(ByteStr(field)); }

// --- Writing ------------------------------------------------------------------

std::vector<uint8_t> StrictBytes(std::u16string_view s) {
  auto b = SjisEncodeStrict(s);
  // Texts that cannot be encoded are refused, not written with replacement bytes.
  if (!b) throw Refusal{"Text not encodable in Shift-JIS"};
  return std::move(*b);
}

void FileBytes::Field(std::u16string_view s, size_t n) {
  // The encoded bytes are used only as a check; StrByte1 then writes the n-byte slot itself.
  StrictBytes(s);
  const size_t at = b_.size();
  b_.resize(at + n);
  StrByte1(s, static_cast<int32_t>(n), std::span<uint8_t>(b_).subspan(at));
}

std::u16string WrittenText(std::u16string_view s) {
  std::u16string t = Q3Trim(s);
  // Erasing 6 characters from index 4 drops "%temp%", for example "^@BM%temp%a.bmp" becomes
  // "^@BMa.bmp".
  if (t.starts_with(u"^@BM%temp%")) t.erase(4, 6);
  return t;
}

BufferTexts PrepareTexts(std::span<const TEntJwcMoji2> texts) {
  BufferTexts t;
  for (const TEntJwcMoji2& e : texts) {
    t.texts.push_back(WrittenText(e.s));
    t.bytes.push_back(StrictBytes(t.texts.back()));
    t.offsets.push_back(t.total);
    // Each text also takes its zero byte. Example: texts of 3 and 5 bytes get offsets 0 and 4, and
    // the total is 10.
    t.total += static_cast<int64_t>(t.bytes.back().size()) + 1;
  }
  return t;
}

void PutBuffer(FileBytes& out, const BufferTexts& t) {
  for (const auto& b : t.bytes) {
    out.raw(b);
    out.u8(0);
  }
}

void PutLine1(FileBytes& out, std::u16string_view id, std::u16string_view comment1,
              std::u16string_view comment2) {
  out.Field(id, 40);
  out.Field(comment1, 32);
  out.Field(comment2, 32);
  // 40 + 32 + 32 + 95 blanks + the line feed = 200 = kLineBytes.
  for (int i = 0; i < 95; ++i) out.u8(' ');
  out.u8('\n');
}

void PutFieldLine(FileBytes& out, const std::vector<std::u16string>& fields) {
  std::u16string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += u',';
    text += fields[i];
  }
  // The text and its zero must fit in bytes 0 to 198, because byte 199 is the line feed. A
  // 198-character text just fits, since 199 is not greater than 199.
  if (text.size() + 1 > kLineBytes - 1) throw Refusal{"Header line too long"};
  for (const char16_t ch : text) out.u8(static_cast<uint8_t>(ch));  // digits, signs, "." and "E"
  out.u8(0);
  for (size_t i = text.size() + 1; i < kLineBytes - 1; ++i) out.u8(' ');
  out.u8('\n');
}

std::u16string IntField(int32_t v) {
  char buf[16];
  // 16 bytes hold any int32_t, the longest being "-2147483648" with 11 characters.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::u16string(buf, r.ptr);
}

std::u16string FloatField(float v) {
  if (!std::isfinite(v)) throw Refusal{"Number not finite"};
  return SStr(v);
}

std::u16string GeneralField(float v) {
  if (!std::isfinite(v)) throw Refusal{"Number not finite"};
  return GeneralText(v);
}

uint16_t Low16(double v) { return static_cast<uint16_t>(Low32(v)); }

uint32_t Low32(double v) {
  const double r = std::nearbyint(v);
  if (!std::isfinite(r)) return 0;
  // Negative values wrap modulo 2^32. Example: an angle of -1.0 gives -65536, which becomes
  // 4294901760.
  double m = std::fmod(r, 4294967296.0);  // exact
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

void PutLineRec(FileBytes& out, const TEntJwcLine& e, float unit) {
  // The check works on local copies, so e itself is left unchanged while the record gets the
  // checked values.
  uint8_t col = e.col, typ = e.typ;
  JWC_ColLtp_Check(col, typ);
  for (const float v : {e.x1, e.y1, e.x2, e.y2}) out.f32(Unscaled(v, unit));
  for (const uint8_t b : {typ, col, e.lay, e.flg1, e.flg2, e.flg3}) out.u8(b);
}

void PutArcRec(FileBytes& out, const TEntJwcArc2& e, float unit) {
  uint8_t col = e.col, typ = e.typ;
  JWC_ColLtp_Check(col, typ);
  for (const float v : {e.x, e.y, e.r}) out.f32(Unscaled(v, unit));
  out.u16(Low16(static_cast<double>(e.h) * 10000.0));
  for (const float a : {e.st, e.et, e.tt}) out.u32(Low32(static_cast<double>(a) * 65536.0));
  for (const uint8_t b : {typ, col, e.lay, e.flg1, e.flg2, e.flg3}) out.u8(b);
}

void PutTextRec(FileBytes& out, const TEntJwcMoji2& e, float unit, uint16_t lo, uint16_t hi) {
  for (const float v : {e.x1, e.y1, e.x2, e.y2}) out.f32(Unscaled(v, unit));
  out.u16(lo);
  out.u16(hi);
  for (const uint8_t b : {e.no, e.lay, e.flg1, e.flg2}) out.u8(b);
}

void PutPointRec(FileBytes& out, const TEntJwcTen& e, float unit) {
  uint8_t col = e.col;
  JWC_Col_Check(col);
  for (const float v : {e.x, e.y}) out.f32(Unscaled(v, unit));
  for (const uint8_t b : {e.lay, col, e.flg1, e.flg2}) out.u8(b);
}

bool WriteFile(std::u16string_view FName, std::span<const uint8_t> bytes, std::string& error) {
  TSafeFileWriter w(FName);
  w.Write(bytes);
  // A failed commit gives only the generic kFileIOError message.
  if (w.Commit()) return true;
  error = kFileIOError;
  return false;
}

}  // namespace zv::jwcfile
