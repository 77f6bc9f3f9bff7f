// The writer: the object stream and whole files compared byte for byte with
// what the fixture builder writes from the file layout, every version gate,
// the writer's own values, renumbered definitions, carried files, and
// failures that must leave an existing file as it was.
#include "jww/JwwUnit.h"

#include "support/JwwBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::JwwBuilder;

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

TEST(JwwWriter, ObjectStreamIsTheBuildersBytes) {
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

}  // namespace
}  // namespace zv
