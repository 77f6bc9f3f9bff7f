/*
 * Compares an expected drawing with its read-back copy and returns one line per difference; an
 * empty list means they match. Comparer runs three passes in order: the object order list, the
 * definitions the original reaches, and the carried files. Insertions are matched through the
 * original definition's ref_no rather than by raw number. CompareJww adds the header, with the
 * ignored fields copied over from the read-back side, and every settings table element by element.
 * Lines turns a difference list into a capped failure message.
 */
#include "JwwCompare.h"

#include "jww/JwwDrawParts.h"

#include <algorithm>
#include <span>

namespace zv::test {

namespace {

using jwwdraw::Counted;
using jwwdraw::Lists;

// The entries of an order that name an object.
std::vector<TEntJwwNo> Valid(const Lists& l) {
  // Keeps only the entries for which Lists::Holds is true, so both sides are compared by position
  // among valid entries only.
  std::vector<TEntJwwNo> v;
  for (const TEntJwwNo& e : l.no)
    if (l.Holds(e)) v.push_back(e);
  return v;
}

// A linear scan; when numbers repeat, the first definition wins.
const TEntJwwBlockDef* FirstDef(const TJwwObjectStore& d, uint32_t number) {
  for (const TEntJwwBlockDef& def : Counted(d.EntBlockDef, d.EntBlockDefN))
    if (def.nNumber == number) return &def;
  return nullptr;
}

class Comparer {
 public:
  Comparer(const TJwwObjectStore& want, const TJwwObjectStore& got) : want_(want), got_(got) {}

  std::vector<std::string> Run() {
    List("objects", jwwdraw::TopLists(want_), jwwdraw::TopLists(got_));
    Definitions();
    Carried();
    return std::move(diffs_);
  }

 private:
  void Diff(std::string s) { diffs_.push_back(std::move(s)); }

  // A count mismatch is reported once. Pairs are then compared up to the shorter length, and a
  // kind mismatch skips the field comparison for that pair.
  void List(const std::string& where, const Lists& a, const Lists& b) {
    const auto va = Valid(a), vb = Valid(b);
    if (va.size() != vb.size())
      Diff(where + ": " + std::to_string(va.size()) + " objects, read back " +
           std::to_string(vb.size()));
    for (size_t i = 0; i < std::min(va.size(), vb.size()); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      if (va[i].EntType != vb[i].EntType) {
        Diff(at + ": kind " + std::to_string(va[i].EntType) + ", read back " +
             std::to_string(vb[i].EntType));
        continue;
      }
      if (!Same(va[i].EntType, a, va[i].EntNo, b, vb[i].EntNo)) Diff(at + ": kind " + std::to_string(va[i].EntType) + " differs");
    }
  }

  // Any kind other than the six listed is compared as an insertion.
  bool Same(int32_t kind, const Lists& a, size_t i, const Lists& b, size_t j) const {
    switch (kind) {
      case JwwLine: return a.line[i] == b.line[j];
      case JwwEnko: return a.enko[i] == b.enko[j];
      case JwwTen: return a.ten[i] == b.ten[j];
      case JwwMoji: return a.moji[i] == b.moji[j];
      case JwwSunpo: return a.sunpo[i] == b.sunpo[j];
      case JwwSolid: return a.solid[i] == b.solid[j];
      default: return SameInsertion(a.block[i], b.block[j]);
    }
  }

  // The same insertion, showing the copy of the same definition (or none).
  bool SameInsertion(TEntJwwBlock a, const TEntJwwBlock& b) const {
    const TEntJwwBlockDef* def = FirstDef(want_, a.nNumber);
    if (def && def->ref_flag) {
      a.nNumber = static_cast<uint32_t>(def->ref_no);
    } else {
      if (FirstDef(got_, b.nNumber)) return false;
      a.nNumber = b.nNumber;
    }
    return a == b;
  }

  void Definitions() {
    std::vector<const TEntJwwBlockDef*> reached;
    for (const TEntJwwBlockDef& d : Counted(want_.EntBlockDef, want_.EntBlockDefN))
      if (d.ref_flag) reached.push_back(&d);
    const auto got = Counted(got_.EntBlockDef, got_.EntBlockDefN);
    // Reached definitions are taken in list order and paired with the read-back ones by position.
    if (reached.size() != got.size())
      Diff("definitions: " + std::to_string(reached.size()) + " reached, read back " +
           std::to_string(got.size()));
    for (size_t k = 0; k < std::min(reached.size(), got.size()); ++k) {
      const TEntJwwBlockDef& a = *reached[k];
      const TEntJwwBlockDef& b = got[k];
      const std::string at = "definition " + std::to_string(k);
      // The k-th copy must be numbered k, and dtime is compared without bit 31; for example,
      // 0x80000010 in the original matches 0x10.
      if (!(a.att == b.att) || b.nNumber != k || a.bRefferd != b.bRefferd ||
          (a.dtime & 0x7FFFFFFFu) != b.dtime || a.strName != b.strName)
        Diff(at + ": fixed part or name differs");
      List(at, jwwdraw::MemberLists(a), jwwdraw::MemberLists(b));
    }
  }

  void Carried() {
    std::vector<TBindImageType> written;
    for (const TBindImageType& b : Counted(want_.BindImage, want_.BindImageN))
      if (b.exf) written.push_back({b.Fname, b.Fsize, false});
    const auto got = Counted(got_.BindImage, got_.BindImageN);
    if (!std::equal(written.begin(), written.end(), got.begin(), got.end()))
      Diff("carried files: " + std::to_string(written.size()) + " written, read back " +
           std::to_string(got.size()) + " or different names or sizes");
  }

  const TJwwObjectStore& want_;
  const TJwwObjectStore& got_;
  std::vector<std::string> diffs_;
};

template <class T, size_t N>
void Table(std::vector<std::string>& diffs, const char* name, const std::array<T, N>& a,
           const std::array<T, N>& b) {
  for (size_t i = 0; i < N; ++i)
    if (!(a[i] == b[i])) diffs.push_back(std::string(name) + "[" + std::to_string(i) + "] differs");
}

}  // namespace

std::vector<std::string> CompareObjects(const TJwwObjectStore& want, const TJwwObjectStore& got) {
  return Comparer(want, got).Run();
}

std::vector<std::string> CompareJww(const TJwwData& want, const TJwwData& got) {
  std::vector<std::string> diffs = CompareObjects(want, got);
  TEntJwwHeader a = want.Enthd, b = got.Enthd;
  // Copying these fields from the read-back header stops them from affecting the comparison.
  a.jwID = b.jwID;
  a.jwVer = b.jwVer;
  a.n1 = b.n1;
  a.n2 = b.n2;
  if (!(a == b)) diffs.push_back("header differs");
  Table(diffs, "EntLgrp", want.EntLgrp, got.EntLgrp);
  Table(diffs, "EntLay", want.EntLay, got.EntLay);
  Table(diffs, "EntCol", want.EntCol, got.EntCol);
  Table(diffs, "EntLtp1", want.EntLtp1, got.EntLtp1);
  Table(diffs, "EntLtp2", want.EntLtp2, got.EntLtp2);
  Table(diffs, "EntLtp3", want.EntLtp3, got.EntLtp3);
  Table(diffs, "EntColS", want.EntColS, got.EntColS);
  Table(diffs, "EntLtpS", want.EntLtpS, got.EntLtpS);
  Table(diffs, "EntMoj", want.EntMoj, got.EntMoj);
  return diffs;
}

std::string Lines(const std::vector<std::string>& diffs) {
  std::string s;
  // At most 30 lines are shown; for example, 42 differences give 30 lines and "... 12 more".
  for (size_t i = 0; i < diffs.size() && i < 30; ++i) s += diffs[i] + "\n";
  if (diffs.size() > 30) s += "... " + std::to_string(diffs.size() - 30) + " more\n";
  return s;
}

}  // namespace zv::test
