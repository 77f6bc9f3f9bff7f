// The writer: the object stream and whole files compared byte for byte with
// what the fixture builder writes from the file layout, every version gate,
// the writer's own values, renumbered definitions, carried files, and
// failures that must leave an existing file as it was.
#include "jww/JwwUnit.h"

#include "kernel/Func_.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "support/JwwBuilder.h"
#include "support/JwwCompare.h"
#include "support/JwwPlan.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::JwwBuilder;
using test::JwwHeaderFields;

TEntJwwAttr Att(uint8_t style, uint16_t color, uint16_t width = 50) {
  return {.lGroup = 7, .nPenStyle = style, .nPenColor = color, .nPenWidth = width,
          .nLayer = 3, .nGLayer = 2, .sFlg = 0x20};
}

TEntJwwLine Line(double x, uint8_t style = 2) { return {Att(style, 3), x, 2.5, 3.5, 4.5}; }

TEntJwwTen Point(uint8_t style, uint32_t kariten = 0) {
  return {Att(style, 4), 1.5, 2.5, kariten, 5, 0.25, 3.0};
}

TEntJwwMoji Text(std::u16string s = u"寸法 ^@BMx.png,1") {
  return {Att(1, 5), 1, 2, 3, 4, 20005, 2.5, 3.5, 0.5, 30, u"ＭＳ ゴシック", std::move(s)};
}

TEntJwwSunpo Dim(uint16_t sxf) {
  TEntJwwSunpo s{.att = Att(1, 6), .Sen = Line(1), .Moji = Text(u"1,234.5"), .bSxfMode = sxf};
  s.Ho1 = Line(2);
  s.Ho2 = Line(3);
  s.Te1 = Point(1);
  s.Te2 = Point(100);
  s.Kt1 = Point(1, 1);
  s.Kt2 = Point(100, 1);
  return s;
}

TEntJwwBlock Insert(uint32_t number, double x = 10) {
  return {Att(1, 1), x, 20, 1.5, 2.5, 0.5, number};
}

TEntJwwBlockDef Def(uint32_t number, std::u16string name) {
  TEntJwwBlockDef d;
  d.att = Att(1, 1);
  d.nNumber = number;
  d.bRefferd = 1;
  d.dtime = 0x12345;
  d.strName = std::move(name);
  return d;
}

// Every object kind, both forms of points, filled areas and dimensions, an
// image text, and two definitions (one inserted from the other), all with
// values the writer keeps as they are.
void EveryKind(JwwBuilder& b) {
  b.line(Line(1)).arc({Att(1, 2), 1, 2, 3, 0.5, 1.5, 0.25, 0.75, 1});
  b.point(Point(1)).point(Point(100)).text(Text()).text(Text(u"^@BM%temp%pic.png,20,10"));
  b.dim(Dim(1)).dim(Dim(0));
  b.solid({Att(1, 10), 1, 2, 3, 4, 5, 6, 7, 8, 0x00332211});
  b.solid({Att(101, 3), 1, 2, 3, 4, 5, 6, 7, 8, 0});
  b.insert(Insert(0));
  b.beginDef(Def(0, u"外側")).line(Line(5)).insert(Insert(1)).text(Text()).dim(Dim(1)).endDef();
  b.beginDef(Def(1, u"inner")).point(Point(100)).solid({Att(1, 10), 1, 2, 3, 4, 5, 6, 7, 8, 7})
      .arc({Att(5, 2), 1, 2, 3, 0.5, 1.5, 0.25, 0.75, 0}).endDef();
}

// The writer defaults as the program sets them at start-up.
class JwwWriter : public ::testing::Test {
 protected:
  void SetUp() override { JWW_def_init(); }
};

// Reads file with its carried files unpacked into dir.
bool Read(TJwwData& d, const std::vector<uint8_t>& file, const test::TempDir& dir) {
  d.BindImageFolder = dir.folder();
  d.BindImageExp = true;
  return d.ReadFromMemory(file);
}

std::vector<uint8_t> Written(TJwwData& d, int32_t ver) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(d.WriteToMemory(out, ver)) << d.LastSave.message;
  return out;
}

// Writes d at ver and reads it back (carried files listed, not unpacked).
TJwwData Reread(TJwwData& d, int32_t ver) {
  TJwwData r;
  r.BindImageExr = true;
  EXPECT_TRUE(r.ReadFromMemory(Written(d, ver))) << r.LastLoad.message;
  return r;
}

// Header fields with values of their own that the writer writes as held:
// pens within their ranges, pen 0 printed white, the dpi word in the form of
// the version, SXF pens above 16 printed in their screen colour, usable SXF
// line types.
void WriterReady(JwwHeaderFields& h, int32_t ver) {
  test::FillDistinct(h, ver);
  for (auto& p : h.col) {
    p.anPenWidth = 1 + p.anPenWidth % 16;
    p.anPrtPenWidth = 1 + p.anPrtPenWidth % 500;
    p.adPrtTenHankei = 0.25;
  }
  h.col[0].aPrtPenColor = 0xFFFFFF;
  if (ver < 600) h.hd.nPrtDpi = 0;
  for (int i = 17; i < 257; ++i) h.colS[i].aPrtPenColor = h.colS[i].aPenColor;
  for (int i = 17; i < 33; ++i) h.ltpS[i].anUDLTypeSegment = 2 + 2 * (i % 4);
}

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// What reading back a drawing written at ver gives for its header and
// tables: the values the writer puts in itself.
TJwwData AsWritten(const TJwwData& d, int32_t ver) {
  TJwwData w = d;
  TEntJwwHeader& h = w.Enthd;
  if (ver <= 420 && h.nMaxDrawWid < -101) {
    h.nMaxDrawWid = -101;
    h.nMaxDrawWidBak = -100;
  }
  const int64_t word = h.nPrtDispOnlyNonDraw + (ver >= 600 ? 10 * int64_t{std::max(h.nPrtDpi, 1)} : 0);
  h.nPrtDpi = Wrap(word) / 10;
  h.nPrtDispOnlyNonDraw = Wrap(word) % 10;
  for (auto& l : w.EntLay) l.aStrLayName = KTrimC(l.aStrLayName);
  for (auto& g : w.EntLgrp) g.aStrGLayName = KTrimC(g.aStrGLayName);
  for (size_t i = 0; i < w.EntCol.size(); ++i) {
    TEntJwwColorNo& p = w.EntCol[i];
    auto colour = [](int32_t c) { return c < 0 || c > 0xFFFFFF ? 0 : c; };
    p.aPenColor = colour(p.aPenColor);
    p.aPrtPenColor = i == 0 ? 0xFFFFFF : colour(p.aPrtPenColor);
    p.anPenWidth = std::clamp(p.anPenWidth, 1, 16);
    p.anPrtPenWidth = std::clamp(p.anPrtPenWidth, 1, 500);
    p.adPrtTenHankei = std::clamp(p.adPrtTenHankei, 0.1, 10.0);
  }
  if (ver < 420) {
    w.EntColS = {};
    w.EntLtpS = {};
    return w;
  }
  auto name = [](const std::u16string& s, const char* prefix, int i) {
    const std::u16string t = KTrimC(s);
    if (!KTrim(t).empty()) return t;
    const std::string n = prefix + std::to_string(i);
    return std::u16string(n.begin(), n.end());
  };
  for (int i = 0; i < 257; ++i) {
    TEntJwwColorExNo& p = w.EntColS[i];
    p.astrUDColorName = name(p.astrUDColorName, "Color_", i);
    if (i > 16) p.aPrtPenColor = p.aPenColor;
  }
  for (int i = 0; i < 33; ++i) {
    TEntJwwLineTypeExNo& t = w.EntLtpS[i];
    const int32_t seg = t.anUDLTypeSegment;
    if (i > 16 && seg != 2 && seg != 4 && seg != 6 && seg != 8) {
      t.alLType = static_cast<int32_t>(0xC3C3C3C3u);
      t.anTokushuSenUintDot = 8, t.anTokushuSenPich = 1, t.anPrtTokushuSenPich = 8;
      t.astrUDLTypeName = name(u"", "LType_", i);
      t.anUDLTypeSegment = 2;
      t.aadUDLTypePitch = {0, 1.0, 1.0};
      continue;
    }
    if (t.alLType == 0) t.alLType = -1;
    t.astrUDLTypeName = name(t.astrUDLTypeName, "LType_", i);
  }
  return w;
}

const std::vector<uint8_t> kPic = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};

TEST_F(JwwWriter, ObjectStreamIsTheBuildersBytes) {
  for (int32_t ver : {220, 300, 350, 351, 419, 420, 600, 700}) {
    SCOPED_TRACE(ver);
    JwwBuilder b(ver);
    EveryKind(b);
    TJwwData d;
    ASSERT_TRUE(d.ReadFromMemory(b.build())) << d.LastLoad.message;
    TJwwOutput out;
    ASSERT_TRUE(d.WriteObjectStream(out, ver, ver, TJwwTextPolicy::Jww, 0)) << d.LastSave.message;
    EXPECT_EQ(out.Bytes(), b.stream());
  }
}

// Counts and class indexes beyond the short forms: 70002 objects, the arc
// class declared at map index 70002 and referenced in the long form.
TEST_F(JwwWriter, LongCountsAndClassIndexes) {
  JwwBuilder b(700);
  for (int i = 0; i < 70000; ++i) b.line(Line(i));
  b.arc({Att(1, 2), 1, 2, 3, 0.5, 1.5, 0.25, 0.75, 1}).arc({Att(1, 2), 4, 5, 6, 0.5, 1.5, 0.25, 0.75, 0});
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  TJwwOutput out;
  ASSERT_TRUE(d.WriteObjectStream(out, 700, 700, TJwwTextPolicy::Jww, 0));
  const auto want = b.stream();
  EXPECT_EQ(out.Bytes(), want);
  const std::vector<uint8_t> bigTag = {0xFF, 0x7F, 0x72, 0x11, 0x01, 0x80};  // 0x7FFF, 0x80011172
  EXPECT_NE(std::search(want.begin(), want.end(), bigTag.begin(), bigTag.end()), want.end());
}

// Every version gate: a drawing whose header fields all differ, written at
// the version it was read from, is byte for byte what the builder makes.
TEST_F(JwwWriter, WholeFileIsTheBuildersBytesAtEveryGate) {
  for (int32_t ver : {220, 222, 223, 224, 225, 229, 230, 231, 299, 300, 350, 351, 419, 420, 421,
                      600, 700}) {
    SCOPED_TRACE(ver);
    JwwBuilder b(ver);
    b.gapByte = 0;
    WriterReady(b.header, ver);
    EveryKind(b);
    b.carried(u"pic.png", kPic);
    const auto file = b.build();
    test::TempDir dir;
    TJwwData d;
    ASSERT_TRUE(Read(d, file, dir)) << d.LastLoad.message;
    EXPECT_EQ(Written(d, ver), file);
  }
}

// A 700 drawing written at each gate and read back: what each gate adds is
// there from that version on and keeps its default below it.
TEST_F(JwwWriter, WhatEachGateAddsReadsBack) {
  JwwBuilder b(700);
  WriterReady(b.header, 700);
  EveryKind(b);
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  const TEntJwwHeader& h = d.Enthd;
  for (int32_t ver : {220, 222, 223, 224, 225, 229, 230, 231, 299, 300, 350, 351, 419, 420, 421,
                      600, 700}) {
    SCOPED_TRACE(ver);
    const TJwwData r = Reread(d, ver);
    const TEntJwwHeader& g = r.Enthd;
    EXPECT_EQ(g.jwVer, ver);
    EXPECT_EQ(g.lnDrawTime, ver >= 223 ? h.lnDrawTime : 0);
    EXPECT_EQ(g.dSenNagasaSnpou, ver >= 225 ? h.dSenNagasaSnpou : 0);
    EXPECT_EQ(g.SolidColor, ver >= 230 ? h.SolidColor : 0);
    EXPECT_EQ(g.dZoomJumpBairitsu[4], h.dZoomJumpBairitsu[4]);
    EXPECT_EQ(g.dZoomJumpBairitsu[5], ver > 230 ? h.dZoomJumpBairitsu[5] : 1.0);
    EXPECT_EQ(g.nZoomJumpGLay[1], ver > 230 ? h.nZoomJumpGLay[1] : -1);
    EXPECT_EQ(g.nMojiBG, ver > 230 ? h.nMojiBG : 0);
    EXPECT_EQ(g.dTenkuuZuLevel, ver >= 300 ? h.dTenkuuZuLevel : 0);
    EXPECT_EQ(g.nPrtDpi, ver >= 600 ? h.nPrtDpi : 0);
    EXPECT_EQ(r.EntColS[3].aPenColor, ver >= 420 ? d.EntColS[3].aPenColor : 0);
    EXPECT_EQ(r.EntLine[0].att.nPenWidth, ver >= 351 ? 50 : 0);
    // Below 420 the SXF dimension (one at top level, one in a definition)
    // is followed by its two lines and four points.
    const int32_t sxf = ver < 420 ? 1 : 0;
    EXPECT_EQ(r.EntSunpoN, 2);
    EXPECT_EQ(r.EntLineN, 1 + 2 * sxf);
    EXPECT_EQ(r.EntTenN, 2 + 4 * sxf);
    EXPECT_EQ(r.EntBlockDef[0].mLineN, 1 + 2 * sxf);
    EXPECT_EQ(r.EntBlockTreeN, d.EntBlockTreeN);
  }
}

// From 700 to 400: SXF line types and colours mapped, the dimension
// followed by its parts as lines and points, the two Kt points temporary.
TEST_F(JwwWriter, DowngradeMapsSxfValuesAndExpandsDimensions) {
  JwwBuilder b(700);
  b.line(Line(1, 33)).line(Line(2, 50)).arc({Att(44, 116), 1, 2, 3, 0.5, 1.5, 0.25, 0.75, 1});
  b.dim(Dim(1)).dim(Dim(1));
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  d.EntLine[0].att.nPenColor = 105;
  d.EntLine[1].att.nPenColor = 200;

  auto as = [](TEntJwwLine l, uint8_t style, uint16_t col) {
    l.att.nPenStyle = style, l.att.nPenColor = col;
    return l;
  };
  const TEntJwwSunpo dim = Dim(1);
  TEntJwwTen kt1 = dim.Kt1, kt2 = dim.Kt2;
  JwwBuilder want(400);
  want.line(as(Line(1), 3, 4)).line(as(Line(2), 1, 1)).arc({Att(17, 2), 1, 2, 3, 0.5, 1.5, 0.25, 0.75, 1});
  for (int i = 0; i < 2; ++i) {
    want.dim(dim).line(dim.Ho1).line(dim.Ho2).point(dim.Te1).point(dim.Te2);
    want.point({kt1.att, kt1.start_x, kt1.start_y, 1, kt1.nCode, kt1.radKaitenKaku, kt1.dBairitsu});
    want.point({kt2.att, kt2.start_x, kt2.start_y, 1, kt2.nCode, kt2.radKaitenKaku, kt2.dBairitsu});
  }
  TJwwOutput out;
  ASSERT_TRUE(d.WriteObjectStream(out, 400, 700, TJwwTextPolicy::Jww, 0));
  EXPECT_EQ(out.Bytes(), want.stream());
  const TJwwData r = Reread(d, 400);
  EXPECT_EQ(r.Enthd.n1, 5 + 12);
  EXPECT_EQ(r.EntTen[2].bKariten, 1u);
}

// A drawing read from a version before 420 has no SXF parts to expand.
TEST_F(JwwWriter, NoExpansionOfDrawingsReadBelow420) {
  JwwBuilder b(419);
  b.dim(Dim(1));
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  d.EntSunpo[0].bSxfMode = 1;
  EXPECT_EQ(Reread(d, 400).Enthd.n1, 1);
  EXPECT_EQ(Reread(d, 420).Enthd.n1, 1);
}

// Values the writer puts into the header itself, each written and read
// back.
TEST_F(JwwWriter, HeaderValuesOfTheWriter) {
  struct Case {
    const char* name;
    int32_t ver;
    std::function<void(TJwwData&)> set;
    std::function<void(const TJwwData&)> check;
  };
  const Case cases[] = {
      {"width below -101 up to 420", 420, [](TJwwData& d) { d.Enthd.nMaxDrawWid = -250; },
       [](const TJwwData& r) { EXPECT_EQ(r.Enthd.nMaxDrawWid, -101); }},
      {"width below -101 from 421", 421, [](TJwwData& d) { d.Enthd.nMaxDrawWid = -250; },
       [](const TJwwData& r) { EXPECT_EQ(r.Enthd.nMaxDrawWid, -250); }},
      {"printer word from 600", 600,
       [](TJwwData& d) { d.Enthd.nPrtDpi = 0, d.Enthd.nPrtDispOnlyNonDraw = 1; },
       [](const TJwwData& r) { EXPECT_EQ(r.Enthd.nPrtDpi * 10 + r.Enthd.nPrtDispOnlyNonDraw, 11); }},
      {"printer word below 600", 599,
       [](TJwwData& d) { d.Enthd.nPrtDpi = 300, d.Enthd.nPrtDispOnlyNonDraw = 1; },
       [](const TJwwData& r) { EXPECT_EQ(r.Enthd.nPrtDpi * 10 + r.Enthd.nPrtDispOnlyNonDraw, 1); }},
      {"pens", 300,
       [](TJwwData& d) {
         d.EntCol[1] = {-5, 0, 0x1000000, 0, 0.05};
         d.EntCol[2] = {0x123456, 20, 0x654321, 501, 12.5};
         d.EntCol[0].aPrtPenColor = 0x123;
       },
       [](const TJwwData& r) {
         EXPECT_EQ(r.EntCol[1], (TEntJwwColorNo{0, 1, 0, 1, 0.1}));
         EXPECT_EQ(r.EntCol[2], (TEntJwwColorNo{0x123456, 16, 0x654321, 500, 10.0}));
         EXPECT_EQ(r.EntCol[0].aPrtPenColor, 0xFFFFFF);
       }},
      {"SXF pen names and print colours", 700,
       [](TJwwData& d) {
         d.EntColS[20] = {0x111, 2, u" \u3000", 0x222, 3, 0.5};
         d.EntColS[5] = {0x333, 2, u"", 0x444, 3, 0.5};
         d.EntColS[6].astrUDColorName = u"赤";
       },
       [](const TJwwData& r) {
         EXPECT_EQ(r.EntColS[20], (TEntJwwColorExNo{0x111, 2, u"Color_20", 0x111, 3, 0.5}));
         EXPECT_EQ(r.EntColS[5], (TEntJwwColorExNo{0x333, 2, u"Color_5", 0x444, 3, 0.5}));
         EXPECT_EQ(r.EntColS[6].astrUDColorName, u"赤");
       }},
      {"SXF line types", 700,
       [](TJwwData& d) {
         d.EntLtpS[17].anUDLTypeSegment = 3;
         d.EntLtpS[16] = {0x0F0F, 4, 2, 6, u"mine", 3, {0, 1, 2, 3}};
         d.EntLtpS[18] = {0, 4, 2, 6, u"", 4, {0, 1, 2, 3, 4}};
       },
       [](const TJwwData& r) {
         EXPECT_EQ(r.EntLtpS[17], (TEntJwwLineTypeExNo{static_cast<int32_t>(0xC3C3C3C3u), 8, 1, 8,
                                                        u"LType_17", 2, {0, 1.0, 1.0}}));
         EXPECT_EQ(r.EntLtpS[16], (TEntJwwLineTypeExNo{0x0F0F, 4, 2, 6, u"mine", 3, {0, 1, 2, 3}}));
         EXPECT_EQ(r.EntLtpS[18], (TEntJwwLineTypeExNo{-1, 4, 2, 6, u"LType_18", 4, {0, 1, 2, 3, 4}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJwwData d;
    c.set(d);
    c.check(Reread(d, c.ver));
  }
}

// An empty drawing: the header, two zero counts, and from 700 on a zero
// carried-file count (sizes worked out from the header rows).
TEST_F(JwwWriter, EmptyDrawing) {
  const struct {
    int32_t ver;
    size_t size;
  } cases[] = {{220, 4037 + 4}, {231, 4321 + 4}, {419, 4337 + 4}, {420, 16552 + 4}, {700, 16552 + 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ver);
    TJwwData d;
    const auto file = Written(d, c.ver);
    ASSERT_EQ(file.size(), c.size);
    const std::vector<uint8_t> zeros(c.ver >= 700 ? 8 : 4, 0);
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), file.end() - static_cast<ptrdiff_t>(zeros.size())));
    EXPECT_TRUE(std::all_of(file.begin() + 2389, file.begin() + 2445, [](uint8_t v) { return v == 0x20; }));
    TJwwData r;
    EXPECT_TRUE(r.ReadFromMemory(file));
  }
}

// Attribute blocks and bodies as written: ranges, the marker fields of a
// point and the own colour of a filled area decided on the written style
// and colour, a dimension text's width word kept.
TEST_F(JwwWriter, AttributeBlocksAndBodies) {
  TJwwData d;
  TEntJwwLine l = Line(1);
  l.att.nLayer = 16, l.att.nGLayer = 20, l.att.nPenWidth = 30001;
  d.EntLine = {l};
  d.EntTen = {Point(7), Point(100), Point(0)};
  d.EntMoji = {Text()};
  d.EntMoji[0].att.nPenStyle = 0, d.EntMoji[0].att.nPenColor = 0;
  TEntJwwSunpo dim = Dim(0);
  dim.att.nPenWidth = 30001;
  dim.Moji.att.nPenWidth = 0x8042;
  d.EntSunpo = {dim};
  d.EntSolid = {{Att(1, 10), 1, 2, 3, 4, 5, 6, 7, 8, 0x00332211}, {Att(1, 11), 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  d.EntNo = {{JwwLine, 0}, {JwwTen, 0}, {JwwTen, 1}, {JwwTen, 2}, {JwwMoji, 0},
             {JwwSunpo, 0}, {JwwSolid, 0}, {JwwSolid, 1}};
  d.EntLineN = 1, d.EntTenN = 3, d.EntMojiN = 1, d.EntSunpoN = 1, d.EntSolidN = 2;
  const TJwwData r = Reread(d, 700);
  EXPECT_EQ(r.EntLine[0].att, (TEntJwwAttr{7, 2, 3, 0, 0, 0, 0x20}));
  EXPECT_EQ(r.EntTen[0], (TEntJwwTen{Att(1, 4), 1.5, 2.5, 0, 0, 0, 1.0}));
  EXPECT_EQ(r.EntTen[1], Point(100));
  EXPECT_EQ(r.EntTen[2].att.nPenStyle, 1);
  EXPECT_EQ(r.EntMoji[0].att.nPenStyle, 1);
  EXPECT_EQ(r.EntMoji[0].att.nPenColor, 1);
  EXPECT_EQ(r.EntSunpo[0].att.nPenWidth, 0);
  EXPECT_EQ(r.EntSunpo[0].Moji.att.nPenWidth, 0x8042);
  EXPECT_EQ(r.EntSolid[0].Color, 0x00332211u);
  EXPECT_EQ(r.EntSolid[1].att.nPenColor, 1);
  EXPECT_EQ(r.EntSolid[1].Color, 0u);
}

// Plain texts under the two policies, the option bits and text references.
TEST_F(JwwWriter, TextPoliciesOptionsAndReferences) {
  RefList = {{u"%%A", u"first"}, {u"%%A", u"second"}};
  RefListN = 2;
  struct Case {
    TJwwTextPolicy policy;
    int32_t options;
    int32_t mojRef;
    std::u16string text, plain, dim;
  };
  const auto jww = TJwwTextPolicy::Jww, jws = TJwwTextPolicy::Jws;
  const Case cases[] = {
      {jww, 9, 0, u"^@BM%temp%dir/pic.jpg,100,50", u"^@BMpic.jpg,100,50", u"^@BM%temp%dir/pic.jpg,100,50"},
      {jww, 8, 0, u"^@BM%temp%dir/pic.jpg,100,50", u"^@BMdir/pic.jpg,100,50", u"^@BM%temp%dir/pic.jpg,100,50"},
      {jww, 1, 0, u"^@BM%temp%dir/pic.jpg,100,50", u"^@BMpic.jpg,100,50", u"^@BM%temp%dir/pic.jpg,100,50"},
      {jww, 1, 0, u"^@BM%temp%pic.jpg,100,50", u"^@BM%temp%pic.jpg,100,50", u"^@BM%temp%pic.jpg,100,50"},
      {jww, 1, 0, u"^@BMdir/pic.jpg", u"^@BMdir/pic.jpg", u"^@BMdir/pic.jpg"},
      {jww, 0, 0, u"a^mb\tc", u"abc", u"abc"},
      {jww, 0, 1, u"%%A", u"first", u"first"},
      {jww, 0, 1, u"%%a", u"%%a", u"%%a"},
      {jww, 0, 1, u"x%%A", u"x%%A", u"x%%A"},
      {jww, 0, 0, u"%%A", u"%%A", u"%%A"},
      {jws, 0, 1, u"%%A", u"%%A", u"first"},
      {jws, 0, 0, u"^@BM%temp%dir/pic.jpg,1,2", u"^@BMdir/pic.jpg,1,2", u"^@BM%temp%dir/pic.jpg,1,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    JWW_MojRefOn = c.mojRef;
    TJwwData d;
    d.EntMoji = {Text(c.text)};
    TEntJwwSunpo dim = Dim(0);
    dim.Moji.str = c.text;
    d.EntSunpo = {dim};
    d.EntNo = {{JwwMoji, 0}, {JwwSunpo, 0}};
    d.EntMojiN = d.EntSunpoN = 1;
    TJwwOutput out;
    ASSERT_TRUE(d.WriteObjectStream(out, 700, 700, c.policy, c.options));
    JwwBuilder want(700);
    want.text(Text(c.plain));
    dim.Moji.str = c.dim;
    want.dim(dim);
    EXPECT_EQ(out.Bytes(), want.stream());
  }
  JWW_MojRefOn = 0;
  RefList.clear();
  RefListN = 0;
}

TEST_F(JwwWriter, SetFileOutOption) {
  TJwwData d;
  for (const auto& [n, want] : {std::pair{9, 9}, {15, 15}, {0, 0}, {16, 0}, {-1, 0}}) {
    d.SetFileOutOption(3);
    d.SetFileOutOption(n);
    EXPECT_EQ(d.FileOutOpt, want) << n;
  }
}

// Only the reached definitions are written, numbered 0, 1, ... in list
// order; an insertion of a missing definition still shows none.
TEST_F(JwwWriter, ReachedDefinitionsRenumbered) {
  JwwBuilder b(700);
  b.insert(Insert(20)).insert(Insert(99)).insert(Insert(30));
  b.beginDef(Def(10, u"unused")).line(Line(1)).endDef();
  b.beginDef(Def(20, u"used")).insert(Insert(40)).insert(Insert(10 + 1)).endDef();
  b.beginDef(Def(30, u"also")).endDef();
  b.beginDef(Def(40, u"nested")).line(Line(2)).endDef();
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  d.EntBlockDef[1].dtime = 0x80000005u;
  EXPECT_EQ(d.ChangeBlockNo(20), 0u);
  EXPECT_EQ(d.ChangeBlockNo(30), 1u);
  EXPECT_EQ(d.ChangeBlockNo(40), 2u);
  EXPECT_EQ(d.ChangeBlockNo(10), 3u);
  EXPECT_EQ(d.ChangeBlockNo(99), 3u);
  const TJwwData r = Reread(d, 700);
  EXPECT_EQ(d.LastSave.unreachedDefs, 1);  // "unused"
  ASSERT_EQ(r.EntBlockDefN, 3);
  EXPECT_EQ(r.EntBlockDef[0].strName, u"used");
  EXPECT_EQ(r.EntBlockDef[0].dtime, 5u);
  EXPECT_EQ(r.EntBlockDef[2].nNumber, 2u);
  EXPECT_EQ(r.EntBlock[0].nNumber, 0u);
  EXPECT_EQ(r.EntBlock[1].nNumber, 3u);
  EXPECT_EQ(r.EntBlockDef[0].mBlock[1].nNumber, 3u);
  EXPECT_EQ(r.EntBlockTreeN, d.EntBlockTreeN);
  for (int i = 0; i < r.EntBlockTreeN; ++i) EXPECT_EQ(r.EntBlockTree[i].name, d.EntBlockTree[i].name);
  EXPECT_EQ(test::Lines(test::CompareObjects(d, r)), "");
}

// Read, written at the version read, read again: equal field by field but
// for what the writer puts in itself; written again: the same bytes.
TEST_F(JwwWriter, RoundTrips) {
  struct Source {
    std::string name;
    std::function<std::vector<uint8_t>()> file;
  };
  std::vector<Source> sources = {
      {"plan", [] { JwwBuilder b(test::kPlanVersion); test::BuildPlan(b, 3000, 7, kPic); return b.build(); }},
      {"deep", [] { JwwBuilder b(test::kPlanVersion); test::BuildDeep(b, 3000, 7, 6); return b.build(); }},
  };
  for (int32_t ver : {220, 351, 420, 700}) {
    sources.push_back({"every kind " + std::to_string(ver), [ver] {
                         JwwBuilder b(ver);
                         test::FillDistinct(b.header, ver);
                         EveryKind(b);
                         b.insert(Insert(77));  // a definition that does not exist
                         b.carried(u"pic.png", kPic).carried(u"unused.png", kPic);
                         return b.build();
                       }});
  }
  const fs::path sample = fs::path(ZV_FIXTURES_DIR) / "jww" / "sample.jww";
  if (fs::exists(sample)) {
    sources.push_back({"sample.jww", [sample] {
                         std::vector<uint8_t> v;
                         ReadFileBytes(FromPath(sample), v);
                         return v;
                       }});
  }
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    test::TempDir dir1, dir2;
    TJwwData d;
    ASSERT_TRUE(Read(d, s.file(), dir1)) << d.LastLoad.message;
    const int32_t ver = d.Enthd.jwVer;
    const auto once = Written(d, ver);
    TJwwData r;
    ASSERT_TRUE(Read(r, once, dir2)) << r.LastLoad.message;
    EXPECT_EQ(test::Lines(test::CompareJww(AsWritten(d, ver), r)), "");
    EXPECT_EQ(Written(r, ver), once);
  }
}

// A file of several output chunks holds exactly the bytes written into
// memory, the carried photo included.
TEST_F(JwwWriter, FileOutOfSeveralChunksHoldsTheBytesInMemory) {
  JwwBuilder b(700);
  test::BuildPlan(b, 40000, 7, kPic);
  test::TempDir images, dir;
  TJwwData d;
  ASSERT_TRUE(Read(d, b.build(), images)) << d.LastLoad.message;
  const auto bytes = Written(d, 700);
  ASSERT_GT(bytes.size(), 2 * TSafeFileWriter::kBufferSize + 1000);
  const fs::path target = dir.path() / "plan.jww";
  ASSERT_TRUE(d.FileOut(FromPath(target), 700)) << d.LastSave.message;
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadFileBytes(FromPath(target), file));
  EXPECT_TRUE(file == bytes);
}

// From 700 on the files that image texts name (in the drawing or in any
// definition) are carried, as far as the image folder holds them under a
// plain name; with both extraction switches off none is.
TEST_F(JwwWriter, CarriedFiles) {
  JwwBuilder b(700);
  b.text(Text(u"^@BM%temp%a.png,1,1")).text(Text(u"^@BM%temp%,1,1")).text(Text(u"^@BM%temp%gone.png,1,1"));
  b.text(Text(u"^@BM%temp%../up.png,1,1")).text(Text(u"^@BM%temp%a.png"));
  b.beginDef(Def(5, u"not inserted")).text(Text(u"^@BM%temp%b.png,2,2")).endDef();
  b.carried(u"z.png", {9}).carried(u"A.PNG.gz", {1, 2, 3}).carried(u"b.png", {4, 5});
  b.carried(u"gone.png", {6}).carried(u"../up.png", {7}).carried(u"a.png", {8});
  const auto file = b.build();
  test::TempDir dir;
  TJwwData d;
  ASSERT_TRUE(Read(d, file, dir));
  fs::remove(dir.path() / "gone.png");
  // "../up.png" would reach a file outside the image folder.
  fs::create_directory(dir.path() / "images");
  for (const char* f : {"z.png", "A.PNG.gz", "b.png", "a.png"}) fs::rename(dir.path() / f, dir.path() / "images" / f);
  std::ofstream(dir.path() / "up.png") << "outside";
  d.BindImageFolder = dir.folder() + u"images/";
  const TJwwData r = Reread(d, 700);
  ASSERT_EQ(r.BindImageN, 2);
  EXPECT_EQ(r.BindImage[0], (TBindImageType{u"A.PNG.gz", 3, false}));
  EXPECT_EQ(r.BindImage[1], (TBindImageType{u"b.png", 2, false}));
  std::vector<bool> exf;
  for (const auto& e : d.BindImage) exf.push_back(e.exf);
  EXPECT_EQ(exf, (std::vector<bool>{false, true, true, false, false, false}));
  TJwwData back;
  test::TempDir dir2;
  ASSERT_TRUE(Read(back, Written(d, 700), dir2));
  std::vector<uint8_t> content;
  ASSERT_TRUE(ReadFileBytes(FromPath(dir2.path() / "b.png"), content));
  EXPECT_EQ(content, (std::vector<uint8_t>{4, 5}));

  d.BindImageExp = d.BindImageExr = false;
  EXPECT_EQ(Reread(d, 700).BindImageN, 0);
  EXPECT_FALSE(d.BindImage[1].exf);
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every failure leaves an existing target byte for byte as it was and no
// temporary file behind, and is reported as a failure.
TEST_F(JwwWriter, FailuresLeaveTheTargetAsItWas) {
  JwwBuilder b(700);
  EveryKind(b);
  TJwwData good;
  ASSERT_TRUE(good.ReadFromMemory(b.build()));
  const size_t size = Written(good, 700).size();
  struct Case {
    const char* name;
    std::function<void(TJwwData&, TFileFaults&, int32_t&)> set;
    std::string message;
  };
  std::vector<Case> cases = {
      {"write at the first byte", [](TJwwData&, TFileFaults& f, int32_t&) { f.failWriteAtByte = 0; }, "File I/O Error"},
      {"write in the middle", [size](TJwwData&, TFileFaults& f, int32_t&) { f.failWriteAtByte = int64_t(size / 2); }, "File I/O Error"},
      {"flush", [](TJwwData&, TFileFaults& f, int32_t&) { f.failFlush = true; }, "File I/O Error"},
      {"close", [](TJwwData&, TFileFaults& f, int32_t&) { f.failClose = true; }, "File I/O Error"},
      {"rename", [](TJwwData&, TFileFaults& f, int32_t&) { f.failRename = true; }, "File I/O Error"},
      {"unencodable text", [](TJwwData& d, TFileFaults&, int32_t&) { d.EntMoji[0].str = u"\U0001F600"; },
       "Text not representable in Shift-JIS"},
      {"replacement character", [](TJwwData& d, TFileFaults&, int32_t&) { d.EntBlockDef[0].strName = u"a\uFFFD"; },
       "Text not representable in Shift-JIS"},
      {"too long a string", [](TJwwData& d, TFileFaults&, int32_t&) { d.EntLay[3].aStrLayName.assign(65536, u'a'); },
       "Text longer than 65535 bytes"},
      {"version 219", [](TJwwData&, TFileFaults&, int32_t& v) { v = 219; }, "JWW-Version Error"},
      {"version 701", [](TJwwData&, TFileFaults&, int32_t& v) { v = 701; }, "JWW-Version Error"},
  };
  // A carried file that an image text names, in folder.
  auto carried = [](std::u16string folder, std::u16string name) {
    return [folder, name](TJwwData& d, TFileFaults&, int32_t&) {
      d.BindImageFolder = folder;
      d.BindImage = {{name, 0, false}};
      d.BindImageN = 1;
      d.BindImageExr = true;
      d.EntMoji[0].str = u"^@BM%temp%" + name + u",1,1";
    };
  };
  // Carried files that exist but cannot be read whole: a symbolic link (never
  // followed), a pipe (never waited on), and a kernel attribute file that
  // states 4096 bytes and holds a few.
  test::TempDir images;
  fs::create_symlink("elsewhere.png", images.path() / "link.png");
  ASSERT_EQ(::mkfifo((images.path() / "pipe.png").c_str(), 0600), 0);
  cases.push_back({"carried file through a link", carried(images.folder(), u"link.png"),
                   std::string("Cannot open carried file: link.png (") + std::strerror(ELOOP) + ")"});
  cases.push_back({"carried file that is a pipe", carried(images.folder(), u"pipe.png"),
                   "Carried file is no regular file of at most 2 GiB: pipe.png"});
  // One the drawing held bytes for and the folder lacks, where every chosen
  // file must be written: the file or its whole folder gone.
  auto mustWrite = [&](std::u16string folder) {
    return [set = carried(folder, u"gone.png")](TJwwData& d, TFileFaults& f, int32_t& v) {
      set(d, f, v);
      d.BindImage[0].Fsize = 5;
      d.BindImageMustWrite = true;
    };
  };
  const std::string gone =
      std::string("Cannot open carried file: gone.png (") + std::strerror(ENOENT) + ")";
  cases.push_back({"carried file that must be written, gone", mustWrite(images.folder()), gone});
  cases.push_back({"carried file that must be written, its folder gone",
                   mustWrite(images.folder() + u"gone/"), gone});
  const std::u16string sys = u"/sys/kernel/mm/transparent_hugepage/";
  if (fs::exists(ToPath(sys + u"enabled"))) {
    cases.push_back({"carried file shorter than its size", carried(sys, u"enabled"),
                     "Carried file shorter than its size: enabled"});
  }
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path target = dir.path() / "target.jww";
    std::ofstream(target, std::ios::binary).write("old", 3);
    TJwwData d = good;
    int32_t ver = 700;
    c.set(d, FileFaults, ver);
    EXPECT_FALSE(d.FileOut(FromPath(target), ver));
    FileFaults = TFileFaults{};
    EXPECT_EQ(d.LastSave.message, c.message);
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadFileBytes(FromPath(target), now));
    EXPECT_EQ(now, old);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"target.jww"});
  }
  // A folder that does not exist: nothing to create the file in.
  TJwwData none = good;
  EXPECT_FALSE(none.FileOut(u"/nonexistent-folder/t.jww", 700));
  EXPECT_EQ(none.LastSave.message, "Cannot create file");
  // The string of 65535 bytes still fits.
  TJwwData d = good;
  d.EntLay[3].aStrLayName.assign(65535, u'a');
  test::TempDir dir;
  ASSERT_TRUE(d.FileOut(FromPath(dir.path() / "t.jww"), 700)) << d.LastSave.message;
  TJwwData r;
  ASSERT_TRUE(r.FileIn(FromPath(dir.path() / "t.jww")));
  EXPECT_EQ(r.EntLay[3].aStrLayName.size(), 65535u);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"t.jww"});
}

}  // namespace
}  // namespace zv
