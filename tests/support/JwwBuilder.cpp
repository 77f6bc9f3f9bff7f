/*
 * Builds JWW test files byte by byte. VisitHeader walks the header fields in file order with a
 * visitor: Writer serialises each field, and Numberer (through FillDistinct) gives each field a
 * value of its own. Each object call serialises its record body right away and stores it as an
 * Item, either in the object list or in the members of the open definition; a pending tag or
 * redeclare flag applies to the next object only. stream() then emits the items with class
 * declarations or references. A single State is shared across the object list and all definitions,
 * so the map index keeps counting through both. build() joins the header, the stream and, from
 * version 700, the carried files.
 */
#include "JwwBuilder.h"

#include <zlib.h>

#include <string>

namespace zv::test {

namespace {

// Indexed by an object's kind, so emit needs kinds from 1 to 7; slot 0 is never named, and index 8
// of State::classIndex is kept for CDataList.
constexpr const char* kClassNames[] = {"",          "CDataSen",    "CDataEnko",  "CDataTen",
                                       "CDataMoji", "CDataSunpou", "CDataSolid", "CDataBlock"};

// Visits the header rows after the version in file order, only those that
// version ver has.
template <class V>
void VisitHeader(JwwHeaderFields& h, int32_t ver, V& v) {
  TEntJwwHeader& d = h.hd;
  v.memo(d.strMemo);
  v.i(d.nZumen), v.i(d.nWriteGLay);
  for (int g = 0; g < 16; ++g) {
    v.i(h.lgrp[g].anGLay), v.i(h.lgrp[g].anWriteLay), v.d(h.lgrp[g].adScale);
    v.i(h.lgrp[g].anGLayProtect);
    // Layers are stored flat: layer l of group g sits at g * 16 + l, and its two fields are
    // written right after that group's own row.
    for (int l = 0; l < 16; ++l) v.i(h.lay[g * 16 + l].aanLay), v.i(h.lay[g * 16 + l].aanLayProtect);
  }
  // A 56-byte block with no fields; Writer fills it with spaces, and Numberer consumes no number
  // for it.
  v.skip(56);
  v.i(d.lnSunpou1), v.i(d.lnSunpou2), v.i(d.lnSunpou3), v.i(d.lnSunpou4), v.i(d.lnSunpou5);
  // The only 4-byte skip, which Writer fills with gapByte so tests can put other bytes in the gap.
  v.skip(4);
  v.i(d.nMaxDrawWid);
  v.d(d.DPPrtGenten_x), v.d(d.DPPrtGenten_y), v.d(d.dPrtBairitsu), v.i(d.nPrtSet);
  v.i(d.nMemoriMode), v.d(d.dMemoriHyoujiMin), v.d(d.dMemoriX), v.d(d.dMemoriY);
  v.d(d.DpMemoriKjTen_x), v.d(d.DpMemoriKjTen_y);
  for (auto& l : h.lay) v.s(l.aStrLayName);
  for (auto& g : h.lgrp) v.s(g.aStrGLayName);
  v.d(d.dKageLevel), v.d(d.dKageIdo), v.i(d.nKage9_15JiFlg), v.d(d.dKabeKageLevel);
  if (ver >= 300) v.d(d.dTenkuuZuLevel), v.d(d.dTenkuuZuEnkoR);
  v.i(d.nMMTani3D), v.d(d.dBairitsu), v.d(d.DPGenten_x), v.d(d.DPGenten_y);
  v.d(d.dHanniBairitsu), v.d(d.DPHanniGenten_x), v.d(d.DPHanniGenten_y);
  // Versions up to 230 have 4 zoom-jump rows without a layer field; later ones have 8 rows with
  // the layer, plus the fields after them. Index 0 of each array is never visited.
  if (ver <= 230) {
    for (int i = 1; i <= 4; ++i)
      v.d(d.dZoomJumpBairitsu[i]), v.d(d.DPZoomJumpGenten_x[i]), v.d(d.DPZoomJumpGenten_y[i]);
  } else {
    for (int i = 1; i <= 8; ++i) {
      v.d(d.dZoomJumpBairitsu[i]), v.d(d.DPZoomJumpGenten_x[i]), v.d(d.DPZoomJumpGenten_y[i]);
      v.i(d.nZoomJumpGLay[i]);
    }
    v.d(d.dDm11), v.d(d.dDm12), v.d(d.dDm13), v.i(d.lnDm1), v.d(d.dDm21), v.d(d.dDm22);
    v.d(d.dMojiBG), v.i(d.nMojiBG);
  }
  for (double& x : d.adFukusenSuuchi) v.d(x);
  v.d(d.dRyougawaFukusenTomeDe);
  for (auto& p : h.col) v.i(p.aPenColor), v.i(p.anPenWidth);
  for (auto& p : h.col) v.i(p.aPrtPenColor), v.i(p.anPrtPenWidth), v.d(p.adPrtTenHankei);
  for (auto& t : h.ltp1) v.i(t.alLType), v.i(t.anTokushuSenUintDot), v.i(t.anTokushuSenPich), v.i(t.anPrtTokushuSenPich);
  for (auto& t : h.ltp2)
    v.i(t.alLType), v.i(t.anRandSenWide), v.i(t.anTokushuSenPich), v.i(t.anPrtRandSenWide),
        v.i(t.anPrtTokushuSenPich);
  for (auto& t : h.ltp3) v.i(t.alLType), v.i(t.anTokushuSenUintDot), v.i(t.anTokushuSenPich), v.i(t.anPrtTokushuSenPich);
  v.i(d.nDrawGamenTen), v.i(d.nDrawPrtTen), v.i(d.nBitMapFirstDraw), v.i(d.nGyakuDraw);
  v.i(d.nGyakuSearch), v.i(d.nColorPrint), v.i(d.nLayJunPrint), v.i(d.nColJunPrint);
  v.i(d.nPrtRenzoku), v.i(d.nPrtKyoutsuuGray);
  // Two fields share one int written as dpi * 10 + flag; for example, nPrtDpi 3 and flag 7 are
  // written as 37.
  v.dpi(d.nPrtDpi, d.nPrtDispOnlyNonDraw);
  if (ver >= 223) {
    v.i(d.lnDrawTime), v.i(d.nEyeInit), v.i(d.dEye_H_Ichi_1), v.i(d.dEye_H_Ichi_2), v.i(d.dEye_H_Ichi_3);
    v.d(d.dEye_Z_Ichi_1), v.d(d.dEye_Y_Ichi_1), v.d(d.dEye_Z_Ichi_2), v.d(d.dEye_Y_Ichi_2), v.d(d.dEye_V_Ichi_3);
  }
  if (ver >= 225) v.d(d.dSenNagasaSnpou), v.d(d.dBoxSunpouX), v.d(d.dBoxSunpouY), v.d(d.dEnHankeiSnpou);
  if (ver >= 230) v.i(d.nSolidNinniColor), v.i(d.SolidColor);
  if (ver >= 420) {
    for (auto& p : h.colS) v.i(p.aPenColor), v.i(p.anPenWidth);
    for (auto& p : h.colS) v.s(p.astrUDColorName), v.i(p.aPrtPenColor), v.i(p.anPrtPenWidth), v.d(p.adPrtTenHankei);
    for (auto& t : h.ltpS) v.i(t.alLType), v.i(t.anTokushuSenUintDot), v.i(t.anTokushuSenPich), v.i(t.anPrtTokushuSenPich);
    for (auto& t : h.ltpS) {
      v.s(t.astrUDLTypeName), v.i(t.anUDLTypeSegment);
      for (int i = 1; i <= 10; ++i) v.d(t.aadUDLTypePitch[i]);
    }
  }
  for (auto& m : h.moj) v.d(m.adMojiX), v.d(m.adMojiY), v.d(m.adMojiD), v.i(m.anMojiCol);
  v.d(d.dMojiSizeX), v.d(d.dMojiSizeY), v.d(d.dMojiKankaku), v.i(d.nMojiColor), v.i(d.nMojiShu);
  v.d(d.dMojiSeiriGyouKan), v.d(d.dMojiSeiriSuu), v.i(d.nMojiKijunZureOn);
  v.d(d.adMojiKijunZureX0), v.d(d.adMojiKijunZureX1), v.d(d.adMojiKijunZureX2);
  v.d(d.adMojiKijunZureY0), v.d(d.adMojiKijunZureY1), v.d(d.adMojiKijunZureY2);
}

// Takes non-const references only because it shares the visitor interface with Numberer; it never
// changes a field.
struct Writer {
  ByteBuilder& b;
  uint8_t gapByte;
  void i(int32_t& v) { b.i32(v); }
  void d(double& v) { b.f64(v); }
  void s(std::u16string& v) { b.cstr(Sjis(v)); }
  void memo(std::u16string& v) { b.cstr(Sjis(v)); }
  // Only the 4-byte gap uses gapByte; any other skip length is written as spaces (0x20).
  void skip(size_t n) { b.fill(n, n == 4 ? gapByte : 0x20); }
  void dpi(int32_t& dpi, int32_t& flag) { b.i32(dpi * 10 + flag); }
};

// k counts every i, d, s and dpi call in visit order. The memo is not counted, so nZumen gets 1,
// nWriteGLay 2, lgrp[0].anGLay 3, anWriteLay 4 and adScale 5.5.
struct Numberer {
  int32_t k = 0;
  void i(int32_t& v) { v = ++k; }
  void d(double& v) { v = ++k + 0.5; }
  void s(std::u16string& v) {
    const std::string t = std::to_string(++k);
    v = u"N";
    v.append(t.begin(), t.end());
  }
  void memo(std::u16string& v) { v = u"memo\tkept"; }
  void skip(size_t) {}
  void dpi(int32_t& dpi, int32_t& flag) { dpi = ++k, flag = 7; }
};

}  // namespace

// The version changes which rows are visited, so a field after a gated row gets a different number
// under different versions.
void FillDistinct(JwwHeaderFields& h, int32_t ver) {
  Numberer n;
  VisitHeader(h, ver, n);
}

// The result is compressed data wrapped in a single gzip member. An empty name leaves the header's
// name field out.
std::vector<uint8_t> GzipBytes(const std::vector<uint8_t>& data, const std::string& name,
                               uint32_t mtime) {
  z_stream s{};
  // windowBits 15 + 16 selects the gzip wrapper instead of zlib's.
  deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  gz_header h{};
  // gz_header::name needs a non-const pointer, so the name is copied into a std::string whose
  // buffer is null-terminated.
  std::string nameZ = name;
  h.name = name.empty() ? Z_NULL : reinterpret_cast<Bytef*>(nameZ.data());
  h.time = mtime;
  deflateSetHeader(&s, &h);
  // The bound plus room for the gzip header and name is enough for one Z_FINISH call to complete;
  // the unused tail is cut off below.
  std::vector<uint8_t> out(deflateBound(&s, data.size()) + 64 + name.size());
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(out.size() - s.avail_out);
  deflateEnd(&s);
  return out;
}

// --- Objects -------------------------------------------------------------------

void JwwBuilder::attr(ByteBuilder& b, const TEntJwwAttr& a) const {
  // Fields are 4 + 1 + 2 bytes, then pen width (2) only from version 351, then 3 × 2 bytes. That
  // gives 13 or 15 bytes, matching attrSize().
  b.u32(a.lGroup).u8(a.nPenStyle).u16(a.nPenColor);
  if (ver_ >= 351) b.u16(a.nPenWidth);
  b.u16(a.nLayer).u16(a.nGLayer).u16(a.sFlg);
}

void JwwBuilder::lineBody(ByteBuilder& b, const TEntJwwLine& e) const {
  attr(b, e.att);
  b.f64(e.start_x).f64(e.start_y).f64(e.end_x).f64(e.end_y);
}

void JwwBuilder::pointBody(ByteBuilder& b, const TEntJwwTen& e) const {
  attr(b, e.att);
  b.f64(e.start_x).f64(e.start_y).u32(e.bKariten);
  // A point carries its marker fields (code, angle, scale) only when its pen style is 100.
  if (e.att.nPenStyle == 100) b.u32(e.nCode).f64(e.radKaitenKaku).f64(e.dBairitsu);
}

void JwwBuilder::textBody(ByteBuilder& b, const TEntJwwMoji& e) const {
  attr(b, e.att);
  b.f64(e.start_x).f64(e.start_y).f64(e.end_x).f64(e.end_y).u32(e.nMojiShu);
  b.f64(e.dSizeX).f64(e.dSizeY).f64(e.dKankaku).f64(e.degKakudo);
  b.cstr(Sjis(e.strFontName)).cstr(Sjis(e.str));
}

// Between beginDef and endDef, objects go to the newest definition; at all other times they go to
// the object list.
std::vector<JwwBuilder::Item>& JwwBuilder::list() { return inDef_ ? defs_.back().members : top_; }

// The pending tag, big tag and redeclare flag are moved into this object and reset, so each
// applies to exactly one object. emptyTag and raw leave them pending.
JwwBuilder& JwwBuilder::add(int32_t kind, ByteBuilder body) {
  Item it = next_;
  next_ = Item{};
  it.kind = kind;
  it.bytes = body.take();
  list().push_back(std::move(it));
  return *this;
}

JwwBuilder& JwwBuilder::line(const TEntJwwLine& e) {
  ByteBuilder b;
  lineBody(b, e);
  return add(JwwLine, std::move(b));
}

JwwBuilder& JwwBuilder::arc(const TEntJwwEnko& e) {
  ByteBuilder b;
  attr(b, e.att);
  b.f64(e.start_x).f64(e.start_y).f64(e.dHankei).f64(e.radKaishiKaku).f64(e.radEnkoKaku);
  b.f64(e.radKatamukiKaku).f64(e.dHenpeiRitsu).u32(e.bZenEnFlg);
  return add(JwwEnko, std::move(b));
}

JwwBuilder& JwwBuilder::point(const TEntJwwTen& e) {
  ByteBuilder b;
  pointBody(b, e);
  return add(JwwTen, std::move(b));
}

JwwBuilder& JwwBuilder::text(const TEntJwwMoji& e) {
  ByteBuilder b;
  textBody(b, e);
  return add(JwwMoji, std::move(b));
}

// The dimension writes its own attribute, then the line and the text, each with its own attribute
// again. Version 420 and later add the SXF mode, two further lines and four points, each point
// gated on its own pen style.
JwwBuilder& JwwBuilder::dim(const TEntJwwSunpo& e) {
  ByteBuilder b;
  attr(b, e.att);
  lineBody(b, e.Sen);
  textBody(b, e.Moji);
  if (ver_ >= 420) {
    b.u16(e.bSxfMode);
    lineBody(b, e.Ho1);
    lineBody(b, e.Ho2);
    for (const TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) pointBody(b, *t);
  }
  return add(JwwSunpo, std::move(b));
}

JwwBuilder& JwwBuilder::solid(const TEntJwwSolid& e) {
  ByteBuilder b;
  attr(b, e.att);
  b.f64(e.start_x).f64(e.start_y).f64(e.end_x).f64(e.end_y);
  b.f64(e.DPoint2_x).f64(e.DPoint2_y).f64(e.DPoint3_x).f64(e.DPoint3_y);
  // The colour word is present only when the pen colour is 10.
  if (e.att.nPenColor == 10) b.u32(e.Color);
  return add(JwwSolid, std::move(b));
}

JwwBuilder& JwwBuilder::insert(const TEntJwwBlock& e) {
  ByteBuilder b;
  attr(b, e.att);
  b.f64(e.DPKijunTen_x).f64(e.DPKijunTen_y).f64(e.dBairitsuX).f64(e.dBairitsuY);
  b.f64(e.radKaitenKaku).u32(e.nNumber);
  return add(JwwBlock, std::move(b));
}

JwwBuilder& JwwBuilder::tag(uint16_t t) {
  next_.tag = t;
  return *this;
}

JwwBuilder& JwwBuilder::bigTag(uint32_t v) {
  next_.tag = 0x7FFF;
  next_.big = v;
  return *this;
}

JwwBuilder& JwwBuilder::redeclare() {
  next_.redeclare = true;
  return *this;
}

// Emitted as the bare 16-bit tag, with no body. It is not counted as an object and takes no map
// index.
JwwBuilder& JwwBuilder::emptyTag(uint16_t t) {
  Item it;
  it.type = Item::EmptyTag;
  it.tag = t;
  list().push_back(std::move(it));
  return *this;
}

// Emitted verbatim. It is neither counted nor given a map index, so it can shift the bytes a
// reader sees without changing the counts.
JwwBuilder& JwwBuilder::raw(std::vector<uint8_t> bytes) {
  Item it;
  it.type = Item::Raw;
  it.bytes = std::move(bytes);
  list().push_back(std::move(it));
  return *this;
}

// Definitions do not nest: a second beginDef starts a new definition, and the previous one takes
// no more members.
JwwBuilder& JwwBuilder::beginDef(const TEntJwwBlockDef& d, std::optional<uint32_t> memberCount) {
  defs_.push_back(Def{d, memberCount, {}});
  inDef_ = true;
  return *this;
}

JwwBuilder& JwwBuilder::endDef() {
  inDef_ = false;
  return *this;
}

JwwBuilder& JwwBuilder::carried(std::u16string_view name, const std::vector<uint8_t>& data) {
  return carriedRaw(Sjis(name), static_cast<int32_t>(data.size()), data);
}

// size is written as given, independently of content's length, so a test can write a size that
// does not match the content.
JwwBuilder& JwwBuilder::carriedRaw(std::string nameBytes, int32_t size,
                                   std::vector<uint8_t> content) {
  carried_.push_back(Carried{std::move(nameBytes), size, std::move(content)});
  return *this;
}

// --- Files -------------------------------------------------------------------

// Class bookkeeping shared by the object list and all definitions.
struct JwwBuilder::State {
  // The next map index to hand out; each declaration, object and definition record takes one.
  int64_t mapIndex = 1;
  // Zero means the class has not been declared yet, because real map indices start at 1.
  std::array<int64_t, 9> classIndex{};  // 0: not declared; [8] CDataList
};

namespace {

// Writes 0xFFFF, the version, the name length and the name bytes, then records the class's map
// index in slot. For example, on a fresh State the first line declares with slot 1; emit then
// advances mapIndex to 3, and a second line is written as a reference to 1.
void Declare(ByteBuilder& out, int32_t ver, const char* name, int64_t& slot, int64_t& mapIndex) {
  const std::string n(name);
  out.u16(0xFFFF).u16(static_cast<uint16_t>(ver)).u16(static_cast<uint16_t>(n.size())).raw(n);
  slot = mapIndex++;
}

// Indices below 0x7FFF are written as 0x8000 | index in 16 bits; larger ones as 0x7FFF followed by
// the index with bit 31 set.
void Reference(ByteBuilder& out, int64_t index) {
  if (index < 0x7FFF) out.u16(static_cast<uint16_t>(0x8000 + index));
  else out.u16(0x7FFF).u32(0x80000000u | static_cast<uint32_t>(index));
}

}  // namespace

// Raw and EmptyTag items are written without touching State. Each object takes a tag, a
// declaration or a reference, then its body, then one map index.
void JwwBuilder::emit(ByteBuilder& out, const std::vector<Item>& items, State& st) const {
  for (const Item& it : items) {
    if (it.type == Item::Raw) {
      out.raw(it.bytes);
      continue;
    }
    if (it.type == Item::EmptyTag) {
      out.u16(*it.tag);
      continue;
    }
    int64_t& slot = st.classIndex[it.kind];
    // An explicit tag neither declares nor fills the slot, so the next untagged object of that
    // kind still declares its class.
    if (it.tag) {
      out.u16(*it.tag);
      if (it.big) out.u32(*it.big);
    } else if (slot == 0 || it.redeclare) {
      Declare(out, ver_, kClassNames[it.kind], slot, st.mapIndex);
    } else {
      Reference(out, slot);
    }
    out.raw(it.bytes);
    ++st.mapIndex;
  }
}

std::vector<uint8_t> JwwBuilder::headerBytes() const {
  ByteBuilder b;
  b.raw("JwwData.").i32(ver_);
  // Copied because the visitor interface takes non-const references and this method is const.
  JwwHeaderFields h = header;
  Writer w{b, gapByte};
  VisitHeader(h, ver_, w);
  return b.take();
}

std::vector<uint8_t> JwwBuilder::stream() const {
  ByteBuilder out;
  State st;
  uint32_t n = 0;
  // The real count includes only Object items; raw bytes and empty tags are excluded. objectCount
  // replaces it when set.
  for (const Item& it : top_) n += it.type == Item::Object;
  out.count(objectCount.value_or(n));
  emit(out, top_, st);
  out.count(defCount.value_or(static_cast<uint32_t>(defs_.size())));
  for (const Def& def : defs_) {
    // The first definition declares CDataList; every later one refers to it. Because State is
    // shared, it takes the next index after everything emitted so far.
    if (st.classIndex[8] == 0) Declare(out, ver_, "CDataList", st.classIndex[8], st.mapIndex);
    else Reference(out, st.classIndex[8]);
    attr(out, def.d.att);
    out.u32(def.d.nNumber).u32(def.d.bRefferd).u32(def.d.dtime);
    // A dtime with bit 31 set is followed by 8 bytes of 0x11.
    if (def.d.dtime & 0x80000000u) out.fill(8, 0x11);
    out.cstr(Sjis(def.d.strName));
    uint32_t members = 0;
    for (const Item& it : def.members) members += it.type == Item::Object;
    out.count(def.memberCount.value_or(members));
    // The definition record takes one map index before its members take theirs.
    ++st.mapIndex;
    emit(out, def.members, st);
  }
  return out.take();
}

std::vector<uint8_t> JwwBuilder::build() const {
  ByteBuilder out;
  out.raw(headerBytes()).raw(stream());
  // Carried files exist only from version 700 on. Each is written as name, size and raw content;
  // carriedCount replaces the real count when set.
  if (ver_ >= 700) {
    out.i32(carriedCount.value_or(static_cast<int32_t>(carried_.size())));
    for (const Carried& c : carried_) {
      out.cstr(c.name).i32(c.size);
      out.raw(c.content);
    }
  }
  return out.take();
}

}  // namespace zv::test
