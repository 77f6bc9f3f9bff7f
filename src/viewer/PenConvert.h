// Pens and line types of a loaded drawing into the attribute table. A JWW
// drawing carries its own pen table (colours, widths, point radii of pens 1 to
// 8 and of the 256 extended colours) and line types (32-bit dash patterns with
// a pitch, zig-zag lines, SXF line types); these routines convert them into
// the attribute table and pick a light or dark background from the drawing's
// background pen. None of them needs a window: the window and zv-render call
// the same code.
#pragma once

#include "jww/JwwUnit.h"
#include "kernel/UnitGraAtt.h"

#include <cstdint>

namespace zv {

// The window's conversion switches, with the values it keeps for the whole run.
struct TPenSwitches {
  int32_t colback = 0;       // background number given to the table (0 light, 1 dark)
  int32_t coljww = 2;        // pens of a JWW drawing: 1 screen, 2 print, other none
  int32_t ltypjww = 2;       // line-type pitches: 1 screen, 2 print, other none
  int32_t c300dpi = 0;       // non-zero: a 300-dpi printer when the drawing names none
  int32_t coljwc = 1;        // pen reset for JWC drawings
  int32_t coljws = 1;        // pen reset for JWS drawings
  int32_t ltypjwc = 1;       // line-type reset for JWC drawings
  int32_t ltypjws = 1;       // line-type reset for JWS drawings
  double ltypmmdot = 0.035;  // mm per pattern dot when the drawing names no printer
};

// The attribute table as the window sets it up at start-up: display mode,
// background number colback (before the default pens, whose colours depend on
// it), default pens, layers, widths, point radii and line types, auxiliary
// entities and reference points shown, grey 0xFF808080.
void SetViewerDefaults(TgraAttribute& att, int32_t colback);

// Millimetres per pen-width unit of pens 1 to 8 (pmm).
double PenWidthUnit(const TEntJwwHeader& hd, int32_t c300dpi);
// Millimetres per dot of a line-type pattern (mm).
double PatternDotUnit(const TEntJwwHeader& hd, int32_t c300dpi, double ltypmmdot);

// Line type at table index n := the runs of equal bits of p from bit 31 down,
// ones drawn and zeros gaps, each run k bits long k x u; amplitude amp.
void SetBitPattern(TgraAttribute& att, int32_t n, uint32_t p, double u, double amp);

// Pens 1 to 8 and 101 to 356 from the drawing's print or screen pens, and the
// background when the background pen is clearly dark or clearly light.
// Nothing when the drawing's tables were never read.
void JwwFileColorSet(TgraAttribute& att, const TJwwData& JW, TPenSwitches& sw);
// All 50 line types from the drawing's print or screen pitches and its SXF
// line types. Nothing when the drawing's tables were never read.
void JwwFileLtypeSet(TgraAttribute& att, const TJwwData& JW, const TPenSwitches& sw);

// Default pens (or line types) for drawings of the further formats.
void JwcFileColorSet(TgraAttribute& att, const TPenSwitches& sw);
void JwcFileLtypeSet(TgraAttribute& att, const TPenSwitches& sw);
void JwsFileColorSet(TgraAttribute& att, const TPenSwitches& sw);
void JwsFileLtypeSet(TgraAttribute& att, const TPenSwitches& sw);

}  // namespace zv
