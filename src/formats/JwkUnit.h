// A JWK symbol in memory, TJwkData: a part drawn about its reference point,
// the origin. Its file is a reduced JWC file (two header lines, then lines,
// arcs, points, texts and the string buffer); coordinates stay in their
// stored units, which drawing divides by Enthd.scale. The text types are not
// in the file: every reset takes them from the JWC defaults. Reading and
// writing behave as for JWC documents (JwcUnit.h).
#pragma once

#include "formats/JwcFileDoc.h"
#include "formats/jwctype.h"
#include "jww/ByteCursor.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct TEntJwkHeader {
  std::u16string jwID;
  std::u16string comment1;
  std::u16string comment2;
  int32_t lineCount = 0, arcCount = 0, tenCount = 0, mojiCount = 0;
  float org_x = 0, org_y = 0;  // kept; the reference point is always (0, 0)
  float dispScale = 1.0f;
  int32_t strSpace = 0;        // bytes of the string buffer
  float scale = 1.0f;          // stored units per drawing unit
  std::vector<std::u16string> para;  // the fields of header line 2
  bool operator==(const TEntJwkHeader&) const = default;
};

class TJwkData : public TJwcFileDoc<TJwkData> {
 public:
  int32_t lineN = 0, arcN = 0, tenN = 0, mojiN = 0;  // objects read
  TEntJwkHeader Enthd;
  std::vector<TEntJwcMojiType> EntMjtp;  // 12 slots: 1 .. 10 the JWC default text types
  std::vector<TEntJwcLine> EntLine;
  std::vector<TEntJwcArc2> EntArc;
  std::vector<TEntJwcTen> EntTen;
  std::vector<TEntJwcMoji2> EntMoji;

  TJwkData();           // Create
  virtual ~TJwkData();  // Destroy

  // Empties the objects, resets the header and rebuilds the text types.
  void DataInit();
  // DataInit, and the text types emptied too.
  void DataFree();

  bool FileCheck(std::u16string_view FName) const;

  bool FileHeaderInSub(ByteCursor& c);

  // Every layer normal, at scale 1 / Enthd.scale.
  void SetGAttLayer() const;

  // Drawing and extent (JwcDraw.cpp).
  void GetMinMaxZahyo() const;
  void GLDrawALL() const;
  void GLDrawLine(bool dispmode, uint32_t dcol, const TEntJwcLine& e) const;
  void GLDrawArc(bool dispmode, uint32_t dcol, const TEntJwcArc2& e) const;
  void GLDrawMoji(bool dispmode, uint32_t dcol, const TEntJwcMoji2& e) const;
  void GLDrawTen(bool dispmode, uint32_t dcol, const TEntJwcTen& e) const;

 private:
  friend TJwcFileDoc<TJwkData>;
  void ReadBody(ByteCursor& c, int64_t zmax);
  // Refuses texts that Shift-JIS cannot hold and a text whose offset in the
  // string buffer does not fit the 16 bits the reader takes.
  void Encode(std::vector<uint8_t>& out);
};

}  // namespace zv
