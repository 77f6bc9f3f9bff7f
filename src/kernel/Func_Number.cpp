// Rounding, text to number and number to text. Number texts never depend on
// the user's locale: "." is the decimal and "," the thousands separator.
#include "kernel/Func_.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zv {

// DRoff's rounding works in the 64-bit-mantissa long double, and the build stops where that type
// is narrower.
static_assert(std::numeric_limits<long double>::digits == 64,
              "DRoff needs the 80-bit extended type (x86-64)");

// Works on the magnitude scaled by 10^digits; digits outside 0-9 act as 0. Half up: 2.5 gives 3
// and -2.5 gives -3. Mode 1 adds 1 - 1e-10, so a scaled excess under 1e-10 is dropped: 3 + 1e-11
// stays 3.
double DRoff(int32_t digits, int32_t mode, double v) {
  static constexpr std::array<long double, 10> kPow10 = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L,
                                                         1e5L, 1e6L, 1e7L, 1e8L, 1e9L};
  const long double f = digits >= 0 && digits <= 9 ? kPow10[digits] : 1.0L;
  const long double a = std::fabs(static_cast<long double>(v)) * f;
  long double t;
  if (mode == 0) t = std::trunc(a);
  else if (mode == 1) t = std::trunc(a + 0.9999999999L);
  else t = std::trunc(a + 0.5L);
  // The division is still in extended precision; only the quotient is narrowed to double.
  const double r = static_cast<double>(t / f);
  return v < 0 ? -r : r;
}

void SwapF(double& a, double& b) { std::swap(a, b); }

namespace {

// Answers -1 for a character that is not a digit or is too large for the base, so 'a' is rejected
// in decimal.
int DigitValue(char16_t c, int base) {
  int d = -1;
  if (c >= u'0' && c <= u'9') d = c - u'0';
  else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
  return d < base ? d : -1;
}

// Skips only leading ASCII spaces. Trailing spaces make the whole string invalid in the parsers.
std::size_t SkipBlanks(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return i;
}

// Length of a hexadecimal prefix ("$", "x", "X", "0x", "0X") at s[i], or 0.
std::size_t HexPrefix(std::u16string_view s, std::size_t i) {
  if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) return 1;
  if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) return 2;
  return 0;
}

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string NonFiniteText(double v) {
  return std::isnan(v) ? u"NAN" : v > 0 ? u"INF" : u"-INF";
}

// Drops the "-" of a text whose digits are all zero ("-0", "-0.00").
void DropNegativeZero(std::string& t) {
  if (!t.empty() && t[0] == '-' && t.find_first_not_of("0.", 1) == std::string::npos)
    t.erase(0, 1);
}

// Puts "," between groups of three digits of the integer part.
void InsertThousands(std::string& t) {
  // Walks left from the decimal point. Example: "-1234567.5" has begin 1 and end 8. A comma goes
  // in at 5, giving "-1234,567.5", then at 2, giving "-1,234,567.5". Each insertion lies to the
  // right of all later ones, so those positions stay valid.
  const std::size_t begin = t[0] == '-' ? 1 : 0;
  std::size_t end = t.find('.');
  if (end == std::string::npos) end = t.size();
  for (std::size_t k = end; k > begin + 3; k -= 3) t.insert(k - 3, 1, ',');
}

// Decimals are clamped to 0-20. The 400-byte buffer holds the fixed form of the largest double
// with 20 decimals.
std::u16string FixedText(int32_t d, double v, bool thousands) {
  if (!std::isfinite(v)) return NonFiniteText(v);
  std::array<char, 400> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v,
                               std::chars_format::fixed, std::clamp(d, 0, 20));
  std::string t(buf.data(), r.ptr);
  // Done before grouping, so that the "-0.00" check sees only digits and '.'.
  DropNegativeZero(t);
  if (thousands) InsertThousands(t);
  return Widen(t);
}

}  // namespace

// Optional sign, then an optional hex prefix, then digits to the end. Decimal text beyond int32
// gives 0, and "-2147483648" is accepted. Hex text is accepted up to 0xFFFFFFFF and wraps, so
// "$FFFFFFFF" gives -1 and "-$1" gives -1.
int32_t IVal(std::u16string_view s) {
  std::size_t i = SkipBlanks(s);
  bool neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
  const std::size_t prefix = HexPrefix(s, i);
  const int base = prefix ? 16 : 10;
  i += prefix;
  if (i >= s.size()) return 0;
  const uint64_t limit = prefix ? 0xFFFFFFFFu : (neg ? 0x80000000u : 0x7FFFFFFFu);
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const int d = DigitValue(s[i], base);
    if (d < 0) return 0;
    v = v * base + d;
    // Checked after every digit, so v stays far below the 64-bit limit.
    if (v > limit) return 0;
  }
  const uint32_t u = static_cast<uint32_t>(v);  // hexadecimal wraps modulo 2^32
  return static_cast<int32_t>(neg ? 0u - u : u);
}

int32_t SInt(std::u16string_view s) { return IVal(s); }

// Copies the text into a form std::from_chars accepts. ".5" becomes "0.5", "5." becomes "05.0" and
// "+.5e3" becomes "0.5e3". With no digits on either side of the point, an exponent without digits,
// or anything left over, the answer is 0.
double SDbl(std::u16string_view s) {
  std::size_t i = SkipBlanks(s);
  std::string t;
  auto digits = [&] {
    std::size_t n = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++n) t += static_cast<char>(s[i]);
    return n;
  };
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') t += '-';
    ++i;
  }
  t += '0';  // "." alone on either side reads as 0 there
  std::size_t n = digits();
  if (i < s.size() && s[i] == u'.') {
    ++i;
    t += '.';
    const std::size_t f = digits();
    if (f == 0) t += '0';
    n += f;
  }
  if (n == 0) return 0.0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    t += 'e';
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) t += static_cast<char>(s[i++]);
    if (digits() == 0) return 0.0;
  }
  if (i != s.size()) return 0.0;
  double v = 0.0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : 0.0;
}

// A value outside float's range gives 0 instead of an infinity.
float SVal(std::u16string_view s) {
  const double v = SDbl(s);
  return std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.0f;
}

// Formats in scientific notation with 15 significant digits, takes the mantissa digits without
// zeros at the end and the exponent e, then places them. An exponent of 15 or more, or below -5,
// gives E notation: 1.5e20 becomes "1.5E20" and 1e-6 becomes "1E-6".
std::u16string GeneralText(double v) {
  if (!std::isfinite(v)) return NonFiniteText(v);
  if (v == 0) return u"0";
  std::array<char, 64> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v,
                               std::chars_format::scientific, 14);
  const std::string_view sci(buf.data(), r.ptr - buf.data());  // [-]d.ddd...e[+-]xx
  const bool neg = sci[0] == '-';
  const std::size_t ePos = sci.find('e');
  int e = 0;
  // A '+' after 'e' is stepped over, because from_chars does not take a leading '+'.
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), e);
  std::string digits;
  for (char c : sci.substr(neg, ePos - neg))
    if (c != '.') digits += c;
  // For v ≠ 0 the first mantissa digit is non-zero, so this never empties digits.
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string t = neg ? "-" : "";
  if (e >= 15 || e < -5) {
    // Appended piece by piece: GCC 12 takes "." + s for an overlapping copy.
    t += digits[0];
    if (digits.size() > 1) t.append(".").append(digits, 1);
    std::array<char, 8> eb;
    t.append("E").append(eb.data(), std::to_chars(eb.data(), eb.data() + eb.size(), e).ptr);
  } else if (e >= 0) {
    // A whole number is padded: 1200 gives digits "12" and e = 3, hence "1200".
    if (digits.size() < static_cast<std::size_t>(e) + 1) digits.resize(e + 1, '0');
    t.append(digits, 0, e + 1);
    if (digits.size() > static_cast<std::size_t>(e) + 1) t.append(".").append(digits, e + 1);
  } else {
    // Example: 0.00012 has e = -4 and gives "0." + "000" + "12".
    t.append("0.").append(-e - 1, '0').append(digits);
  }
  return Widen(t);
}

// Rounds half up to 3 decimals first, so 0.1f, which is 0.100000001490116 as a double, prints as
// "0.1".
std::u16string SStr(float v) { return GeneralText(DRoff(3, 2, static_cast<double>(v))); }

std::u16string ConmaDStr(int32_t d, double v) { return FixedText(d, v, true); }

std::u16string DStr(int32_t d, double v) { return FixedText(d, v, false); }

// std::nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour.
double RoundHalfEven(double v) { return std::nearbyint(v); }

}  // namespace zv
