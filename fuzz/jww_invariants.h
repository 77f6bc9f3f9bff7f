// What every read must leave in a JWW document, whatever the input: lists
// and counts in step, every order entry inside its list, a sound block tree.
// Aborts on a violation so that the fuzzer reports it.
#pragma once

#include "jww/JwwUnit.h"

#include <cstdlib>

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

}  // namespace zv::fuzz
