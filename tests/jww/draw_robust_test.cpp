// Damaged and hostile drawings go through layer set-up, extent and drawing
// without harm (the sanitizers watch): numbers that are not finite or are
// huge in every field of every kind, nodes that scale to nothing or to
// infinity, groups beyond the table, and the fuzzing seeds of the reader.
#include "draw_fixture.h"

#include <filesystem>
#include <limits>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class DrawRobust : public DrawTrace {
 protected:
  // Layers, extent, then drawing at the fitted view and at a few others,
  // with and without display mode and skipping.
  void Exercise() {
    doc.SetGAttLayer();
    for (int g = 0; g < 16; ++g) att.SetAttrLayer(g * 16, 1);
    ZahyoMinX = ZahyoMinY = -200;
    ZahyoMaxX = ZahyoMaxY = 200;
    doc.GetMinMaxZahyo();
    for (double v : {ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY}) EXPECT_TRUE(std::isfinite(v));
    const double w = std::max(ZahyoMaxX - ZahyoMinX, 1e-12);
    const double h = std::max(ZahyoMaxY - ZahyoMinY, 1e-12);
    const double fit = std::min(100 / w, 100 / h) * 0.9;
    for (const double scale : {fit, 1.0, 1e-6, 1e6})
      for (const bool disp : {true, false})
        for (const bool cull : {true, false}) {
          SetView(ZahyoMinX, ZahyoMinY, scale, 100, 100);
          att.SetDisplayMode(disp);
          att.SetDispHojo(disp ? 1 : 0);
          doc.CullOutside = cull;
          Draw();
        }
  }
};

TEST_F(DrawRobust, NumbersThatAreNotFiniteOrHugeEverywhere) {
  for (const double bad : {kNaN, kInf, -kInf, 1e300, -1e300, 1e-300}) {
    JwwBuilder b(600);
    auto add = [&](JwwBuilder& to) {
      to.line(Line(bad, 0, 10, bad, Att(3, 2)));
      TEntJwwEnko a = Arc(bad, 5, bad, bad, bad, Att(3, 2));
      a.dHenpeiRitsu = bad;
      a.radKatamukiKaku = bad;
      to.arc(a).arc(Arc(5, 5, 3, bad, 1, Att(4, 12)));
      TEntJwwTen p = Point(bad, 1, Att(5, 100));
      p.dBairitsu = bad;
      p.radKaitenKaku = bad;
      p.nCode = 0xFFFFFFFFu;
      to.point(p);
      TEntJwwMoji t = Text(1, bad, u"%ss^u^w12・・", bad, Att(6, 1, 0, 40));
      t.dKankaku = bad;
      to.text(t).text(Text(bad, 1, u"^@BM%temp%x.png,1e308,-1e308,0,0,1,1e300", 5));
      TEntJwwSunpo d = Dim(Line(0, 0, bad, 1, Att(7, 1, 0, 99)), u"1");
      d.Moji.att.nPenWidth = 0xFFFF;
      d.bSxfMode = 1;
      d.Te1 = Point(bad, bad, Att(8, 100));
      to.dim(d);
      for (const uint8_t sty : {1, 101, 105, 106, 111, 250}) {
        TEntJwwSolid s = Rect(0, 0, bad, 10, Att(10, sty), 0xFFFFFFFF);
        s.DPoint3_y = sty == 106 ? 0.0 : bad;
        to.solid(s);
      }
    };
    add(b);
    b.insert(Ins(1, bad, 0, bad, bad, 0)).insert(Ins(1, 0, 0, 0, 1e300, 1e-300));
    b.insert(Ins(1, 0, 0, 0, 0, 0, Att(1, 0x40, 0, 0xFFFF)));
    b.beginDef(Def(1));
    add(b);
    b.endDef();
    Load(b);
    Exercise();
  }
}

TEST_F(DrawRobust, ReaderSeeds) {
  const fs::path dir = fs::path(ZV_TESTS_DIR) / ".." / "fuzz" / "corpus" / "jww_read";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no seeds at " << dir;
  size_t n = 0;
  for (const auto& f : fs::directory_iterator(dir)) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(FromPath(f.path()), bytes));
    doc.ReadFromMemory(bytes);  // a partial read is drawn as far as it went
    Exercise();
    ++n;
  }
  EXPECT_GT(n, 0u);
}

}  // namespace
}  // namespace zv::test
