// Single glyphs and straight character runs in drawing units, horizontal and
// vertical (a font name beginning "@"). Every character is drawn by its own
// text-fill call under its own transform, centred in its glyph box.
#include "kernel/GraUnit.h"

#include "kernel/ClipUnit.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDotSize = 2.0;     // px: at most this, a glyph is a dot, a run nothing
constexpr double kMaxSize = 3000.0;  // px: above this, a run is skipped
constexpr double kShift = 1.8;       // small punctuation of vertical runs sits this far out

// Full-width characters of vertical runs that keep the run's angle, that keep
// it mirrored top to bottom, and that turn with their centre moved out.
constexpr std::u16string_view kUpright =
    u"【＜≪〈《（｛〔［「『｜―－‐＝＿￣』」］〕｝）》〉≫＞】";
constexpr std::u16string_view kMirrored = u"。、ー～≠≒";
constexpr std::u16string_view kShifted = u"．，°′″’”´゛゜";

bool InList(std::u16string_view list, std::u16string_view ch) {
  return ch.size() == 1 && list.find(ch[0]) != std::u16string_view::npos;
}

bool InView(double x, double y) {
  return ClipPoint(x, y, ViewMinX, ViewMinY, ViewMaxX, ViewMaxY) == 0;
}

}  // namespace

int32_t TGraph::GLAText1(double x, double y, double h, double w, double a, int32_t Fm,
                         std::u16string_view s) {
  if (s.empty() || s == u" " || s == u"\u3000") return GLDot;
  if (!AllFinite(h, w)) return GLDot;
  if (!AllFinite(x, y, a)) return GLOutside;
  const bool mirrored = h < 0;
  if (mirrored) {
    h = -h;
    if (Fm <= 2) Fm += 6;
    else if (Fm >= 6) Fm -= 6;
  }
  if (Fm < 0 || Fm > 8) Fm = 0;
  const double gw = Kanji(s) ? std::fabs(w) : std::fabs(w) / 2;

  // Top-left corner of the glyph box, from the anchor's place on the box.
  const double dx = Fm % 3 == 0 ? 0.0 : Fm % 3 == 1 ? -gw / 2 : -gw;
  const double dy = Fm / 3 == 0 ? h : Fm / 3 == 1 ? h / 2 : 0.0;
  // (dx, dy) turned by a, as RevX and RevY turn it, with one cosine and sine.
  const double ca = std::cos(a), sa = std::sin(a);
  const double x0 = x + (dx * ca - dy * sa);
  const double y0 = y + (dx * sa + dy * ca);
  const double ux = gw * ca, uy = gw * sa;
  const double vx = h * std::cos(a - kPi / 2), vy = h * std::sin(a - kPi / 2);
  if (!InView(x0, y0) && !InView(x0 + ux, y0 + uy) && !InView(x0 + vx, y0 + vy) &&
      !InView(x0 + ux + vx, y0 + uy + vy))
    return GLOutside;

  double px, py;
  GLTransPt(x0, y0, px, py);
  const double gwpx = gw * ViewScale, hpx = h * ViewScale;
  if (gwpx <= kDotSize || hpx <= kDotSize) {
    GTen(px, py);
    return GLDot;
  }
  if (C->GetFont().size != static_cast<float>(hpx)) {
    Font font = C->GetFont();
    font.size = static_cast<float>(hpx);
    C->SetFont(font);
  }
  // Stretch to the width, flip a mirrored glyph within its box, turn by a
  // (counter-clockwise on the screen), all about (px, py).
  Matrix local = Matrix::Translation(-px, -py) * Matrix::Scaling(std::fabs(w / h), 1.0);
  if (mirrored) local = local * Matrix::Scaling(1.0, -1.0) * Matrix::Translation(0.0, hpx);
  local = local * Matrix{ca, -sa, sa, ca, 0.0, 0.0} * Matrix::Translation(px, py);  // turn by -a
  const Matrix saved = C->GetMatrix();
  C->MultiplyMatrix(local);
  C->FillText({static_cast<float>(px), static_cast<float>(py), static_cast<float>(px + gwpx),
               static_cast<float>(py + hpx)},
              s);
  C->SetMatrix(saved);
  return GLDrawn;
}

int32_t TGraph::GLAText2(double xx, double yy, double ang, double h, double w, double sp,
                         int32_t Ftyp, std::u16string_view f, std::u16string_view s) {
  if (!HasInk(s) || !AllFinite(h, w, sp)) return GLDot;
  const double hpx = std::fabs(h) * ViewScale;
  if (!(hpx > kDotSize) || !(std::fabs(GetMojiDist(s, w, sp) * ViewScale) > kDotSize))
    return GLDot;
  if (hpx > kMaxSize || std::fabs(w) * ViewScale > kMaxSize) return GLOutside;
  if (!AllFinite(xx, yy, ang) || (CullTexts && RunOutsideView(xx, yy, h, w, sp, s)))
    return GLOutside;

  // Each leading "@" (at most four) turns full-width characters a quarter.
  double turned = ang;
  bool vertical = false;
  for (int i = 0; i < 4 && !f.empty() && f.front() == u'@'; ++i) {
    f.remove_prefix(1);
    turned += kPi / 2;
    if (turned >= 2 * kPi) turned -= 2 * kPi;
    vertical = true;
  }
  SetRunFont(f, static_cast<float>(hpx), Ftyp);

  const double ca = std::cos(ang), sa = std::sin(ang);
  bool drawn = false;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const bool full = SjisNextLen(s, i) == 2;
    const std::u16string_view ch = s.substr(start, i - start);
    const double c = full ? std::fabs(w) / 2 : std::fabs(w) / 4;
    double v = std::fabs(h) / 2, hg = h, ag = ang;
    if (vertical && full && !InList(kUpright, ch)) {
      if (InList(kMirrored, ch)) {
        hg = -h;
      } else {
        ag = turned;
        if (InList(kShifted, ch)) v = kShift * std::fabs(h) / 2;
      }
    }
    if (GLAText1(xx + (c * ca - v * sa), yy + (c * sa + v * ca), hg, w, ag, 4, ch) == GLDrawn)
      drawn = true;
    const double step = full ? w + sp : (w + sp) / 2;
    xx += step * ca;
    yy += step * sa;
  }
  return drawn ? GLDrawn : GLOutside;
}

// What KTrim would leave is not empty: some character above U+0020 that is
// not an ideographic blank.
bool TGraph::HasInk(std::u16string_view s) {
  return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0x20 && c != 0x3000; });
}

// A run lies wholly outside the view when the view misses a box around its
// start that holds every glyph box of the run: the run is at most as long as
// one full cell and gap per UTF-16 unit, a glyph reaches at most |w| + |h|
// beyond its centre, which lies at most |w| + |h| off the base line.
bool TGraph::RunOutsideView(double xx, double yy, double h, double w, double sp,
                            std::u16string_view s) const {
  const double aw = std::fabs(w), ah = std::fabs(h);
  const double r = static_cast<double>(s.size()) * (aw + std::fabs(sp)) + 2 * (aw + ah);
  return xx + r < ViewMinX || xx - r > ViewMaxX || yy + r < ViewMinY || yy - r > ViewMaxY;
}

// The run's font on the canvas; set only when it changes.
void TGraph::SetRunFont(std::u16string_view family, float size, int32_t Ftyp) {
  const int32_t style = Ftyp & (FontBold | FontItalic | FontUnderline | FontStrikeOut);
  const Font& cur = C->GetFont();
  if (cur.size == size && cur.style == style && cur.family == family) return;
  C->SetFont(Font{std::u16string(family), size, style});
}

}  // namespace zv
