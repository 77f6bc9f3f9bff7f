/*
 * Holds the JWC defaults and the checks that swap an out-of-range pen or line type for them;
 * JWC_def_init must run first, since before it the defaults are 0 and a checked pen 7 would become
 * 0.
 */
#include "formats/jwctype.h"

namespace zv {

void JWC_def_init() {
  JWC_DefCol = 1;
  JWC_DefLtp = 1;
  JWC_DefMojiType = {{{0, 0, 0, 0},
                      {1, 2, 2, 0},
                      {1, 2.5, 2.5, 0.5},
                      {2, 3, 3, 0.5},
                      {2, 4, 4, 0.5},
                      {3, 5, 5, 1},
                      {3, 6, 6, 1},
                      {4, 7, 7, 1},
                      {4, 8, 8, 1},
                      {5, 9, 9, 1},
                      {5, 10, 10, 1}}};
}

void JWC_Col_Check(uint8_t& col) {
  if (col < 1 || col > 6) col = static_cast<uint8_t>(JWC_DefCol);
}

void JWC_Col_Check(uint16_t& col) {
  if (col < 1 || col > 6) col = static_cast<uint16_t>(JWC_DefCol);
}

void JWC_ColLtp_Check(uint8_t& col, uint8_t& ltp) {
  JWC_Col_Check(col);
  // Type 10 fails too: ltp 10 becomes JWC_DefLtp.
  if (!((ltp >= 1 && ltp <= 9) || (ltp >= 11 && ltp <= 18))) ltp = static_cast<uint8_t>(JWC_DefLtp);
}

}  // namespace zv
