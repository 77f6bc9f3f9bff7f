// JWW fixtures written byte by byte from the file layout (header rows, object
// stream with class tags and the object map index, carried files), for the
// tests of readers, renderer, viewer and JWS. Records are given as the
// document's record types; only the fields the file holds are written.
//
//   JwwBuilder b(700);
//   b.line(l).text(t);                      // the object list
//   b.beginDef(def).line(l).insert(i).endDef();  // a definition and its members
//   b.carried(u"a.png", bytes);
//   std::vector<uint8_t> file = b.build();  // or b.stream(): the object stream alone
#pragma once

#include "ByteBuilder.h"

#include "jww/jwwtype.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

// What a built header holds; all zero by default (version-gated rows that a
// version does not have are not written).
struct JwwHeaderFields {
  TEntJwwHeader hd;
  std::array<TEntJwwLayerGroup, 16> lgrp{};
  std::array<TEntJwwLayer, 256> lay{};
  std::array<TEntJwwColorNo, 10> col{};
  std::array<TEntJwwLineTypeNo, 8> ltp1{};
  std::array<TEntJwwRandomLineNo, 5> ltp2{};
  std::array<TEntJwwLineTypeNo, 4> ltp3{};
  std::array<TEntJwwColorExNo, 257> colS{};
  std::array<TEntJwwLineTypeExNo, 33> ltpS{};
  std::array<TEntJwwMojiType, 10> moj{};
};

// Gives every field that version ver writes a value of its own: the k-th
// number in file order is k (integers) or k + 0.5, the k-th string "Nk"; the
// print-dpi word gets nPrtDpi k and nPrtDispOnlyNonDraw 7.
void FillDistinct(JwwHeaderFields& h, int32_t ver);

// gzip file (one member) with an optional stored name and time.
std::vector<uint8_t> GzipBytes(const std::vector<uint8_t>& data, const std::string& name = {},
                               uint32_t mtime = 0);

class JwwBuilder {
 public:
  explicit JwwBuilder(int32_t ver) : ver_(ver) {}

  JwwHeaderFields header;  // written by build()
  // The bytes of the 4 unused header bytes after the dimension settings.
  uint8_t gapByte = 0x20;
  // Counts written in place of the real ones (hostile files).
  std::optional<uint32_t> objectCount;
  std::optional<uint32_t> defCount;
  std::optional<int32_t> carriedCount;

  // Objects, appended to the object list or, between beginDef and endDef,
  // to that definition's members. A point carries its marker fields when its
  // style is 100, a solid its colour when its pen is 10.
  JwwBuilder& line(const TEntJwwLine& e);
  JwwBuilder& arc(const TEntJwwEnko& e);
  JwwBuilder& point(const TEntJwwTen& e);
  JwwBuilder& text(const TEntJwwMoji& e);
  JwwBuilder& dim(const TEntJwwSunpo& e);
  JwwBuilder& solid(const TEntJwwSolid& e);
  JwwBuilder& insert(const TEntJwwBlock& e);

  // The next object gets this class tag instead of the automatic one; big
  // writes 0x7FFF followed by v.
  JwwBuilder& tag(uint16_t t);
  JwwBuilder& bigTag(uint32_t v);
  // The next object declares its class again.
  JwwBuilder& redeclare();
  // A tag with no object after it (it names no class).
  JwwBuilder& emptyTag(uint16_t t);
  // Raw bytes at this place of the list (not counted as an object).
  JwwBuilder& raw(std::vector<uint8_t> bytes);

  // A block definition (att, nNumber, bRefferd, dtime, strName are written;
  // a dtime with bit 31 gets its 8 further bytes). memberCount replaces the
  // real member count.
  JwwBuilder& beginDef(const TEntJwwBlockDef& d, std::optional<uint32_t> memberCount = {});
  JwwBuilder& endDef();

  // Carried files (version 700 on): name as UTF-16 or as raw bytes.
  JwwBuilder& carried(std::u16string_view name, const std::vector<uint8_t>& data);
  JwwBuilder& carriedRaw(std::string nameBytes, int32_t size, std::vector<uint8_t> content);

  std::vector<uint8_t> headerBytes() const;
  std::vector<uint8_t> stream() const;  // object list and definitions
  std::vector<uint8_t> build() const;   // header, stream, carried files

  int32_t version() const { return ver_; }
  // Fixed-part and attribute sizes of this version.
  size_t attrSize() const { return ver_ >= 351 ? 15 : 13; }

 private:
  struct Item {
    enum Kind { Object, EmptyTag, Raw } type = Object;
    int32_t kind = 0;
    std::vector<uint8_t> bytes;
    std::optional<uint16_t> tag;
    std::optional<uint32_t> big;
    bool redeclare = false;
  };
  struct Def {
    TEntJwwBlockDef d;
    std::optional<uint32_t> memberCount;
    std::vector<Item> members;
  };
  struct Carried {
    std::string name;
    int32_t size;
    std::vector<uint8_t> content;
  };
  struct State;

  JwwBuilder& add(int32_t kind, ByteBuilder body);
  std::vector<Item>& list();
  void attr(ByteBuilder& b, const TEntJwwAttr& a) const;
  void lineBody(ByteBuilder& b, const TEntJwwLine& e) const;
  void pointBody(ByteBuilder& b, const TEntJwwTen& e) const;
  void textBody(ByteBuilder& b, const TEntJwwMoji& e) const;
  void emit(ByteBuilder& out, const std::vector<Item>& items, State& st) const;

  int32_t ver_;
  std::vector<Item> top_;
  std::vector<Def> defs_;
  bool inDef_ = false;
  Item next_;
  std::vector<Carried> carried_;
};

}  // namespace zv::test
