// JWC drawings and JWK symbols written byte by byte from the file layout, for
// the tests of the readers, writers and drawing. Records are given in their
// stored form (file units, flattening x 10000, angles x 65536, text address
// words); header lines as their field texts, or as raw text to test the
// splitting.
//
//   JwcBuilder b;
//   b.line({0, 0, 10, 0, 1, 1, 0}).text({...}, ...);
//   b.field(2, 11, "5");                   // line 2, field 11 (psize)
//   std::vector<uint8_t> file = b.build();
#pragma once

#include "ByteBuilder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

// A header line of fields: joined by ",", a zero byte, blanks, a line feed
// as byte 199.
std::string FieldLine(const std::vector<std::string>& fields);
// A header line from raw text: the text, blanks, a line feed as byte 199.
std::string RawLine(std::string_view text);
// Line 1: identification (40 bytes), comments (32 each), zero-padded raw
// bytes, then 95 blanks and a line feed.
std::string Line1(std::string_view id, std::string_view comment1, std::string_view comment2);

struct JwcLineRec {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t typ = 1, col = 1, lay = 0, flg1 = 0, flg2 = 0, flg3 = 0;
};
struct JwcArcRec {
  float x = 0, y = 0, r = 0;
  uint16_t h = 10000;  // flattening x 10000
  int32_t st = 0, et = 0, tt = 0;  // degrees x 65536
  uint8_t typ = 1, col = 1, lay = 0, flg1 = 0, flg2 = 0, flg3 = 0;
};
struct JwcTextRec {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint16_t word16 = 0, word18 = 0;  // JWC: offset, segment; JWK: offset low, high
  uint8_t no = 1, lay = 0, flg1 = 0, flg2 = 0;
};
struct JwcPointRec {
  float x = 0, y = 0;
  uint8_t lay = 0, col = 1, flg1 = 0, flg2 = 0;
};

// Record bytes, shared by both builders.
void PutRecord(ByteBuilder& b, const JwcLineRec& e);
void PutRecord(ByteBuilder& b, const JwcArcRec& e);
void PutRecord(ByteBuilder& b, const JwcTextRec& e);
void PutRecord(ByteBuilder& b, const JwcPointRec& e);

// The object records of a builder B, in the order they are added.
template <class B>
class JwcRecords {
 public:
  B& line(const JwcLineRec& e) { return add(lines_, e); }
  B& arc(const JwcArcRec& e) { return add(arcs_, e); }
  B& text(const JwcTextRec& e) { return add(texts_, e); }
  B& point(const JwcPointRec& e) { return add(points_, e); }

 protected:
  std::vector<JwcLineRec> lines_;
  std::vector<JwcArcRec> arcs_;
  std::vector<JwcTextRec> texts_;
  std::vector<JwcPointRec> points_;

 private:
  template <class T>
  B& add(std::vector<T>& list, const T& e) {
    list.push_back(e);
    return static_cast<B&>(*this);
  }
};

class JwcBuilder : public JwcRecords<JwcBuilder> {
 public:
  JwcBuilder();

  std::string id = "jw_cad(c)data.......";
  std::string comment1, comment2;
  // Fields of lines 2, 3 and 4 (32, 28, 22), the defaults of an empty
  // drawing; raw text replaces a whole line.
  std::vector<std::string> line2, line3, line4;
  std::optional<std::string> rawLine2, rawLine3, rawLine4;
  bool autoCounts = true;  // line 2 fields 0-3 from the records added

  std::array<float, 101> vx{}, vy{};
  std::array<uint8_t, 101> vlay{};
  std::array<uint16_t, 11> pen{}, width{}, height{}, dist{};
  bool floatScales = false;       // 16 floats, else 16 words (as id says)
  std::array<float, 16> scale{};  // written as words when !floatScales
  std::array<uint8_t, 16> groupSrch{}, groupDisp{}, groupWlay{};
  std::array<uint8_t, 256> laySrch{}, layDisp{};
  std::string buffer;  // the string buffer's bytes
  std::array<std::string, 256> layName;   // raw bytes
  std::array<std::string, 16> groupName;

  JwcBuilder& field(int line, int index, std::string value);
  // dataUnit = 10000 / drawWidth: psize 12 and the given drawing width.
  JwcBuilder& unit(int drawWidth);

  std::vector<uint8_t> build() const;
};

class JwkBuilder : public JwcRecords<JwkBuilder> {
 public:
  JwkBuilder();

  std::string id = "jw_cad(c)sym........";
  std::string comment1, comment2;
  std::vector<std::string> line2;  // 9 fields
  std::optional<std::string> rawLine2;
  bool autoCounts = true;  // counts and strSpace from the records and buffer
  std::string buffer;

  JwkBuilder& field(int index, std::string value);

  std::vector<uint8_t> build() const;
};

}  // namespace zv::test
