// Text entities: size checks, mirrored texts, the layout suffixes at the end
// of a text, text variables and references, and the "^" control codes that
// split a text into runs with their own style, colour and placement.
#include "kernel/GraUnit.h"

#include "kernel/GraUnit_TextVar.h"
#include "kernel/UnitGraAtt.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace zv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr char16_t kEndDot = 0xFF65;  // "･"
constexpr char16_t kDot = 0x30FB;     // "・"

// Half-width units (1 or 2) of the character at s[i]; i moves past it.
int32_t NextUnits(std::u16string_view s, size_t& i) { return SjisNextLen(s, i); }

int32_t Units(std::u16string_view s) {
  int32_t n = 0;
  for (size_t i = 0; i < s.size();) n += NextUnits(s, i);
  return n;
}

// Start of the last character of s (a surrogate pair counts as one).
size_t LastCharStart(std::u16string_view s) {
  size_t k = s.size() - 1;
  if (k > 0 && s[k] >= 0xDC00 && s[k] < 0xE000 && s[k - 1] >= 0xD800 && s[k - 1] < 0xDC00) --k;
  return k;
}

void PopChars(std::u16string& s, size_t n) {
  for (; n > 0 && !s.empty(); --n) s.erase(LastCharStart(s));
}

size_t CharCount(std::u16string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) NextUnits(s, i);
  return n;
}

// Half-width units of every character but the last.
int32_t UnitsButLast(std::u16string_view s) {
  return s.empty() ? 0 : Units(s.substr(0, LastCharStart(s)));
}

// The end dot "･", a run of "・" and the squeeze suffix "^1" to "^9" at the end
// of the text: removed, and the width and spacing changed to make up for them.
void ApplySuffixes(std::u16string& s, double& w, double& sp) {
  if (s.empty()) return;
  const char16_t last = s.back();
  if (last != kEndDot && last != kDot && last != u'^' && !(last >= u'1' && last <= u'9')) return;
  double G = 0.0;  // the gaps after every character but the last
  bool E = false, caret = false;
  int32_t D = 0, Q = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const bool full = NextUnits(s, i) == 2;
    const char16_t ch = i - start == 1 ? s[start] : 0;
    const bool isLast = i == s.size();
    if (!isLast) G += full ? sp : sp / 2;
    if (ch == kEndDot && isLast) {
      E = true;
      caret = false;
    } else if (ch == kDot) {
      ++D;
      caret = false;
    } else if (ch == u'^') {
      Q = 0;
      caret = true;
    } else if (caret && ch >= u'1' && ch <= u'9') {
      Q = ch - u'0';
      caret = false;
    } else {
      D = 0;
      Q = 0;
      caret = false;
    }
  }
  if (E) {
    PopChars(s, 1);
    const int32_t U = UnitsButLast(s);
    if (U > 0) {
      sp = 2 * (w / 2 + G) / U;
      G += w / 2;
    }
  }
  if (D > 0) {
    PopChars(s, static_cast<size_t>(D));
    const int32_t U = UnitsButLast(s);
    if (U > 0) sp = 2 * (D * w + G) / U;
  }
  if (Q > 0) {
    PopChars(s, 2);
    const double n = static_cast<double>(CharCount(s));
    if (n - Q >= 2) {
      w *= (n - Q) / n;
      sp *= (n - Q) / n;
    }
  }
}

// The walk of a text with control codes: runs of plain characters are
// collected and drawn at each code; characters with a mode are drawn alone.
class CodedText {
 public:
  CodedText(TGraph& g, double x, double y, double th, double h, double w, double sp,
            int32_t Ftyp, std::u16string_view f, std::u16string& run)
      : g_(g), px_(x), py_(y), th_(th), h_(h), w_(w), sp_(sp), Ftyp_(Ftyp), f_(f),
        ax_(std::cos(th)), ay_(std::sin(th)), ux_(std::cos(th + kPi / 2)),
        uy_(std::sin(th + kPi / 2)), S_(Ftyp), S2_(Ftyp), R_(run) {
    R_.clear();
  }

  int32_t Draw(std::u16string_view t) {
    for (size_t i = 0; i < t.size();) {
      const size_t start = i;
      const bool full = NextUnits(t, i) == 2;
      const std::u16string_view ch = t.substr(start, i - start);
      if (full)
        FullWidth(ch);
      else if (ch != u"^")
        HalfWidth(t, ch, i);
      else
        Caret(t, i);
    }
    Flush();
    return N_ > 0 ? GLDrawn : GLOutside;
  }

 private:
  void FullWidth(std::u16string_view ch) {
    if (M_ == 0) {
      R_ += ch;
    } else if (M_ == u'w') {  // the w mode takes half-width characters only
      R_ += u"^w";
      R_ += ch;
    } else {
      DrawMode(ch, true);
    }
    M_ = 0;
    k_ = 2;
  }

  void HalfWidth(std::u16string_view t, std::u16string_view ch, size_t& i) {
    if (M_ == 0) {
      R_ += ch;
    } else if (M_ == u'w') {
      // One or two half-width characters, centred on the one before.
      size_t j = i;
      const size_t start = i - ch.size();
      int32_t L = 1;
      if (j < t.size() && NextUnits(t, j) == 1) {
        i = j;
        L = 2;
      }
      const double g = LastCentre();
      DrawAt(t.substr(start, i - start), -(g + L * w_ / 8), std::fabs(h_) / 4, h_ / 2, w_ / 2,
             0.0);
    } else {
      DrawMode(ch, false);
    }
    M_ = 0;
    k_ = 1;
  }

  // A "^" at t[i - 1]: a control code, or plain text.
  void Caret(std::u16string_view t, size_t& i) {
    if (i >= t.size()) {  // a "^" at the very end
      R_ += u'^';
      return;
    }
    const size_t xs = i;
    NextUnits(t, i);
    const std::u16string_view x = t.substr(xs, i - xs);
    const char16_t c = x.size() == 1 ? x[0] : 0;
    if (!codesOn_) {
      if (c == u'^') {
        codesOn_ = true;
        Flush();
      } else {
        Plain(x);
      }
      return;
    }
    M_ = 0;
    switch (c) {
      case u'!': S2_ |= 1; Flush(); break;
      case u'/': S2_ |= 2; Flush(); break;
      case u'_': S2_ |= 4; Flush(); break;
      case u'-': S2_ |= 8; Flush(); break;
      case u'#': S2_ = Ftyp_; Flush(); break;
      case u'$': Colour(t, i); break;
      case u'*':
        Flush();
        codesOn_ = false;
        break;
      case u'u': case u'd': case u'c': case u'o': case u'n': case u'b': case u'B': case u'w':
        if (i >= t.size() || t[i] == u'^') {
          Plain(x);
        } else {
          M_ = c;
          Flush();
        }
        break;
      default: Plain(x); break;
    }
  }

  // "^$" and a digit 1 to 9 picks a pen colour; anything else is text.
  void Colour(std::u16string_view t, size_t& i) {
    if (i >= t.size()) {
      Plain(u"$");
      return;
    }
    if (t[i] >= u'1' && t[i] <= u'9') {
      C2_ = t[i++] - u'0';
      Flush();
      return;
    }
    const size_t ys = i;
    const int32_t units = NextUnits(t, i);
    R_ += u"^$";
    R_ += t.substr(ys, i - ys);
    k_ = units;
  }

  // "^" and x as plain text.
  void Plain(std::u16string_view x) {
    R_ += u'^';
    R_ += x;
    k_ = 1;
  }

  // Distance from P back to the centre of the character processed last.
  double LastCentre() const { return k_ * sp_ / 2 + k_ * w_ / 4; }

  void DrawMode(std::u16string_view ch, bool full) {
    const double ha = std::fabs(h_), g = LastCentre();
    switch (M_) {
      case u'u':
      case u'd':
      case u'c': {
        const double lift = M_ == u'u' ? ha / 2 : M_ == u'c' ? ha / 4 : 0.0;
        DrawAt(ch, 0.0, lift, h_ / 2, full ? w_ / 2 : w_, sp_);
        px_ += ax_ * (w_ + sp_) / 2;
        py_ += ay_ * (w_ + sp_) / 2;
        break;
      }
      case u'o': DrawAt(ch, -(g + (full ? w_ / 4 : w_ / 8)), ha / 4, h_ / 2, w_ / 2, sp_); break;
      case u'n': DrawAt(ch, -(g + (full ? w_ / 2 : w_ / 4)), 0.0, h_, w_, sp_); break;
      case u'b': DrawAt(ch, -(g + (full ? w_ / 4 : w_ / 8)), 0.0, h_, w_, sp_); break;
      case u'B': DrawAt(ch, -(g + (full ? 0.3 * w_ : 0.15 * w_)), 0.0, h_, w_, sp_); break;
      default: break;
    }
  }

  // Draws s as one run from P moved `along` the text and `up` across it.
  void DrawAt(std::u16string_view s, double along, double up, double h, double w, double sp) {
    const double x = px_ + ax_ * along + ux_ * up;
    const double y = py_ + ay_ * along + uy_ * up;
    if (g_.GLAText2(x, y, th_, h, w, sp, S_, f_, s) == GLDrawn) ++N_;
  }

  // Draws the pending run in the current style and colour, moves P past it,
  // then takes on the pending style and colour.
  void Flush() {
    if (!R_.empty()) {
      if (g_.GLAText2(px_, py_, th_, h_, w_, sp_, S_, f_, R_) == GLDrawn) ++N_;
      const double d = (w_ + sp_) / 2 * Units(R_);
      px_ += ax_ * d;
      py_ += ay_ * d;
      R_.clear();
    }
    S_ = S2_;
    if (C2_ != 0 && GAtt) SetColour(GAtt->GetAttrColcol(C2_));
    C2_ = 0;
  }

  // A colour code sets fill and stroke, and the dot brush so that glyphs
  // drawn as dots take the same colour.
  void SetColour(uint32_t col) {
    Stroke s = g_.C->GetStroke();
    s.color = col;
    g_.C->SetStroke(s);
    Fill f = g_.C->GetFill();
    f.color = col;
    g_.C->SetFill(f);
    g_.br0.color = col;
  }

  TGraph& g_;
  double px_, py_;  // P, the current point
  const double th_, h_, w_, sp_;
  const int32_t Ftyp_;
  const std::u16string_view f_;
  const double ax_, ay_, ux_, uy_;  // along and up
  int32_t S_, S2_;                  // style, pending style
  int32_t C2_ = 0;                  // pending pen colour, 0 none
  char16_t M_ = 0;                  // mode of the next character, 0 none
  int32_t k_ = 0;                   // units of the character processed last
  bool codesOn_ = true;
  std::u16string& R_;  // pending run
  int32_t N_ = 0;      // pieces drawn
};

}  // namespace

int32_t TGraph::GLAText3(double x1, double y1, double x2, double y2, double h, double w,
                         double sp, int32_t Ftyp, std::u16string_view f, std::u16string_view s) {
  // Cheap checks first, on the text as received.
  if (!AllFinite(h, w, sp)) return GLDot;
  if (!(std::fabs(h * ViewScale) > 2)) return GLDot;
  if (!HasInk(s)) return GLDot;
  if (!(std::fabs(GetMojiDist(s, w, sp) * ViewScale) > 2)) return GLDot;
  if (std::fabs(h) * ViewScale > 3000 || std::fabs(w) * ViewScale > 3000) return GLOutside;
  if (!AllFinite(x1, y1, x2, y2)) return GLOutside;

  // A negative width mirrors the text: it starts at the end point and reads
  // backwards, turned by half a turn.
  double th = GetAngle(x2 - x1, y2 - y1);
  if (w < 0) {
    w = -w;
    sp = -sp;
    th += kPi;
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  textBuf_.assign(s);
  ApplySuffixes(textBuf_, w, sp);

  if (MayBeTextVar(textBuf_) && ReplaceTextVar(textBuf_, CurrentTextVarContext(), textVar_))
    return GLAText2(x1, y1, th, h, w, sp, Ftyp, f, textVar_);
  if (textBuf_.find(u'^') == std::u16string::npos)
    return GLAText2(x1, y1, th, h, w, sp, Ftyp, f, textBuf_);
  return CodedText(*this, x1, y1, th, h, w, sp, Ftyp, f, textRun_).Draw(textBuf_);
}

}  // namespace zv
