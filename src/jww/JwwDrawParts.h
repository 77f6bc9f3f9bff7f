// Helpers shared by the extent and the painters of JWW objects: the object
// lists as far as their counts reach, and the values every painter derives
// from an object's attribute block.
#pragma once

#include "jww/JwwUnit.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zv::jwwdraw {

// Elements 0 .. n - 1 of a list whose count may disagree with its size
// (after a load that stopped early).
template <class T>
std::span<const T> Counted(const std::vector<T>& v, int32_t n) {
  return {v.data(), std::min(v.size(), static_cast<size_t>(std::max(n, 0)))};
}

// The object lists of the drawing itself or of one block definition: the
// six that the extent and the painters walk, the insertions, and the order
// of them all (a definition's: its first N entries).
struct Lists {
  std::span<const TEntJwwLine> line;
  std::span<const TEntJwwEnko> enko;
  std::span<const TEntJwwTen> ten;
  std::span<const TEntJwwMoji> moji;
  std::span<const TEntJwwSunpo> sunpo;
  std::span<const TEntJwwSolid> solid;
  std::span<const TEntJwwBlock> block;
  std::span<const TEntJwwNo> no;

  // True when an order entry names an object that the lists hold.
  bool Holds(const TEntJwwNo& e) const {
    const size_t sizes[] = {0, line.size(), enko.size(), ten.size(), moji.size(),
                            sunpo.size(), solid.size(), block.size()};
    return e.EntType >= JwwLine && e.EntType <= JwwBlock && e.EntNo >= 0 &&
           static_cast<size_t>(e.EntNo) < sizes[e.EntType];
  }
};

inline Lists TopLists(const TJwwObjectStore& d) {
  return {Counted(d.EntLine, d.EntLineN),   Counted(d.EntEnko, d.EntEnkoN),
          Counted(d.EntTen, d.EntTenN),     Counted(d.EntMoji, d.EntMojiN),
          Counted(d.EntSunpo, d.EntSunpoN), Counted(d.EntSolid, d.EntSolidN),
          Counted(d.EntBlock, d.EntBlockN), d.EntNo};
}

inline Lists MemberLists(const TEntJwwBlockDef& d) {
  return {Counted(d.mLine, d.mLineN),   Counted(d.mEnko, d.mEnkoN),
          Counted(d.mTen, d.mTenN),     Counted(d.mMoji, d.mMojiN),
          Counted(d.mSunpo, d.mSunpoN), Counted(d.mSolid, d.mSolidN),
          Counted(d.mBlock, d.mBlockN), Counted(d.mNo, d.N)};
}

// The definition a tree node shows, or nullptr.
inline const TEntJwwBlockDef* NodeDef(const TJwwObjectStore& d, const TEntJwwBlockTree& n) {
  const int64_t defs = std::min<int64_t>(d.EntBlockDefN, static_cast<int64_t>(d.EntBlockDef.size()));
  return n.defno >= 0 && n.defno < defs ? &d.EntBlockDef[n.defno] : nullptr;
}

inline int32_t LayerCode(const TEntJwwAttr& a) { return int32_t{a.nGLayer} * 16 + a.nLayer; }

// Pen number 9 or line type 9 mark auxiliary objects.
inline bool AuxPen(const TEntJwwAttr& a) { return a.nPenColor == 9; }
inline bool AuxLine(const TEntJwwAttr& a) { return a.nPenStyle == 9 || a.nPenColor == 9; }

inline bool IsImageText(std::u16string_view s) { return s.starts_with(u"^@BM"); }
// An image text that pass 1 draws as an image (and pass 6 leaves alone).
inline bool IsImageWithComma(std::u16string_view s) {
  return IsImageText(s) && s.find(u',') != std::u16string_view::npos;
}
inline bool IsVertical(const TEntJwwAttr& a) { return (a.sFlg & 0x20) != 0; }

// Text style bits from the text kind: 1 bold, 2 italic.
inline int32_t Ftyp(uint32_t nMojiShu) {
  if (nMojiShu >= 30000) return 3;
  if (nMojiShu >= 20000) return 1;
  if (nMojiShu >= 10000) return 2;
  return 0;
}

// The width of a line or arc in drawing units: its own, or its pen's.
double PenWidth(const TEntJwwAttr& a);

// The font of a text; "@" in front draws it vertically.
std::u16string FontOf(const TEntJwwMoji& e);

// Pen set-up of a filled area: its pen, or for pen 10 its own colour.
void SolidPen(const TEntJwwSolid& e, uint32_t dcol);

// Identity matrix within 1e-14; the position does not count.
bool IsIdentity(double b1, double b2, double b3, double b4);

// True when a member text of height h (already divided by sc) cannot come
// out taller than 2 pixels through the block: the text renderer's first
// test then draws nothing, so its placement need not be worked out. The
// mapped height is at most h times the block matrix's Frobenius norm over
// sc; a value text's height rounded to 4 decimals at most 0.0001 more.
bool TooSmallThroughBlock(double h, double sc, double b1, double b2, double b3, double b4);

// The parts of a dimension in drawing order, each handed to line or ten
// unless hojof hides it as auxiliary: the extension lines and their points
// (SXF form), then the dimension line. The text is the caller's.
template <class LineFn, class TenFn>
void DimParts(const TEntJwwSunpo& e, bool hojof, LineFn line, TenFn ten) {
  auto lineShown = [hojof](const TEntJwwLine& l) { return !(hojof && AuxLine(l.att)); };
  auto tenShown = [hojof](const TEntJwwTen& t) { return !(hojof && AuxPen(t.att)); };
  if (e.bSxfMode != 0) {
    if (lineShown(e.Ho1)) line(e.Ho1);
    if (lineShown(e.Ho2)) line(e.Ho2);
    if (tenShown(e.Te1)) ten(e.Te1);
    if (tenShown(e.Te2)) ten(e.Te2);
  }
  if (lineShown(e.Sen)) line(e.Sen);
}
inline bool DimTextShown(const TEntJwwSunpo& e, bool hojof) {
  return !(hojof && AuxPen(e.Moji.att));
}

}  // namespace zv::jwwdraw
