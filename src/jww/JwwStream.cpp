// The object stream: the object list and the block definitions with their
// members, in the archive form with class tags and one object map index.
// JWW and JWS files hold the same stream after their own header.
#include "jww/JwwUnit.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

namespace zv {

namespace {

constexpr std::array<std::string_view, 8> kClassNames = {
    "", "CDataSen", "CDataEnko", "CDataTen", "CDataMoji", "CDataSunpou", "CDataSolid", "CDataBlock"};
constexpr uint16_t kMaxClassName = 2048;
// The fewest bytes one object (tag and shortest body) and one definition
// take: a count asking for more than the data can hold is not allocated.
constexpr size_t kMinObjectBytes = 35;
constexpr size_t kMinDefBytes = 30;

// --- Bodies ----------------------------------------------------------------
//
// Each fixed part is decoded by one template from either the cursor or a
// span the cursor has checked as a whole (ReadPart); its size is the
// attribute block's plus the tail size below.

constexpr size_t kLineTail = 32, kEnkoTail = 60, kTenTail = 20, kMarkerTail = 20, kMojiTail = 68,
                 kSolidTail = 64, kBlockTail = 44;

size_t AttrSize(int32_t ver) { return ver >= 351 ? 15 : 13; }

template <class R>
void AttrFrom(R& c, int32_t ver, TEntJwwAttr& att) {
  att.lGroup = c.u32();
  att.nPenStyle = c.u8();
  att.nPenColor = c.u16();
  att.nPenWidth = ver >= 351 ? c.u16() : 0;
  att.nLayer = c.u16();
  att.nGLayer = c.u16();
  att.sFlg = c.u16();
}

void ReadLine(ByteCursor& c, int32_t ver, TEntJwwLine& e) {
  ReadPart(c, AttrSize(ver) + kLineTail, [&](auto& r) {
    AttrFrom(r, ver, e.att);
    r.read({&e.start_x, &e.start_y, &e.end_x, &e.end_y});
  });
}

void ReadEnko(ByteCursor& c, int32_t ver, TEntJwwEnko& e) {
  ReadPart(c, AttrSize(ver) + kEnkoTail, [&](auto& r) {
    AttrFrom(r, ver, e.att);
    r.read({&e.start_x, &e.start_y, &e.dHankei, &e.radKaishiKaku, &e.radEnkoKaku,
            &e.radKatamukiKaku, &e.dHenpeiRitsu});
    e.bZenEnFlg = r.u32();
  });
}

// A point with its marker code, angle and scale when its style is 100;
// otherwise these get code 0, angle 0 and scale 1.
void ReadTen(ByteCursor& c, int32_t ver, TEntJwwTen& e) {
  ReadPart(c, AttrSize(ver) + kTenTail, [&](auto& r) {
    AttrFrom(r, ver, e.att);
    r.read({&e.start_x, &e.start_y});
    e.bKariten = r.u32();
  });
  e.nCode = 0;
  e.radKaitenKaku = 0;
  e.dBairitsu = 1.0;
  if (e.att.nPenStyle != 100) return;
  ReadPart(c, kMarkerTail, [&](auto& r) {
    e.nCode = r.u32();
    e.radKaitenKaku = r.f64();
    e.dBairitsu = r.f64();
  });
}

// The last font name read, bytes and text: texts mostly share one font, so
// its name is copied rather than decoded again.
class FontMemo {
 public:
  void Read(ByteCursor& c, std::u16string& out) {
    const auto b = TJwwObjectStore::CStrBytes(c);
    if (!valid_ || !std::equal(b.begin(), b.end(), bytes_.begin(), bytes_.end())) {
      bytes_.assign(b.begin(), b.end());
      text_ = TJwwObjectStore::CStrText(b);
      valid_ = true;
    }
    out = text_;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::u16string text_;
  bool valid_ = false;
};

void ReadMoji(ByteCursor& c, int32_t ver, TEntJwwMoji& e, FontMemo& fonts) {
  ReadPart(c, AttrSize(ver) + kMojiTail, [&](auto& r) {
    AttrFrom(r, ver, e.att);
    r.read({&e.start_x, &e.start_y, &e.end_x, &e.end_y});
    e.nMojiShu = r.u32();
    r.read({&e.dSizeX, &e.dSizeY, &e.dKankaku, &e.degKakudo});
  });
  fonts.Read(c, e.strFontName);
  e.str = TJwwObjectStore::GetCStr(c);
}

// Before version 420 a dimension has no SXF parts: they take the
// dimension's attribute block (points with style 0) and zeros elsewhere.
void FillSunpoParts(TEntJwwSunpo& e) {
  e.bSxfMode = 0;
  e.Ho1 = TEntJwwLine{};
  e.Ho2 = TEntJwwLine{};
  e.Ho1.att = e.att;
  e.Ho2.att = e.att;
  for (TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) {
    *t = TEntJwwTen{};
    t->att = e.att;
    t->att.nPenStyle = 0;
  }
}

void ReadSunpo(ByteCursor& c, int32_t ver, TEntJwwSunpo& e, FontMemo& fonts) {
  ReadPart(c, AttrSize(ver), [&](auto& r) { AttrFrom(r, ver, e.att); });
  ReadLine(c, ver, e.Sen);
  ReadMoji(c, ver, e.Moji, fonts);
  if (ver < 420) return FillSunpoParts(e);
  e.bSxfMode = c.u16();
  ReadLine(c, ver, e.Ho1);
  ReadLine(c, ver, e.Ho2);
  for (TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) ReadTen(c, ver, *t);
}

void ReadSolid(ByteCursor& c, int32_t ver, TEntJwwSolid& e) {
  ReadPart(c, AttrSize(ver) + kSolidTail, [&](auto& r) {
    AttrFrom(r, ver, e.att);
    r.read({&e.start_x, &e.start_y, &e.end_x, &e.end_y, &e.DPoint2_x, &e.DPoint2_y, &e.DPoint3_x,
            &e.DPoint3_y});
  });
  e.Color = e.att.nPenColor == 10 ? c.u32() : 0;
}

void ReadBlock(ByteCursor& c, int32_t ver, TEntJwwBlock& e) {
  ReadPart(c, AttrSize(ver) + kBlockTail, [&](auto& r) {
    AttrFrom(r, ver, e.att);
    r.read({&e.DPKijunTen_x, &e.DPKijunTen_y, &e.dBairitsuX, &e.dBairitsuY, &e.radKaitenKaku});
    e.nNumber = r.u32();
  });
}

// --- Lists -------------------------------------------------------------------

// The lists one object list fills: the document's or a definition's members.
struct Lists {
  std::vector<TEntJwwNo>& no;
  std::vector<TEntJwwLine>& line;
  std::vector<TEntJwwEnko>& enko;
  std::vector<TEntJwwTen>& ten;
  std::vector<TEntJwwMoji>& moji;
  std::vector<TEntJwwSunpo>& sunpo;
  std::vector<TEntJwwSolid>& solid;
  std::vector<TEntJwwBlock>& block;
};

Lists MemberLists(TEntJwwBlockDef& d) {
  return {d.mNo, d.mLine, d.mEnko, d.mTen, d.mMoji, d.mSunpo, d.mSolid, d.mBlock};
}

void SyncMemberCounts(TEntJwwBlockDef& d) {
  d.mLineN = static_cast<int32_t>(d.mLine.size());
  d.mEnkoN = static_cast<int32_t>(d.mEnko.size());
  d.mTenN = static_cast<int32_t>(d.mTen.size());
  d.mMojiN = static_cast<int32_t>(d.mMoji.size());
  d.mSunpoN = static_cast<int32_t>(d.mSunpo.size());
  d.mSolidN = static_cast<int32_t>(d.mSolid.size());
  d.mBlockN = static_cast<int32_t>(d.mBlock.size());
}

// Objects of each kind (index = kind) in one object list.
using KindCounts = std::array<uint32_t, 8>;

// The kinds of the object list and of every definition's members, counted
// ahead of reading so that every list is allocated once, at its final size.
struct StreamCounts {
  KindCounts top{};
  std::vector<KindCounts> defs;
};

template <class T>
void ReserveMore(std::vector<T>& v, uint32_t n) {
  v.reserve(v.size() + n);
}

void Reserve(Lists& t, const KindCounts& k) {
  ReserveMore(t.line, k[JwwLine]);
  ReserveMore(t.enko, k[JwwEnko]);
  ReserveMore(t.ten, k[JwwTen]);
  ReserveMore(t.moji, k[JwwMoji]);
  ReserveMore(t.sunpo, k[JwwSunpo]);
  ReserveMore(t.solid, k[JwwSolid]);
  ReserveMore(t.block, k[JwwBlock]);
}

// Reading state shared by the object list and every definition: the object
// map index, the map index each class was declared under, and the tag count
// of a preview.
class StreamReader {
 public:
  StreamReader(ByteCursor& c, int32_t ver, int64_t zmax, TJwwLoadStatus& st)
      : c_(c), ver_(ver), zmax_(zmax), st_(st) {
    slot_.fill(-1);
  }

  bool Stopped() const { return zmax_ >= 0 && tags_ >= zmax_; }

  // An archive count; one that is negative as an int32 fails.
  uint32_t ReadCount() {
    uint32_t n = c_.u16();
    if (n == 0xFFFF) {
      n = c_.u32();
      if (n > static_cast<uint32_t>(INT32_MAX)) c_.fail(kFileIOError);
    }
    return n;
  }

  void ReadList(uint32_t n, Lists t, const KindCounts* counts) {
    const size_t fit = c_.FitCount(n, kMinObjectBytes);
    st_.countCapped = st_.countCapped || fit < n;
    t.no.assign(fit, TEntJwwNo{});
    if (counts) Reserve(t, *counts);
    size_t next = 0;
    for (uint32_t read = 0; read < n && !Stopped();) {
      const int32_t kind = ReadTag();
      if (kind == JwwNone) {
        ++st_.skippedTags;
        continue;
      }
      if (ReadBody(kind, t, next)) ++next;
      ++read;
      ++mapIndex_;
    }
  }

  void ReadDefinitions(TJwwObjectStore& s, int32_t& n2, const StreamCounts* counts) {
    const uint32_t n = ReadCount();
    if (n == 0) return;
    n2 = static_cast<int32_t>(n);
    const size_t fit = c_.FitCount(n, kMinDefBytes);
    st_.countCapped = st_.countCapped || fit < n;
    s.EntBlockDef.assign(fit, TEntJwwBlockDef{});
    for (uint32_t d = 0; d < n && !Stopped(); ++d) {
      if (d == s.EntBlockDef.size()) s.EntBlockDef.emplace_back();
      const bool known = counts && d < counts->defs.size();
      ReadDefinition(s.EntBlockDef[d], d + 1, known ? &counts->defs[d] : nullptr);
    }
  }

  // Counts the kinds of the whole stream from where the cursor stands,
  // storing nothing. Stops quietly at the first failure: the reading pass
  // meets it again and handles it.
  void CountStream(StreamCounts& out) {
    try {
      CountList(ReadCount(), out.top);
      const uint32_t n = ReadCount();
      for (uint32_t d = 0; d < n; ++d) {
        TEntJwwBlockDef head;
        ReadDefHead(head, d + 1);
        out.defs.emplace_back();
        CountList(static_cast<uint32_t>(head.N), out.defs.back());
      }
    } catch (const TReadError&) {
    }
  }

 private:
  // The kind a class tag names, 0 for none; declares a class on 0xFFFF.
  int32_t ReadTag() {
    const uint16_t t = c_.u16();
    ++tags_;
    if (t == 0xFFFF) return DeclareClass();
    const int64_t index = t == 0x7FFF ? (c_.u32() & 0x7FFFFFFFu) : int64_t{t} - 0x8000;
    for (int32_t k = JwwLine; k <= JwwBlock; ++k)
      if (slot_[k] == index) return k;
    return JwwNone;
  }

  int32_t DeclareClass() {
    c_.u16();  // schema
    const uint16_t len = c_.u16();
    if (len >= kMaxClassName) c_.fail(kFileIOError);
    auto bytes = c_.bytes(len);
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    const std::string_view name(reinterpret_cast<const char*>(bytes.data()), n);
    for (int32_t k = JwwLine; k <= JwwBlock; ++k) {
      if (name == kClassNames[k]) {
        slot_[k] = mapIndex_++;
        return k;
      }
    }
    c_.fail(kFileIOError);
  }

  void CountList(uint32_t n, KindCounts& k) {
    for (uint32_t read = 0; read < n;) {
      const int32_t kind = ReadTag();
      if (kind == JwwNone) continue;
      SkipBody(kind);
      ++k[kind];
      ++read;
      ++mapIndex_;
    }
  }

  // Passes over one body by the sizes of its parts (attribute block a bytes).
  void SkipBody(int32_t kind) {
    const size_t a = AttrSize(ver_);
    switch (kind) {
      case JwwLine: return c_.skip(a + kLineTail);
      case JwwEnko: return c_.skip(a + kEnkoTail);
      case JwwTen: return SkipTen(a);
      case JwwMoji: return SkipMoji(a);
      case JwwSunpo:
        c_.skip(a + a + kLineTail);
        SkipMoji(a);
        if (ver_ < 420) return;
        c_.skip(2 + 2 * (a + kLineTail));
        for (int i = 0; i < 4; ++i) SkipTen(a);
        return;
      case JwwSolid: {  // its own colour follows with pen 10
        const auto b = c_.bytes(a + kSolidTail);
        if ((b[5] | b[6] << 8) == 10) c_.skip(4);
        return;
      }
      default: return c_.skip(a + kBlockTail);
    }
  }
  void SkipTen(size_t a) {  // marker fields follow with style 100
    if (c_.bytes(a + kTenTail)[4] == 100) c_.skip(kMarkerTail);
  }
  void SkipMoji(size_t a) {
    c_.skip(a + kMojiTail);
    SkipCStr();
    SkipCStr();
  }
  void SkipCStr() {
    size_t n = c_.u8();
    if (n == 0xFF) n = c_.u16();
    c_.skip(n);
  }

  // Reads one body; a body that cannot be read is dropped and reading goes
  // on from where the stream stands.
  bool ReadBody(int32_t kind, Lists& t, size_t next) {
    try {
      const int32_t idx = ReadInto(kind, t);
      const TEntJwwNo no{kind, idx};
      if (next < t.no.size()) t.no[next] = no;
      else t.no.push_back(no);
      return true;
    } catch (const TReadError& e) {
      if (st_.droppedObjects++ == 0) st_.droppedAt = e.offset();
      return false;
    }
  }

  // Reads the body into a new last entry, which a failure takes away again.
  template <class R, class F>
  int32_t Add(std::vector<R>& list, F read) {
    R& e = list.emplace_back();
    try {
      read(c_, ver_, e);
    } catch (...) {
      list.pop_back();
      throw;
    }
    return static_cast<int32_t>(list.size() - 1);
  }

  int32_t ReadInto(int32_t kind, Lists& t) {
    switch (kind) {
      case JwwLine: return Add(t.line, ReadLine);
      case JwwEnko: return Add(t.enko, ReadEnko);
      case JwwTen: return Add(t.ten, ReadTen);
      case JwwMoji:
        return Add(t.moji, [this](ByteCursor& c, int32_t v, TEntJwwMoji& e) { ReadMoji(c, v, e, fonts_); });
      case JwwSunpo:
        return Add(t.sunpo,
                   [this](ByteCursor& c, int32_t v, TEntJwwSunpo& e) { ReadSunpo(c, v, e, fonts_); });
      case JwwSolid: return Add(t.solid, ReadSolid);
      default: return Add(t.block, ReadBlock);
    }
  }

  // A definition's tag: its class declaration takes a map index, its name
  // is not checked (and may be of any length).
  void ReadDefTag() {
    const uint16_t t = c_.u16();
    if (t == 0xFFFF) {
      c_.u16();
      c_.skip(c_.u16());
      ++mapIndex_;
    } else if (t == 0x7FFF) {
      c_.u32();
    }
  }

  // A definition's tag, fixed part, name and member count.
  void ReadDefHead(TEntJwwBlockDef& d, uint32_t position) {
    ReadDefTag();
    TJwwObjectStore::ReadAttr(c_, ver_, d.att);
    d.nNumber = c_.u32();
    d.bRefferd = c_.u32();
    d.dtime = c_.u32();
    if (d.dtime & 0x80000000u) {
      c_.skip(8);
      d.dtime = position;
    }
    d.strName = TJwwObjectStore::GetCStr(c_);
    d.N = static_cast<int32_t>(ReadCount());
    ++mapIndex_;
  }

  void ReadDefinition(TEntJwwBlockDef& d, uint32_t position, const KindCounts* counts) {
    ReadDefHead(d, position);
    struct Sync {
      TEntJwwBlockDef& d;
      ~Sync() { SyncMemberCounts(d); }
    } sync{d};
    ReadList(static_cast<uint32_t>(d.N), MemberLists(d), counts);
  }

  ByteCursor& c_;
  const int32_t ver_;
  const int64_t zmax_;
  TJwwLoadStatus& st_;
  int64_t mapIndex_ = 1;
  int64_t tags_ = 0;
  FontMemo fonts_;
  std::array<int64_t, 8> slot_{};
};

}  // namespace

void TJwwObjectStore::ReadAttr(ByteCursor& c, int32_t ver, TEntJwwAttr& att) {
  att = TEntJwwAttr{};
  AttrFrom(c, ver, att);
}

void TJwwObjectStore::ReadObjectStream(ByteCursor& c, int32_t ver, int32_t& n1, int32_t& n2,
                                       int64_t zmax) {
  struct Sync {
    TJwwObjectStore& s;
    ~Sync() { s.SyncCounts(); }
  } sync{*this};
  ClearStream();
  StreamCounts counts;
  const bool whole = zmax < 0;
  if (whole) {
    ByteCursor ahead = c;
    TJwwLoadStatus unused;
    StreamReader(ahead, ver, zmax, unused).CountStream(counts);
  }
  StreamReader r(c, ver, zmax, LastLoad);
  const uint32_t count = r.ReadCount();
  n2 = 0;
  n1 = static_cast<int32_t>(count);
  r.ReadList(count, Lists{EntNo, EntLine, EntEnko, EntTen, EntMoji, EntSunpo, EntSolid, EntBlock},
             whole ? &counts.top : nullptr);
  if (r.Stopped()) {
    c.u16();  // a preview that stopped reads the definition count's first word only
    return;
  }
  r.ReadDefinitions(*this, n2, whole ? &counts : nullptr);
}

void TJwwObjectStore::SyncCounts() {
  EntLineN = static_cast<int32_t>(EntLine.size());
  EntEnkoN = static_cast<int32_t>(EntEnko.size());
  EntTenN = static_cast<int32_t>(EntTen.size());
  EntMojiN = static_cast<int32_t>(EntMoji.size());
  EntSunpoN = static_cast<int32_t>(EntSunpo.size());
  EntSolidN = static_cast<int32_t>(EntSolid.size());
  EntBlockN = static_cast<int32_t>(EntBlock.size());
  EntBlockDefN = static_cast<int32_t>(EntBlockDef.size());
  EntBlockTreeN = static_cast<int32_t>(EntBlockTree.size());
  BindImageN = static_cast<int32_t>(BindImage.size());
  for (auto& d : EntBlockDef) SyncMemberCounts(d);
}

}  // namespace zv
