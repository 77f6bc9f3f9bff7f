// The object stream: every object kind in the forms of each version band,
// class tags and the object map index, block definitions, cut streams and
// the preview reader.
#include "jww/JwwUnit.h"

#include "support/JwwBuilder.h"

#include <gtest/gtest.h>

#include <numbers>

namespace zv {
namespace {

using test::JwwBuilder;

// Every attribute field gets a nonzero value, so a field that is dropped or read from the wrong
// place shows in the record comparisons.
TEntJwwAttr Att(uint8_t style, uint16_t color, uint16_t width = 50) {
  return {.lGroup = 7, .nPenStyle = style, .nPenColor = color, .nPenWidth = width,
          .nLayer = 3, .nGLayer = 2, .sFlg = 0x20};
}

// Only start_x varies, and tests use it to tell lines apart.
TEntJwwLine Line(double x) { return {Att(2, 3), x, 2.5, 3.5, 4.5}; }

// Pen style 100 is the one style whose point keeps code, turn and scale. Other styles have them
// reset on reading.
TEntJwwTen Point(uint8_t style) {
  return {Att(style, 4), 1.5, 2.5, 1, 5, 0.25, 3.0};
}

TEntJwwMoji Text() {
  return {Att(1, 5), 1, 2, 3, 4, 20005, 2.5, 3.5, 0.5, 30, u"ＭＳ ゴシック", u"寸法 ^@BMx.png,1"};
}

// Every part of the dimension is filled and bSxfMode is 1, so versions before 420 show exactly
// what they lose.
TEntJwwSunpo Dim() {
  TEntJwwSunpo s{.att = Att(1, 6), .Sen = Line(1), .Moji = Text(), .bSxfMode = 1};
  s.Ho1 = Line(2);
  s.Ho2 = Line(3);
  s.Te1 = Point(1);
  s.Te2 = Point(100);
  s.Kt1 = Point(2);
  s.Kt2 = Point(100);
  return s;
}

// What the reader makes of a record written at version ver.
TEntJwwAttr AsRead(TEntJwwAttr a, int32_t ver) {
  // Before 351 the pen width is not stored and reads as 0.
  if (ver < 351) a.nPenWidth = 0;
  return a;
}
TEntJwwLine AsRead(TEntJwwLine e, int32_t ver) {
  e.att = AsRead(e.att, ver);
  return e;
}
TEntJwwTen AsRead(TEntJwwTen e, int32_t ver) {
  e.att = AsRead(e.att, ver);
  // Points of any style other than 100 read with code 0, turn 0 and scale 1.0.
  if (e.att.nPenStyle != 100) e.nCode = 0, e.radKaitenKaku = 0, e.dBairitsu = 1.0;
  return e;
}
TEntJwwMoji AsRead(TEntJwwMoji e, int32_t ver) {
  e.att = AsRead(e.att, ver);
  return e;
}
TEntJwwSunpo AsRead(TEntJwwSunpo e, int32_t ver) {
  e.att = AsRead(e.att, ver);
  e.Sen = AsRead(e.Sen, ver);
  e.Moji = AsRead(e.Moji, ver);
  // From 420 the extension lines and the four points are read as written. Earlier, bSxfMode is 0,
  // the lines are empty lines with the dimension's attribute, and the points are the same but with
  // pen style 0.
  if (ver >= 420) {
    e.Ho1 = AsRead(e.Ho1, ver), e.Ho2 = AsRead(e.Ho2, ver);
    for (TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) *t = AsRead(*t, ver);
    return e;
  }
  e.bSxfMode = 0;
  e.Ho1 = e.Ho2 = TEntJwwLine{e.att};
  e.Te1 = e.Te2 = e.Kt1 = e.Kt2 = TEntJwwTen{e.att};
  for (TEntJwwTen* t : {&e.Te1, &e.Te2, &e.Kt1, &e.Kt2}) t->att.nPenStyle = 0;
  return e;
}

TEST(JwwStream, EveryKindInEveryVersionBand) {
  const TEntJwwEnko arc{Att(1, 2), 1, 2, 3, 0.5, 1.5, 0.25, 0.75, 1};
  const TEntJwwSolid own{Att(1, 10), 1, 2, 3, 4, 5, 6, 7, 8, 0x00332211};
  const TEntJwwSolid pen{Att(1, 3), 1, 2, 3, 4, 5, 6, 7, 8, 0};
  const TEntJwwBlock ins{Att(1, 1), 10, 20, 2, 3, 0.5, 42};
  // The list includes both sides of the 350/351 and 419/420 edges.
  for (const int32_t ver : {220, 300, 350, 351, 419, 420, 700}) {
    SCOPED_TRACE(ver);
    JwwBuilder b(ver);
    b.line(Line(1)).arc(arc).point(Point(1)).point(Point(100)).text(Text()).dim(Dim());
    b.solid(own).solid(pen).insert(ins).line(Line(9));
    TJwwData d;
    ASSERT_TRUE(d.ReadFromMemory(b.build())) << d.LastLoad.message;
    // n1 counts the ten objects written at the top level.
    EXPECT_EQ(d.Enthd.n1, 10);
    ASSERT_EQ(d.EntLineN, 2);
    EXPECT_EQ(d.EntLine[0], AsRead(Line(1), ver));
    EXPECT_EQ(d.EntLine[1], AsRead(Line(9), ver));  // the sentinel after everything
    TEntJwwEnko arcRead = arc;
    arcRead.att = AsRead(arc.att, ver);
    EXPECT_EQ(d.EntEnko.at(0), arcRead);
    ASSERT_EQ(d.EntTenN, 2);
    EXPECT_EQ(d.EntTen[0], AsRead(Point(1), ver));
    EXPECT_EQ(d.EntTen[0].dBairitsu, 1.0);
    EXPECT_EQ(d.EntTen[1], AsRead(Point(100), ver));
    EXPECT_EQ(d.EntMoji.at(0), AsRead(Text(), ver));
    EXPECT_EQ(d.EntSunpo.at(0), AsRead(Dim(), ver));
    ASSERT_EQ(d.EntSolidN, 2);
    // Pen colour 10 keeps the area's own Color. The pen-coloured area reads 0.
    EXPECT_EQ(d.EntSolid[0].Color, 0x00332211u);
    EXPECT_EQ(d.EntSolid[1].Color, 0u);
    EXPECT_EQ(d.EntBlock.at(0).nNumber, 42u);
    // Each pair is a kind and the index within that kind, in file order. Lines are 1 and the
    // insertion 7, so the two points are {3, 0} and {3, 1}, and the final line is {1, 1}.
    const std::vector<TEntJwwNo> order = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0},
                                          {5, 0}, {6, 0}, {6, 1}, {7, 0}, {1, 1}};
    EXPECT_EQ(d.EntNo, order);
  }
}

TEST(JwwStream, SmallestStreamByteByByte) {
  test::ByteBuilder s;
  // Object count 1, then the new-class mark 0xFFFF, schema 0x1234, name length 8 and the name.
  s.u16(1).u16(0xFFFF).u16(0x1234).u16(8).raw("CDataSen");
  // The line record: attribute as u32 group, u8 style and five u16 fields, then four doubles. The
  // trailing u16 0 is the definition count.
  s.u32(1).u8(2).u16(3).u16(4).u16(5).u16(6).u16(7).f64(1).f64(2).f64(3).f64(4);
  s.u16(0);
  auto file = JwwBuilder(600).headerBytes();
  file.insert(file.end(), s.bytes().begin(), s.bytes().end());
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(file));
  ASSERT_EQ(d.EntLineN, 1);
  EXPECT_EQ(d.EntLine[0], (TEntJwwLine{{1, 2, 3, 4, 5, 6, 7}, 1, 2, 3, 4}));
  EXPECT_EQ(d.EntNo, (std::vector<TEntJwwNo>{{1, 0}}));
  EXPECT_EQ(d.Enthd.n1, 1);
}

TEST(JwwStream, ClassTagsAndTheObjectMapIndex) {
  const TEntJwwEnko arc{};
  JwwBuilder b(600);
  b.line(Line(1)).arc(arc);         // CDataSen 1, line 2, CDataEnko 3, arc 4
  // 0x8001 has the high bit set and refers to index 1, CDataSen. 0x8003 refers to CDataEnko.
  b.tag(0x8001).line(Line(2));      // 5
  b.tag(0x8003).arc(arc);           // 6
  // 0x8000 and 0x8005 refer to index 0 and to an object, and 0x1234 lacks the high bit. These
  // three are skipped and counted in skippedTags.
  b.emptyTag(0x8000).emptyTag(0x8005).emptyTag(0x1234);  // no class: skipped, not counted
  // The long form refers to index 1 through a 32-bit tag.
  b.bigTag(0x80000001).line(Line(3));
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build())) << d.LastLoad.message;
  EXPECT_EQ(d.EntLineN, 3);
  EXPECT_EQ(d.EntEnkoN, 2);
  EXPECT_EQ(d.EntLine[2].start_x, 3);
  EXPECT_EQ(d.LastLoad.skippedTags, 3);
  EXPECT_EQ(d.EntNo, (std::vector<TEntJwwNo>{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}}));

  // A second declaration of a class replaces the first: its old index names nothing.
  JwwBuilder r(600);
  // After the redeclaration CDataSen sits at index 3. The later 0x8001 names nothing and is
  // skipped, while 0x8003 reads a line.
  r.line(Line(1)).redeclare().line(Line(2));  // CDataSen 1, line 2, CDataSen 3, line 4
  r.emptyTag(0x8001).tag(0x8003).line(Line(3));
  ASSERT_TRUE(d.ReadFromMemory(r.build())) << d.LastLoad.message;
  EXPECT_EQ(d.EntLineN, 3);
  EXPECT_EQ(d.LastLoad.skippedTags, 1);
}

TEST(JwwStream, ClassIndicesBeyondTheShortForm) {
  JwwBuilder b(600);
  // The lines, their class and the earlier indices bring the arc class's index past 0x7FFF, which
  // is 32767.
  for (int i = 0; i < 32800; ++i) b.line(Line(i));
  b.arc({}).arc({});  // declared at an index above 0x7FFF, then referenced as FF 7F + uint32
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build())) << d.LastLoad.message;
  EXPECT_EQ(d.EntLineN, 32800);
  EXPECT_EQ(d.EntEnkoN, 2);
}

TEST(JwwStream, BlockDefinitions) {
  const TEntJwwBlockDef a{.att = Att(1, 1), .nNumber = 5, .bRefferd = 1, .dtime = 0x80000001,
                          .strName = u"扉"};
  // The tab in the name is dropped on reading, as checked further down.
  const TEntJwwBlockDef c{.att = Att(2, 2), .nNumber = 6, .dtime = 1234, .strName = u"窓\t"};
  JwwBuilder b(420);
  b.line(Line(1));
  b.beginDef(a).line(Line(2)).arc({}).text(Text()).endDef();  // line: class from the object list
  b.beginDef(c).arc({}).line(Line(3)).dim(Dim()).insert({.nNumber = 5}).endDef();  // arc: from def 1
  b.line(Line(4));  // objects after the definitions in the builder still go first in the file
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build())) << d.LastLoad.message;
  EXPECT_EQ(d.EntLineN, 2);
  ASSERT_EQ(d.EntBlockDefN, 2);
  // n2 holds the number of definitions read.
  EXPECT_EQ(d.Enthd.n2, 2);
  const TEntJwwBlockDef& d0 = d.EntBlockDef[0];
  EXPECT_EQ(d0.dtime, 1u);  // 8 bytes consumed, dtime becomes the position
  EXPECT_EQ(d0.nNumber, 5u);
  EXPECT_EQ(d0.bRefferd, 1u);
  EXPECT_EQ(d0.strName, u"扉");
  EXPECT_EQ(d0.N, 3);
  EXPECT_EQ(d0.mLineN, 1);
  EXPECT_EQ(d0.mEnkoN, 1);
  EXPECT_EQ(d0.mMoji.at(0), Text());
  // The text member is kind 4 in the member map.
  EXPECT_EQ(d0.mNo, (std::vector<TEntJwwNo>{{1, 0}, {2, 0}, {4, 0}}));
  const TEntJwwBlockDef& d1 = d.EntBlockDef[1];
  EXPECT_EQ(d1.dtime, 1234u);
  EXPECT_EQ(d1.strName, u"窓");
  EXPECT_EQ(d1.mLine.at(0), Line(3));
  // A member dimension at 420 keeps its extension lines and points.
  EXPECT_EQ(d1.mSunpo.at(0), AsRead(Dim(), 420));
  EXPECT_EQ(d1.mBlockN, 1);
  EXPECT_EQ(d1.mNo.size(), 4u);
}

TEST(JwwStream, DefinitionCountZeroAndBadMemberClass) {
  JwwBuilder none(600);
  none.line(Line(1));
  TJwwData d;
  ASSERT_TRUE(d.ReadFromMemory(none.build()));
  EXPECT_EQ(d.EntBlockDefN, 0);
  EXPECT_EQ(d.Enthd.n2, 0);

  // "CDataList" names no object class: a member declaring it ends the load.
  JwwBuilder bad(600);
  test::ByteBuilder decl;
  // A declaration: 0xFFFF, schema 0, length 9 and the name.
  decl.u16(0xFFFF).u16(0).u16(9).raw("CDataList");
  bad.line(Line(1)).beginDef({.nNumber = 1}, 1).raw(decl.take()).endDef();
  EXPECT_FALSE(d.ReadFromMemory(bad.build()));
  EXPECT_EQ(d.LastLoad.message, "File I/O Error");
  // The line before the definition and the definition itself both stay after the failed load.
  EXPECT_EQ(d.EntLineN, 1);
  EXPECT_EQ(d.EntBlockDefN, 1);
}

TEST(JwwStream, UnknownOrOverlongClassNameEndsTheLoad) {
  for (const uint16_t len : {uint16_t{8}, uint16_t{2048}}) {
    test::ByteBuilder s;
    // An unknown 8-byte name and a 2048-byte name. The 100 padding bytes below make sure the load
    // fails on the name itself, not on running out of bytes.
    s.u16(2).u16(0xFFFF).u16(0).u16(len).raw(len == 8 ? "CDataXyz" : std::string(len, 'C'));
    auto file = JwwBuilder(600).headerBytes();
    file.insert(file.end(), s.bytes().begin(), s.bytes().end());
    file.resize(file.size() + 100);
    TJwwData d;
    EXPECT_FALSE(d.ReadFromMemory(file));
    EXPECT_EQ(d.LastLoad.message, "File I/O Error");
  }
  // A name is compared up to its first 0 byte.
  test::ByteBuilder s;
  // The name is stored in 12 bytes but matches CDataSen. The 47 zero bytes form a whole line
  // record, and the final u16 0 is the definition count.
  s.u16(1).u16(0xFFFF).u16(0).u16(12).raw(std::string("CDataSen\0abc", 12)).fill(47, 0).u16(0);
  auto file = JwwBuilder(600).headerBytes();
  file.insert(file.end(), s.bytes().begin(), s.bytes().end());
  TJwwData d;
  EXPECT_TRUE(d.ReadFromMemory(file));
  EXPECT_EQ(d.EntLineN, 1);
}

// A file that ends inside an object drops that object and keeps the ones before.
TEST(JwwStream, CutInsideAnObjectDropsIt) {
  JwwBuilder b(600);
  b.line(Line(1)).text(Text());
  const auto file = b.build();
  const size_t header = b.headerBytes().size();
  // 2 bytes of count, 14 of declaration (0xFFFF, schema, length and 8 name bytes), then a 47-byte
  // line: 4 + 1 + 5 × 2 + 4 × 8.
  const size_t textStart = header + 2 + 14 + 47;  // count, CDataSen declaration, line
  // 15 is the CDataMoji declaration (6 + 9), so the cuts fall 30 and 86 bytes into the text, and 3
  // bytes before the end.
  for (const size_t cut : {textStart + 15 + 30, textStart + 15 + 83 + 3, file.size() - 3}) {
    SCOPED_TRACE(cut);
    TJwwData d;
    EXPECT_FALSE(d.ReadFromMemory(std::span(file).first(cut)));
    EXPECT_EQ(d.LastLoad.message, "File I/O Error");
    EXPECT_EQ(d.EntLineN, 1);
    EXPECT_EQ(d.EntMojiN, 0);
    EXPECT_EQ(d.LastLoad.droppedObjects, 1);
    // The dropped object's slot in the map is left as {0, 0}.
    EXPECT_EQ(d.EntNo, (std::vector<TEntJwwNo>{{1, 0}, {0, 0}}));
    EXPECT_EQ(d.EntBlockDefN, 0);
  }
  // The stream's last object cut short: nothing follows it, yet the load fails.
  JwwBuilder last(600);
  last.line(Line(1)).beginDef({.nNumber = 1}).line(Line(2)).endDef();
  const auto lastFile = last.build();
  TJwwData cutLast;
  // Removing the last byte cuts into the definition's member line, which ends the stream.
  EXPECT_FALSE(cutLast.ReadFromMemory(std::span(lastFile).first(lastFile.size() - 1)));
  EXPECT_EQ(cutLast.LastLoad.message, "File I/O Error");
  EXPECT_EQ(cutLast.EntBlockDef.at(0).mLineN, 0);

  TJwwData d;  // right after the header: the object count is missing
  EXPECT_FALSE(d.ReadFromMemory(std::span(file).first(header)));
  EXPECT_EQ(d.LastLoad.message, "File I/O Error");
  // Tables are ready even though the stream never starts.
  EXPECT_TRUE(d.TablesReady);
}

TEST(JwwStream, PreviewStopsAfterZMaxNTags) {
  JwwBuilder b(600);
  b.line(Line(1)).arc({}).line(Line(2));
  b.beginDef({.nNumber = 1}).line(Line(3)).line(Line(4)).endDef();
  const auto file = b.build();
  // Each top-level object and each member counts once toward zmax. At 4 the fourth counted object
  // is the definition's first member, and the definition is kept with it. n1 stays 3 because the
  // count is read before the reader stops.
  const struct {
    int32_t zmax, lines, arcs, defs, members;
  } cases[] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {3, 2, 1, 0, 0}, {4, 2, 1, 1, 1}, {9, 2, 1, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zmax);
    TJwwData d;
    ASSERT_TRUE(d.ReadPreviewFromMemory(file, c.zmax)) << d.LastLoad.message;
    EXPECT_EQ(d.Enthd.n1, 3);
    EXPECT_EQ(d.EntLineN, c.lines);
    EXPECT_EQ(d.EntEnkoN, c.arcs);
    EXPECT_EQ(d.EntBlockDefN, c.defs);
    EXPECT_EQ(d.Enthd.n2, c.defs);
    if (c.defs) {
      EXPECT_EQ(d.EntBlockDef[0].mLineN, c.members);
    }
  }
}

}  // namespace
}  // namespace zv
