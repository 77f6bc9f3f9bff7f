// Writing the object stream: the object list and the reached block
// definitions with their members, in the archive form with class records
// written once per file and one object map index shared by all of them.
// JWW and JWS files hold the same stream after their own header.
#include "jww/JwwDrawParts.h"
#include "jww/JwwUnit.h"
#include "jww/JwwWrite.h"

#include "kernel/Func_.h"
#include "platform/Sjis.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace zv {

namespace jwwwrite {

void PutText(std::vector<uint8_t>& out, std::u16string_view s) {
  if (TJwwObjectStore::PutCStr(out, s)) return;
  throw TWriteError(SjisEncodeStrict(s.substr(0, s.find(u'\0'))) ? kTextTooLong : kTextNotSjis);
}

}  // namespace jwwwrite

namespace {

using jwwdraw::Counted;
using jwwdraw::Lists;
using jwwwrite::PutText;
using jwwwrite::TWriteError;

constexpr int32_t kDefKind = 8;
constexpr std::array<std::string_view, 9> kClassNames = {
    "",           "CDataSen",   "CDataEnko",  "CDataTen", "CDataMoji",
    "CDataSunpou", "CDataSolid", "CDataBlock", "CDataList"};

// Below version 420: SXF line types 31 to 45 and SXF colours 101 to 116 as
// standard ones.
constexpr uint8_t kSxfLineType[15] = {1, 4, 3, 6, 8, 8, 2, 5, 7, 6, 6, 8, 8, 17, 17};
constexpr uint16_t kSxfColor[16] = {2, 8, 3, 6, 4, 5, 1, 2, 5, 8, 4, 3, 6, 5, 2, 2};

bool In(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The attribute block as written for kind at version ver. A dimension's
// text keeps its width word, which holds the value format there.
TEntJwwAttr Corrected(int32_t ver, int32_t kind, TEntJwwAttr a, bool dimText = false) {
  const auto defLtp = static_cast<uint8_t>(JWW_DefLtp);
  const auto defCol = static_cast<uint16_t>(JWW_DefCol);
  int32_t style = a.nPenStyle, col = a.nPenColor;
  if (ver < 420) {
    if (kind == JwwLine || kind == JwwEnko) {
      if (In(style, 31, 45)) style = kSxfLineType[style - 31];
      else if (In(style, 46, 62)) style = defLtp;
    }
    if (In(kind, JwwLine, JwwSolid)) {
      if (In(col, 101, 116)) col = kSxfColor[col - 101];
      else if (In(col, 117, 356)) col = defCol;
    }
  }
  if (kind == JwwLine || kind == JwwEnko) {
    if (!In(style, 1, 9) && !In(style, 11, 19) && !In(style, 31, 62)) style = defLtp;
  } else if (kind == JwwTen) {
    if (style != 1 && style != 100) style = 1;
  } else if (kind == JwwMoji) {
    if (!In(style, 1, 9)) style = 1;
  }
  if (In(kind, JwwLine, JwwSunpo) && !In(col, 1, 9) && !In(col, 101, 356)) col = defCol;
  if (kind == JwwSolid && !In(col, 1, 10) && !In(col, 101, 356)) col = defCol;
  a.nPenStyle = static_cast<uint8_t>(style);
  a.nPenColor = static_cast<uint16_t>(col);
  if (a.nLayer > 15) a.nLayer = 0;
  if (a.nGLayer > 15) a.nGLayer = 0;
  if (a.nPenWidth > 30000 && !dimText) a.nPenWidth = 0;
  return a;
}

void PutAttr(TJwwOutput& out, int32_t ver, const TEntJwwAttr& a) {
  out.u32(a.lGroup);
  out.u8(a.nPenStyle);
  out.u16(a.nPenColor);
  if (ver >= 351) out.u16(a.nPenWidth);
  out.u16(a.nLayer);
  out.u16(a.nGLayer);
  out.u16(a.sFlg);
}

// The numbers the written definitions take: those reached from the
// drawing's insertions (an insertion shows the first definition of its
// number), 0, 1, ... in list order.
class BlockNumbers {
 public:
  explicit BlockNumbers(const TJwwObjectStore& d) : defs_(Counted(d.EntBlockDef, d.EntBlockDefN)) {
    for (size_t i = 0; i < defs_.size(); ++i)
      first_.try_emplace(defs_[i].nNumber, static_cast<int32_t>(i));
    newNo_.assign(defs_.size(), -1);
    std::vector<int32_t> todo;
    auto reach = [&](const TEntJwwBlock& b) {
      const int32_t i = Find(b.nNumber);
      if (i >= 0 && newNo_[i] < 0) {
        newNo_[i] = 0;
        todo.push_back(i);
      }
    };
    for (const TEntJwwBlock& b : Counted(d.EntBlock, d.EntBlockN)) reach(b);
    while (!todo.empty()) {
      const TEntJwwBlockDef& def = defs_[todo.back()];
      todo.pop_back();
      for (const TEntJwwBlock& b : Counted(def.mBlock, def.mBlockN)) reach(b);
    }
    for (int32_t& n : newNo_)
      if (n == 0) n = count_++;
  }

  std::span<const TEntJwwBlockDef> defs() const { return defs_; }
  uint32_t Count() const { return static_cast<uint32_t>(count_); }
  bool Written(size_t i) const { return newNo_[i] >= 0; }
  uint32_t Renumber(uint32_t n) const {
    const int32_t i = Find(n);
    return i >= 0 && newNo_[i] >= 0 ? static_cast<uint32_t>(newNo_[i]) : Count();
  }

 private:
  int32_t Find(uint32_t n) const {
    const auto it = first_.find(n);
    return it == first_.end() ? -1 : it->second;
  }

  std::span<const TEntJwwBlockDef> defs_;
  std::unordered_map<uint32_t, int32_t> first_;
  std::vector<int32_t> newNo_;
  int32_t count_ = 0;
};

// The last font name written and its counted-string bytes: texts mostly
// share one font, so its bytes are copied rather than encoded again.
class FontMemo {
 public:
  void Put(TJwwOutput& out, const std::u16string& font) {
    if (!valid_ || font != font_) {
      std::vector<uint8_t> b;
      PutText(b, KTrimC(font));
      font_ = font;
      bytes_ = std::move(b);
      valid_ = true;
    }
    out.raw(bytes_);
  }

 private:
  std::u16string font_;
  std::vector<uint8_t> bytes_;
  bool valid_ = false;
};

// Writing state shared by the object list and every definition: the object
// map index and the index each class record was written at (0: not yet).
class StreamWriter {
 public:
  StreamWriter(TJwwOutput& out, int32_t ver, int32_t readVer, TJwwTextPolicy policy,
               int32_t options, const BlockNumbers& numbers)
      : out_(out), ver_(ver), expand_(ver < 420 && readVer >= 420), policy_(policy),
        options_(options), numbers_(numbers) {}

  void List(const Lists& o) {
    TJwwObjectStore::PutEntNo(out_.buf(), Count(o));
    for (const TEntJwwNo& e : o.no)
      if (o.Holds(e)) Object(o, e);
  }

  void Definitions() {
    TJwwObjectStore::PutEntNo(out_.buf(), numbers_.Count());
    const auto defs = numbers_.defs();
    for (size_t i = 0; i < defs.size(); ++i)
      if (numbers_.Written(i)) Definition(defs[i]);
  }

 private:
  // Objects written for an order: each entry that names an object, and six
  // more for a dimension expanded into its parts.
  uint32_t Count(const Lists& o) const {
    uint32_t n = 0;
    for (const TEntJwwNo& e : o.no) {
      if (!o.Holds(e)) continue;
      ++n;
      if (e.EntType == JwwSunpo && Expands(o.sunpo[e.EntNo])) n += 6;
    }
    return n;
  }

  bool Expands(const TEntJwwSunpo& e) const { return expand_ && e.bSxfMode != 0; }

  void Tag(int32_t kind) {
    int64_t& slot = class_[kind];
    if (slot == 0) {
      const std::string_view name = kClassNames[kind];
      out_.u16(0xFFFF);
      out_.u16(static_cast<uint16_t>(ver_));
      out_.u16(static_cast<uint16_t>(name.size()));
      out_.raw({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
      slot = map_++;
    } else {
      TJwwObjectStore::PutEntN(out_.buf(), ver_, static_cast<uint32_t>(slot));
    }
  }

  // One object with its class tag; it takes the next map index.
  template <class F>
  void Tagged(int32_t kind, F body) {
    Tag(kind);
    body();
    ++map_;
    if (!out_.Spill()) throw TWriteError(kFileIOError);
  }

  void Object(const Lists& o, const TEntJwwNo& e) {
    const size_t i = static_cast<size_t>(e.EntNo);
    switch (e.EntType) {
      case JwwLine: return Tagged(JwwLine, [&] { Line(o.line[i]); });
      case JwwEnko: return Tagged(JwwEnko, [&] { Enko(o.enko[i]); });
      case JwwTen: return Tagged(JwwTen, [&] { Ten(o.ten[i]); });
      case JwwMoji: return Tagged(JwwMoji, [&] { Moji(o.moji[i]); });
      case JwwSunpo: return Sunpo(o.sunpo[i]);
      case JwwSolid: return Tagged(JwwSolid, [&] { Solid(o.solid[i]); });
      default: return Tagged(JwwBlock, [&] { Block(o.block[i]); });
    }
  }

  void Attr(int32_t kind, const TEntJwwAttr& a) { PutAttr(out_, ver_, Corrected(ver_, kind, a)); }

  void Line(const TEntJwwLine& e) {
    Attr(JwwLine, e.att);
    LineTail(e);
  }
  void LineTail(const TEntJwwLine& e) {
    out_.f64(e.start_x);
    out_.f64(e.start_y);
    out_.f64(e.end_x);
    out_.f64(e.end_y);
  }

  void Enko(const TEntJwwEnko& e) {
    Attr(JwwEnko, e.att);
    for (double v : {e.start_x, e.start_y, e.dHankei, e.radKaishiKaku, e.radEnkoKaku,
                     e.radKatamukiKaku, e.dHenpeiRitsu})
      out_.f64(v);
    out_.u32(e.bZenEnFlg);
  }

  // A point; its marker fields follow when its written style is 100.
  void Ten(const TEntJwwTen& e, uint32_t kariten) {
    const TEntJwwAttr a = Corrected(ver_, JwwTen, e.att);
    PutAttr(out_, ver_, a);
    out_.f64(e.start_x);
    out_.f64(e.start_y);
    out_.u32(kariten);
    if (a.nPenStyle != 100) return;
    out_.u32(e.nCode);
    out_.f64(e.radKaitenKaku);
    out_.f64(e.dBairitsu);
  }
  void Ten(const TEntJwwTen& e) { Ten(e, e.bKariten); }

  void MojiFixed(const TEntJwwMoji& e, bool dimText) {
    PutAttr(out_, ver_, Corrected(ver_, JwwMoji, e.att, dimText));
    for (double v : {e.start_x, e.start_y, e.end_x, e.end_y}) out_.f64(v);
    out_.u32(e.nMojiShu);
    for (double v : {e.dSizeX, e.dSizeY, e.dKankaku, e.degKakudo}) out_.f64(v);
    fonts_.Put(out_, e.strFontName);
  }

  void Moji(const TEntJwwMoji& e) {
    MojiFixed(e, false);
    PutText(out_.buf(), PlainText(e.str));
  }

  // A plain text as the policy writes it.
  std::u16string PlainText(std::u16string_view str) const {
    constexpr std::u16string_view kTemp = u"^@BM%temp%";
    std::u16string s = KTrimC(str);
    if (policy_ == TJwwTextPolicy::Jws) {
      if (s.starts_with(kTemp)) s.erase(4, 6);
      return s;
    }
    JWW_MojRef_Check(s);
    if ((options_ & 8) && s.starts_with(kTemp)) s.erase(4, 6);
    if ((options_ & 1) && s.starts_with(u"^@BM")) {
      const size_t comma = s.find(u',');
      if (comma != std::u16string::npos) {
        const size_t slash = s.rfind(u'/', comma);
        if (slash != std::u16string::npos && slash >= 4) s.erase(4, slash + 1 - 4);
      }
    }
    return s;
  }

  void Sunpo(const TEntJwwSunpo& e) {
    Tagged(JwwSunpo, [&] {
      Attr(JwwSunpo, e.att);
      Line(e.Sen);
      MojiFixed(e.Moji, true);
      std::u16string s = KTrimC(e.Moji.str);
      JWW_MojRef_Check(s);
      PutText(out_.buf(), s);
      if (ver_ < 420) return;
      out_.u16(e.bSxfMode);
      Line(e.Ho1);
      Line(e.Ho2);
      for (const TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) Ten(*t);
    });
    if (!Expands(e)) return;
    Tagged(JwwLine, [&] { Line(e.Ho1); });
    Tagged(JwwLine, [&] { Line(e.Ho2); });
    Tagged(JwwTen, [&] { Ten(e.Te1); });
    Tagged(JwwTen, [&] { Ten(e.Te2); });
    Tagged(JwwTen, [&] { Ten(e.Kt1, 1); });
    Tagged(JwwTen, [&] { Ten(e.Kt2, 1); });
  }

  // A filled area; its own colour follows when its written colour is 10.
  void Solid(const TEntJwwSolid& e) {
    const TEntJwwAttr a = Corrected(ver_, JwwSolid, e.att);
    PutAttr(out_, ver_, a);
    for (double v : {e.start_x, e.start_y, e.end_x, e.end_y, e.DPoint2_x, e.DPoint2_y,
                     e.DPoint3_x, e.DPoint3_y})
      out_.f64(v);
    if (a.nPenColor == 10) out_.u32(e.Color);
  }

  void Block(const TEntJwwBlock& e) {
    Attr(JwwBlock, e.att);
    for (double v : {e.DPKijunTen_x, e.DPKijunTen_y, e.dBairitsuX, e.dBairitsuY, e.radKaitenKaku})
      out_.f64(v);
    out_.u32(numbers_.Renumber(e.nNumber));
  }

  // A definition takes its map index after its member count, before its
  // members. dtime is written without bit 31, which would announce 8 more
  // bytes to a reader.
  void Definition(const TEntJwwBlockDef& d) {
    Tag(kDefKind);
    Attr(kDefKind, d.att);
    out_.u32(numbers_.Renumber(d.nNumber));
    out_.u32(d.bRefferd);
    out_.u32(d.dtime & 0x7FFFFFFFu);
    PutText(out_.buf(), KTrimC(d.strName));
    const Lists members = jwwdraw::MemberLists(d);
    TJwwObjectStore::PutEntNo(out_.buf(), Count(members));
    ++map_;
    for (const TEntJwwNo& e : members.no)
      if (members.Holds(e)) Object(members, e);
  }

  TJwwOutput& out_;
  const int32_t ver_;
  const bool expand_;
  const TJwwTextPolicy policy_;
  const int32_t options_;
  const BlockNumbers& numbers_;
  int64_t map_ = 1;
  std::array<int64_t, 9> class_{};
  FontMemo fonts_;
};

}  // namespace

void TJwwObjectStore::WriteAttr(TJwwOutput& out, int32_t Ver, int32_t kind,
                                const TEntJwwAttr& att) {
  PutAttr(out, Ver, Corrected(Ver, kind, att));
}

uint32_t TJwwObjectStore::ChangeBlockNo(uint32_t n) const { return BlockNumbers(*this).Renumber(n); }

bool TJwwObjectStore::WriteObjectStream(TJwwOutput& out, int32_t Ver, int32_t readVer,
                                        TJwwTextPolicy policy, int32_t options) {
  LastSave = TJwwSaveStatus{};
  return jwwwrite::Guarded(LastSave, [&] {
    const BlockNumbers numbers(*this);
    LastSave.unreachedDefs = static_cast<int32_t>(numbers.defs().size() - numbers.Count());
    StreamWriter w(out, Ver, readVer, policy, options, numbers);
    w.List(jwwdraw::TopLists(*this));
    w.Definitions();
    if (!out.Spill()) throw TWriteError(kFileIOError);
  });
}

}  // namespace zv
