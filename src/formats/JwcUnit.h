// A JWC drawing in memory, TJwcData: a header of numeric settings kept in the
// file as text lines, 100 virtual points, text types, 16 layer groups with 256
// layers, and lines, arcs, texts and points whose coordinates the reader
// turns into millimetres. Readers take the whole file into memory, return a
// Boolean and keep what they read before a failure; the writer encodes the
// whole file first and writes it through a temporary file, so a document it
// cannot encode touches nothing on disk (TJwcFileDoc).
#pragma once

#include "formats/JwcFileDoc.h"
#include "formats/jwctype.h"
#include "jww/ByteCursor.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The header, with the values of an empty document. Only the counts, scaleF,
// psize, drawWidth, dataUnit and the string-buffer addresses mean anything
// here; the other settings are read, kept and written back.
struct TEntJwcHeader {
  // Line 1.
  std::u16string jwID;
  std::u16string comment1;
  std::u16string comment2;
  bool scaleF = true;  // group scales stored as floats (character 22 of jwID is "f")
  // Line 2.
  int32_t lineCount = 0, arcCount = 0, mojiCount = 0, tenCount = 0, vtenCount = 0;
  int32_t curFno = 1, curMfno = 1, curMlcol = 1, curMpcol = 1;
  float wLayScale = 1.0f;
  int32_t wLayNo = 0;
  int32_t psize = 3;  // paper code
  int32_t lcol = 2, ltyp = 1;
  float plotOrgX = 0, plotOrgY = 0;
  float lpitch1 = 5.0f, lpitch2 = 10.0f;
  int32_t drawtime = 0;
  std::array<int32_t, 6> penWidth{};
  float gridX = 5.0f, gridY = 5.0f;
  float gridOrgX = 0, gridOrgY = 0, gridScale = 0;
  int32_t drawWidth = 518;
  int32_t flgPthin = 0;
  // Line 3.
  float mvDist = 0, mtDist = 0;
  float arLen = 3.0f, arAng = 15.0f;
  int32_t locMR = 0, flgMconma = 0, flgMzeros = 0, typLside = 0, mvUnit = 0;
  int32_t mvKeta = 1;
  float sOfsetXL = 0, sOfsetXM = 0, sOfsetXR = 0, sOfsetYD = 0, sOfsetYM = 0, sOfsetYT = 0;
  int32_t s1len = 0, sOrgXm = 0, sOrgYm = 0;
  float dlinDistB = 100.0f;
  std::array<float, 5> dlinDist{100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
  float svScrnOX = 0, svScrnOY = 0;
  float svScrnScl = 1.0f;
  // Line 4: the string buffer's first address and the address one past its
  // end, segment * 16 + offset (default segment 6000 hexadecimal).
  int32_t sBufAdr1 = 393216, sBufAdr2 = 393216;
  float subZm0X = 0, subZm0Y = 0, subZm0S = 0, subZm1X = 0, subZm1Y = 0, subZm1S = 0;
  float subZm2X = 0, subZm2Y = 0, subZm2S = 0, subZm3X = 0, subZm3Y = 0, subZm3S = 0;
  float subZm4X = 0, subZm4Y = 0, subZm4S = 0;
  float hiIdo = 0, hiHi = 0, hiTaka = 0;
  int32_t flgHok = 0, flg25Dm = 0;

  std::vector<std::u16string> para;  // the fields of the header line read last
  float dataUnit = 1.0f;             // millimetres per stored unit
  bool operator==(const TEntJwcHeader&) const = default;
};

class TJwcData : public TJwcFileDoc<TJwcData> {
 public:
  int32_t lineN = 0, arcN = 0, mojiN = 0, tenN = 0;  // objects read
  TEntJwcHeader Enthd;
  std::vector<TEntJwcVten> EntVten;        // 101 slots after a read; 1 .. vtenCount are drawn
  std::vector<TEntJwcMojiType> EntMjtp;    // 12 slots after a read: 0 .. 10 from the file
  std::vector<TEntJwcLayerGroup> EntLgrp;  // 16 after a read
  std::vector<TEntJwcLayer> EntLay;        // 256 after a read, by layer code
  std::vector<TEntJwcLine> EntLine;
  std::vector<TEntJwcArc2> EntArc;
  std::vector<TEntJwcMoji2> EntMoji;
  std::vector<TEntJwcTen> EntTen;

  TJwcData();           // Create
  virtual ~TJwcData();  // Destroy

  void DataInit();
  void DataFree();

  // True when the first 20 bytes, cut at a zero byte, are the JWC signature.
  bool FileCheck(std::u16string_view FName) const;

  // The header lines from the cursor; false after a failure, what was read
  // stays.
  bool FileHeaderInSub(ByteCursor& c);

  // Layer states, group scales and names into GAtt.
  void SetGAttLayer() const;

  // Drawing and extent (JwcDraw.cpp).
  void GetMinMaxZahyo() const;
  void GLDrawALL() const;
  void GLDrawLine(bool dispmode, uint32_t dcol, const TEntJwcLine& e) const;
  void GLDrawArc(bool dispmode, uint32_t dcol, const TEntJwcArc2& e) const;
  void GLDrawMoji(bool dispmode, uint32_t dcol, const TEntJwcMoji2& e) const;
  void GLDrawTen(bool dispmode, uint32_t dcol, const TEntJwcTen& e) const;
  void GLDrawVten(bool dispmode, uint32_t dcol, const TEntJwcVten& e) const;

 private:
  friend TJwcFileDoc<TJwcData>;
  void ReadBody(ByteCursor& c, int64_t zmax);
  // After a write the document holds what was written (the texts and names
  // cleaned, sBufAdr2). Refuses a document whose settings lists were never
  // read, whose texts or names Shift-JIS cannot hold, whose string
  // addresses do not fit their 16-bit words or whose header lines do not
  // fit their 200 bytes; the document is then unchanged.
  void Encode(std::vector<uint8_t>& out);
  void ReadSettings(ByteCursor& c);
  void ReadObjects(ByteCursor& c, int64_t zmax);
};

}  // namespace zv
