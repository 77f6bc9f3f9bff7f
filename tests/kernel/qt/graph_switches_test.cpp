// The speed switches (state elision, batching, culling) must not change a
// pixel or a result: one scene, many views, everything on against off.
#include "graph_pixels.h"

#include <algorithm>
#include <numbers>
#include <random>

namespace zv::test {
namespace {

// Draws 600 shapes of nine kinds from a fixed seed and returns each call's result in order, so two
// runs with different switches can be compared pixel for pixel and result for result.
std::vector<int32_t> DrawScene(TGraph& g) {
  std::mt19937 rng(11);
  // Positions of ±120 reach beyond every view tested, and lengths from 0.05 give shapes far below
  // a pixel.
  std::uniform_real_distribution<double> pos(-120, 120), len(0.05, 60), unit(0, 1);
  const int32_t types[] = {1, 2, 5, 9, 11, 14, 33, 37, 45};
  const int32_t kinds[] = {101, 105, 106, 111};
  const double zfs[] = {0, 5, 100, 3};
  std::vector<int32_t> results;
  g.GLSetDT();
  for (int i = 0; i < 600; ++i) {
    const double x = pos(rng), y = pos(rng), r = len(rng), a = unit(rng) * 6.3;
    const int32_t typ = types[i % 9], lay = i % 3, pen = 1 + i % 9;
    // Every 17th shape passes the 0xFF00AA00 override; the others pass 0 and take their pen's
    // colour.
    g.GLPenSet(lay, pen, typ, unit(rng) * 0.8, i % 17 == 0 ? 0xFF00AA00 : 0);
    // Resets the dash phase so that no shape continues the previous one's pattern.
    g.GLSetDT();
    switch (i % 9) {
      case 0: results.push_back(g.GLLineDT(lay, typ, x, y, x + r * std::cos(a), y + r * std::sin(a))); break;
      case 1: results.push_back(g.GLEllipseArcDT(lay, typ, x, y, r, unit(rng) + 0.2, a, a, 4 * unit(rng) - 2)); break;
      case 2:
        results.push_back(g.GLEllipseArcBLDT(lay, typ, x, y, r, 0.7, a, 0, 3, x * 0.1, 2, 0.9, -0.3, 0.4, 1.1, 1));
        break;
      case 3:
        results.push_back(g.GLSolidArc(kinds[i % 4], x, y, r, 0.6, a, 0.5, 2, i % 4 == 1 ? r / 2 : zfs[i % 4]));
        break;
      case 4:
        results.push_back(g.GLSolidArcBL(kinds[i % 4], x, y, r, 0.6, a, 0.5, 2, r / 3, 5, -5, 1, 0.2, 0, 1, 1));
        break;
      case 5: results.push_back(g.GLTenMarker(x, y, i % 5 == 0, i % 19 - 7, a, unit(rng) * 3, lay, pen, 0, 0)); break;
      case 6: results.push_back(g.GLSolidCircle(x, y, r / 4)); break;
      case 7: results.push_back(g.GLEllipse(x, y, r, 0.5, a)); break;
      default:
        GPointBuf = {{x, y}, {x + r, y}, {x + r / 2, y + r}};
        GPointBufN = 3;
        results.push_back(g.GLSolid());
        // The buffer is emptied so that no later call sees the triangle.
        GPointBuf.clear();
        GPointBufN = 0;
    }
  }
  return results;
}

class GraphSwitches : public GraphPixels {
 protected:
  std::pair<QImage, std::vector<int32_t>> Draw(double minX, double minY, double scale, bool on) {
    // The three canvas options and the four TGraph switches are all turned on or all off together.
    MakeLayer(160, 120, minX, minY, scale, {on, on, on});
    g->CullShapes = on;
    g->CacheCurves = on;
    g->QuickChains = on;
    g->SkipSamePen = on;
    std::vector<int32_t> results = DrawScene(*g);
    // Ends the scene before the copy so that batched drawing is in img.
    canvas->EndScene();
    return {img.copy(), results};
  }
};

TEST_F(GraphSwitches, ChangeNeitherPixelsNorResults) {
  const double views[][3] = {{-80, -60, 1}, {-20, -10, 3}, {30, 40, 10}, {-200, -150, 0.4},
                             {-5, -5, 40}};
  for (const auto& v : views) {
    const auto on = Draw(v[0], v[1], v[2], true);
    const auto off = Draw(v[0], v[1], v[2], false);
    EXPECT_EQ(on.first, off.first) << v[2];
    EXPECT_EQ(on.second, off.second) << v[2];
    // Some ink must show and at least ten shapes must fall outside, so both paths run in every
    // view.
    EXPECT_LT(Count(QRect(0, 0, 160, 120), kWhite), 160 * 120) << v[2];
    EXPECT_GE(std::count(on.second.begin(), on.second.end(), GLOutside), 10) << v[2];  // the scene reaches beyond the view
  }
}

}  // namespace
}  // namespace zv::test
