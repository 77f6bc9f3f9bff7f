#include "JwcBuilder.h"

#include <algorithm>

namespace zv::test {

namespace {

// Cuts s to n bytes, then pads it with fill: ("ab", 4, '\0') gives "ab\0\0".
std::string Padded(std::string_view s, size_t n, char fill) {
  std::string out(s.substr(0, n));
  out.resize(n, fill);
  return out;
}

}  // namespace

std::string FieldLine(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
  // The zero byte ends the fields; if the joined text reaches 199 bytes, RawLine cuts the zero
  // byte off with the rest of the tail.
  text += '\0';
  return RawLine(text);
}

std::string RawLine(std::string_view text) { return Padded(text, 199, ' ') + '\n'; }

std::string Line1(std::string_view id, std::string_view comment1, std::string_view comment2) {
  // 40 + 32 + 32 + 95 + 1 makes 200 bytes, the same length as the lines FieldLine and RawLine
  // make.
  return Padded(id, 40, '\0') + Padded(comment1, 32, '\0') + Padded(comment2, 32, '\0') +
         std::string(95, ' ') + '\n';
}

void PutRecord(ByteBuilder& b, const JwcLineRec& e) {
  b.f32(e.x1).f32(e.y1).f32(e.x2).f32(e.y2);
  b.u8(e.typ).u8(e.col).u8(e.lay).u8(e.flg1).u8(e.flg2).u8(e.flg3);
}

void PutRecord(ByteBuilder& b, const JwcArcRec& e) {
  b.f32(e.x).f32(e.y).f32(e.r).u16(e.h).i32(e.st).i32(e.et).i32(e.tt);
  b.u8(e.typ).u8(e.col).u8(e.lay).u8(e.flg1).u8(e.flg2).u8(e.flg3);
}

void PutRecord(ByteBuilder& b, const JwcTextRec& e) {
  b.f32(e.x1).f32(e.y1).f32(e.x2).f32(e.y2).u16(e.word16).u16(e.word18);
  b.u8(e.no).u8(e.lay).u8(e.flg1).u8(e.flg2);
}

void PutRecord(ByteBuilder& b, const JwcPointRec& e) {
  b.f32(e.x).f32(e.y).u8(e.lay).u8(e.col).u8(e.flg1).u8(e.flg2);
}

// --- JWC -------------------------------------------------------------------------

JwcBuilder::JwcBuilder()
    : line2{"0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "0", "3", "2", "1", "0", "0",
            "5", "10", "0", "0", "0", "0", "0", "0", "0", "5", "5", "0", "0", "0", "518", "0"},
      line3{"0", "0", "3", "15", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0",
            "0", "0", "0", "0", "0", "100", "100", "100", "100", "100", "100", "0", "0", "1"},
      line4{"6000:0000", "6000:0000", "0", "0", "0", "0", "0", "0", "0", "0", "0",
            "0",         "0",         "0", "0", "0", "0", "0", "0", "0", "0", "0"},
      pen{1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5},
      width{20, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100},
      height{20, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100},
      dist{0, 0, 5, 5, 5, 10, 10, 10, 10, 10, 10} {
  scale.fill(1.0f);
  groupSrch.fill(1);
  groupDisp.fill(1);
  laySrch.fill(1);
  layDisp.fill(1);
}

JwcBuilder& JwcBuilder::field(int line, int index, std::string value) {
  (line == 2 ? line2 : line == 3 ? line3 : line4).at(index) = std::move(value);
  return *this;
}

JwcBuilder& JwcBuilder::unit(int drawWidth) {
  field(2, 11, "12");
  return field(2, 30, std::to_string(drawWidth));
}

std::vector<uint8_t> JwcBuilder::build() const {
  std::vector<std::string> l2 = line2;
  if (autoCounts) {
    // This order (lines, arcs, texts, points) decides which record count goes into which of fields
    // 0 to 3.
    const size_t counts[] = {lines_.size(), arcs_.size(), texts_.size(), points_.size()};
    for (int i = 0; i < 4; ++i) l2[i] = std::to_string(counts[i]);
  }
  ByteBuilder b;
  b.raw(Line1(id, comment1, comment2));
  b.raw(rawLine2 ? RawLine(*rawLine2) : FieldLine(l2));
  b.raw(rawLine3 ? RawLine(*rawLine3) : FieldLine(line3));
  b.raw(rawLine4 ? RawLine(*rawLine4) : FieldLine(line4));
  for (float v : vx) b.f32(v);
  for (float v : vy) b.f32(v);
  for (uint8_t v : vlay) b.u8(v);
  for (const auto* a : {&pen, &width, &height, &dist})
    for (uint16_t v : *a) b.u16(v);
  for (float s : scale) {
    if (floatScales) b.f32(s);
    else b.u16(static_cast<uint16_t>(s));
  }
  for (uint8_t v : groupSrch) b.u8(v);
  for (uint8_t v : laySrch) b.u8(v);
  for (uint8_t v : groupDisp) b.u8(v);
  for (uint8_t v : layDisp) b.u8(v);
  for (uint8_t v : groupWlay) b.u8(v);
  for (const auto& e : lines_) PutRecord(b, e);
  for (const auto& e : arcs_) PutRecord(b, e);
  for (const auto& e : texts_) PutRecord(b, e);
  // The string buffer sits between the text records and the point records.
  b.raw(buffer);
  for (const auto& e : points_) PutRecord(b, e);
  // Each name is cut or zero-padded to 8 bytes per layer and 16 bytes per group.
  for (const auto& n : layName) b.raw(Padded(n, 8, '\0'));
  for (const auto& n : groupName) b.raw(Padded(n, 16, '\0'));
  return b.take();
}

// --- JWK -------------------------------------------------------------------------

JwkBuilder::JwkBuilder() : line2{"0", "0", "0", "0", "0", "0", "1", "0", "1"} {}

JwkBuilder& JwkBuilder::field(int index, std::string value) {
  line2.at(index) = std::move(value);
  return *this;
}

std::vector<uint8_t> JwkBuilder::build() const {
  std::vector<std::string> l2 = line2;
  if (autoCounts) {
    // A symbol counts points before texts, the reverse of a drawing, and field 7 takes the
    // buffer's length.
    const size_t counts[] = {lines_.size(), arcs_.size(), points_.size(), texts_.size()};
    for (int i = 0; i < 4; ++i) l2[i] = std::to_string(counts[i]);
    l2[7] = std::to_string(buffer.size());
  }
  ByteBuilder b;
  b.raw(Line1(id, comment1, comment2));
  b.raw(rawLine2 ? RawLine(*rawLine2) : FieldLine(l2));
  for (const auto& e : lines_) PutRecord(b, e);
  for (const auto& e : arcs_) PutRecord(b, e);
  for (const auto& e : points_) PutRecord(b, e);
  for (const auto& e : texts_) PutRecord(b, e);
  b.raw(buffer);
  return b.take();
}

}  // namespace zv::test
