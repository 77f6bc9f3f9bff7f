// Every drawing operation fed with odd numbers (NaN, infinities, huge and
// tiny values) and damaged line types: it ends, and nothing it hands to the
// canvas is not a number or infinite.
#include "graph_trace.h"
#include "platform/Files.h"
#include "platform/Images.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

namespace zv::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Answers every path, present or not, as a 3 × 2 bitmap, so image calls reach the canvas whatever
// the random numbers; px holds the 6 pixels that size needs.
class AnyImage final : public ImageDecoder {
 public:
  std::vector<uint32_t> px = std::vector<uint32_t>(6, 0xFF00FF00);
  std::optional<BitmapSize> ReadSize(std::u16string_view) override { return BitmapSize{3, 2}; }
  Bitmap Decode(std::u16string_view) override { return Bitmap{3, 2, px, nullptr}; }
};

TEST_F(GraphTrace, OddNumbersNeverReachTheCanvas) {
  const double odd[] = {0, -0.0, 1, -1, 0.5, 2, 7.5, 100, -250, 1e-14, 1e-300, 1e15, -1e15,
                        1e300, -1e300, kNaN, kInf, -kInf, 3.7, 360, 1e8};
  // Damaged line types: a NaN entry, NaN amplitude, 40 entries, a period
  // that does not match its entries, a negative period.
  att.jwvTyp[Typ_JwnoToIdx(32)].pa[1] = kNaN;
  att.jwvTyp[Typ_JwnoToIdx(33)].amp = kNaN;
  att.jwvTyp[Typ_JwnoToIdx(34)].seg = 40;
  // Type 35's entries sum to 2e-9 against a stored period of 1e6, so a walk by entries alone would
  // need 5e14 steps to cover one period.
  att.SetAttrTypseg(35, 2);
  att.SetAttrTyppat(35, std::vector<double>{1e-9, -1e-9});
  att.SetAttrTypamp(35, 5);
  att.jwvTyp[Typ_JwnoToIdx(35)].pit = 1e6;
  att.jwvTyp[Typ_JwnoToIdx(36)].pit = -5;
  const int32_t types[] = {1, 2, 9, 11, 15, 32, 33, 34, 35, 36, 40, 99};

  // The file is created so the path lookup finds it; its content is never read, since AnyImage
  // ignores the path.
  const TempDir dir;
  std::ofstream(dir.path() / "a.png") << "x";
  const std::u16string png = FromPath(dir.path() / "a.png");
  AnyImage images;
  SetImageDecoder(&images);

  // A fixed seed repeats the same sequence on every run, so a failing i can be replayed.
  std::mt19937 rng(5);
  // Two draws in three take a value from odd, one in three a uniform value in -200 to 200.
  auto v = [&] {
    return rng() % 3 ? odd[rng() % std::size(odd)] : std::uniform_real_distribution(-200.0, 200.0)(rng);
  };
  const double scales[] = {1e-6, 0.01, 1, 37, 1e6};
  std::uniform_real_distribution<double> view(-300.0, 100.0);
  for (int i = 0; i < 40000; ++i) {
    // A new random view every 2000 iterations cycles through the five scales, each used four times
    // over the 40000 iterations.
    if (i % 2000 == 0) SetView(view(rng), view(rng), scales[(i / 2000) % 5], 120, 90);
    const int32_t typ = types[rng() % std::size(types)];
    g.GLPenSet(rng() % 4, int32_t(rng() % 400), typ, v(), rng() % 2 ? 0xFF112233 : 0);
    // Only one iteration in seven resets the pattern phase, so most calls run with the phase left
    // by earlier ones.
    if (rng() % 7 == 0) g.GLSetDT();
    switch (rng() % 14) {
      case 0: g.GLLine(v(), v(), v(), v()); break;
      case 1: g.GLBox(v(), v(), v(), v()); break;
      case 2: g.GLBoxA(v(), v(), v(), v(), v()); break;
      case 3: g.GLEllipseArc(v(), v(), v(), v(), v(), v(), v()); break;
      case 4: g.GLEllipseArcBL(v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v()); break;
      case 5: g.GLSolidCircle(v(), v(), v()); break;
      case 6: g.GLSolidArc(101 + int32_t(rng() % 11), v(), v(), v(), v(), v(), v(), v(), v()); break;
      case 7:
        g.GLSolidArcBL(101 + int32_t(rng() % 11), v(), v(), v(), v(), v(), v(), v(), v(), v(), v(),
                       v(), v(), v(), v(), v());
        break;
      case 8: g.GLLineDT(0, typ, v(), v(), v(), v()); break;
      case 9: g.GLEllipseArcDT(0, typ, v(), v(), v(), v(), v(), v(), v()); break;
      case 10:
        g.GLEllipseArcBLDT(0, typ, v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v(), v());
        break;
      case 11:
        g.GLTenMarker(v(), v(), int32_t(rng() % 3), int32_t(rng() % 25) - 12, v(), v(), 0,
                      int32_t(rng() % 400), int32_t(rng() % 200) - 50, 0);
        break;
      case 12: g.GLImage(v(), v(), v(), v(), int32_t(rng() % 5), png); break;
      default: {
        const size_t n = rng() % 6;
        GPointBuf.clear();
        for (size_t k = 0; k < n; ++k) GPointBuf.push_back({v(), v()});
        // The count disagrees with the stored points by -1, 0 or +1, so an empty buffer can claim
        // -1 points and a full one a point more than it holds.
        GPointBufN = int32_t(n) + int32_t(rng() % 3) - 1;  // sometimes off by one
        rng() % 2 ? g.GLSolid() : g.GLPolyline();
        // Both are cleared again so no later call sees these points.
        GPointBuf.clear();
        GPointBufN = 0;
      }
    }
    // One iteration in five also draws a cropped, turned image with every argument random, on top
    // of the chosen operation.
    if (rng() % 5 == 0) g.GLImage2(v(), v(), v(), v(), v(), v(), v(), v(), png);
    // Each recorded call is checked: its points, the rectangles of bitmap, rect and ellipse calls,
    // its matrix and its stroke thickness; Dump lists the calls on failure.
    for (const TraceCall& c : canvas.Calls()) {
      for (const PointF& p : c.points) ASSERT_TRUE(IsFinite(p)) << i << "\n" << canvas.Dump();
      if (c.op == TraceOp::DrawBitmap || c.op == TraceOp::DrawRect || c.op == TraceOp::DrawEllipse) {
        ASSERT_TRUE(IsFinite(c.rect)) << i;
        ASSERT_TRUE(IsFinite(c.src)) << i;
      }
      ASSERT_TRUE(IsFinite(c.state.matrix)) << i;
      ASSERT_TRUE(std::isfinite(c.state.stroke.thickness)) << i;
    }
    canvas.Reset();
  }
  // Unset before images goes out of scope, so no later test reaches the destroyed decoder.
  SetImageDecoder(nullptr);
}

}  // namespace
}  // namespace zv::test
