// Choosing and loading the two drawings, and converting the pens and line
// types of the drawing loaded last into the attribute table.
#include "kernel/UnitVal.h"
#include "viewer/Unit1.h"

namespace zv {

// --- Pens and line types -----------------------------------------------------

void TForm1::JwwFileColorSet(const TJwwData& JW) { zv::JwwFileColorSet(*GAtt, JW, *this); }
void TForm1::JwwFileLtypeSet(const TJwwData& JW) { zv::JwwFileLtypeSet(*GAtt, JW, *this); }
void TForm1::JwcFileColorSet() { zv::JwcFileColorSet(*GAtt, *this); }
void TForm1::JwcFileLtypeSet() { zv::JwcFileLtypeSet(*GAtt, *this); }
void TForm1::JwsFileColorSet() { zv::JwsFileColorSet(*GAtt, *this); }
void TForm1::JwsFileLtypeSet() { zv::JwsFileLtypeSet(*GAtt, *this); }

}  // namespace zv
