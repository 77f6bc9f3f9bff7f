#include "jww/jwwtype.h"

#include "kernel/UnitVal.h"

namespace zv {

void JWW_def_init() {
  JWW_DefCol = 1;
  JWW_DefLtp = 1;
  JWW_MojRefOn = 0;
  RefList.clear();
  RefListN = 0;
}

}  // namespace zv
