// The JWS drawing (a part) in memory, TJwsData. A JWS file is a fixed header
// of 452 bytes (signature, version 230 to 700, base point, the scales of the
// 16 layer groups, kept filler fields and a paper rectangle) followed by the
// object stream that JWW files hold; it carries no settings tables and no
// files. Everything but the header, the layer set-up, the extent seed, the
// base-point marker and the writer's text rules is the object store that
// TJwwData shares.
#pragma once

#include "jww/JwwUnit.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct TEntJwsHeader {
  std::u16string jwID;  // the signature as read or written
  int32_t jwVer = 0;    // selects the object forms as a JWW version does
  double BasePoint_x = 0, BasePoint_y = 0;
  // Kept and written back without meaning.
  int32_t dmy01 = 0, dmy02 = 0, dmy03 = 0, dmy04 = 0, dmy05 = 0, dmy06 = 0;
  double dmy11 = 0, dmy12 = 0, dmy13 = 0, dmy14 = 0, dmy15 = 0, dmy16 = 0;
  double Mx1 = 0, My1 = 0, Mx2 = 0, My2 = 0;  // the paper rectangle
  int32_t n1 = 0;  // objects announced by the file
  int32_t n2 = 0;  // block definitions announced by the file
  bool operator==(const TEntJwsHeader&) const = default;
};

class TJwsData : public TJwwObjectStore {
 public:
  // File layout: the header's size and its first fixed part.
  static constexpr size_t kHeaderBytes = 452;
  static constexpr size_t kSignatureBytes = 7;
  static constexpr size_t kFillerBytes = 193;  // after the signature
  static constexpr int32_t kMinVersion = 230;
  static constexpr int32_t kMaxVersion = 700;

  TEntJwsHeader Enthd;

  TJwsData();           // Create
  virtual ~TJwsData();  // Destroy

  // Empties the drawing and the header; the image folder and the two
  // extraction switches stay.
  void DataInit();
  void DataFree();

  // True when the file starts "JwsData" and holds a whole version from 230
  // to 700 at byte 200.
  bool FileCheck(std::u16string_view FName) const;
  // The same for a file's first bytes, and the check a file read takes.
  static bool HeadPasses(std::span<const uint8_t> head);
  static THeadCheck HeadCheck() { return {kSignatureBytes + kFillerBytes + 4, HeadPasses}; }
  bool FileHeaderIn(std::u16string_view FName);
  bool FileHeaderInSub(ByteCursor& c);
  bool FileIn(std::u16string_view FName);
  // At most ZMaxN class tags of the object list.
  bool FilePrevIn(std::u16string_view FName, int32_t ZMaxN);
  // FileIn and FilePrevIn on a file already in memory.
  bool ReadFromMemory(std::span<const uint8_t> data);
  bool ReadPreviewFromMemory(std::span<const uint8_t> data, int32_t ZMaxN);

  // Sets every layer of GAtt normal, with the reciprocal of its group's scale
  // (1.0 where that has none: a scale of 0, not finite, or never read).
  void SetGAttLayer() const;
  // Replaces the drawing extent by the box around the base point and
  // everything the drawing holds: the base point alone when it is empty.
  void GetMinMaxZahyo() const;
  // Everything the drawing holds, then, when GAtt shows reference points, a
  // red circle of five pixels around the base point.
  void GLDrawALL() const;

  using TJwwObjectStore::ReadAttr;
  void ReadAttr(ByteCursor& c, TEntJwwAttr& att) const { ReadAttr(c, Enthd.jwVer, att); }

  // Writes the part as version OutVersion(Ver) through a temporary file
  // renamed over FName: an existing file is replaced only by a complete one.
  // Texts are trimmed and image texts lose "%temp%"; only dimension texts
  // take their reference values. True when the file was written; false
  // (LastSave says why) for a version above 700, a text that cannot be
  // written, or a file that could not be written. Sets Enthd.jwID.
  bool FileOut(std::u16string_view FName, int32_t Ver);
  // FileOut into memory.
  bool WriteToMemory(std::vector<uint8_t>& data, int32_t Ver);
  // The version written for Ver: 230 for 230 or less, 351 for 300.
  static int32_t OutVersion(int32_t Ver);

 private:
  bool ReadMemory(std::span<const uint8_t> data, int64_t zmax);
  bool Writable(int32_t Ver);
  bool WriteFile(TJwwOutput& out, int32_t Ver);
  void WriteHeader(TJwwOutput& out, int32_t Ver);
};

}  // namespace zv
