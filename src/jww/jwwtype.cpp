/*
 * Resets the writer defaults and replaces a referenced text with its value from the reference
 * list.
 */
#include "jww/jwwtype.h"

#include "kernel/UnitVal.h"

#include <algorithm>

namespace zv {

void JWW_def_init() {
  JWW_DefCol = 1;
  JWW_DefLtp = 1;
  JWW_MojRefOn = 0;
  RefList.clear();
  RefListN = 0;
}

void JWW_MojRef_Check(std::u16string& s) {
  if (JWW_MojRefOn != 1 || !s.starts_with(u"%%")) return;
  // A negative RefListN counts as zero, and a count above the list size is cut to it: RefListN 5
  // with 3 entries searches 3.
  const size_t n = std::min(RefList.size(), static_cast<size_t>(std::max(RefListN, 0)));
  for (size_t i = 0; i < n; ++i) {
    if (RefList[i].s1 == s) {
      s = RefList[i].s2;
      return;
    }
  }
}

}  // namespace zv
