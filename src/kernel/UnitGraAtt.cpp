/*
 * Holds the drawing attributes in three fixed tables: 256 layers, 265 pens (colour, width, point
 * radius) and 50 line types (dash pattern, segment count, amplitude, pitch). Public methods take
 * the numbers used in the data (pens 1 to 9 and 101 to 356, line types 1 to 9, 11 to 19 and 31 to
 * 62). The Col_JwnoToIdx and Typ_JwnoToIdx functions map these to table indices, and the methods
 * ending in "_" take the indices directly. Every access goes through LayerAt, PenAt or TypAt:
 * setters ignore an index outside the table and getters return a fixed fallback. DataInit resets
 * the switches and colours, then fills each table from the default tables below. SetBackColor
 * changes the back and fore colours but not the pens, so SetDefaultColor must run afterwards for
 * the pens to follow.
 */
#include "kernel/UnitGraAtt.h"

#include "kernel/Func_.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace zv {
namespace {

// The 16 groups of 16 layers: layer 0x25 is named "[2] " and "(5) ".
constexpr int32_t kLayN = 256;
// 9 basic pens plus 256 extended ones (101 to 356 map to indices 9 to 264).
constexpr int32_t kColN = 265;
// Line types 1 to 9 map to indices 0 to 8, 11 to 19 to 9 to 17, and 31 to 62 to 18 to 49.
constexpr int32_t kTypN = 50;
// The longest pattern: SetAttrTypseg clamps to it, and every zig-zag type uses all 32 entries.
constexpr int32_t kMaxSeg = 32;

struct DefaultPen {
  int32_t no;
  uint32_t light, dark;  // 0xRRGGBB on the light and the dark background
};

// SetDefaultColor maps each number through Col_JwnoToIdx, and every number here lies in 1 to 9 or
// 101 to 116. Pens not listed keep the fore colour.
constexpr DefaultPen kDefaultPens[] = {
    {1, 0x00C0C0, 0x00FFFF},   {2, 0x000000, 0xFFFFFF},   {3, 0x00C000, 0x00FF00},
    {4, 0xC0C000, 0xFFFF00},   {5, 0xC000C0, 0xC000C0},   {6, 0x0000FF, 0x2020FF},
    {7, 0x008080, 0x008080},   {8, 0xFF0080, 0xA00000},   {9, 0xFF80FF, 0xC08080},
    {101, 0x000000, 0xFFFFFF}, {102, 0xFF0000, 0xFF0000}, {103, 0x00FF00, 0x00FF00},
    {104, 0x0000FF, 0x0000FF}, {105, 0xFFFF00, 0xFFFF00}, {106, 0xFF00FF, 0xFF00FF},
    {107, 0x00FFFF, 0x00FFFF}, {108, 0x000000, 0xFFFFFF}, {109, 0xC00080, 0xC00080},
    {110, 0xC08040, 0xC08040}, {111, 0xFF8000, 0xFF8000}, {112, 0x80C080, 0x80C080},
    {113, 0x0080FF, 0x0080FF}, {114, 0x8040FF, 0x8040FF}, {115, 0xC0C0C0, 0xC0C0C0},
    {116, 0x808080, 0x808080},
};

// Pens 1 to 9: width and point radius.
constexpr double kPenWidth[9] = {0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5, 0.01};
// The point radius of pens 1 to 9. Every other pen gets 0.2.
constexpr double kPenTenR[9] = {0.2, 0.3, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5, 0.2};

// Dash patterns of line types 2 to 9, in units of 0.36.
struct UnitPattern {
  int32_t no;
  std::initializer_list<double> factors;
};
// The values are stored multiplied by 0.36, so type 2's {1, -2, 1} becomes {0.36, -0.72, 0.36}
// with pitch 1.44.
const UnitPattern kUnitPatterns[] = {
    {2, {1, -2, 1}},
    {3, {2, -4, 2}},
    {4, {3, -2, 3}},
    {5, {5, -2, 2, -2, 5}},
    {6, {13, -2, 2, -2, 13}},
    {7, {4, -2, 1, -2, 1, -2, 4}},
    {8, {12, -2, 1, -2, 1, -2, 12}},
    {9, {0.5, -3, 0.5}},
};

// Dash patterns in drawing units.
const UnitPattern kPatterns[] = {
    {16, {8.4, -1.2, 1.6, -1.2, 8.4}},
    {17, {10.6, -1.6, 1.2, -1.6, 1.2, -1.6, 10.6}},
    {18, {13.6, -1.6, 13.6}},
    {19, {22, -3, 22}},
    {32, {6, -1.5}},
    {33, {6, -6}},
    {34, {12, -1.5, 0.25, -1.5}},
    {35, {12, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {36, {12, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {37, {0.25, -1.5}},
    {38, {12, -1.5, 3.5, -1.5}},
    {39, {12, -1.5, 3.5, -1.5, 3.5, -1.5}},
    {40, {6, -1.5, 0.25, -1.5}},
    {41, {6, -1.5, 6, -1.5, 0.25, -1.5}},
    {42, {6, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {43, {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {44, {6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}},
    {45, {6, -1.5, 6, -1.5, 0.25, -1.5, 0.25, -1.5, 0.25, -1.5}},
};

// Zig-zag line types 11 to 15: amplitude and step of the 32-entry pattern.
struct ZigZag {
  int32_t no;
  double amp, step;
};
constexpr ZigZag kZigZags[] = {
    {11, 0.3, 0.6}, {12, 0.3, 1.2}, {13, 0.6, 1.8}, {14, 0.6, 2.4}, {15, 0.6, 3.0}};
// Each digit minus '1' gives +1 or -1 times the step. For type 11, "2" becomes 0.6 and "0" becomes
// -0.6, and since every magnitude is the step, the pitch is 32 × 0.6 = 19.2.
constexpr std::string_view kZigZagDigits = "22002200202200202022002200202020";

// Only the low four bits are used, written with uppercase letters.
char16_t HexDigit(int32_t v) { return u"0123456789ABCDEF"[v & 15]; }

// The group digit is n / 16, so 0x3A gives "[3] ".
std::u16string GroupName(int32_t n, std::u16string_view name) {
  return std::u16string(u"[") + HexDigit(n / 16) + u"] " + std::u16string(name);
}

// The layer digit is n % 16, so 0x3A gives "(A) ".
std::u16string LayerName(int32_t n, std::u16string_view name) {
  return std::u16string(u"(") + HexDigit(n % 16) + u") " + std::u16string(name);
}

template <class V>
bool InTable(int32_t n, const V& table, int32_t count) {
  // An index must be non-negative, below the in-use count and below the container's size. The
  // destructor sets the counts to 0, after which every lookup fails.
  return n >= 0 && n < count && static_cast<std::size_t>(n) < table.size();
}

// A field of a table entry, or the fixed answer when there is no entry.
template <class Entry, class Field>
Field FieldOr(const Entry* e, Field Entry::*field, std::type_identity_t<Field> fallback) {
  // std::type_identity_t keeps the fallback from taking part in deduction. That lets the literal 1
  // serve an int32_t field and {} a std::u16string field.
  return e ? e->*field : fallback;
}

// Any state outside 1 to 3 becomes 1.
int32_t ValidState(int32_t st) { return st >= 1 && st <= 3 ? st : 1; }

// A zero, negative, infinite or undefined scale is stored as 1.
double ValidScale(double sc) { return std::isfinite(sc) && sc > 0 ? sc : 1.0; }

// A segment count is kept between 0 and kMaxSeg.
int32_t ValidSeg(int32_t sn) { return std::clamp(sn, 0, kMaxSeg); }

// Sets the alpha byte so that a plain 0xRRGGBB value becomes fully opaque.
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Adds the magnitudes of the first seg entries, so {0.36, -0.72, 0.36} gives 1.44.
double PatternSum(const TjwvLtype& t) {
  double sum = 0.0;
  for (int32_t k = 0; k < t.seg; ++k) sum += std::fabs(t.pa[k]);
  return sum;
}

}  // namespace

// Pens 1 to 9 map to 0 to 8 and pens 101 to 356 to 9 to 264, so 101 gives 9. Anything else gives
// -1, which PenAt rejects.
int32_t Col_JwnoToIdx(int32_t jn) {
  if (jn >= 1 && jn <= 9) return jn - 1;
  if (jn >= 101 && jn <= 356) return jn - 92;
  return -1;
}

// 11 gives 9 and 31 gives 18. Types 10 and 20 to 30 give -1.
int32_t Typ_JwnoToIdx(int32_t jn) {
  if (jn >= 1 && jn <= 9) return jn - 1;
  if (jn >= 11 && jn <= 19) return jn - 2;
  if (jn >= 31 && jn <= 62) return jn - 13;
  return -1;
}

// The counts start equal to the table sizes.
TgraAttribute::TgraAttribute()
    : jwvLay(kLayN), jwvLayN(kLayN), jwvCol(kColN), jwvColN(kColN), jwvTyp(kTypN),
      jwvTypN(kTypN) {
  DataInit();
}

TgraAttribute::~TgraAttribute() {
  jwvLayN = jwvColN = jwvTypN = 0;
}

// BkColor and ForeColor are set before SetDefaultColor, which reads them, so a reset always uses
// the light palette. DispHojo and DispKijun are left as they are.
void TgraAttribute::DataInit() {
  DispMode = false;
  PrintMode = false;
  // -1 switches a threshold off, because PrintColor tests each one for >= 0.
  Sikii0 = Sikii1 = Sikii2 = -1;
  BkColor = 0;
  BackColor = 0xFFFFFFFF;
  ForeColor = 0xFF000000;
  GrayColor = 0xFF808080;
  All1ColorFlag = false;
  All1Color = 0xFFFFFFFF;
  SetDefaultLayer();
  SetDefaultColor();
  SetDefaultWidth();
  SetDefaultTenR();
  SetDefaultLtype();
}

void TgraAttribute::SetDefaultLayer() {
  // Each layer starts with state 1, scale 1 and bare names: layer 0x1A becomes "[1] " and "(A) ".
  for (int32_t i = 0; i < jwvLayN; ++i) jwvLay[i] = {1, 1.0, GroupName(i, u""), LayerName(i, u"")};
}

void TgraAttribute::SetDefaultColor() {
  // Every pen first takes the fore colour. The palette is applied only for background 0 (light) or
  // 1 (dark).
  for (auto& c : jwvCol) c.color = ForeColor;
  if (BkColor != 0 && BkColor != 1) return;
  for (const auto& p : kDefaultPens)
    jwvCol[Col_JwnoToIdx(p.no)].color = Opaque(BkColor == 0 ? p.light : p.dark);
}

void TgraAttribute::SetDefaultWidth() {
  // Every pen starts at 0.18, then pens 1 to 9 take their own widths.
  for (auto& c : jwvCol) c.width = 0.18;
  for (int i = 0; i < 9; ++i) jwvCol[i].width = kPenWidth[i];
}

void TgraAttribute::SetDefaultTenR() {
  for (auto& c : jwvCol) c.ten_r = 0.2;
  for (int i = 0; i < 9; ++i) jwvCol[i].ten_r = kPenTenR[i];
}

void TgraAttribute::SetDefaultLtype() {
  for (auto& t : jwvTyp) t = TjwvLtype{};
  // seg becomes the number of values, and each value is scaled by unit (0.36 for types 2 to 9, 1
  // for the others).
  auto store = [this](int32_t no, std::initializer_list<double> values, double unit) {
    TjwvLtype& t = jwvTyp[Typ_JwnoToIdx(no)];
    t.seg = static_cast<int32_t>(values.size());
    int32_t k = 0;
    for (double v : values) t.pa[k++] = unit * v;
  };
  for (const auto& p : kUnitPatterns) store(p.no, p.factors, 0.36);
  for (const auto& p : kPatterns) store(p.no, p.factors, 1.0);
  for (const auto& z : kZigZags) {
    TjwvLtype& t = jwvTyp[Typ_JwnoToIdx(z.no)];
    // A zig-zag uses all 32 entries and stores its amplitude.
    t.seg = kMaxSeg;
    t.amp = z.amp;
    for (int32_t k = 0; k < kMaxSeg; ++k) t.pa[k] = (kZigZagDigits[k] - '1') * z.step;
  }
  // The pitch is computed for every type. Types not in the tables keep what TjwvLtype{} gives.
  for (auto& t : jwvTyp) t.pit = PatternSum(t);
}

// --- Switches and colours ----------------------------------------------------

void TgraAttribute::SetDisplayMode(bool m) { DispMode = m; }
bool TgraAttribute::GetDisplayMode() const { return DispMode; }

// The thresholds take effect only through PrintColor, which GetAttrColcol_ calls only while
// PrintMode is set.
void TgraAttribute::SetPrintMode(bool m, int32_t sk0, int32_t sk1, int32_t sk2) {
  PrintMode = m;
  Sikii0 = sk0;
  Sikii1 = sk1;
  Sikii2 = sk2;
}

bool TgraAttribute::GetPrintMode(int32_t& sk0, int32_t& sk1, int32_t& sk2) const {
  sk0 = Sikii0;
  sk1 = Sikii1;
  sk2 = Sikii2;
  return PrintMode;
}

void TgraAttribute::SetBackColor(int32_t n) {
  // Only 0 (white background, black foreground) and 1 (the reverse) are accepted; any other value
  // changes nothing.
  if (n != 0 && n != 1) return;
  BkColor = n;
  BackColor = n == 0 ? 0xFFFFFFFF : 0xFF000000;
  ForeColor = n == 0 ? 0xFF000000 : 0xFFFFFFFF;
}

int32_t TgraAttribute::GetBackColorNo() const { return BkColor; }
uint32_t TgraAttribute::GetBackColor() const { return BackColor; }
uint32_t TgraAttribute::GetForeColor() const { return ForeColor; }
void TgraAttribute::SetGrayColor(uint32_t n) { GrayColor = n; }
uint32_t TgraAttribute::GetGrayColor() const { return GrayColor; }
// Any non-zero value is stored as true and read back as 1.
void TgraAttribute::SetDispHojo(int32_t n) { DispHojo = n != 0; }
int32_t TgraAttribute::GetDispHojo() const { return DispHojo ? 1 : 0; }
void TgraAttribute::SetDispKijun(int32_t n) { DispKijun = n != 0; }
int32_t TgraAttribute::GetDispKijun() const { return DispKijun ? 1 : 0; }

void TgraAttribute::SetAll1Color(bool f, uint32_t c) {
  All1ColorFlag = f;
  All1Color = c;
}

// This overload keeps the stored colour.
void TgraAttribute::SetAll1Color(bool f) { All1ColorFlag = f; }
bool TgraAttribute::GetAll1ColorState() const { return All1ColorFlag; }
uint32_t TgraAttribute::GetAll1Color() const { return All1Color; }

// --- Layers --------------------------------------------------------------------

TjwvLayer* TgraAttribute::LayerAt(int32_t n) {
  return InTable(n, jwvLay, jwvLayN) ? &jwvLay[n] : nullptr;
}

const TjwvLayer* TgraAttribute::LayerAt(int32_t n) const {
  return InTable(n, jwvLay, jwvLayN) ? &jwvLay[n] : nullptr;
}

void TgraAttribute::SetAttrLayer(int32_t n, int32_t st, double sc, std::u16string_view glayname,
                                 std::u16string_view layname) {
  // A state outside 1 to 3 becomes 1 and an unusable scale becomes 1. The names are rebuilt with
  // the prefixes of n, so layer 0x23 named "walls" reads "(3) walls".
  if (TjwvLayer* l = LayerAt(n)) *l = {ValidState(st), ValidScale(sc), GroupName(n, glayname),
                                     LayerName(n, layname)};
}

void TgraAttribute::SetAttrLayer(int32_t n, int32_t st, double sc) {
  if (TjwvLayer* l = LayerAt(n)) {
    l->sta = ValidState(st);
    l->sca = ValidScale(sc);
  }
}

void TgraAttribute::SetAttrLayer(int32_t n, int32_t st) {
  if (TjwvLayer* l = LayerAt(n)) l->sta = ValidState(st);
}

bool TgraAttribute::GetAttrLayer(int32_t n, int32_t& st, double& sc, std::u16string& glayname,
                                 std::u16string& layname) const {
  const TjwvLayer* l = LayerAt(n);
  // For an unknown layer the outputs are left unchanged.
  if (!l) return false;
  st = l->sta;
  sc = l->sca;
  glayname = l->gna;
  layname = l->nam;
  return true;
}

int32_t TgraAttribute::GetAttrLayerState(int32_t n) const {
  // The fallbacks for an unknown layer are state 1, scale 1 and empty names.
  return FieldOr(LayerAt(n), &TjwvLayer::sta, 1);
}

double TgraAttribute::GetAttrLayerScale(int32_t n) const {
  return FieldOr(LayerAt(n), &TjwvLayer::sca, 1.0);
}

std::u16string TgraAttribute::GetAttrLayerGName(int32_t n) const {
  return FieldOr(LayerAt(n), &TjwvLayer::gna, {});
}

std::u16string TgraAttribute::GetAttrLayerName(int32_t n) const {
  return FieldOr(LayerAt(n), &TjwvLayer::nam, {});
}

// --- Pens ----------------------------------------------------------------------

TjwvColor* TgraAttribute::PenAt(int32_t n) { return InTable(n, jwvCol, jwvColN) ? &jwvCol[n] : nullptr; }

const TjwvColor* TgraAttribute::PenAt(int32_t n) const {
  return InTable(n, jwvCol, jwvColN) ? &jwvCol[n] : nullptr;
}

// The overloads without "_" take pen numbers. Numbers outside 1 to 9 and 101 to 356 map to -1 and
// are ignored.
void TgraAttribute::SetAttrCol(int32_t jn, uint32_t col, double wid, double ten) {
  SetAttrCol_(Col_JwnoToIdx(jn), col, wid, ten);
}
void TgraAttribute::SetAttrCol(int32_t jn, uint32_t col, double wid) {
  SetAttrCol_(Col_JwnoToIdx(jn), col, wid);
}
void TgraAttribute::SetAttrCol(int32_t jn, uint32_t col) { SetAttrCol_(Col_JwnoToIdx(jn), col); }
void TgraAttribute::SetAttrCol(int32_t jn, double wid, double ten) {
  SetAttrCol_(Col_JwnoToIdx(jn), wid, ten);
}
void TgraAttribute::SetAttrCol(int32_t jn, double wid) { SetAttrCol_(Col_JwnoToIdx(jn), wid); }

void TgraAttribute::SetAttrCol_(int32_t n, uint32_t col, double wid, double ten) {
  // Colour, width and radius are stored unchecked.
  if (TjwvColor* p = PenAt(n)) *p = {col, wid, ten};
}

void TgraAttribute::SetAttrCol_(int32_t n, uint32_t col, double wid) {
  if (TjwvColor* p = PenAt(n)) {
    p->color = col;
    p->width = wid;
  }
}

void TgraAttribute::SetAttrCol_(int32_t n, uint32_t col) {
  if (TjwvColor* p = PenAt(n)) p->color = col;
}

void TgraAttribute::SetAttrCol_(int32_t n, double wid, double ten) {
  if (TjwvColor* p = PenAt(n)) {
    p->width = wid;
    p->ten_r = ten;
  }
}

void TgraAttribute::SetAttrCol_(int32_t n, double wid) {
  if (TjwvColor* p = PenAt(n)) p->width = wid;
}

uint32_t TgraAttribute::GetAttrColcol(int32_t jn) const {
  return GetAttrColcol_(Col_JwnoToIdx(jn));
}

uint32_t TgraAttribute::GetAttrColcol_(int32_t n) const {
  const TjwvColor* p = PenAt(n);
  // An unknown pen returns the back colour.
  if (!p) return BackColor;
  return PrintMode ? PrintColor(p->color, n) : p->color;
}

double TgraAttribute::GetAttrColwid(int32_t jn) const { return GetAttrColwid_(Col_JwnoToIdx(jn)); }

double TgraAttribute::GetAttrColwid_(int32_t n) const {
  // An unknown pen has width 0 and point radius 0.1.
  return FieldOr(PenAt(n), &TjwvColor::width, 0.0);
}

double TgraAttribute::GetAttrColten(int32_t jn) const { return GetAttrColten_(Col_JwnoToIdx(jn)); }

double TgraAttribute::GetAttrColten_(int32_t n) const {
  return FieldOr(PenAt(n), &TjwvColor::ten_r, 0.1);
}

// Print colours: with a threshold set, light colours go white or black as the
// thresholds say (pens 1 to 9 use Sikii1, the extended colours Sikii2).
uint32_t TgraAttribute::PrintColor(uint32_t c, int32_t i) const {
  // Indices 0 to 8 are pens 1 to 9.
  const bool basic = i <= 8;
  // When no threshold applies to this pen, the colour is returned exactly as stored, alpha
  // included. Otherwise the result is made opaque.
  if (!(Sikii0 >= 0 || (Sikii1 >= 0 && basic) || (Sikii2 >= 0 && !basic))) return c;
  int32_t rgb[3] = {static_cast<int32_t>(c >> 16 & 0xFF), static_cast<int32_t>(c >> 8 & 0xFF),
                    static_cast<int32_t>(c & 0xFF)};
  auto all = [&rgb](auto pred) { return std::all_of(rgb, rgb + 3, pred); };
  if (Sikii0 >= 0) {
    // With Sikii0 = 40, the colour (230, 220, 255) becomes white, because every channel either
    // exceeds 255 after adding 40 or equals 255. The colour (200, 255, 255) becomes black, because
    // 240 does not.
    const bool white = all([this](int32_t v) { return v + Sikii0 > 255 || v == 255; });
    std::fill(rgb, rgb + 3, white ? 255 : 0);
  }
  const int32_t sk = basic ? Sikii1 : Sikii2;
  // With a threshold of 30, (240, 230, 250) turns black because every channel is at least 225,
  // while (200, 240, 240) is kept.
  if (sk >= 0 && all([sk](int32_t v) { return v + sk >= 255; })) std::fill(rgb, rgb + 3, 0);
  return 0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 |
         static_cast<uint32_t>(rgb[2]);
}

// --- Line types ----------------------------------------------------------------

TjwvLtype* TgraAttribute::TypAt(int32_t n) { return InTable(n, jwvTyp, jwvTypN) ? &jwvTyp[n] : nullptr; }

const TjwvLtype* TgraAttribute::TypAt(int32_t n) const {
  return InTable(n, jwvTyp, jwvTypN) ? &jwvTyp[n] : nullptr;
}

void TgraAttribute::SetAttrTypseg(int32_t jn, int32_t sn) { SetAttrTypseg_(Typ_JwnoToIdx(jn), sn); }

void TgraAttribute::SetAttrTypseg_(int32_t n, int32_t sn) {
  // Only the count is changed; the pattern values are left as they are.
  if (TjwvLtype* t = TypAt(n)) t->seg = ValidSeg(sn);
}

void TgraAttribute::SetAttrTypamp(int32_t jn, double am) { SetAttrTypamp_(Typ_JwnoToIdx(jn), am); }

void TgraAttribute::SetAttrTypamp_(int32_t n, double am) {
  if (TjwvLtype* t = TypAt(n)) t->amp = am;
}

void TgraAttribute::SetAttrTyppat(int32_t jn, std::span<const double> pat) {
  SetAttrTyppat_(Typ_JwnoToIdx(jn), pat);
}

void TgraAttribute::SetAttrTyppat_(int32_t n, std::span<const double> pat) {
  TjwvLtype* t = TypAt(n);
  if (!t) return;
  // The whole pattern is cleared and only the first seg values are copied, so the segment count
  // must be set first.
  t->pa.fill(0.0);
  const std::size_t m = std::min<std::size_t>(t->seg, pat.size());
  std::copy_n(pat.begin(), m, t->pa.begin());
}

void TgraAttribute::SetAttrTyppa1(int32_t jn, int32_t pn, double pa) {
  SetAttrTyppa1_(Typ_JwnoToIdx(jn), pn, pa);
}

void TgraAttribute::SetAttrTyppa1_(int32_t n, int32_t pn, double pa) {
  TjwvLtype* t = TypAt(n);
  // Only an entry below the current segment count is written.
  if (t && pn >= 0 && pn < t->seg) t->pa[pn] = pa;
}

void TgraAttribute::SetAttrTypPit(int32_t jn) { SetAttrTypPit_(Typ_JwnoToIdx(jn)); }

void TgraAttribute::SetAttrTypPit_(int32_t n) {
  // The pitch is recomputed only here: SetAttrTyppat and SetAttrTyppa1 leave it unchanged.
  if (TjwvLtype* t = TypAt(n)) t->pit = PatternSum(*t);
}

int32_t TgraAttribute::GetAttrTypseg(int32_t jn) const { return GetAttrTypseg_(Typ_JwnoToIdx(jn)); }

int32_t TgraAttribute::GetAttrTypseg_(int32_t n) const {
  return FieldOr(TypAt(n), &TjwvLtype::seg, 0);
}

double TgraAttribute::GetAttrTypamp(int32_t jn) const { return GetAttrTypamp_(Typ_JwnoToIdx(jn)); }

double TgraAttribute::GetAttrTypamp_(int32_t n) const {
  return FieldOr(TypAt(n), &TjwvLtype::amp, 0.0);
}

int32_t TgraAttribute::GetAttrTyppat(int32_t jn, std::span<double> pat) const {
  return GetAttrTyppat_(Typ_JwnoToIdx(jn), pat);
}

int32_t TgraAttribute::GetAttrTyppat_(int32_t n, std::span<double> pat) const {
  const TjwvLtype* t = TypAt(n);
  if (!t) return 0;
  // At most seg values are copied, fewer if pat is shorter, but the full segment count is
  // returned.
  std::copy_n(t->pa.begin(), std::min<std::size_t>(t->seg, pat.size()), pat.begin());
  return t->seg;
}

double TgraAttribute::GetAttrTyppa1(int32_t jn, int32_t pn) const {
  return GetAttrTyppa1_(Typ_JwnoToIdx(jn), pn);
}

double TgraAttribute::GetAttrTyppa1_(int32_t n, int32_t pn) const {
  const TjwvLtype* t = TypAt(n);
  // An unknown type or an entry at or past seg reads as 0.
  return t && pn >= 0 && pn < t->seg ? t->pa[pn] : 0.0;
}

double TgraAttribute::GetAttrTyppit(int32_t jn) const { return GetAttrTyppit_(Typ_JwnoToIdx(jn)); }

double TgraAttribute::GetAttrTyppit_(int32_t n) const {
  return FieldOr(TypAt(n), &TjwvLtype::pit, 0.0);
}

// Every type in the table is scaled, pitch included, while the amplitude is not. A scale of 2
// turns type 2 into {0.72, -1.44, 0.72} with pitch 2.88, and a second call scales again.
void TgraAttribute::SetAttrTypScale(double scale) {
  for (auto& t : jwvTyp) {
    t.pit *= scale;
    for (int32_t k = 0; k < t.seg; ++k) t.pa[k] *= scale;
  }
}

}  // namespace zv
