// The renderer: TGraph draws a drawing's entities onto one canvas. Pixel
// primitives (names beginning G) call the canvas directly; drawing-unit
// primitives (names beginning GL) clip against the view window, map to pixels
// with GLTransPt and end in the pixel primitives. Graph is the current one.
// The operations are spread over GraUnit*.cpp, one file per group below.
#pragma once

#include "kernel/UnitVal.h"
#include "platform/Canvas.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Result codes of the drawing-unit primitives; callers do not act on them.
enum : int32_t {
  GLDrawn = 0,    // drawn
  GLOutside = 1,  // outside the view window, nothing drawn
  GLDot = 2,      // at most the dot threshold on screen: a one-pixel dot
  GLNothing = 3   // nothing to draw
};

class TGraph {
 public:
  Canvas* C;  // not owned

  // Line-type phase: the last patterned segment's layer, type, cut end,
  // pattern entry and length used of it.
  int32_t LastLay = 0;
  int32_t LastTyp = 0;
  double LastX = 0.0;
  double LastY = 0.0;
  int32_t LastSeg = 0;
  double LastLen = 0.0;

  StrokeBrush br0;  // the one-pixel dot brush, in the last pen's colour

  // Speed switches; the results and pixels are the same either way.
  // Curves wholly beyond one edge of the view are answered without building
  // their points.
  bool CullShapes = true;
  // The cosines and sines of recent curves' angle runs (start and step) are
  // kept: curves that share a run (whole turns, markers, door swings, block
  // members seen through many nodes) take them from there.
  bool CacheCurves = true;
  // Chains are measured and cut quickly: a chain wholly inside the view is
  // not clipped segment by segment, and its visible length is summed with a
  // plain square root, stopping once clearly above the dot limit (hypot
  // decides the close cases).
  bool QuickChains = true;
  // A pen set-up that changes nothing is not handed to the canvas.
  bool SkipSamePen = true;

  explicit TGraph(Canvas* Ca);  // Create
  virtual ~TGraph();            // Destroy
  TGraph(const TGraph&) = delete;
  TGraph& operator=(const TGraph&) = delete;

  // --- Core (GraUnit.cpp): pen set-up, mapping, pixel primitives ---------
  void GCls(uint32_t col);
  void GLTransPt(double x1, double y1, double& x2, double& y2) const {
    x2 = (x1 - ViewMinX) * ViewScale;
    y2 = ViewH - (y1 - ViewMinY) * ViewScale;
  }
  void GPenSet(uint32_t col, uint32_t typ, uint32_t wid);
  void GLPenSet(int32_t lay, int32_t col, int32_t typ, double wid);
  void GLPenSet(int32_t lay, int32_t col, int32_t typ, double wid, uint32_t dcol);
  void GLine(double x1, double y1, double x2, double y2);
  void GTen(double x, double y);
  void GBox(double x1, double y1, double x2, double y2);
  void GRBox(double x1, double y1, double x2, double y2, double rx, double ry);
  void GCircle(double x, double y, double r);
  void GEllipse(double x1, double y1, double x2, double y2);
  void GArc(double x, double y, double r, double sa, double da);
  void GEllipseArc(double x, double y, double rx, double ry, double sa, double da);
  void GPolyline();
  void GPolygon();
  void GSolid();

  // --- Drawing-unit shapes (GraUnit_Shapes.cpp) ----------------------------
  int32_t GLLine(double x1, double y1, double x2, double y2);
  int32_t GLBox(double x1, double y1, double x2, double y2);
  int32_t GLBoxA(double x1, double y1, double x2, double y2, double a);
  int32_t GLEllipse(double cx, double cy, double r, double h, double a);
  int32_t GLEllipseArc(double cx, double cy, double r, double h, double a, double sa, double da);
  int32_t GLEllipseBL(double cx, double cy, double r, double h, double a, double bx, double by,
                      double b1, double b2, double b3, double b4, double sc);
  int32_t GLEllipseArcBL(double cx, double cy, double r, double h, double a, double sa,
                         double da, double bx, double by, double b1, double b2, double b3,
                         double b4, double sc);
  int32_t GLPolyline();
  int32_t GLSolid();
  int32_t GLSolidCircle(double cx, double cy, double r);
  int32_t GLSolidArc(int32_t sty, double cx, double cy, double r, double h, double a, double sa,
                     double da, double zf);
  int32_t GLSolidArcBL(int32_t sty, double cx, double cy, double r, double h, double a,
                       double sa, double da, double zf, double bx, double by, double b1,
                       double b2, double b3, double b4, double sc);

  // --- Line types (GraUnit_LineType.cpp) -----------------------------------
  void GLSetDT();
  int32_t GLLineDT(int32_t lay, int32_t typ, double x1, double y1, double x2, double y2);
  int32_t GLEllipseArcDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h,
                         double a, double sa, double da);
  int32_t GLEllipseArcBLDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h,
                           double a, double sa, double da, double bx, double by, double b1,
                           double b2, double b3, double b4, double sc);

  // --- Texts (GraUnit_Text*.cpp) -------------------------------------------
  // One character at an anchor (Fm 0-8: bottom, middle, top row; left,
  // centre, right), a straight run of characters (a font name beginning "@"
  // draws a vertical run), and a whole text entity with its layout suffixes,
  // text variables, references and "^" control codes. Ftyp: 1 bold,
  // 2 italic, 4 underline, 8 strike-out. The text colour is the canvas fill.
  int32_t GLAText1(double x, double y, double h, double w, double a, int32_t Fm,
                   std::u16string_view s);
  int32_t GLAText2(double xx, double yy, double ang, double h, double w, double sp,
                   int32_t Ftyp, std::u16string_view f, std::u16string_view s);
  int32_t GLAText3(double x1, double y1, double x2, double y2, double h, double w, double sp,
                   int32_t Ftyp, std::u16string_view f, std::u16string_view s);
  // Runs wholly beyond the view are answered without walking their
  // characters; the results and pixels are the same either way.
  bool CullTexts = true;

 private:
  static bool HasInk(std::u16string_view s);
  bool RunOutsideView(double xx, double yy, double h, double w, double sp,
                      std::u16string_view s) const;
  void SetRunFont(std::u16string_view family, float size, int32_t Ftyp);
  std::u16string textBuf_, textVar_, textRun_;  // GLAText3 scratch, kept between texts

 public:

  // --- Point markers (GraUnit_Marker.cpp) ----------------------------------
  int32_t GLTenMarker(double x, double y, int32_t kf, int32_t pc, double a, double ba,
                      int32_t lay, int32_t col, int32_t wd, uint32_t dcol);

  // --- Images (GraUnit_Image.cpp) ------------------------------------------
  int32_t GLImage(double x1, double y1, double x2, double y2, int32_t Fm, std::u16string_view fn);
  int32_t GLImage2(double x1, double y1, double x2, double y2, double drx, double dry,
                   double drr, double dan, std::u16string_view fn);

 private:
  // Shared by the groups.
  struct Block {  // (X, Y) -> ((b1·X + bx + b2·Y)/sc, (b3·X + by + b4·Y)/sc)
    double bx, by, b1, b2, b3, b4, sc;
    void Map(double& x, double& y) const;
    bool Finite() const;
  };
  struct Pixels {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  };
  template <typename... T>
  static bool AllFinite(T... v) {
    return (std::isfinite(v) && ...);
  }
  int32_t CutToPixels(double& x1, double& y1, double& x2, double& y2, Pixels& p);
  // A pixel rectangle as the canvas takes it, held inside the float range.
  static RectF PixelRect(double x1, double y1, double x2, double y2);
  bool DegradeBox(double x1, double y1, double x2, double y2);
  void DrawPixelList(bool fill);
  void SetStrokeColor(uint32_t col);

  // Shapes.
  struct Visible {
    bool any = false;  // a segment is visible
    bool cut = false;  // a segment was cut or invisible
    double length = 0.0, endX = 0.0, endY = 0.0;
  };
  void PutPoint(double x, double y, const Block* b = nullptr);
  // The point (u, v) turned about the origin by the angle whose cosine and
  // sine are ca and sa: RevX and RevY with the two taken once per curve.
  static void Turn(double u, double v, double ca, double sa, double& x, double& y) {
    x = 0.0 + (u - 0.0) * ca - (v - 0.0) * sa;
    y = 0.0 + (u - 0.0) * sa + (v - 0.0) * ca;
  }
  void PutEllipse(double cx, double cy, double r, double h, double a, double t0, double step,
                  const Block* b);
  int32_t DrawPointList(bool fill);
  // Where the square of half-width R about (cx, cy), mapped through b, lies.
  enum class Place { Beyond, Inside, Across };
  Place PlaceInView(double cx, double cy, double R, const Block* b) const;
  bool BeyondView(double cx, double cy, double R, const Block* b) const {
    return PlaceInView(cx, cy, R, b) == Place::Beyond;
  }
  int32_t DrawChain(size_t n, bool inside);
  int32_t EllipseArc(double cx, double cy, double r, double h, double a, double t0,
                     double step, const Block* b);
  int32_t SolidArc(int32_t sty, double cx, double cy, double r, double h, double a, double sa,
                   double da, double zf, const Block* b);
  bool AllInsideView(size_t n) const;
  bool DrawInsideChain(size_t n, int32_t& result);
  Visible MeasureChain(size_t n, bool inside) const;
  Visible MeasureChain(size_t n, bool inside, bool quick) const;
  bool CoversViewCentre(size_t n) const;
  void MapForFill(size_t n);

  // Line types.
  struct Pattern;
  bool LoadPattern(int32_t typ, Pattern& p) const;
  void WalkPattern(const Pattern& p, int32_t& k, double& used, double x1, double y1, double x2,
                   double y2);
  int32_t ArcDT(int32_t lay, int32_t typ, double cx, double cy, double r, double h, double a,
                double sa, double da, const Block* b);

  // Point markers.
  int32_t MarkerStrokes(std::span<const double> uv, double x, double y, double s, double a);
  int32_t MarkerOutline(std::span<const double> uv, double x, double y, double s, double a,
                        bool fill, std::optional<uint32_t> fillColor);
  int32_t MarkerCircle(double x, double y, double r, bool disc, std::optional<uint32_t> discColor);

  // Cosines and sines of the 73 angles t0, t0 + step, ... (repeated
  // addition) of recent curves (CacheCurves).
  struct AngleRun {
    double t0 = 0.0, step = 0.0;
    bool used = false;
    std::array<double, 73> c, s;
    void Fill(double start, double by);
  };
  const AngleRun& Angles(double t0, double step);
  const AngleRun* CachedAngles(double t0, double step) const;
  bool TinyCurveDot(double cx, double cy, double r, double h, double a, double t0, double step,
                    const Block* b);
  std::vector<AngleRun> angles_;
  // The last angle of recent runs alone (a tiny curve needs no other).
  struct AngleEnd {
    double t0 = 0.0, step = 0.0, c = 0.0, s = 0.0;
    bool used = false;
  };
  std::vector<AngleEnd> ends_;
  AngleRun scratchAngles_;

  // Scratch lists, kept with their capacity between calls.
  std::vector<PointF> pts_;            // PolyBuf as the canvas takes it
  std::vector<TGraph_Point> clipped_;  // scratch of the fill clipping
  std::vector<TGraph_Point> clipTmp_;
  std::vector<TGraph_Point> pixels_;   // a chain in pixels
};

// The current renderer; the viewer replaces it for every layer image.
inline TGraph* Graph = nullptr;

}  // namespace zv
