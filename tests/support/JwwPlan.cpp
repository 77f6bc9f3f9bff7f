/*
 * Generates large synthetic JWW drawings through JwwBuilder. BuildPlan fills a 1:100 header and
 * writes nested furniture definitions. It then repeats a floor-plan tile across a near-square grid
 * until the Writer's object budget is used up, and adds one carried file. BuildDeep builds a chain
 * of definitions, each inserting the previous one twice, and places about count /
 * members-per-insertion top insertions. Writer converts real millimetres to paper millimetres
 * around a movable origin and counts every object it writes. The seeded Rng makes each variation
 * repeatable, and every random draw shifts all later ones.
 */
#include "JwwPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>

namespace zv::test {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPaper = 0.01;  // paper millimetres per real millimetre (1:100)

// splitmix64: a fixed sequence on every platform (the standard distributions
// are not fixed across libraries).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    // splitmix64 step: add the fixed increment, then mix with two multiply-xorshift rounds.
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 53 bits scaled by 2^-53 give a value in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double range(double a, double b) { return a + (b - a) * unit(); }
  int pick(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // pick(100) is in 0..99, so chance(20) is true for 20 of the 100 values.
  bool chance(int percent) { return pick(100) < percent; }

 private:
  uint64_t s_;
};

// Layers (group 0): what each kind of object is drawn on.
enum class Layer : uint16_t { Grid = 0, Wall = 1, Fitting = 2, Hatch = 3, Text = 4, Dim = 5, Furniture = 6 };

TEntJwwAttr Att(Layer layer, uint16_t pen, uint8_t style = 1, uint16_t group = 0) {
  TEntJwwAttr a;
  a.nLayer = static_cast<uint16_t>(layer);
  a.nGLayer = group;
  a.nPenColor = pen;
  a.nPenStyle = style;
  return a;
}

// Header of a drawing at 1:100 on A1: pens, line types, layer names, text
// types, all groups and layers shown.
void FillHeader(test::JwwHeaderFields& h) {
  h.hd.strMemo = u"ベンチマーク用の合成図面";
  h.hd.nZumen = 3;
  h.hd.dBairitsu = 1.0;
  h.hd.dHanniBairitsu = 1.0;
  h.hd.dPrtBairitsu = 1.0;
  h.hd.dMemoriHyoujiMin = h.hd.dMemoriX = h.hd.dMemoriY = 1.0;
  for (int i = 1; i <= 8; ++i) h.hd.dZoomJumpBairitsu[i] = 1.0, h.hd.nZoomJumpGLay[i] = -1;
  const char16_t* layerNames[] = {u"通り芯", u"壁", u"建具", u"ハッチ", u"文字", u"寸法", u"家具"};
  for (int g = 0; g < 16; ++g) {
    h.lgrp[g].anGLay = 2;
    h.lgrp[g].adScale = 100;
    h.lgrp[g].aStrGLayName = g == 0 ? u"平面図" : u"";
    for (int l = 0; l < 16; ++l) {
      h.lay[g * 16 + l].aanLay = 2;
      if (g == 0 && l < 7) h.lay[l].aStrLayName = layerNames[l];
    }
  }
  // Pens 1 to 8 (0 is the background): colours 0x00BBGGRR, print widths in
  // dots at 600 dpi.
  const int32_t colours[] = {0xFFFFFF, 0xFFFF00, 0x000000, 0x00FF00, 0x00FFFF,
                             0xFF00FF, 0xFF0000, 0x808000, 0x0000FF, 0xC0C0C0};
  // Pen 0 gets print width 1 and every other pen i gets i, so pen 3 prints 3 dots wide.
  for (int i = 0; i < 10; ++i) {
    h.col[i].aPenColor = h.col[i].aPrtPenColor = colours[i];
    h.col[i].anPenWidth = 1;
    h.col[i].anPrtPenWidth = i == 0 ? 1 : i;
    h.col[i].adPrtTenHankei = 0.3;
  }
  h.hd.nMaxDrawWid = 100;
  h.hd.nPrtDpi = 1;
  // Line types 2 to 9: dotted, dashed, chain and double-chain lines.
  const uint32_t patterns[] = {0x99999999, 0xC3C3C3C3, 0xE7E7E7E7, 0xF99FF99F,
                               0xFFF99FFF, 0xF24FF24F, 0xFFF24FFF, 0x22222222};
  const int32_t dots[] = {4, 8, 8, 16, 32, 16, 32, 4};
  for (int i = 0; i < 8; ++i) {
    // The cast keeps the 32-bit pattern as it is.
    h.ltp1[i].alLType = static_cast<int32_t>(patterns[i]);
    h.ltp1[i].anTokushuSenUintDot = dots[i];
    h.ltp1[i].anTokushuSenPich = 1;
    h.ltp1[i].anPrtTokushuSenPich = i == 7 ? 10 : 5;
  }
  for (int i = 0; i < 5; ++i) {
    h.ltp2[i].alLType = static_cast<int32_t>(0xFFFF0000u);
    h.ltp2[i].anRandSenWide = h.ltp2[i].anPrtRandSenWide = 4;
    h.ltp2[i].anTokushuSenPich = h.ltp2[i].anPrtTokushuSenPich = 2;
  }
  for (int i = 0; i < 4; ++i) {
    h.ltp3[i].alLType = static_cast<int32_t>(0xFF18FF18u);
    h.ltp3[i].anTokushuSenPich = h.ltp3[i].anPrtTokushuSenPich = 2 + i;
  }
  // Text type i gets size 2 + i and colour 1 + i % 8; for example, type 9 is {11, 11, 0, 2}.
  for (int i = 0; i < 10; ++i) h.moj[i] = {2.0 + i, 2.0 + i, 0.0, 1 + i % 8};
  h.hd.dMojiSizeX = h.hd.dMojiSizeY = 3.5;
  h.hd.nMojiColor = 1;
  h.hd.nMojiShu = 3;
}

// Widens each char on its own, which gives correct UTF-16 only for ASCII input.
std::u16string Ascii(std::string_view s) { return {s.begin(), s.end()}; }

// Dimension value text: millimetres with thousands separators.
std::u16string MillimetreText(double v) {
  // Rounds, then inserts a comma wherever the digits remaining are a multiple of three; 3600 gives
  // "3,600" and 7200.4 gives "7,200". The lengths passed here are never negative.
  const std::string digits = std::to_string(std::lround(v));
  std::u16string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += static_cast<char16_t>(digits[i]);
  }
  return out;
}

// Writes objects into the builder (the object list or, between beginDef and
// endDef, a definition) and counts them against a budget.
class Writer {
 public:
  Writer(JwwBuilder& b, int64_t budget) : b_(b), budget_(budget) {}

  // Every object counts, definition members included, so the total written never exceeds the
  // budget.
  bool full() const { return written_ >= budget_; }
  int64_t written() const { return written_; }
  // Positions and lengths are given in real millimetres; the file holds
  // paper millimetres at 1:100, like the drawings the CAD program saves.
  // Text sizes are paper millimetres already.
  double ox = 0, oy = 0;  // origin added to every point
  // For example, 3600 real millimetres become 36 paper millimetres; X and Y add the origin before
  // scaling.
  static double L(double v) { return v * kPaper; }
  double X(double x) const { return L(ox + x); }
  double Y(double y) const { return L(oy + y); }

  void line(TEntJwwAttr a, double x1, double y1, double x2, double y2) {
    if (!take()) return;
    b_.line({a, X(x1), Y(y1), X(x2), Y(y2)});
  }
  void rect(TEntJwwAttr a, double x1, double y1, double x2, double y2) {
    // Four separate lines, each counted, so a rectangle can be cut short once the budget runs out.
    line(a, x1, y1, x2, y1), line(a, x2, y1, x2, y2), line(a, x2, y2, x1, y2), line(a, x1, y2, x1, y1);
  }
  void arc(TEntJwwAttr a, double cx, double cy, double r, double start, double sweep,
           double flat = 1, double tilt = 0) {
    if (!take()) return;
    TEntJwwEnko e{a, X(cx), Y(cy), L(r), start, sweep, tilt, flat, 0};
    // The whole-circle flag is set when the sweep covers a full turn: 2π sets it, π clears it.
    e.bZenEnFlg = std::abs(sweep) >= 2 * kPi ? 1 : 0;
    b_.arc(e);
  }
  void point(TEntJwwAttr a, double x, double y, uint32_t code = 0, double angle = 0, double scale = 1) {
    if (!take()) return;
    // The code, angle and scale reach the file only when the pen style is 100.
    TEntJwwTen t{a, X(x), Y(y), 0, code, angle, scale};
    b_.point(t);
  }
  // A text along direction angle; size in paper millimetres.
  void text(TEntJwwAttr a, double x, double y, std::u16string s, double size, double angle = 0,
            uint32_t kind = 1, bool vertical = false) {
    if (!take()) return;
    b_.text(Moji(a, x, y, std::move(s), size, angle, kind, vertical));
  }
  void solid(TEntJwwAttr a, double x1, double y1, double x2, double y2, uint32_t colour) {
    if (!take()) return;
    // Corners go round the axis-aligned rectangle; the colour is written only for pen 10.
    b_.solid({a, X(x1), Y(y1), X(x2), Y(y1), X(x2), Y(y2), X(x1), Y(y2), colour});
  }
  // A filled disc (arc-shaped area, kind 101, whole turn).
  void disc(TEntJwwAttr a, double cx, double cy, double r, uint32_t colour) {
    if (!take()) return;
    a.nPenStyle = 101;
    // Only the centre and radius are converted to paper units; the other values are passed as they
    // stand.
    b_.solid({a, X(cx), Y(cy), L(r), 1.0, 0.0, 0.0, 2 * kPi, 0.0, colour});
  }
  // A dimension of the distance p-q, its line offset by off to the left.
  void dim(TEntJwwAttr a, double px, double py, double qx, double qy, double off, bool sxf,
           uint16_t flags = 0) {
    if (!take()) return;
    // (nx, ny) is the offset turned a quarter to the left of p→q. For p (0, 9000), q (3600, 9000)
    // and off 1200, the line lies at y 10200 and reads "3,600".
    const double len = std::hypot(qx - px, qy - py), ang = std::atan2(qy - py, qx - px);
    const double nx = -std::sin(ang) * off, ny = std::cos(ang) * off;
    TEntJwwSunpo d;
    d.att = a;
    d.Sen = {a, X(px + nx), Y(py + ny), X(qx + nx), Y(qy + ny)};
    // The text starts 350 before the middle of the line and sits 60 further out.
    const double mid = len / 2 - 350;
    TEntJwwAttr ta = a;
    // The text attribute's pen width carries flags; it is written only from version 351.
    ta.nPenWidth = flags;
    d.Moji = Moji(ta, px + nx + std::cos(ang) * mid - std::sin(ang) * 60,
                  py + ny + std::sin(ang) * mid + std::cos(ang) * 60, MillimetreText(len), 2.5, ang, 2,
                  false);
    d.bSxfMode = sxf ? 1 : 0;
    d.Ho1 = {a, X(px), Y(py), X(px + nx * 1.1), Y(py + ny * 1.1)};
    d.Ho2 = {a, X(qx), Y(qy), X(qx + nx * 1.1), Y(qy + ny * 1.1)};
    TEntJwwAttr ma = a;
    // Marker points use style 100 only in SXF mode, so only then are their marker fields written.
    ma.nPenStyle = sxf ? 100 : 1;
    d.Te1 = {ma, d.Sen.start_x, d.Sen.start_y, 0, 3, ang, 1};
    d.Te2 = {ma, d.Sen.end_x, d.Sen.end_y, 0, 3, ang + kPi, 1};
    d.Kt1 = {ma, X(px), Y(py), 0, 0, 0, 1};
    d.Kt2 = {ma, X(qx), Y(qy), 0, 0, 0, 1};
    b_.dim(d);
  }
  void insert(TEntJwwAttr a, uint32_t number, double x, double y, double angle, double sx, double sy) {
    if (!take()) return;
    b_.insert({a, X(x), Y(y), sx, sy, angle, number});
  }

 private:
  bool take() {
    if (full()) return false;
    // Counts the object before it is written; once full, calls still draw random values but write
    // nothing.
    ++written_;
    return true;
  }

  TEntJwwMoji Moji(TEntJwwAttr a, double x, double y, std::u16string s, double size, double angle,
                   uint32_t kind, bool vertical) const {
    TEntJwwMoji m;
    m.att = a;
    if (vertical) m.att.sFlg = 0x20;
    double cells = 0;
    // Estimates width in cells: ASCII counts half a cell, everything else a whole one. "3,600" at
    // size 2.5 spans 2.5 × 2.5 = 6.25 paper millimetres.
    for (char16_t c : s) cells += c < 0x80 ? 0.5 : 1.0;
    const double along = cells * size;
    m.start_x = X(x), m.start_y = Y(y);
    // along is already in paper millimetres, so it is added after the start point has been
    // converted.
    m.end_x = m.start_x + std::cos(angle) * along, m.end_y = m.start_y + std::sin(angle) * along;
    m.nMojiShu = kind;
    m.dSizeX = m.dSizeY = size;
    m.degKakudo = angle * 180 / kPi;
    // Odd kinds get the first font and even kinds the second.
    m.strFontName = kind % 2 ? u"ＭＳ ゴシック" : u"ＭＳ 明朝";
    m.str = std::move(s);
    return m;
  }

  JwwBuilder& b_;
  int64_t budget_;
  int64_t written_ = 0;
};

// --- Furniture blocks --------------------------------------------------------

// Definition numbers.
constexpr uint32_t kChair = 1, kTableSet = 2, kBed = 3, kToilet = 4, kFurniture = 5;

TEntJwwBlockDef BlockDef(uint32_t number, std::u16string name) {
  TEntJwwBlockDef d;
  d.att = Att(Layer::Furniture, 3);
  d.nNumber = number;
  d.strName = std::move(name);
  return d;
}

// Definitions in drawing units about their own origin.
void FurnitureDefs(JwwBuilder& b, Writer& w) {
  const TEntJwwAttr f = Att(Layer::Furniture, 3), thin = Att(Layer::Furniture, 1);
  b.beginDef(BlockDef(kChair, u"椅子"));
  w.rect(f, -225, -225, 225, 225);
  w.line(f, -225, 175, 225, 175);
  w.line(thin, -175, -175, 175, -175);
  w.arc(thin, 0, 0, 150, 0, kPi);
  b.endDef();

  b.beginDef(BlockDef(kTableSet, u"テーブルセット"));
  w.rect(f, -800, -450, 800, 450);
  w.arc(thin, 0, 0, 120, 0, 2 * kPi);
  for (const double x : {-400.0, 400.0}) {
    w.insert(f, kChair, x, -750, 0, 1, 1);
    w.insert(f, kChair, x, 750, kPi, 1, 1);
  }
  b.endDef();

  b.beginDef(BlockDef(kBed, u"ベッド"));
  w.rect(f, -500, -1000, 500, 1000);
  w.rect(thin, -450, 650, 450, 950);
  w.line(thin, -500, 500, 500, 300);
  w.arc(thin, -300, 800, 120, 0, 2 * kPi, 0.5, 0.2);
  w.text(Att(Layer::Furniture, 1), -250, -200, u"ベッド", 2.5, kPi / 2);
  b.endDef();

  b.beginDef(BlockDef(kToilet, u"便器"));
  w.rect(f, -200, 150, 200, 350);
  w.arc(f, 0, -50, 200, 0, 2 * kPi, 1.4, 0);
  w.line(thin, -150, 150, 150, 150);
  // The 0x2 reaches the dimension text's pen width as flags.
  w.dim(Att(Layer::Dim, 1), -200, 350, 200, 350, 200, false, 0x2);
  b.endDef();

  b.beginDef(BlockDef(kFurniture, u"住戸家具"));
  w.insert(f, kTableSet, -500, 700, 0, 1, 1);
  w.insert(f, kBed, 1000, -400, kPi / 2, 1, 1);
  w.insert(f, kToilet, -1300, -1300, kPi, 0.9, 0.9);
  b.endDef();
}

// --- The floor plan ------------------------------------------------------------

constexpr double kTileW = 7200, kTileH = 9000;

const char16_t* const kRooms[] = {u"居間", u"食堂", u"台所", u"寝室", u"和室", u"洋室",
                                  u"子供室", u"書斎", u"納戸", u"ホール"};
const char16_t* const kWet[] = {u"浴室", u"洗面所", u"便所", u"脱衣室"};

// Diagonal hatching of a rectangle at spacing s.
void Hatch(Writer& w, TEntJwwAttr a, double x1, double y1, double x2, double y2, double s) {
  // Lines of slope 1 are clipped to the rectangle, with c where each line meets y1. For the bath
  // hatch (3700..7100 × 100..2600, s 300), c starts at 1500, and the first segment runs from
  // (3700, 2300) to (4000, 2600).
  for (double c = x1 - (y2 - y1) + s; c < x2; c += s) {
    const double ax = std::max(c, x1), ay = y1 + (ax - c);
    const double bx = std::min(c + (y2 - y1), x2), by = y1 + (bx - c);
    if (bx > ax) w.line(a, ax, ay, bx, by);
  }
}

void Walls(Writer& w) {
  const TEntJwwAttr wall = Att(Layer::Wall, 2), grid = Att(Layer::Grid, 1, 5);
  w.line(grid, 0, -600, 0, kTileH + 600);
  w.line(grid, -600, 0, kTileW + 600, 0);
  w.rect(wall, -75, -75, kTileW + 75, kTileH + 75);
  w.rect(wall, 75, 75, kTileW - 75, kTileH - 75);
  const double walls[][4] = {{3600, 0, 3600, 5400}, {0, 5400, kTileW, 5400}, {3600, 2700, kTileW, 2700},
                             {5400, 5400, 5400, kTileH}};
  for (const auto& v : walls) {
    // Each inner wall becomes two lines, 60 on either side of its axis.
    const bool vertical = v[0] == v[2];
    const double dx = vertical ? 60 : 0, dy = vertical ? 0 : 60;
    w.line(wall, v[0] - dx, v[1] - dy, v[2] - dx, v[3] - dy);
    w.line(wall, v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy);
  }
}

void Openings(Writer& w, Rng& r) {
  const TEntJwwAttr fit = Att(Layer::Fitting, 4), thin = Att(Layer::Fitting, 1);
  // Doors: the leaf and its swing.
  const double doors[][3] = {{3600, 3400, 0}, {4200, 5400, kPi / 2}, {6000, 2700, kPi}};
  for (const auto& d : doors) {
    const double rad = r.range(700, 900);
    w.line(fit, d[0], d[1], d[0] + rad * std::cos(d[2]), d[1] + rad * std::sin(d[2]));
    w.arc(thin, d[0], d[1], rad, d[2], kPi / 2 * (r.chance(50) ? 1 : -1));
  }
  // Windows in the outer wall.
  for (double x : {900.0, 4500.0}) {
    const double len = r.range(1200, 1800);
    w.line(fit, x, kTileH, x + len, kTileH);
    w.line(thin, x, kTileH - 75, x, kTileH + 75);
    w.line(thin, x + len, kTileH - 75, x + len, kTileH + 75);
  }
  // Eaves above (hidden lines) and the balcony.
  const TEntJwwAttr hidden = Att(Layer::Fitting, 1, 2), chain = Att(Layer::Fitting, 6, 7);
  w.line(hidden, -600, kTileH + 600, kTileW + 600, kTileH + 600);
  w.line(hidden, kTileW + 600, kTileH + 600, kTileW + 600, -600);
  w.line(chain, 100, -900, kTileW - 100, -900);
  w.line(Att(Layer::Fitting, 5, 16), 100, -1000, kTileW - 100, -1000);
}

void Fixtures(Writer& w, Rng& r) {
  const TEntJwwAttr thin = Att(Layer::Fitting, 1), hatch = Att(Layer::Hatch, 1);
  // The Rng is advanced here even when the Writer is full, so the random sequence does not depend
  // on the budget.
  Hatch(w, hatch, 3700, 100, kTileW - 100, 2600, r.chance(50) ? 300 : 450);
  w.arc(thin, 5400, 1350, 50, 0, 2 * kPi);                        // floor drain
  w.arc(thin, 6600, 2200, 250, 0, 2 * kPi, 0.6, r.range(0, kPi));  // basin
  w.arc(thin, 4100, 4900, 300, kPi, kPi);                          // sink bowl
  // Columns on the grid and a round one.
  const TEntJwwAttr col = Att(Layer::Wall, 10);
  // Corner columns use pen 10, so their colour word is written.
  for (double x : {0.0, kTileW})
    for (double y : {0.0, kTileH}) w.solid(col, x - 300, y - 300, x + 300, y + 300, 0x606060);
  w.disc(col, 1800, 5400, 200 + r.pick(3) * 50, 0x606060);
  w.solid(Att(Layer::Hatch, 7), 200, 200, 1200, 900, 0);
  // Survey points and markers.
  w.point(Att(Layer::Grid, 1), 0, 0);
  w.point(Att(Layer::Grid, 5), kTileW / 2, kTileH / 2);
  // Style 100 with codes 1 to 10, so these points carry their marker fields.
  w.point(Att(Layer::Grid, 2, 100), 1800, 7200, 1 + r.pick(10), r.range(0, kPi), 1.0);
  w.point(Att(Layer::Grid, 3, 100), 5400, 900, 1 + r.pick(10), 0, 2.0);
}

void Texts(Writer& w, Rng& r) {
  const TEntJwwAttr t = Att(Layer::Text, 1);
  const double rooms[][2] = {{1200, 2400}, {1200, 7000}, {4200, 4000}, {6000, 7000}};
  for (const auto& p : rooms) {
    // Three outcomes by two draws: 20003 10% of the time, 10003 9% and 3 81%.
    const uint32_t kind = r.chance(10) ? 20003 : (r.chance(10) ? 10003 : 3);
    w.text(t, p[0], p[1], kRooms[r.pick(10)], 4, 0, kind);
  }
  w.text(t, 4600, 1200, kWet[r.pick(4)], 3.5);
  // For example, pick 7 gives "17.5㎡".
  w.text(t, 1200, 2000, Ascii(std::to_string(10 + r.pick(20)) + ".5") + u"㎡", 2.5);
  w.text(t, 5700, 6000, u"収納", 3, 0, 3, true);
  if (r.chance(20)) w.text(Att(Layer::Text, 2), 300, 8500, u"^u注記 S=1/100", 2.5, 0, 3);
}

void Dimensions(Writer& w, Rng& r) {
  const TEntJwwAttr d = Att(Layer::Dim, 1);
  const bool sxf = r.chance(50);
  w.dim(d, 0, kTileH, 3600, kTileH, 1200, sxf);
  w.dim(d, 3600, kTileH, kTileW, kTileH, 1200, sxf);
  w.dim(d, 0, 0, 0, 5400, 1200, sxf);
  w.dim(d, 0, 5400, 0, kTileH, 1200, sxf);
}

void Furnish(Writer& w, Rng& r, int tile) {
  const TEntJwwAttr f = Att(Layer::Furniture, 3);
  // Tiles 3, 10, 17 and so on are mirrored through a negative x scale; rotation steps a quarter
  // turn per tile.
  const bool mirror = tile % 7 == 3;
  w.insert(f, kFurniture, 1800, 7200, (tile % 4) * kPi / 2, mirror ? -1 : 1, 1);
  w.insert(f, kChair, r.range(4000, 6500), r.range(3200, 5000), r.range(0, 2 * kPi), r.range(0.9, 1.1),
           r.range(0.9, 1.1));
}

void Tile(Writer& w, Rng& r, int tile) {
  Walls(w);
  Openings(w, r);
  Fixtures(w, r);
  Texts(w, r);
  Dimensions(w, r);
  Furnish(w, r, tile);
  // Tiles 5, 102, 199 and so on get this text.
  if (tile % 97 == 5) w.text(Att(Layer::Text, 1), 900, 6100, u"^@BM%temp%photo.png,16,12", 3);
}

}  // namespace

void BuildPlan(JwwBuilder& b, int64_t count, uint64_t seed, const std::vector<uint8_t>& photo) {
  FillHeader(b.header);
  Writer w(b, count);
  FurnitureDefs(b, w);
  Rng r(seed);
  const int64_t perTile = 100;  // about; the grid only needs to be roughly square
  // Columns are ceil(sqrt(count / 100)), at least 1; a count of 100000 gives 32 columns, filled
  // row by row.
  const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(count) / perTile))));
  // The title counts toward the budget, like the definition members written before it.
  w.text(Att(Layer::Text, 1), 0, -3000, u"合成平面図 S=1/100", 7, 0, 20003);
  for (int tile = 0; !w.full(); ++tile) {
    w.ox = (tile % cols) * kTileW;
    w.oy = (tile / cols) * kTileH;
    Tile(w, r, tile);
  }
  // Added whatever the version; build() writes it only from version 700 on.
  b.carried(u"photo.png", photo);
}

// --- Deep nesting ----------------------------------------------------------------


// Definition 1 is a motif; definition k frames two copies of k - 1, half
// size, one turned a quarter.
void BuildDeep(JwwBuilder& b, int64_t count, uint64_t seed, int depth) {
  FillHeader(b.header);
  // No budget: count only sets how many top insertions are made.
  Writer w(b, INT64_MAX);
  const TEntJwwAttr a = Att(Layer::Furniture, 3), thin = Att(Layer::Furniture, 1, 2);
  b.beginDef(BlockDef(1, u"模様"));
  w.rect(a, -500, -500, 500, 500);
  w.arc(thin, 0, 0, 400, 0, 2 * kPi);
  w.arc(a, 0, 0, 150, 0, kPi);
  b.endDef();
  // Definition k inserts k - 1 twice at half scale; depth must be at least 1.
  for (uint32_t k = 2; k <= static_cast<uint32_t>(depth); ++k) {
    b.beginDef(BlockDef(k, u"入れ子" + Ascii(std::to_string(k))));
    w.line(a, -1000, -1000, 1000, 1000);
    w.line(thin, -1000, 1000, 1000, -1000);
    w.insert(a, k - 1, -500, 0, 0, 0.5, 0.5);
    w.insert(a, k - 1, 500, 0, kPi / 2, 0.5, 0.5);
    b.endDef();
  }
  // Members drawn per top insertion: 6 per leaf node, 2 per inner node.
  const int64_t leaves = int64_t{1} << (depth - 1), perInsert = leaves * 6 + (leaves - 1) * 2;
  // For example, depth 3 gives 4 leaves and 4 × 6 + 3 × 2 = 30 members per insertion, so a count
  // of 1000 gives 33 insertions on 6 columns.
  const int64_t inserts = std::max<int64_t>(1, count / perInsert);
  const int cols = static_cast<int>(std::ceil(std::sqrt(double(inserts))));
  Rng r(seed);
  for (int64_t i = 0; i < inserts; ++i)
    w.insert(a, static_cast<uint32_t>(depth), (i % cols) * 2500.0, (i / cols) * 2500.0, r.range(-0.3, 0.3), 1.0, 1.0);
}

}  // namespace zv::test
