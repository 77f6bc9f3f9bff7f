// Skipping objects and block-tree nodes outside the view changes nothing:
// random drawings of every kind, drawn at many views with the skipping on
// and off, give the same drawing calls in the same state, leaving aside
// calls that lie wholly off the canvas (dots at far centres, glyphs of runs
// that start outside), which colour no pixel.
#include "draw_fixture.h"

#include <numbers>
#include <random>

namespace zv::test {
namespace {

constexpr double kPi = std::numbers::pi;

// The same call in the same state; the font counts for texts only.
bool SameCall(const TraceCall& a, const TraceCall& b) {
  // Compares every recorded field of the two calls. The font is checked only for FillText calls;
  // for any other op, differing fonts still count as the same call.
  return a.op == b.op && a.points == b.points && a.rect == b.rect && a.src == b.src &&
         a.values == b.values && a.text == b.text && a.brush == b.brush &&
         a.state.stroke == b.state.stroke && a.state.fill == b.state.fill &&
         (a.op != TraceOp::FillText || a.state.font == b.state.font) &&
         a.state.matrix == b.state.matrix;
}

// Whether a call's geometry, widened by its stroke, reaches the w × h canvas.
bool OnCanvas(const TraceCall& c, double w, double h) {
  // Starts from the call's own points. For the text, rectangle, ellipse and bitmap ops, the four
  // corners of the rect, mapped through the state matrix, are appended to them.
  std::vector<PointF> pts = c.points;
  if (c.op == TraceOp::FillText || c.op == TraceOp::DrawRect || c.op == TraceOp::DrawEllipse ||
      c.op == TraceOp::DrawBitmap)
    for (const float x : {c.rect.left, c.rect.right})
      for (const float y : {c.rect.top, c.rect.bottom}) pts.push_back(c.state.matrix.Map({x, y}));
  // A DrawArc with exactly two points is read as a centre and radii and replaced by its box.
  // Centre (50, 50) with radii (10, 5) gives (40, 45)-(60, 55).
  if (c.op == TraceOp::DrawArc && pts.size() == 2) {  // centre and radii
    const PointF m = pts[0], r = pts[1];
    pts = {{m.x - r.x, m.y - r.y}, {m.x + r.x, m.y + r.y}};
  }
  // A call without geometry cannot be bounded, so it is kept.
  if (pts.empty()) return true;
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const PointF& p : pts) {
    x0 = std::min<double>(x0, p.x);
    x1 = std::max<double>(x1, p.x);
    y0 = std::min<double>(y0, p.y);
    y1 = std::max<double>(y1, p.y);
  }
  // The margin is the stroke width plus 2. With a thickness of 1, m is 3: a box ending at x = -3
  // counts as on the canvas, one ending at -3.1 does not.
  const double m = c.state.stroke.thickness + 2.0;
  return x1 >= -m && x0 <= w + m && y1 >= -m && y0 <= h + m;
}

// One line per call for the failure message: the points, rect corner, text, stroke, fill and font.
std::string Describe(const TraceCall& c) {
  std::string s = TraceOpName(c.op);
  for (const PointF& p : c.points) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  s += " rect " + std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + " " +
       ToUtf8(c.text) + " stroke " + std::to_string(c.state.stroke.color) + "/" +
       std::to_string(c.state.stroke.thickness) + " fill " + std::to_string(c.state.fill.color) +
       " font " + std::to_string(c.state.font.size) + " " + ToUtf8(c.state.font.family);
  return s;
}

class RandomDrawing {
 public:
  // The same seed always builds the same drawing, so a failing seed can be rerun.
  explicit RandomDrawing(uint32_t seed) : rng_(seed) {}

  JwwBuilder Build() {
    // Groups get scales 1 to 16 and are all shown. Every seventh layer (0, 7, 14, …) is stored as
    // display only; the rest are normal.
    JwwBuilder b(600);
    for (int g = 0; g < 16; ++g) {
      b.header.lgrp[g].adScale = 1 + g;
      b.header.lgrp[g].anGLay = 2;
    }
    for (int n = 0; n < 256; ++n) b.header.lay[n].aanLay = n % 7 == 0 ? 1 : 2;
    for (int i = 0; i < 60; ++i) Add(b);
    // Twelve top-level insertions of definitions 1 to 4, each with a random turn and a random
    // signed scale on each axis. A negative scale mirrors the insertion.
    for (int i = 0; i < 12; ++i)
      b.insert(Ins(1 + Int(0, 3), U(-200, 200), U(-200, 200), U(-kPi, kPi), Sign() * U(0.2, 3),
                   Sign() * U(0.2, 3), Att(1, Int(0, 1) ? 0x41 : 1)));
    // Definition n inserts definition n + 1 at half scale. The chain ends at 4, so the block tree
    // nests up to four deep.
    for (uint32_t n = 1; n <= 4; ++n) {
      b.beginDef(Def(n));
      for (int i = 0; i < 15; ++i) Add(b);
      if (n < 4) b.insert(Ins(n + 1, U(-50, 50), U(-50, 50), U(-kPi, kPi), 0.5, 0.5));
      b.endDef();
    }
    return b;
  }

 private:
  double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  double Sign() { return Int(0, 1) ? 1.0 : -1.0; }
  // Pen 1 to 8. Line type 1 three times in four, otherwise 2 to 9. Layer and group 0 to 15. Pen
  // width 0 half the time, otherwise 1 to 300.
  TEntJwwAttr A() {
    TEntJwwAttr a = Att(static_cast<uint16_t>(Int(1, 8)),
                        static_cast<uint8_t>(Int(0, 3) == 0 ? Int(2, 9) : 1),
                        static_cast<uint16_t>(Int(0, 15)), static_cast<uint16_t>(Int(0, 15)));
    a.nPenWidth = static_cast<uint16_t>(Int(0, 1) ? 0 : Int(1, 300));
    return a;
  }
  TEntJwwMoji RandomText() {
    static const std::u16string texts[] = {u"AB",     u"文字列",      u"%ss",  u"ABC･",
                                           u"^!A^$3B", u"ABCDEF^2", u"・・x", u"^@BMno,3"};
    TEntJwwMoji t = Text(U(-300, 300), U(-300, 300), texts[Int(0, 7)], U(0.5, 20), A());
    // The end point is placed at a random angle and length, independent of the character size.
    const double a = U(0, 2 * kPi), len = U(0, 40);
    t.end_x = t.start_x + len * std::cos(a);
    t.end_y = t.start_y + len * std::sin(a);
    // One text in five gets sFlg 0x20, and one in five a negative width.
    if (Int(0, 4) == 0) t.att.sFlg = 0x20;
    if (Int(0, 4) == 0) t.dSizeX = -t.dSizeX;
    t.dKankaku = U(0, 3);
    return t;
  }
  void Add(JwwBuilder& b) {
    const double x = U(-300, 300), y = U(-300, 300);
    switch (Int(0, 6)) {
      case 0: b.line(Line(x, y, x + U(-80, 80), y + U(-80, 80), A())); break;
      case 1: {
        // One arc in six has a radius below 0.5. One in four has a sweep of 0, which makes a full
        // circle.
        TEntJwwEnko e = Arc(x, y, Int(0, 5) == 0 ? U(0.001, 0.5) : U(1, 60), U(-7, 7),
                            Int(0, 3) == 0 ? 0.0 : U(-7, 7), A());
        e.dHenpeiRitsu = U(0.2, 2);
        e.radKatamukiKaku = U(-kPi, kPi);
        b.arc(e);
        break;
      }
      case 2: {
        TEntJwwTen p = Point(x, y, A());
        if (Int(0, 1)) {
          p.att.nPenStyle = 100;
          // Negative codes wrap to large unsigned values.
          p.nCode = static_cast<uint32_t>(Int(-7, 11));
          p.dBairitsu = U(0.5, 5);
          p.radKaitenKaku = U(0, 6);
        }
        p.bKariten = Int(0, 5) == 0;
        b.point(p);
        break;
      }
      case 3: b.text(RandomText()); break;
      case 4: {
        TEntJwwSunpo d = Dim(Line(x, y, x + U(-60, 60), y + U(-60, 60), A()), u"12.5");
        d.Moji = RandomText();
        d.Moji.att.nPenWidth = Int(0, 1) ? 0x2 : 0;
        // Half the dimensions carry SXF mode with two auxiliary lines and two points 10 units
        // below.
        if (Int(0, 1)) {
          d.bSxfMode = 1;
          d.Ho1 = Line(x, y, x, y - 10, A());
          d.Ho2 = Line(x + 5, y, x + 5, y - 10, A());
          d.Te1 = Point(x, y - 10, A());
          d.Te2 = Point(x + 5, y - 10, A());
        }
        b.dim(d);
        break;
      }
      case 5: {
        TEntJwwSolid s = Rect(x, y, x + U(-50, 50), y + U(-50, 50), A(), 0x00336699);
        if (Int(0, 1)) s.att.nPenColor = 10;
        // Half the solids take style 101, 105, 106 or 111, with their shape numbers stored in the
        // end and DPoint fields. Style 101 draws its DPoint3_y from a fixed list.
        if (Int(0, 1)) {
          static const uint8_t kinds[] = {101, 105, 106, 111};
          static const double zfs[] = {100, 0, 5, 1};
          s.att.nPenStyle = kinds[Int(0, 3)];
          s.end_x = U(1, 40);
          s.end_y = U(0.3, 1.5);
          s.DPoint2_x = U(-3, 3);
          s.DPoint2_y = U(-3, 3);
          s.DPoint3_x = U(-6, 6);
          s.DPoint3_y = s.att.nPenStyle == 101 ? zfs[Int(0, 3)] : U(0.5, 30);
        }
        b.solid(s);
        break;
      }
      default: {
        TEntJwwLine l = Line(x, y, x + U(-20, 20), y + U(-20, 20), A());
        l.att.nPenStyle = static_cast<uint8_t>(Int(11, 15));  // zig-zag types
        b.line(l);
      }
    }
  }
  std::mt19937 rng_;
};

class DrawCull : public DrawTrace {
 protected:
  // Calls that do not reach the canvas are dropped before comparing, since culling may skip them.
  std::vector<TraceCall> DrawWith(bool cull) {
    doc.CullOutside = cull;
    std::vector<TraceCall> out;
    for (TraceCall& c : Draw())
      if (OnCanvas(c, ViewW, ViewH)) out.push_back(std::move(c));
    return out;
  }
};

TEST_F(DrawCull, SameCallsWithAndWithoutSkipping) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Load(RandomDrawing(seed).Build());
    doc.SetGAttLayer();
    // Display mode is off for seeds 3 and 6.
    att.SetDisplayMode(seed % 3 != 0);
    // Seeded like the drawing, so the 30 views of each seed repeat from run to run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-400, 300), logScale(-3, 3);
    size_t compared = 0;
    for (int v = 0; v < 30; ++v) {
      // Origins from -400 to 300 and scales from e^-3 to e^3 (about 0.05 to 20) on a 160 × 120
      // canvas.
      SetView(pos(rng), pos(rng), std::exp(logScale(rng)), 160, 120);
      const auto on = DrawWith(true);
      const auto off = DrawWith(false);
      ASSERT_EQ(on.size(), off.size()) << "seed " << seed << " view " << v;
      for (size_t i = 0; i < on.size(); ++i)
        ASSERT_TRUE(SameCall(on[i], off[i]))
            << "seed " << seed << " view " << v << " call " << i << "\n"
            << Describe(on[i]) << "\n"
            << Describe(off[i]);
      compared += on.size();
    }
    // More than 100 compared calls per seed shows that the views did reach the drawing.
    EXPECT_GT(compared, 100u) << seed;
  }
}

TEST_F(DrawCull, FarAwayViewSkipsTheWork) {
  Load(RandomDrawing(7).Build());
  // The objects and insertions lie within a few hundred units of the origin, so a view at 1e5
  // shows none of them.
  SetView(1e5, 1e5, 1, 100, 100);
  doc.CullOutside = false;
  Draw();
  // canvas.Calls() counts every call of the last Draw, off-canvas ones included.
  const size_t without = canvas.Calls().size();
  doc.CullOutside = true;
  Draw();
  EXPECT_GT(without, 1000u);
  // What is left: definitions holding a text variable or an image, which
  // cannot be bounded.
  EXPECT_LT(canvas.Calls().size(), without * 2 / 3);
  // Whatever culling leaves, none of it reaches the canvas.
  EXPECT_TRUE(DrawWith(true).empty());
}

}  // namespace
}  // namespace zv::test
