// A JWS drawing's layers, extent and drawing: every layer normal with the
// reciprocal of its group's scale, the extent started at the base point, and
// the red base-point circle after everything else.
#include "../jww/draw_fixture.h"

#include "formats/JwsUnit.h"
#include "support/JwsBuilder.h"

#include <array>
#include <cmath>
#include <limits>

namespace zv::test {
namespace {

// Extreme scales fed to the layer set-up: each must fall back to layer scale 1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// SetGAttLayer sets all 256 layers of the shared attribute to state 1 and default names, and gives
// each layer the reciprocal of its group's adScale. A scale of 2 gives 0.5. A scale of 0,
// infinity, NaN, a negative value or 1e-320 (whose reciprocal overflows to infinity) gives 1.
TEST(JwsLayers, EveryLayerNormalWithItsGroupScale) {
  const struct {
    double adScale, layerScale;
  } cases[] = {{1, 1.0}, {2, 0.5}, {0, 1.0}, {kInf, 1.0}, {kNaN, 1.0}, {-4, 1.0}, {1e-320, 1.0}};
  JwsBuilder b(700);
  for (size_t g = 0; g < std::size(cases); ++g) b.header.scales[g] = cases[g].adScale;
  TJwsData d;
  ASSERT_TRUE(d.ReadFromMemory(b.build()));
  // A document that was never read must still set every layer, with scale 1 throughout.
  TJwsData never;
  ScopedAtt scoped;
  TgraAttribute fresh;
  fresh.SetDefaultLayer();
  for (const TJwsData* doc : {&d, &never}) {
    scoped.att.SetAttrLayer(17, 3, 9.0, u"g", u"l");  // replaced by the set-up
    doc->SetGAttLayer();
    for (int32_t n = 0; n < 256; ++n) {
      SCOPED_TRACE(n);
      // There are sixteen layers per group, so layer 37 is in group 2.
      const size_t g = n / 16;
      // The other groups have scale 1 in the file; the unread document none.
      const double want = doc == &d && g < std::size(cases) ? cases[g].layerScale : 1.0;
      EXPECT_EQ(scoped.att.GetAttrLayerScale(n), want);
      EXPECT_EQ(scoped.att.GetAttrLayerState(n), 1);
      EXPECT_EQ(scoped.att.GetAttrLayerGName(n), fresh.GetAttrLayerGName(n));
      EXPECT_EQ(scoped.att.GetAttrLayerName(n), fresh.GetAttrLayerName(n));
    }
  }
}

using Box = std::array<double, 4>;

// The global extent is seeded with ±200 first, so a case that adds nothing shows those values
// untouched.
Box Extent(const JwsBuilder& b) {
  TJwsData d;
  EXPECT_TRUE(d.ReadFromMemory(b.build())) << d.LastLoad.message;
  ZahyoMinX = -200;
  ZahyoMinY = -200;
  ZahyoMaxX = 200;
  ZahyoMaxY = 200;
  d.GetMinMaxZahyo();
  return {ZahyoMinX, ZahyoMinY, ZahyoMaxX, ZahyoMaxY};
}

// The objects span 0..100 by 0..50: the plain line reaches (60, 50), and the member line moved to
// (40, 0) ends at (100, 10). A finite base point widens this box and a NaN one is ignored. With no
// objects the base point alone is the box, unless it is infinite.
TEST(JwsExtent, StartsAtTheBasePoint) {
  const struct {
    const char* what;
    double bx, by;
    bool withObjects;
    Box box;
  } cases[] = {
      {"empty: the base point alone", 10, 20, false, {10, 20, 10, 20}},
      {"base point outside the objects", -10, 300, true, {-10, 0, 100, 300}},
      {"base point inside", 50, 10, true, {0, 0, 100, 50}},
      {"base point not a number", kNaN, 5, true, {0, 0, 100, 50}},
      {"empty, base point infinite: unchanged", kInf, 0, false, {-200, -200, 200, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JwsBuilder b(600);
    b.header.hd.BasePoint_x = c.bx;
    b.header.hd.BasePoint_y = c.by;
    if (c.withObjects) {
      b.objects.line(Line(0, 0, 60, 50));
      // A member reached through an insertion at (40, 0).
      b.objects.insert(Ins(1, 40, 0));
      b.objects.beginDef(Def(1)).line(Line(0, 0, 60, 10)).endDef();
    }
    EXPECT_EQ(Extent(b), c.box);
  }
}

class JwsDrawTrace : public DrawTrace {
 protected:
  TJwsData jws;

  // Reads the part, clears the trace canvas, draws everything and returns only the drawing calls.
  std::vector<TraceCall> DrawJws(const JwsBuilder& b) {
    EXPECT_TRUE(jws.ReadFromMemory(b.build()));
    canvas.Reset();
    jws.GLDrawALL();
    return canvas.Drawings();
  }
};

// The marker: a closed polyline of radius 5 pixels around the base point,
// red and 2 pixels wide, whatever the scale and the one-colour mode.
void ExpectMarker(const TraceCall& c, double px, double py) {
  EXPECT_EQ(c.op, TraceOp::DrawPolyline);
  EXPECT_EQ(c.state.stroke.color, 0xFFFF0000u);
  EXPECT_EQ(c.state.stroke.thickness, 2.0f);
  ASSERT_GE(c.points.size(), 8u);
  // Every point lies within 0.01 of the 5-pixel radius, so the shape is a circle however many
  // points beyond eight it has.
  for (const PointF& p : c.points) EXPECT_NEAR(std::hypot(p.x - px, p.y - py), 5.0, 0.01);
}

TEST_F(JwsDrawTrace, EmptyDrawingDrawsTheMarkerAlone) {
  JwsBuilder b(230);
  b.header.hd.BasePoint_x = 10;
  b.header.hd.BasePoint_y = 20;
  // In this view the base point (10, 20) scales by 4 to (40, 80). The y axis is flipped against
  // the 100-pixel height, so the marker centre is pixel (40, 20).
  SetView(0.0, 0.0, 4.0, 100.0, 100.0);
  // Green one-colour mode still leaves the marker red.
  att.SetAll1Color(true, 0xFF00FF00);
  const auto calls = DrawJws(b);
  ASSERT_EQ(calls.size(), 1u) << canvas.Dump();
  ExpectMarker(calls[0], 40, 100 - 80);

  // With base-point display off, the marker, which is the only call here, disappears.
  att.SetDispKijun(0);
  EXPECT_TRUE(DrawJws(b).empty());
}

// The draw order is the line, then the inserted member, then the marker: pen 3, then pen 4. The
// member's y of 10, moved by the insertion's 30, lands at 40, which is pixel 100 - 40.
TEST_F(JwsDrawTrace, MarkerComesAfterTheDrawingAndItsMembers) {
  JwsBuilder b(700);
  b.header.hd.BasePoint_x = 50;
  b.header.hd.BasePoint_y = 50;
  b.objects.line(Line(10, 10, 90, 10, Att(3)));
  b.objects.insert(Ins(1, 0, 30));
  b.objects.beginDef(Def(1)).line(Line(10, 10, 90, 10, Att(4))).endDef();
  const auto calls = DrawJws(b);
  ASSERT_EQ(calls.size(), 3u) << canvas.Dump();
  EXPECT_EQ(ColorOf(calls[0]), PenColor(3));
  EXPECT_EQ(ColorOf(calls[1]), PenColor(4));
  EXPECT_EQ(calls[1].points[0].y, 100 - 40);
  ExpectMarker(calls[2], 50, 50);
}

}  // namespace
}  // namespace zv::test
