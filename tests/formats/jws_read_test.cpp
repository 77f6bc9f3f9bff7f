// Reading JWS drawings: the version gate of the check and the reader, the
// header cut at every byte, every header field, and the object stream, which
// must read exactly as the same stream behind a JWW header, hostile counts
// and cuts included.
#include "formats/JwsUnit.h"

#include "support/JwsBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <unistd.h>

namespace zv {
namespace {

using test::JwsBuilder;
using test::JwwBuilder;
using test::TempDir;

// The 456-byte empty drawing: base point (10, 20), paper 420 x 297, no
// objects and no definitions.
JwsBuilder Empty(int32_t ver = 230) {
  // The version defaults to 230, the oldest one accepted.
  JwsBuilder b(ver);
  b.header.hd.BasePoint_x = 10;
  b.header.hd.BasePoint_y = 20;
  b.header.hd.Mx2 = 420;
  b.header.hd.My2 = 297;
  return b;
}

// The name is widened one byte per character, so only ASCII names give the right path. The
// returned path is the folder string followed by that name.
std::u16string Save(const TempDir& dir, const std::string& name, std::span<const uint8_t> bytes) {
  std::ofstream(dir.path() / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return dir.folder() + std::u16string(name.begin(), name.end());
}

// Versions 230 to 700 inclusive pass both the file check and the reader. A failed read still keeps
// the version and the JwsData identifier it read. A JWW drawing fails on its header text in both
// the check and the reader.
TEST(JwsRead, VersionGate) {
  const struct {
    int32_t ver;
    bool ok;
  } cases[] = {{229, false}, {230, true}, {700, true}, {701, false}, {220, false}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ver);
    const auto file = Empty(c.ver).build();
    TJwsData d;
    EXPECT_EQ(d.FileCheck(Save(dir, "v.jws", file)), c.ok);
    EXPECT_EQ(d.ReadFromMemory(file), c.ok);
    EXPECT_EQ(d.LastLoad.message, c.ok ? "" : "JWS-Version Error");
    EXPECT_EQ(d.Enthd.jwVer, c.ver);
    EXPECT_EQ(d.Enthd.jwID, u"JwsData");
  }
  TJwsData d;
  EXPECT_FALSE(d.FileCheck(dir.folder() + u"missing.jws"));
  auto jww = JwwBuilder(600).build();
  EXPECT_FALSE(d.FileCheck(Save(dir, "a.jws", jww)));
  EXPECT_FALSE(d.ReadFromMemory(jww));
  EXPECT_EQ(d.LastLoad.message, "JWS-Header Error");
}

// Each cut fails with the message of the field it lies in, and what the
// header gave before the cut stays.
TEST(JwsRead, HeaderCutAtEveryByte) {
  const auto file = Empty().build();
  ASSERT_EQ(file.size(), 456u);
  TempDir dir;
  for (size_t cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE(cut);
    const auto part = std::span(file).first(cut);
    TJwsData d;
    // The check passes from 204 bytes on, so it needs only the bytes up to the version. The reader
    // needs the whole header, so every cut fails.
    EXPECT_EQ(d.FileCheck(Save(dir, "cut.jws", part)), cut >= 204);
    ASSERT_FALSE(d.ReadFromMemory(part));
    // Cuts before byte 7 give the header error and cuts before 204 give the version error. Every
    // later cut is an I/O error.
    EXPECT_EQ(d.LastLoad.message, cut < 7     ? "JWS-Header Error"
                                  : cut < 204 ? "JWS-Version Error"
                                              : "File I/O Error");
    // Fields before the cut keep their values: BasePoint_y is present once 220 bytes are there,
    // group 15's scale at 348 and My2 at 452. n1 stays 0 because the object stream is never
    // reached.
    EXPECT_EQ(d.Enthd.BasePoint_y, cut >= 220 ? 20.0 : 0.0);
    EXPECT_EQ(d.EntLgrp[15].adScale, cut >= 348 ? 1.0 : 0.0);
    EXPECT_EQ(d.Enthd.My2, cut >= 452 ? 297.0 : 0.0);
    EXPECT_EQ(d.Enthd.n1, 0);
  }
}

// The document's header must equal the builder's except for two fields: jwID, which reads as
// JwsData, and n1, which counts the one line. The filler bytes, including the 0xFF, change
// nothing.
TEST(JwsRead, EveryHeaderFieldAndAnyFiller) {
  JwsBuilder b(600);
  TEntJwsHeader& h = b.header.hd;
  h = {u"", 600, 1.5, -2.5, 1, -2, 3, 4, 5, 0x7FFFFFFF, 11.5, 12.5, 13.5, 14.5, 15.5, 16.5,
       -1, -2, 841, 594, 0, 0};
  for (int g = 0; g < 16; ++g) b.header.scales[g] = g + 0.5;
  b.header.filler = std::string(193, '\0');
  b.header.filler[0] = '\xFF';
  b.objects.line({});
  TJwsData d;
  // The image settings are set before the read, so that DataInit below can be seen keeping them.
  d.BindImageFolder = u"/images/";
  d.BindImageExr = true;
  ASSERT_TRUE(d.ReadFromMemory(b.build())) << d.LastLoad.message;
  TEntJwsHeader want = h;
  want.jwID = u"JwsData";
  want.n1 = 1;
  EXPECT_EQ(d.Enthd, want);
  for (int g = 0; g < 16; ++g) {
    const TEntJwwLayerGroup& grp = d.EntLgrp[g];
    EXPECT_EQ(grp.adScale, g + 0.5);
    // The header holds only each group's scale. The other group fields take fixed values: anGLay
    // 2, no write layer or protection, and an empty name.
    EXPECT_EQ(grp.anGLay, 2);
    EXPECT_EQ(grp.anWriteLay | grp.anGLayProtect, 0);
    EXPECT_TRUE(grp.aStrGLayName.empty());
  }
  EXPECT_EQ(d.EntLineN, 1);

  d.DataInit();  // empties all, keeps where the images go
  EXPECT_EQ(d.Enthd, TEntJwsHeader{});
  EXPECT_EQ(d.EntLgrp[0], TEntJwwLayerGroup{});
  EXPECT_EQ(d.EntLineN + d.EntNo.size(), 0u);
  EXPECT_EQ(d.BindImageFolder, u"/images/");
  EXPECT_TRUE(d.BindImageExr);
}

// Object lists, definitions and tree of two documents, field by field.
void ExpectSameObjects(const TJwwObjectStore& a, const TJwwObjectStore& b) {
  EXPECT_EQ(a.EntNo, b.EntNo);
  EXPECT_EQ(a.EntLine, b.EntLine);
  EXPECT_EQ(a.EntEnko, b.EntEnko);
  EXPECT_EQ(a.EntTen, b.EntTen);
  EXPECT_EQ(a.EntMoji, b.EntMoji);
  EXPECT_EQ(a.EntSunpo, b.EntSunpo);
  EXPECT_EQ(a.EntSolid, b.EntSolid);
  EXPECT_EQ(a.EntBlock, b.EntBlock);
  ASSERT_EQ(a.EntBlockDefN, b.EntBlockDefN);
  // Definitions are compared by name, size and member lists, and tree entries by definition number
  // and x.
  for (int32_t i = 0; i < a.EntBlockDefN; ++i) {
    const TEntJwwBlockDef &p = a.EntBlockDef[i], &q = b.EntBlockDef[i];
    EXPECT_EQ(p.strName, q.strName);
    EXPECT_EQ(p.N, q.N);
    EXPECT_EQ(p.mNo, q.mNo);
    EXPECT_EQ(p.mLine, q.mLine);
    EXPECT_EQ(p.mMoji, q.mMoji);
    EXPECT_EQ(p.mBlock, q.mBlock);
  }
  ASSERT_EQ(a.EntBlockTreeN, b.EntBlockTreeN);
  for (int32_t i = 0; i < a.EntBlockTreeN; ++i) {
    EXPECT_EQ(a.EntBlockTree[i].defno, b.EntBlockTree[i].defno);
    EXPECT_EQ(a.EntBlockTree[i].x, b.EntBlockTree[i].x);
  }
  EXPECT_EQ(a.EntBlockNum, b.EntBlockNum);
}

TEntJwwAttr Att(uint16_t width) { return {.nPenStyle = 1, .nPenColor = 2, .nPenWidth = width}; }

// An insertion of definition 1 at (x, 0), and definition 1.
TEntJwwBlock Insert(double x = 0) { return {Att(0), x, 0, 1, 1, 0, 1}; }
// Definition number 1, the one that Insert refers to.
TEntJwwBlockDef Def(std::u16string name = u"") {
  TEntJwwBlockDef d;
  d.nNumber = 1;
  d.strName = std::move(name);
  return d;
}

// The same object stream behind a JWS and a JWW header reads the same, whole,
// hostile or cut short (by cut bytes from its end).
TEST(JwsRead, ObjectStreamReadsAsInAJwwDrawing) {
  // One object of each of the seven kinds. The insertion at x 7 refers to definition 1, which
  // holds one line.
  const auto everyKind = [](JwwBuilder& b) {
    b.line({Att(50), 1, 2, 3, 4}).arc({.att = Att(0), .dHankei = 5, .dHenpeiRitsu = 1});
    b.point({.att = {.nPenStyle = 100}, .start_x = 1, .nCode = 3, .dBairitsu = 2});
    b.text({.att = Att(0), .dSizeX = 3, .strFontName = u"ＭＳ 明朝", .str = u"部品"});
    TEntJwwSunpo dim;
    dim.Moji.str = u"1200";
    b.dim(dim);
    b.solid({.att = {.nPenColor = 10}, .end_x = 4});
    b.insert(Insert(7));
    b.beginDef(Def(u"窓")).line({Att(0), 0, 0, 1, 1}).endDef();
  };
  const struct {
    const char* name;
    int32_t ver;
    std::function<void(JwwBuilder&)> fill;
    size_t cut;
  } cases[] = {
      {"every kind 351", 351, everyKind, 0},
      {"every kind 350", 350, everyKind, 0},
      {"every kind 700", 700, everyKind, 0},
      {"cut in the last member", 600, everyKind, 5},
      {"cut in the definition count", 600, [](JwwBuilder& b) { b.line({}); }, 1},
      {"object count too large", 600, [](JwwBuilder& b) { b.objectCount = 0x7FFFFFFF; b.line({}); }, 0},
      {"definition count too large", 700, [](JwwBuilder& b) { b.defCount = 0xFFFFFFFF; b.line({}); }, 0},
      {"member count too large", 600,
       [](JwwBuilder& b) { b.beginDef(Def(), 0x10000).line({}).endDef(); }, 0},
      {"definition inserting itself", 600,
       [](JwwBuilder& b) { b.insert(Insert()).beginDef(Def()).insert(Insert()).endDef(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JwsBuilder jws(c.ver);
    c.fill(jws.objects);
    const JwwBuilder& jww = jws.objects;
    const size_t stream = jww.stream().size();
    auto jwsFile = jws.build(), jwwFile = jww.build();
    // Both files are cut at the same stream position. When uncut, a version-700 JWW file keeps 4
    // bytes past the stream that the JWS file does not have.
    jwsFile.resize(TJwsData::kHeaderBytes + stream - c.cut);
    jwwFile.resize(jww.headerBytes().size() + stream - c.cut + (c.ver >= 700 && !c.cut ? 4 : 0));
    TJwsData s;
    TJwwData w;
    // The two readers must agree on success, message, dropped objects, left-out cycles, header
    // counts and every object.
    EXPECT_EQ(s.ReadFromMemory(jwsFile), w.ReadFromMemory(jwwFile));
    EXPECT_EQ(s.LastLoad.message, w.LastLoad.message);
    EXPECT_EQ(s.LastLoad.droppedObjects, w.LastLoad.droppedObjects);
    EXPECT_EQ(s.LastLoad.cyclesLeftOut, w.LastLoad.cyclesLeftOut);
    EXPECT_EQ(s.Enthd.n1, w.Enthd.n1);
    EXPECT_EQ(s.Enthd.n2, w.Enthd.n2);
    ExpectSameObjects(s, w);
    if (std::string_view(c.name).starts_with("every")) {
      EXPECT_EQ(s.LastLoad.bytesRead, jwsFile.size());
      EXPECT_EQ(s.EntNo.size(), 7u);
      // The pen width of 50 reads back only from version 351 up; at 350 it comes back as 0.
      EXPECT_EQ(s.EntLine[0].att.nPenWidth, c.ver >= 351 ? 50 : 0);
      EXPECT_EQ(s.EntLine[0].end_y, 4.0);
    }
  }
}

// Nothing follows the stream: bytes there are not read as carried files.
TEST(JwsRead, CarriesNoFiles) {
  TempDir images;
  JwsBuilder b(700);
  b.objects.line({});
  auto file = b.build();
  test::ByteBuilder carried;
  // These bytes follow the stream and are shaped as one carried file: a count, a name, a size and
  // the data.
  carried.i32(1).cstr("pic.png").i32(3).raw(std::string_view("abc"));
  file.insert(file.end(), carried.bytes().begin(), carried.bytes().end());
  TJwsData d;
  d.BindImageFolder = images.folder();
  d.BindImageExp = d.BindImageExr = true;
  ASSERT_TRUE(d.ReadFromMemory(file)) << d.LastLoad.message;
  // Even with both image flags on, nothing is counted and nothing is written to the folder.
  EXPECT_EQ(d.BindImageN, 0);
  EXPECT_TRUE(std::filesystem::is_empty(images.path()));
}

TEST(JwsRead, PreviewStopsAfterZMaxNTags) {
  JwsBuilder b(600);
  b.objects.line({}).line({}).line({});
  TempDir dir;
  const std::u16string path = Save(dir, "p.jws", b.build());
  // FilePrevIn reads at most zmax objects, yet keeps the header's n1 of 3.
  for (const int32_t zmax : {0, 2, 5}) {
    TJwsData d;
    ASSERT_TRUE(d.FilePrevIn(path, zmax)) << d.LastLoad.message;
    EXPECT_EQ(d.EntLineN, std::min(zmax, 3));
    EXPECT_EQ(d.Enthd.n1, 3);
  }
  TJwsData d;
  // FileHeaderIn reads the version and no objects.
  ASSERT_TRUE(d.FileHeaderIn(path));
  EXPECT_EQ(d.Enthd.jwVer, 600);
  EXPECT_EQ(d.EntLineN, 0);
  EXPECT_FALSE(d.FileIn(dir.folder() + u"missing.jws"));
}

// A part of an unknown version gets the version error from its first bytes
// alone, however large the file is.
TEST(JwsRead, FileInChecksTheHeaderBeforeHoldingTheFile) {
  JwsBuilder b(600);
  b.header.hd.jwVer = 229;
  TempDir dir;
  const std::u16string path = Save(dir, "big.jws", b.build());
  // The file is extended to 2^40 bytes without writing them, so the read must fail on the header
  // before taking in the whole file.
  ASSERT_EQ(::truncate((dir.path() / "big.jws").c_str(), off_t{1} << 40), 0);  // sparse
  TJwsData d;
  EXPECT_FALSE(d.FileIn(path));
  EXPECT_EQ(d.LastLoad.message, "JWS-Version Error");
  EXPECT_EQ(d.Enthd.jwVer, 229);
}

}  // namespace
}  // namespace zv
