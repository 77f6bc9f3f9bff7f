// Writing a JWS part: its header, then the object stream under the JWS text
// rules; nothing follows. The file is replaced only by a complete one.
#include "formats/JwsUnit.h"

#include "jww/JwwWrite.h"

namespace zv {

namespace {

constexpr uint8_t kFiller = 0x2E;

}  // namespace

int32_t TJwsData::OutVersion(int32_t Ver) {
  if (Ver <= kMinVersion) return kMinVersion;
  return Ver == 300 ? 351 : Ver;
}

bool TJwsData::FileOut(std::u16string_view FName, int32_t Ver) {
  const int32_t v = OutVersion(Ver);
  return Writable(v) && SaveFile(FName, [&](TJwwOutput& out) { return WriteFile(out, v); });
}

bool TJwsData::WriteToMemory(std::vector<uint8_t>& data, int32_t Ver) {
  data.clear();
  const int32_t v = OutVersion(Ver);
  return Writable(v) && SaveMemory(data, [&](TJwwOutput& out) { return WriteFile(out, v); });
}

// A version the reader would refuse is not written.
bool TJwsData::Writable(int32_t Ver) {
  LastSave = TJwwSaveStatus{};
  if (Ver <= kMaxVersion) return true;
  LastSave.message = "JWS-Version Error";
  return false;
}

bool TJwsData::WriteFile(TJwwOutput& out, int32_t Ver) {
  return jwwwrite::Guarded(LastSave, [&] { WriteHeader(out, Ver); }) &&
         WriteObjectStream(out, Ver, Enthd.jwVer, TJwwTextPolicy::Jws, 0);
}

void TJwsData::WriteHeader(TJwwOutput& out, int32_t Ver) {
  Enthd.jwID = u"JwsData";
  const TEntJwsHeader& h = Enthd;
  out.raw(std::span(reinterpret_cast<const uint8_t*>("JwsData"), 7));
  out.fill(kFillerBytes, kFiller);
  out.i32(Ver);
  out.f64(h.BasePoint_x);
  out.f64(h.BasePoint_y);
  for (const TEntJwwLayerGroup& g : EntLgrp) out.f64(g.adScale);
  for (int32_t v : {h.dmy01, h.dmy02, h.dmy03, h.dmy04, h.dmy05, h.dmy06}) out.i32(v);
  for (double v : {h.dmy11, h.dmy12, h.dmy13, h.dmy14, h.dmy15, h.dmy16}) out.f64(v);
  for (double v : {h.Mx1, h.My1, h.Mx2, h.My2}) out.f64(v);
}

}  // namespace zv
