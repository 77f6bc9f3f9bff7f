// Reading a whole JWW file: header, object stream, carried files, block tree.
#include "jww/JwwUnit.h"

#include "platform/Files.h"

#include <new>
#include <stdexcept>

namespace zv {

void TJwwObjectStore::ClearStream() {
  EntNo.clear();
  EntLine.clear();
  EntEnko.clear();
  EntTen.clear();
  EntMoji.clear();
  EntSunpo.clear();
  EntSolid.clear();
  EntBlock.clear();
  EntBlockDef.clear();
}

void TJwwObjectStore::ClearObjects() {
  EntLgrp = {};
  ClearStream();
  EntBlockTree.clear();
  SyncCounts();
  EntBlockNum = 0;
  BindImageInit();
  LastLoad = TJwwLoadStatus{};
}

void TJwwObjectStore::NoteFailure(const char* message, size_t offset) {
  if (!LastLoad.message.empty()) return;  // the first failure is the one that counts
  LastLoad.message = message;
  LastLoad.offset = offset;
}

void TJwwObjectStore::NoteOutOfMemory(size_t offset) {
  LastLoad.outOfMemory = true;
  NoteFailure("Out of memory", offset);
}

bool TJwwObjectStore::ReadAfterHeader(ByteCursor& c, int32_t ver, int32_t& n1, int32_t& n2,
                                      int64_t zmax, bool carried) {
  bool ok = true;
  try {
    ReadObjectStream(c, ver, n1, n2, zmax);
    if (carried) {
      BindImageInit();
      if (BindImageExp || BindImageExr) ReadBindImages(c);
    }
  } catch (const TReadError& e) {
    NoteFailure(e.what(), e.offset());
    ok = false;
  } catch (const std::bad_alloc&) {
    NoteOutOfMemory(c.pos());
    ok = false;
  } catch (const std::length_error&) {  // a size beyond any vector's
    NoteFailure("Out of memory", c.pos());
    ok = false;
  }
  // A dropped body means the data ended inside it; when nothing was read
  // after it (the stream's last object) the load is still incomplete.
  if (ok && LastLoad.droppedObjects > 0) {
    NoteFailure(kFileIOError, LastLoad.droppedAt);
    ok = false;
  }
  SyncCounts();
  bool tree = false;
  try {
    tree = MakeBlockTree();
  } catch (const std::bad_alloc&) {
    EntBlockTree.clear();
    EntBlockTreeN = 0;
    LastLoad.outOfMemory = true;
  }
  if (!tree) NoteFailure("Block tree too large", c.pos());
  LastLoad.bytesRead = c.pos();
  return ok && tree;
}

bool TJwwObjectStore::ReadWholeFile(std::u16string_view FName, std::vector<uint8_t>& data,
                                    THeadCheck head, double hold) {
  try {
    if (ReadFileBytes(FName, data, UINT64_MAX, head, hold)) return true;
    LastLoad.outOfMemory = ReadFailedForMemory();
    NoteFailure("Cannot open file", 0);
  } catch (const std::bad_alloc&) {  // no memory left even for the name or the reason
    NoteOutOfMemory(0);
  } catch (const std::exception&) {
    NoteFailure("Out of memory", 0);
  }
  return false;
}

bool TJwwData::LoadFile(std::u16string_view FName, std::vector<uint8_t>& data, double hold) {
  DataInit();
  return ReadWholeFile(FName, data, HeadCheck(), hold);
}

bool TJwwData::FileIn(std::u16string_view FName) {
  std::vector<uint8_t> data;
  return LoadFile(FName, data, kReadHold) && ReadMemory(data, -1);
}

// A preview holds the bytes and a few objects.
bool TJwwData::FilePrevIn(std::u16string_view FName, int32_t ZMaxN) {
  std::vector<uint8_t> data;
  return LoadFile(FName, data, 1.0) && ReadMemory(data, std::max(ZMaxN, 0));
}

bool TJwwData::ReadFromMemory(std::span<const uint8_t> data) {
  DataInit();
  return ReadMemory(data, -1);
}

bool TJwwData::ReadPreviewFromMemory(std::span<const uint8_t> data, int32_t ZMaxN) {
  DataInit();
  return ReadMemory(data, std::max(ZMaxN, 0));
}

// zmax < 0: the whole file with its carried files; otherwise a preview of at
// most zmax class tags.
bool TJwwData::ReadMemory(std::span<const uint8_t> data, int64_t zmax) {
  ByteCursor c(data);
  if (!FileHeaderInSub(c)) {
    LastLoad.bytesRead = c.pos();
    return false;
  }
  const bool carried = zmax < 0 && Enthd.jwVer >= 700;
  return ReadAfterHeader(c, Enthd.jwVer, Enthd.n1, Enthd.n2, zmax, carried);
}

bool IsSafeBindName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"/\\") == std::u16string_view::npos;
}

}  // namespace zv
