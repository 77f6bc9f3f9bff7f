// Fuzz target: every input that the reader reads completely is written at
// its version and read again. The write may fail only for a text that the
// file cannot hold (Shift-JIS, length); otherwise the copy reads completely
// with the same object counts, block tree and extent. (An image text that
// holds "^m" may change its size when written, so the extent is compared
// only without one.)
#include "jww_invariants.h"

#include "kernel/UnitVal.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

using zv::fuzz::Require;

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool HoldsCaretM(const zv::TJwwData& d) {
  auto any = [](const std::vector<zv::TEntJwwMoji>& v, int32_t n) {
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(v.size()); ++i)
      if (v[i].str.find(u"^m") != std::u16string::npos) return true;
    return false;
  };
  bool found = any(d.EntMoji, d.EntMojiN);
  for (const auto& def : d.EntBlockDef) found = found || any(def.mMoji, def.mMojiN);
  return found;
}

std::array<double, 4> Extent(const zv::TJwwData& d) {
  zv::ZahyoMinX = zv::ZahyoMinY = -200.0;
  zv::ZahyoMaxX = zv::ZahyoMaxY = 200.0;
  d.GetMinMaxZahyo();
  return {zv::ZahyoMinX, zv::ZahyoMinY, zv::ZahyoMaxX, zv::ZahyoMaxY};
}

void RequireSameTree(const zv::TJwwData& a, const zv::TJwwData& b) {
  Require(a.EntBlockTreeN == b.EntBlockTreeN);
  for (int32_t i = 0; i < a.EntBlockTreeN; ++i) {
    const zv::TEntJwwBlockTree &m = a.EntBlockTree[i], &n = b.EntBlockTree[i];
    Require(m.level == n.level && m.parent == n.parent && (m.defno < 0) == (n.defno < 0));
    for (auto [p, q] : {std::pair{m.x, n.x}, {m.y, n.y}, {m.r1, n.r1}, {m.r2, n.r2}, {m.r3, n.r3},
                        {m.r4, n.r4}})
      Require(Same(p, q));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool init = (zv::JWW_def_init(), true);
  (void)init;
  zv::TJwwData d;
  d.Limits.maxTreeNodes = 200000;
  if (!d.ReadFromMemory(std::span<const uint8_t>(data, size))) return 0;

  std::vector<uint8_t> out;
  if (!d.WriteToMemory(out, d.Enthd.jwVer)) {
    const std::string_view m = d.LastSave.message;
    Require(m == "Text not representable in Shift-JIS" || m == "Text longer than 65535 bytes");
    return 0;
  }
  zv::TJwwData r;
  r.Limits = d.Limits;
  Require(r.ReadFromMemory(out));
  zv::fuzz::RequireSound(r);
  Require(r.Enthd.jwVer == d.Enthd.jwVer);
  Require(r.EntLineN == d.EntLineN && r.EntEnkoN == d.EntEnkoN && r.EntTenN == d.EntTenN &&
          r.EntMojiN == d.EntMojiN && r.EntSunpoN == d.EntSunpoN && r.EntSolidN == d.EntSolidN &&
          r.EntBlockN == d.EntBlockN && r.EntBlockDefN == d.EntBlockNum);
  RequireSameTree(d, r);
  if (!HoldsCaretM(d)) {
    const auto a = Extent(d), b = Extent(r);
    for (int k = 0; k < 4; ++k) Require(Same(a[k], b[k]));
  }
  return 0;
}
