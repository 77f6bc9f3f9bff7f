// What every read must leave in a JWW document, whatever the input: lists
// and counts in step, every order entry inside its list, a sound block tree;
// and what writing a completely read document back must give. Aborts on a
// violation so that the fuzzer reports it.
#pragma once

#include "jww/JwwUnit.h"
#include "kernel/UnitVal.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace zv::fuzz {

inline void Require(bool ok) {
  if (!ok) std::abort();
}

template <class L>
void RequireOrder(const std::vector<TEntJwwNo>& no, const L& sizes) {
  bool tail = false;
  for (const TEntJwwNo& e : no) {
    if (e.EntType == JwwNone) {
      tail = true;
      continue;
    }
    Require(!tail && e.EntType >= JwwLine && e.EntType <= JwwBlock);
    Require(e.EntNo >= 0 && static_cast<size_t>(e.EntNo) < sizes[e.EntType]);
  }
}

inline void RequireSound(const TJwwObjectStore& d) {
  Require(d.EntLineN == static_cast<int32_t>(d.EntLine.size()));
  Require(d.EntBlockN == static_cast<int32_t>(d.EntBlock.size()));
  Require(d.EntBlockDefN == static_cast<int32_t>(d.EntBlockDef.size()));
  Require(d.EntBlockTreeN == static_cast<int32_t>(d.EntBlockTree.size()));
  Require(d.BindImageN == static_cast<int32_t>(d.BindImage.size()));
  const size_t top[] = {0, d.EntLine.size(), d.EntEnko.size(), d.EntTen.size(), d.EntMoji.size(),
                        d.EntSunpo.size(), d.EntSolid.size(), d.EntBlock.size()};
  RequireOrder(d.EntNo, top);
  for (const TEntJwwBlockDef& def : d.EntBlockDef) {
    Require(def.mLineN == static_cast<int32_t>(def.mLine.size()));
    Require(def.mBlockN == static_cast<int32_t>(def.mBlock.size()));
    const size_t members[] = {0, def.mLine.size(), def.mEnko.size(), def.mTen.size(), def.mMoji.size(),
                              def.mSunpo.size(), def.mSolid.size(), def.mBlock.size()};
    RequireOrder(def.mNo, members);
  }
  for (size_t i = 0; i < d.EntBlockTree.size(); ++i) {
    const TEntJwwBlockTree& n = d.EntBlockTree[i];
    Require(n.defno >= -1 && n.defno < d.EntBlockDefN);
    Require(n.defno < 0 || d.EntBlockDef[n.defno].ref_flag);
    if (n.parent < 0) {
      Require(n.level == 0);
      continue;
    }
    Require(static_cast<size_t>(n.parent) < i && n.level == d.EntBlockTree[n.parent].level + 1);
    for (int32_t p = n.parent; p >= 0; p = d.EntBlockTree[p].parent)
      Require(n.defno < 0 || d.EntBlockTree[p].defno != n.defno);
  }
}

// --- Writing back ---------------------------------------------------------

inline bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A text holding "^m" (an image text may change its size when written).
inline bool HoldsCaretM(const TJwwObjectStore& d) {
  auto any = [](const std::vector<TEntJwwMoji>& v, int32_t n) {
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(v.size()); ++i)
      if (v[i].str.find(u"^m") != std::u16string::npos) return true;
    return false;
  };
  bool found = any(d.EntMoji, d.EntMojiN);
  for (const auto& def : d.EntBlockDef) found = found || any(def.mMoji, def.mMojiN);
  return found;
}

template <class Doc>
std::array<double, 4> Extent(const Doc& d) {
  ZahyoMinX = ZahyoMinY = -200.0;
  ZahyoMaxX = ZahyoMaxY = 200.0;
  d.GetMinMaxZahyo();
  return {ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY};
}

inline void RequireSameTree(const TJwwObjectStore& a, const TJwwObjectStore& b) {
  Require(a.EntBlockTreeN == b.EntBlockTreeN);
  for (int32_t i = 0; i < a.EntBlockTreeN; ++i) {
    const TEntJwwBlockTree &m = a.EntBlockTree[i], &n = b.EntBlockTree[i];
    Require(m.level == n.level && m.parent == n.parent && (m.defno < 0) == (n.defno < 0));
    for (auto [p, q] : {std::pair{m.x, n.x}, {m.y, n.y}, {m.r1, n.r1}, {m.r2, n.r2}, {m.r3, n.r3},
                        {m.r4, n.r4}})
      Require(Same(p, q));
  }
}

// When Doc reads data completely, it is written at the version it was read
// from and read again. The write may fail only for a text that the file
// cannot hold (Shift-JIS, length); otherwise the copy reads completely as
// version written(read version), with the same object counts, block tree
// and extent (compared only without "^m" in a text).
template <class Doc>
void RequireWriteBack(std::span<const uint8_t> data, int32_t (*written)(int32_t ver)) {
  Doc d;
  d.Limits.maxTreeNodes = 200000;
  if (!d.ReadFromMemory(data)) return;
  std::vector<uint8_t> out;
  const int32_t v = d.Enthd.jwVer;
  if (!d.WriteToMemory(out, v)) {
    const std::string_view m = d.LastSave.message;
    Require(m == "Text not representable in Shift-JIS" || m == "Text longer than 65535 bytes");
    return;
  }
  Doc r;
  r.Limits = d.Limits;
  Require(r.ReadFromMemory(out));
  RequireSound(r);
  Require(r.Enthd.jwVer == written(v));
  Require(r.EntLineN == d.EntLineN && r.EntEnkoN == d.EntEnkoN && r.EntTenN == d.EntTenN &&
          r.EntMojiN == d.EntMojiN && r.EntSunpoN == d.EntSunpoN && r.EntSolidN == d.EntSolidN &&
          r.EntBlockN == d.EntBlockN && r.EntBlockDefN == d.EntBlockNum);
  RequireSameTree(d, r);
  if (!HoldsCaretM(d)) {
    const auto a = Extent(d), b = Extent(r);
    for (int k = 0; k < 4; ++k) Require(Same(a[k], b[k]));
  }
}

}  // namespace zv::fuzz
