// The file operations that JWC drawings and JWK symbols share: reading a
// whole file, a header or a preview from disk or memory, and writing through
// a temporary file. A document D provides DataInit, FileHeaderInSub, the
// header Enthd with its field list para, the object lists EntLine, EntArc,
// EntMoji and EntTen with their read counts lineN, arcN, mojiN and tenN,
// and privately (befriending this class) ReadBody(cursor, zmax), which
// reads everything after the header with a preview budget of zmax objects,
// and Encode(out), which encodes the whole file or throws jwcfile::Refusal.
#pragma once

#include "formats/JwcFormat.h"
#include "jww/ByteCursor.h"
#include "platform/Files.h"

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

template <class D>
class TJwcFileDoc {
 public:
  // The message of the last read or write that failed; "" after success.
  std::string LastError;
  // Whether it failed because an allocation failed or the file was too big
  // to hold (the file itself may be sound); not for a text larger than the
  // reader takes, which is damage.
  bool LastOutOfMemory = false;

  // The memory a whole read (or a preview, which sizes every list) holds at
  // its peak for each byte of the file, the bytes included; drawing what
  // was read takes less. Measured as zv-info's peak resident memory less its
  // base, over the file size: 2.17 (JWC) and 2.38 (JWK) on files of 232 MB
  // with lines, arcs, points and texts, 3.33 on a JWC file of texts alone.
  static constexpr double kReadHold = 3.4;

  bool FileHeaderIn(std::u16string_view FName) {
    self().DataInit();
    std::vector<uint8_t> data;
    if (!LoadFile(FName, data, 1.0)) return false;
    ByteCursor c(data);
    return Header(c);
  }
  bool FileIn(std::u16string_view FName) { return Load(FName, kAll); }
  // A preview: at most ZMaxN + 1 objects, counted together over the lists.
  // After a preview and after a failed read the lists are cut to what was
  // read; the header counts keep the file's.
  bool FilePrevIn(std::u16string_view FName, int32_t ZMaxN) { return Load(FName, ZMaxN); }
  bool FileOut(std::u16string_view FName) {
    std::vector<uint8_t> bytes;
    return WriteToMemory(bytes) && jwcfile::WriteFile(FName, bytes, LastError);
  }
  // The file FileOut writes; false (out untouched) for a document that
  // cannot be written.
  bool WriteToMemory(std::vector<uint8_t>& out) {
    LastError.clear();
    LastOutOfMemory = false;
    try {
      self().Encode(out);
      return true;
    } catch (const jwcfile::Refusal& r) {
      LastError = r.message;
    } catch (const std::bad_alloc&) {
      NoteOutOfMemory();
    }
    return false;
  }

  // Splits one header line into its first n fields, in Enthd.para.
  void GetPara(std::u16string_view s, int32_t n) {
    jwcfile::SplitFields(s, n, self().Enthd.para);
  }

  // FileIn and FilePrevIn without a file.
  bool ReadFromMemory(std::span<const uint8_t> data) {
    self().DataInit();
    return Read(data, kAll);
  }
  bool ReadPreviewFromMemory(std::span<const uint8_t> data, int32_t ZMaxN) {
    self().DataInit();
    return Read(data, ZMaxN);
  }

 protected:
  static constexpr int64_t kAll = jwcfile::ObjectBudget::kAll;

  TJwcFileDoc() = default;
  ~TJwcFileDoc() = default;
  TJwcFileDoc(const TJwcFileDoc&) = default;
  TJwcFileDoc& operator=(const TJwcFileDoc&) = default;

 private:
  D& self() { return static_cast<D&>(*this); }

  bool Load(std::u16string_view FName, int64_t zmax) {
    self().DataInit();
    std::vector<uint8_t> data;
    return LoadFile(FName, data, kReadHold) && Read(data, zmax);
  }

  // The whole file, refused when the system cannot give hold bytes of
  // memory for each of its bytes; false with LastError set when it cannot
  // be read.
  bool LoadFile(std::u16string_view FName, std::vector<uint8_t>& data, double hold) {
    try {
      if (ReadFileBytes(FName, data, UINT64_MAX, {}, hold)) return true;
      LastError = kFileIOError;
      LastOutOfMemory = ReadFailedForMemory();
    } catch (const std::bad_alloc&) {  // no memory left even for the name or the reason
      NoteOutOfMemory();
    } catch (const std::exception&) {
      LastError = "Out of memory";
    }
    return false;
  }

  void NoteOutOfMemory() {
    LastError = "Out of memory";
    LastOutOfMemory = true;
  }

  // The header lines, as FileHeaderInSub reads them.
  bool Header(ByteCursor& c) {
    try {
      return self().FileHeaderInSub(c);
    } catch (const std::bad_alloc&) {
      NoteOutOfMemory();
    }
    return false;
  }

  bool Read(std::span<const uint8_t> data, int64_t zmax) {
    ByteCursor c(data);
    if (!Header(c)) return false;
    bool ok = true;
    try {
      self().ReadBody(c, zmax);
    } catch (const TReadError& e) {
      LastError = e.what();
      ok = false;
    } catch (const std::bad_alloc&) {
      NoteOutOfMemory();
      ok = false;
    }
    if (!ok || zmax != kAll) CutToRead();
    return ok;
  }

  // The object lists of a preview or of a failed read cut to what was read,
  // so that drawing and extents see only records that were in the file.
  void CutToRead() {
    D& d = self();
    d.EntLine.resize(d.lineN);
    d.EntArc.resize(d.arcN);
    d.EntMoji.resize(d.mojiN);
    d.EntTen.resize(d.tenN);
  }
};

}  // namespace zv
