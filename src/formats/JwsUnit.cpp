// TJwsData's lifecycle, the quick file check, the header and the readers.
#include "formats/JwsUnit.h"

#include "kernel/Func_.h"
#include "platform/Files.h"

#include <algorithm>
#include <new>

namespace zv {

namespace {

constexpr std::u16string_view kSignature = u"JwsData";

bool IsVersion(int32_t v) { return v >= TJwsData::kMinVersion && v <= TJwsData::kMaxVersion; }

}  // namespace

TJwsData::TJwsData() { DataInit(); }

TJwsData::~TJwsData() { DataFree(); }

void TJwsData::DataInit() {
  ClearObjects();
  Enthd = TEntJwsHeader{};
}

void TJwsData::DataFree() { DataInit(); }

bool TJwsData::FileCheck(std::u16string_view FName) const {
  std::vector<uint8_t> head;
  return ReadFileHead(FName, HeadCheck().size, head) && HeadPasses(head);
}

bool TJwsData::HeadPasses(std::span<const uint8_t> head) {
  if (head.size() < HeadCheck().size) return false;
  ByteCursor c(head);
  if (ByteStr(c.bytes(kSignatureBytes)) != kSignature) return false;
  c.skip(kFillerBytes);
  return IsVersion(c.i32());
}

bool TJwsData::FileHeaderIn(std::u16string_view FName) {
  DataInit();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(FName, data, HeadCheck(), 1.0)) return false;
  ByteCursor c(data);
  return FileHeaderInSub(c);
}

// A file that ends early fails at the field it ends in: the signature, the
// version (which then stays 0) or, from the base point on, any field.
bool TJwsData::FileHeaderInSub(ByteCursor& c) {
  try {
    Enthd.jwID = ByteStr(c.bytes(std::min(kSignatureBytes, c.left())));
    if (Enthd.jwID != kSignature) c.fail("JWS-Header Error");
    c.skip(std::min(kFillerBytes, c.left()));
    if (c.left() >= 4) Enthd.jwVer = c.i32();
    if (!IsVersion(Enthd.jwVer)) c.fail("JWS-Version Error");
    TEntJwsHeader& h = Enthd;
    c.read({&h.BasePoint_x, &h.BasePoint_y});
    for (TEntJwwLayerGroup& g : EntLgrp) {
      g.adScale = c.f64();
      g.anGLay = 2;
      g.anWriteLay = 0;
      g.anGLayProtect = 0;
      g.aStrGLayName.clear();
    }
    c.read({&h.dmy01, &h.dmy02, &h.dmy03, &h.dmy04, &h.dmy05, &h.dmy06});
    c.read({&h.dmy11, &h.dmy12, &h.dmy13, &h.dmy14, &h.dmy15, &h.dmy16});
    c.read({&h.Mx1, &h.My1, &h.Mx2, &h.My2});
    return true;
  } catch (const TReadError& e) {
    NoteFailure(e.what(), e.offset());
  } catch (const std::bad_alloc&) {
    NoteOutOfMemory(c.pos());
  }
  return false;
}

bool TJwsData::FileIn(std::u16string_view FName) {
  DataInit();
  std::vector<uint8_t> data;
  return ReadWholeFile(FName, data, HeadCheck(), kReadHold) && ReadMemory(data, -1);
}

bool TJwsData::FilePrevIn(std::u16string_view FName, int32_t ZMaxN) {
  DataInit();
  std::vector<uint8_t> data;
  return ReadWholeFile(FName, data, HeadCheck(), 1.0) && ReadMemory(data, std::max(ZMaxN, 0));
}

bool TJwsData::ReadFromMemory(std::span<const uint8_t> data) {
  DataInit();
  return ReadMemory(data, -1);
}

bool TJwsData::ReadPreviewFromMemory(std::span<const uint8_t> data, int32_t ZMaxN) {
  DataInit();
  return ReadMemory(data, std::max(ZMaxN, 0));
}

// A failed header ends the read at once, without a block tree; the object
// stream follows the header directly and nothing is read after it.
bool TJwsData::ReadMemory(std::span<const uint8_t> data, int64_t zmax) {
  ByteCursor c(data);
  if (!FileHeaderInSub(c)) {
    LastLoad.bytesRead = c.pos();
    return false;
  }
  return ReadAfterHeader(c, Enthd.jwVer, Enthd.n1, Enthd.n2, zmax, false);
}

}  // namespace zv
