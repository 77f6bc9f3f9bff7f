// The JWW drawing in memory, TJwwData, and the part of it that JWS drawings
// share, TJwwObjectStore: the objects in file order, the block definitions,
// the flattened block-insertion tree, the files a drawing carries, and the
// reader and writer of the object stream that JWW and JWS files both hold
// after their own header. Readers take one in-memory buffer (FileIn reads the
// whole file first), return a Boolean and keep what they read before a
// failure; the failure's message and what was met on the way are in
// LastLoad. Writers serialise in one pass into a TJwwOutput, return a Boolean
// and leave the reason of a failure in LastSave.
#pragma once

#include "jww/ByteCursor.h"
#include "jww/JwwOutput.h"
#include "jww/jwwtype.h"
#include "platform/Files.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Bounds on the work and memory that a damaged or hostile drawing can cause.
struct TJwwLimits {
  int32_t maxTreeDepth = 64;                 // deepest block-tree level built
  int64_t maxTreeNodes = 2'000'000;          // block-tree nodes
  int64_t maxMemberVisits = 200'000'000;     // sum of the members of all nodes
  uint64_t maxUnpackedBytes = 256ull << 20;  // one unpacked carried file
};

// What the last read met. message is "" after a complete read.
struct TJwwLoadStatus {
  std::string message;
  size_t offset = 0;            // where the failure happened
  size_t bytesRead = 0;         // where reading stopped
  int32_t droppedObjects = 0;   // object bodies that could not be read
  size_t droppedAt = 0;         // where the first of them failed
  int32_t skippedTags = 0;      // tags that named no declared class
  bool countCapped = false;     // a count larger than the data could hold
  int32_t unsafeNames = 0;      // carried files refused for their name
  std::u16string firstUnsafeName;  // the name of the first of them
  int32_t unwrittenFiles = 0;   // carried files that could not be written or unpacked
  std::u16string firstUnwritten;  // the name of the first of them
  std::string unwrittenReason;    // why the first of them was not (the system's reason)
  int32_t cyclesLeftOut = 0;    // insertions of a definition on its own path
  bool treeTruncated = false;   // the block tree hit a limit
  bool outOfMemory = false;     // memory ran out, or the file was too big to hold: no damage
};

// What the last write met. message is "" after a complete write.
struct TJwwSaveStatus {
  std::string message;
  int32_t unreachedDefs = 0;  // block definitions no insertion reaches: not written
};

// How the object-stream writer writes plain texts (top-level texts and text
// members). Jww: KTrimC, JWW_MojRef_Check, then the image-text option bits
// (8: "%temp%" stripped, 1: the image path reduced to its file name). Jws:
// KTrimC only, and "%temp%" always stripped from image texts. Dimension
// texts go through KTrimC and JWW_MojRef_Check either way.
enum class TJwwTextPolicy { Jww, Jws };

class TJwwObjectStore {
 public:
  std::array<TEntJwwLayerGroup, 16> EntLgrp{};
  std::vector<TEntJwwNo> EntNo;
  std::vector<TEntJwwLine> EntLine;
  int32_t EntLineN = 0;
  std::vector<TEntJwwEnko> EntEnko;
  int32_t EntEnkoN = 0;
  std::vector<TEntJwwTen> EntTen;
  int32_t EntTenN = 0;
  std::vector<TEntJwwMoji> EntMoji;
  int32_t EntMojiN = 0;
  std::vector<TEntJwwSunpo> EntSunpo;
  int32_t EntSunpoN = 0;
  std::vector<TEntJwwSolid> EntSolid;
  int32_t EntSolidN = 0;
  std::vector<TEntJwwBlock> EntBlock;
  int32_t EntBlockN = 0;
  std::vector<TEntJwwBlockDef> EntBlockDef;
  int32_t EntBlockDefN = 0;
  std::vector<TEntJwwBlockTree> EntBlockTree;
  int32_t EntBlockTreeN = 0;
  int32_t EntBlockNum = 0;

  // Carried files. The owner sets the folder (ending in the path separator)
  // and the switches; a reset keeps them.
  std::u16string BindImageFolder;
  std::vector<TBindImageType> BindImage;
  int32_t BindImageN = 0;
  bool BindImageExp = false;  // the reader writes carried files into the folder
  bool BindImageExr = false;  // the reader reads the section without writing

  TJwwLimits Limits;
  TJwwLoadStatus LastLoad;
  TJwwSaveStatus LastSave;

  // The memory a whole read (JWW or JWS) holds at its peak for each byte of
  // the file, the bytes included; drawing what was read takes less, as the
  // bytes are gone by then. Measured as zv-info's peak resident memory less
  // its base, over the file size: 2.40 on zv-gen plan drawings (24 and
  // 240 MB, JWW and JWS alike), 2.78 on drawings of texts alone.
  static constexpr double kReadHold = 2.8;

  // --- Archive primitives ---
  // A counted string, cut at its first 0 byte and decoded from Shift-JIS;
  // GetCStr also drops every character below U+0020.
  static std::u16string GetCStrM(ByteCursor& c);
  static std::u16string GetCStr(ByteCursor& c);
  // The two halves of GetCStr: a counted string's bytes, and their text.
  static std::span<const uint8_t> CStrBytes(ByteCursor& c);
  static std::u16string CStrText(std::span<const uint8_t> bytes);
  // An attribute block in the form of version ver (13 bytes before 351).
  static void ReadAttr(ByteCursor& c, int32_t ver, TEntJwwAttr& att);
  static void SetAttr(const TEntJwwAttr& src, TEntJwwAttr& dst) { dst = src; }
  // Writing forms. PutCStr refuses (false, nothing written) a text that
  // Shift-JIS cannot hold or that is longer than 65535 bytes in it.
  static bool PutCStr(std::vector<uint8_t>& out, std::u16string_view s);
  static void PutEntNo(std::vector<uint8_t>& out, uint32_t n);
  static void PutEntN(std::vector<uint8_t>& out, int32_t ver, uint32_t index);

  // --- Object stream ---
  // Reads the object list and the block definitions in the forms of version
  // ver into the lists, which it empties first; n1 and n2 receive the
  // announced counts.
  // zmax >= 0 stops after that many class tags (preview). Throws TReadError
  // for a failure outside an object body; the counts are then still valid.
  void ReadObjectStream(ByteCursor& c, int32_t ver, int32_t& n1, int32_t& n2,
                        int64_t zmax = -1);
  // Reads the carried-file section, writing the files when BindImageExp is
  // set; a name that is no plain file name is counted either way.
  void ReadBindImages(ByteCursor& c);
  // Counts a carried file that could not be written or unpacked, and why.
  void NoteUnwritten(const std::u16string& name, const std::string& why);

  // --- Writing the object stream ---
  // One attribute block for object kind `kind` (1 to 7, 8 a definition) in
  // the form of version Ver: SXF line types and colours mapped below 420,
  // unusable styles and colours replaced by the writer defaults, layer and
  // group above 15 and a pen width above 30000 written as 0.
  static void WriteAttr(TJwwOutput& out, int32_t Ver, int32_t kind, const TEntJwwAttr& att);
  // The number written for definition number n: the definitions that the
  // drawing reaches through its insertions are numbered 0, 1, ... in list
  // order; any other n (no such definition, or one not reached and so not
  // written) gives the count of reached definitions, a number that no
  // written definition takes.
  uint32_t ChangeBlockNo(uint32_t n) const;
  // Writes the object list and the reached block definitions in the forms of
  // version Ver. readVer is the version the drawing was read from: below 420
  // a dimension read from 420 or later in SXF form is followed by its six
  // parts as lines and points. options: the image-text bits of the JWW
  // policy. False (LastSave says why) when a text cannot be written in
  // Shift-JIS or is longer than 65535 bytes in it, or the output failed;
  // what was written is then not a usable file.
  bool WriteObjectStream(TJwwOutput& out, int32_t Ver, int32_t readVer, TJwwTextPolicy policy,
                         int32_t options);
  // Flattens every insertion path into EntBlockTree. An insertion of a
  // definition that already lies on its own path is left out; Limits bound
  // the rest. Answers false when a limit cut the tree short.
  bool MakeBlockTree();

  // --- Carried files, in BindImageFolder. Entries whose stored name is not
  // one plain file-name component are never touched on disk. ---
  void BindImageInit();
  // Unpacks every ".gz" entry; false when one of them could not be unpacked
  // (its partial output is removed, it is counted in LastLoad.unwrittenFiles
  // and the others are still unpacked).
  bool BindImageExplode();
  void BindImageDeleteGzFile();
  void BindImageDeleteNonGzFile();
  // Compresses every entry that is not ".gz" into its name + ".gz" and renames
  // the entry; false when one of them could not be packed.
  bool BindImagePack();
  void BindImageCopy(std::u16string_view dst);
  void BindImageDeleteFile();

  // --- Drawing through Graph with the attribute table GAtt (JwwDraw*.cpp) ---
  // Entities and block-tree nodes whose bounds lie wholly outside the view,
  // and block-member texts too small to show, are skipped before any points
  // are built; the pixels are the same either way.
  bool CullOutside = true;

  // The scale of layer group g; 1.0 for a group the table does not hold.
  double GroupScale(int32_t g) const;
  // The layer scale of a group scale: its reciprocal, or 1.0 when that is
  // not a finite positive number (a scale of 0, for one).
  static double LayerScale(double adScale);
  // The image path of an image text: "%temp%" stands for BindImageFolder.
  std::u16string ImagePath(std::u16string_view path) const;

  // Paints everything: images, filled areas, lines, arcs, points, texts and
  // dimensions, each kind in list order, then the members of every
  // block-tree node the same way. Layers in state 3 are skipped, and
  // auxiliary objects when GAtt hides them.
  void GLDrawALL() const;

  // Painters of one top-level object. dcol, when not 0, replaces the colour.
  void GLDrawImage(bool dispmode, uint32_t dcol, const TEntJwwMoji& e) const;
  void GLDrawSolid(bool dispmode, uint32_t dcol, const TEntJwwSolid& e) const;
  void GLDrawLine(bool dispmode, uint32_t dcol, const TEntJwwLine& e) const;
  void GLDrawEnko(bool dispmode, uint32_t dcol, const TEntJwwEnko& e) const;
  void GLDrawTen(bool dispmode, uint32_t dcol, const TEntJwwTen& e) const;
  void GLDrawMoji(bool dispmode, uint32_t dcol, const TEntJwwMoji& e) const;
  // hojof: the parts drawn with pen 9 or line type 9 are hidden.
  void GLDrawSunpo(bool dispmode, bool hojof, uint32_t dcol, const TEntJwwSunpo& e) const;

  // Painters of one member of a block definition, seen through a tree node:
  // a member point (x, y) lands at ((b1·x + bx + b2·y) / sc, (b3·x + by + b4·y)
  // / sc). lf: the node asks its texts to use their own group's scale.
  void GLDrawImage2(bool dispmode, uint32_t dcol, const TEntJwwMoji& e, bool lf, double sc,
                    double bx, double by, double b1, double b2, double b3, double b4) const;
  void GLDrawSolid2(bool dispmode, uint32_t dcol, const TEntJwwSolid& e, bool lf, double sc,
                    double bx, double by, double b1, double b2, double b3, double b4) const;
  void GLDrawLine2(bool dispmode, uint32_t dcol, const TEntJwwLine& e, bool lf, double sc,
                   double bx, double by, double b1, double b2, double b3, double b4) const;
  void GLDrawEnko2(bool dispmode, uint32_t dcol, const TEntJwwEnko& e, bool lf, double sc,
                   double bx, double by, double b1, double b2, double b3, double b4) const;
  void GLDrawTen2(bool dispmode, uint32_t dcol, const TEntJwwTen& e, bool lf, double sc,
                  double bx, double by, double b1, double b2, double b3, double b4) const;
  void GLDrawMoji2(bool dispmode, uint32_t dcol, const TEntJwwMoji& e, bool lf, double sc,
                   double bx, double by, double b1, double b2, double b3, double b4) const;
  void GLDrawSunpo2(bool dispmode, bool hojof, uint32_t dcol, const TEntJwwSunpo& e, bool lf,
                    double sc, double bx, double by, double b1, double b2, double b3,
                    double b4) const;
  // A dimension's text drawn with the value text sm in place of its own.
  void GLDrawMoji3(bool dispmode, uint32_t dcol, std::u16string_view sm, const TEntJwwMoji& e,
                   bool lf, double sc, double bx, double by, double b1, double b2, double b3,
                   double b4) const;

 protected:
  TJwwObjectStore() = default;
  ~TJwwObjectStore() = default;
  TJwwObjectStore(const TJwwObjectStore&) = default;
  TJwwObjectStore& operator=(const TJwwObjectStore&) = default;

  // Empties the objects, definitions, tree, carried files and LastLoad.
  void ClearObjects();
  // Empties EntNo, the seven object lists and the definitions.
  void ClearStream();
  // Sets every count from its list (after a read, also a failed one).
  void SyncCounts();
  // Everything after a header that was read: object stream, carried files
  // (when carried is set), block tree. False after any failure.
  bool ReadAfterHeader(ByteCursor& c, int32_t ver, int32_t& n1, int32_t& n2, int64_t zmax,
                       bool carried);
  void NoteFailure(const char* message, size_t offset);
  // A std::bad_alloc caught at offset: "Out of memory", and outOfMemory set.
  void NoteOutOfMemory(size_t offset);
  // The whole file into data, or its head alone when that fails head (the
  // header's failure then follows from it); false, with the failure noted,
  // when the file cannot be read or needs more than hold bytes of memory
  // for each of its bytes that the system cannot give.
  bool ReadWholeFile(std::u16string_view FName, std::vector<uint8_t>& data, THeadCheck head,
                     double hold);
  // A whole file written by write(out) through a temporary file renamed over
  // FName (or into data); true only when write answered true and every byte
  // reached the file. write leaves the reason of its own failures in
  // LastSave.
  template <class W>
  bool SaveFile(std::u16string_view FName, W&& write);
  template <class W>
  bool SaveMemory(std::vector<uint8_t>& data, W&& write);
  // Grows the drawing extent by every point of every object, the members of
  // each block-tree node seen through the node included. Unless seeded, the
  // first finite point starts the extent.
  void GrowZahyo(bool seeded) const;

 private:
  std::vector<std::u16string> BindImageUnpacked;  // copies named by gzip headers
};

class TJwwData : public TJwwObjectStore {
 public:
  // The versions read and written.
  static constexpr int32_t kMinVersion = 220;
  static constexpr int32_t kMaxVersion = 700;
  TEntJwwHeader Enthd;
  std::array<TEntJwwLayer, 256> EntLay{};  // index group * 16 + layer
  std::array<TEntJwwColorNo, 10> EntCol{};
  std::array<TEntJwwLineTypeNo, 8> EntLtp1{};
  std::array<TEntJwwRandomLineNo, 5> EntLtp2{};
  std::array<TEntJwwLineTypeNo, 4> EntLtp3{};
  std::array<TEntJwwColorExNo, 257> EntColS{};
  std::array<TEntJwwLineTypeExNo, 33> EntLtpS{};
  std::array<TEntJwwMojiType, 10> EntMoj{};
  // The tables always have their lengths; this says whether a header read
  // began filling them since the last reset (else they hold zeros only).
  bool TablesReady = false;
  int32_t FileOutOpt = 0;
  // Whether a carried file that FileOut chooses, that holds bytes (Fsize
  // above 0) and that the image folder does not hold fails the write rather
  // than being left out (the default).
  bool BindImageMustWrite = false;

  TJwwData();           // Create
  virtual ~TJwwData();  // Destroy

  void DataInit();
  void DataFree();

  // Writes the drawing's layer states, group scales and names into GAtt.
  void SetGAttLayer() const;
  // Replaces the drawing extent by the box around everything the drawing
  // holds; leaves it as it was when the drawing holds no object.
  void GetMinMaxZahyo() const;

  // True when the file starts "JwwData." and a version from 220 to 700.
  bool FileCheck(std::u16string_view FName) const;
  // The same for a file's first bytes, and the check a file read takes.
  static bool HeadPasses(std::span<const uint8_t> head);
  static THeadCheck HeadCheck() { return {12, HeadPasses}; }
  bool FileHeaderIn(std::u16string_view FName);
  bool FileHeaderInSub(ByteCursor& c);
  bool FileIn(std::u16string_view FName);
  bool FilePrevIn(std::u16string_view FName, int32_t ZMaxN);
  // FileIn and FilePrevIn on a file already in memory.
  bool ReadFromMemory(std::span<const uint8_t> data);
  bool ReadPreviewFromMemory(std::span<const uint8_t> data, int32_t ZMaxN);

  using TJwwObjectStore::ReadAttr;
  void ReadAttr(ByteCursor& c, TEntJwwAttr& att) const { ReadAttr(c, Enthd.jwVer, att); }

  // Writes the drawing as version Ver (220 to 700) through a temporary file
  // renamed over FName: an existing file is replaced only by a complete
  // one. True when the file was written; false (LastSave says why) for a
  // version outside 220 to 700, a text that cannot be written, a carried
  // file that could not be read whole, or a file that could not be written.
  // Sets Enthd.jwID and, from 700 on, the exf flags of the carried files
  // written; LastSave counts the block definitions left out.
  bool FileOut(std::u16string_view FName, int32_t Ver);
  // FileOut into memory.
  bool WriteToMemory(std::vector<uint8_t>& data, int32_t Ver);
  // The writer's choice of carried files, in the exf flags: each file that
  // an image text of the drawing or of any definition names (the first entry
  // whose name begins with the text's name, letter case aside); none when
  // both extraction switches are off. From 700 on FileOut writes those of
  // them that the image folder holds; one that it holds but cannot read
  // fails the write, and so does one it lacks under BindImageMustWrite.
  void SelectBindImages();
  // Writer option bits 0 to 15 (1: image paths reduced to their file name,
  // 8: "%temp%" stripped from image texts); anything else sets 0.
  void SetFileOutOption(int32_t n) { FileOutOpt = n >= 0 && n <= 15 ? n : 0; }

 private:
  // DataInit, then the whole file into data (see ReadWholeFile); false when
  // it cannot be read.
  bool LoadFile(std::u16string_view FName, std::vector<uint8_t>& data, double hold);
  bool ReadMemory(std::span<const uint8_t> data, int64_t zmax);
  void ReadHeaderRows(ByteCursor& c);
  void ReadLayerRows(ByteCursor& c);
  void ReadViewRows(ByteCursor& c);
  void ReadPenRows(ByteCursor& c);
  void ReadSxfRows(ByteCursor& c);
  void ReadTextRows(ByteCursor& c);

  // Header, object stream and carried files into out; false with LastSave
  // set after a failure.
  bool WriteFile(TJwwOutput& out, int32_t Ver);
  void WriteHeader(TJwwOutput& out, int32_t Ver) const;
  void WriteLayerRows(TJwwOutput& out, int32_t Ver) const;
  void WriteViewRows(TJwwOutput& out, int32_t Ver) const;
  void WritePenRows(TJwwOutput& out, int32_t Ver) const;
  void WriteSxfRows(TJwwOutput& out) const;
  void WriteTextRows(TJwwOutput& out) const;
  void WriteBindImages(TJwwOutput& out);
};

// One plain file-name component: not empty, not "." or "..", no "/" or "\".
bool IsSafeBindName(std::u16string_view name);
// The name of the file a carried entry gives in the image folder: a ".gz"
// name (in any letter case) without that extension, any other name as it is.
std::u16string PlainName(std::u16string_view name);

template <class W>
bool TJwwObjectStore::SaveFile(std::u16string_view FName, W&& write) {
  TSafeFileWriter file(FName);
  if (!file.Ok()) {
    LastSave.message = "Cannot create file";
    return false;
  }
  TJwwOutput out(&file);
  if (!write(out)) return false;  // the writer removes its file
  if (!out.Finish() || !file.Commit()) {
    LastSave.message = kFileIOError;
    return false;
  }
  return true;
}

template <class W>
bool TJwwObjectStore::SaveMemory(std::vector<uint8_t>& data, W&& write) {
  TJwwOutput out;
  if (!write(out)) return false;
  data = out.TakeBytes();
  return true;
}

}  // namespace zv
