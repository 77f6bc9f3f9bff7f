// Text variables and text references: the token table and its fields.
#include "kernel/GraUnit_TextVar.h"

#include "kernel/UnitVal.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <tuple>

namespace zv {
namespace {

// How a one- or two-digit field is written: as the number, with a blank in
// front of a single digit, or with a "0" in front of it.
enum class Fill { None, Blank, Zero };

// The prefixes in table order; the first three take the clock, the last two
// the file time.
constexpr std::u16string_view kPrefixes = u"$&%_=";
// Fill per prefix, in kPrefixes order: "$" none, "&" blank, "%" zero, "_" blank, "=" zero. Only
// the two-digit number fields of OneLetter use it, so "%m" in March gives "03", "&m" gives " 3"
// and "$m" gives "3".
constexpr std::array<Fill, 5> kPrefixFill = {Fill::None, Fill::Blank, Fill::Zero, Fill::Blank,
                                             Fill::Zero};

// std::to_chars writes ASCII digits, which are widened one by one into the UTF-16 result. 24 chars
// hold any int64_t, since the longest is 20 with the sign.
std::u16string Num(int64_t v) {
  std::array<char, 24> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::u16string(buf.data(), r.ptr);
}

// Only a single character is padded. 7 becomes "07" (Zero) or " 7" (Blank), while 12 and -5 are
// returned as they are.
std::u16string Field(int32_t v, Fill fill) {
  std::u16string t = Num(v);
  if (t.size() == 1 && fill != Fill::None) t.insert(t.begin(), fill == Fill::Blank ? u' ' : u'0');
  return t;
}

// Non-negative years are zero-padded to four digits, so 987 gives "0987". Negative years and years
// of five or more digits are left unpadded.
std::u16string Year4(int32_t year) {
  std::u16string t = Num(year);
  if (year >= 0 && t.size() < 4) t.insert(0, 4 - t.size(), u'0');
  return t;
}

// The first day of an era.
struct Era {
  int32_t year, month, day;
  std::u16string_view name;
};
// Japanese eras, latest first.
constexpr std::array<Era, 5> kEras = {{{2019, 5, 1, u"令和"},
                                       {1989, 1, 8, u"平成"},
                                       {1926, 12, 25, u"昭和"},
                                       {1912, 7, 30, u"大正"},
                                       {1868, 9, 8, u"明治"}}};

// The era of a date and the year within it; before the first era, no name
// and the plain year.
const Era* EraOf(const DateTimeParts& t) {
  // The table runs latest first, so the first entry whose start is not after the date wins.
  // std::tie compares year, then month, then day: 1989-01-07 falls before the 1989-01-08 entry and
  // takes the 1926 one.
  for (const Era& e : kEras)
    if (std::tie(t.year, t.month, t.day) >= std::tie(e.year, e.month, e.day)) return &e;
  return nullptr;
}

// The starting year of an era counts as year 1. 2019-05-01 gives 1 and 2024-03-01 gives 6.
int32_t EraYear(const DateTimeParts& t) {
  const Era* e = EraOf(t);
  return e ? t.year - e->year + 1 : t.year;
}

// For 2024-03-01 this is the name of the 2019 entry followed by "6". Before 1868-09-08 only the
// plain year is written.
std::u16string EraText(const DateTimeParts& t) {
  const Era* e = EraOf(t);
  return (e ? std::u16string(e->name) : std::u16string()) + Num(EraYear(t));
}

// "yyyy/" then the month and day blank-filled, joined by a fixed "/".
std::u16string BlankDate(const DateTimeParts& t, const LocaleFormat& l) {
  // 2024-03-05 with "/" as the locale separator gives "2024/ 3/ 5".
  return Year4(t.year) + l.dateSeparator + Field(t.month, Fill::Blank) + u"/" +
         Field(t.day, Fill::Blank);
}

// Every separator comes from the locale, so 2024-03-05 gives "2024/03/05".
std::u16string ZeroDate(const DateTimeParts& t, const LocaleFormat& l) {
  return Year4(t.year) + l.dateSeparator + Field(t.month, Fill::Zero) + l.dateSeparator +
         Field(t.day, Fill::Zero);
}

// 9:05:03 gives "09:05:03" when the locale separator is ":".
std::u16string Clock(const DateTimeParts& t, const LocaleFormat& l) {
  return Field(t.hour, Fill::Zero) + l.timeSeparator + Field(t.minute, Fill::Zero) +
         l.timeSeparator + Field(t.second, Fill::Zero);
}

std::u16string DayName(const DateTimeParts& t, const LocaleFormat& l) {
  // A weekday outside 0 to 6 is clamped, so it takes the Sunday or the Saturday name.
  return l.shortDayNames[static_cast<size_t>(std::clamp(t.weekday, 0, 6))];
}

// The three-letter name is given only when the locale's short name is one of the seven single
// characters in kJa. Any other name is returned unchanged.
std::u16string LatinDayName(const DateTimeParts& t, const LocaleFormat& l) {
  static constexpr std::array<std::u16string_view, 7> kJa = {u"日", u"月", u"火", u"水",
                                                            u"木", u"金", u"土"};
  static constexpr std::array<std::u16string_view, 7> kLatin = {u"SUN", u"MON", u"TUE", u"WED",
                                                               u"THU", u"FRI", u"SAT"};
  const std::u16string name = DayName(t, l);
  for (size_t i = 0; i < kJa.size(); ++i)
    if (name == kJa[i]) return std::u16string(kLatin[i]);
  return name;
}

std::u16string MonthAbbrev(const DateTimeParts& t) {
  static constexpr std::array<std::u16string_view, 12> kMonths = {
      u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
      u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
  // A month outside 1 to 12 is clamped to JAN or DEC.
  return std::u16string(kMonths[static_cast<size_t>(std::clamp(t.month, 1, 12) - 1)]);
}

// A scale or divisor that is zero, negative or not finite counts as 1.
double UsableScale(double v) { return std::isfinite(v) && v > 0 ? v : 1.0; }

// Only the first "." of GeneralText's output is replaced by the locale's decimal separator.
std::u16string ScaleNumber(double v, const LocaleFormat& l) {
  std::u16string t = GeneralText(v);
  const size_t dot = t.find(u'.');
  if (dot != std::u16string::npos) t.replace(dot, 1, l.decimalSeparator);
  return t;
}

// "%SS", "%SP" (ratio) and "%ss", "%sp" (number); divided by the divisor for
// the "P"/"p" forms.
std::u16string ScaleText(std::u16string_view name, const TextVarContext& c) {
  // v is the group scale divided by the divisor, with the divisor used only for the P and p forms.
  // When v is at least 1 it is written as is, for example group scale 50 gives "1/50" for "%SS"
  // and "50" for "%ss". Below 1 the reciprocal is rounded to one decimal, so group scale 1 with
  // divisor 4 gives trunc(40.5)/10 = 4, and "%SP" reads "4/1".
  const double g = UsableScale(c.groupScale);
  const double div = name[1] == u'P' || name[1] == u'p' ? UsableScale(c.scaleDivisor) : 1.0;
  const double v = g / div;
  const bool ratio = name[0] == u'S';
  const LocaleFormat& l = *c.locale;
  if (v >= 1) return ratio ? u"1/" + ScaleNumber(v, l) : ScaleNumber(v, l);
  const double r = std::trunc(10 * div / g + 0.5) / 10;
  return ratio ? ScaleNumber(r, l) + u"/1" : ScaleNumber(r, l);
}

std::u16string NameWithoutExt(std::u16string_view path) {
  return ChangeFileExt(ExtractFileName(path), u"");
}

// "$F1" to "%F9": the folder n levels above the file.
std::u16string FolderText(std::u16string_view path, int32_t n) {
  // SepFolder fills the parts and returns the index of the last one. The result is parts[last -
  // n], with the index clamped to 0 when n goes past the first part.
  std::array<std::u16string, 81> parts;
  const int32_t last = SepFolder(path, parts);
  return parts[static_cast<size_t>(std::max(last - n, 0))];
}

// Only "1" to "9" and "a" to "f" count. "0" and anything else give 0, which TwoLetters treats as
// no field.
int32_t HexDigit(char16_t c) {
  if (c >= u'1' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

// The one-letter fields. pi is the prefix index in kPrefixes.
bool OneLetter(char16_t name, size_t pi, const TextVarContext& c, std::u16string& out) {
  // Indices 0 to 2 ("$", "&", "%") read the clock, while "_" and "=" read the file time.
  const bool clock = pi < 3;
  const Fill fill = kPrefixFill[pi];
  const DateTimeParts& t = clock ? c.now : c.fileTime;
  const LocaleFormat& l = *c.locale;
  switch (name) {
    case u'F':
      // With a clock prefix this is the file name. With a file-time prefix it is the date and
      // time, using the blank date for "_" and the zero date for "=".
      out = clock ? std::u16string(c.fileName)
                  : (pi == 3 ? BlankDate(t, l) : ZeroDate(t, l)) + u" " + Clock(t, l);
      return true;
    case u'f':
      // With a clock prefix, "%f" gives the file name with its extension and "$f" or "&f" gives it
      // without.
      if (!clock) out = pi == 3 ? BlankDate(t, l) : ZeroDate(t, l);
      else out = pi == 2 ? ExtractFileName(c.fileName) : NameWithoutExt(c.fileName);
      return true;
    case u'j':
      // The j and J fields exist only with clock prefixes. A file-time prefix returns false, so
      // the token is not replaced.
      if (clock) out = BlankDate(t, l);
      return clock;
    case u'J':
      if (clock)
        out = EraText(t) + u"年" + Field(t.month, Fill::Blank) + u"月" + Field(t.day, Fill::Blank) +
              u"日";
      return clock;
    // The year is taken modulo 100: 2005 with "%" gives "05".
    case u'y': out = Field(t.year % 100, fill); return true;
    case u'Y': out = Field(EraYear(t), fill); return true;
    case u'm': out = Field(t.month, fill); return true;
    case u'd': out = Field(t.day, fill); return true;
    case u'H': out = Field(t.hour, fill); return true;
    case u'M': out = Field(t.minute, fill); return true;
    case u'S': out = Field(t.second, fill); return true;
    // The hour is taken modulo 12, so both 0:00 and 12:00 give 0.
    case u'h': out = Field(t.hour % 12, fill); return true;
    case u'n': out = t.hour < 12 ? u"AM" : u"PM"; return true;
    case u'N': out = t.hour < 12 ? u"前" : u"後"; return true;
    case u'w':
    case u'W': out = DayName(t, l); return true;
    case u'T': out = c.varT; return true;
    default: return false;
  }
}

bool TwoLetters(std::u16string_view name, size_t pi, const TextVarContext& c,
                std::u16string& out) {
  // put stores the text and returns true, so each match is a single return.
  auto put = [&out](std::u16string v) {
    out = std::move(v);
    return true;
  };
  const DateTimeParts& t = pi < 3 ? c.now : c.fileTime;
  if (name == u"ma") return put(MonthAbbrev(t));
  if (name == u"wa") return put(LatinDayName(t, *c.locale));
  // "F1" to "F9" are recognised only with the clock prefixes.
  if (name[0] == u'F' && pi < 3 && name[1] >= u'1' && name[1] <= u'9')
    return put(FolderText(c.fileName, name[1] - u'0'));
  if (pi != 2) return false;  // the rest exist with "%" only
  // The two parts are joined by two U+FF65 characters.
  if (name == u"mm") return put(std::u16string(c.varM1) + u"\uFF65\uFF65" + std::u16string(c.varM2));
  if (name == u"m1") return put(std::u16string(c.varM1));
  if (name == u"m2") return put(std::u16string(c.varM2));
  if (name == u"SS" || name == u"SP" || name == u"ss" || name == u"sp")
    return put(ScaleText(name, c));
  // The first 1 to 15 UTF-16 units of the name without its extension. For "plan01.dat", "%f3"
  // gives "pla" and "%fa" gives the whole "plan01".
  if (name[0] == u'f' && HexDigit(name[1]) > 0)
    return put(NameWithoutExt(c.fileName).substr(0, static_cast<size_t>(HexDigit(name[1]))));
  return false;
}

}  // namespace

DateTimeParts MakeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour,
                           int32_t minute, int32_t second) {
  // Weekday by the days since 1970-01-01 (a Thursday) of the civil date.
  const int32_t y = month <= 2 ? year - 1 : year;
  // The year is counted from March, so February is the last month and leap days fall at the end.
  // The era is rounded down for negative years. doy numbers days from 1 March. For 1970-01-01: y =
  // 1969, era 4, yoe 369, doy 306, doe 135080, and days = 584388 + 135080 - 719468 = 0. That gives
  // weekday (0 + 4) % 7 = 4, Thursday.
  const int32_t era = (y >= 0 ? y : y - 399) / 400;
  const int32_t yoe = y - era * 400;
  const int32_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t{era} * 146097 + doe - 719468;
  // Adding 7 and taking % 7 again keeps dates before 1970 in the range 0 to 6.
  const int32_t weekday = static_cast<int32_t>(((days + 4) % 7 + 7) % 7);
  return {year, month, day, hour, minute, second, weekday};
}

DateTimeParts LocalDateTime(int64_t seconds) {
  const std::time_t s = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // If localtime_r fails, the defaults are returned: 1970-01-01 00:00:00, Thursday.
  if (!localtime_r(&s, &tm)) return {};
  // std::tm counts years from 1900 and months from 0, and both are corrected here. tm_wday already
  // uses 0 for Sunday.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

TextVarContext CurrentTextVarContext() {
  // fileName, varT, varM1, varM2 and refs are views of the shared state, so the context reflects
  // that state only as long as it is not changed.
  TextVarContext c;
  c.fileName = CurFileName;
  c.fileTime = LocalDateTime(CurFileDate);
  c.now = LocalDateTime(NowSeconds());
  c.groupScale = CurGroupScale;
  c.scaleDivisor = ScaleDivisor;
  c.varT = VarTextT;
  c.varM1 = VarTextM1;
  c.varM2 = VarTextM2;
  // RefListN is clamped to the range 0 to RefList.size(). A negative count gives an empty span,
  // and an oversized one stops at the end of the list.
  c.refs = std::span<const TStr2List>(RefList).first(
      static_cast<size_t>(std::clamp<int64_t>(RefListN, 0, static_cast<int64_t>(RefList.size()))));
  return c;
}

bool MayBeTextVar(std::u16string_view s) {
  // "%%" passes at any length, because it introduces a reference.
  if (s.size() >= 2 && s[0] == u'%' && s[1] == u'%') return true;
  // Any other token is a prefix plus one or two characters. "$F" and "%SS" pass, while "%F12"
  // (four units) does not.
  return s.size() >= 2 && s.size() <= 3 && kPrefixes.find(s[0]) != std::u16string_view::npos;
}

bool ReplaceTextVar(std::u16string_view s, const TextVarContext& c, std::u16string& out) {
  if (s.size() >= 2 && s[0] == u'%' && s[1] == u'%') {
    // The first reference whose key equals the whole text wins. With no match, the text itself is
    // drawn, and true is still returned so that it is drawn without control codes.
    const auto hit = std::find_if(c.refs.begin(), c.refs.end(),
                                  [&](const TStr2List& r) { return r.s1 == s; });
    out = hit == c.refs.end() ? std::u16string(s) : hit->s2;
    return true;
  }
  if (!MayBeTextVar(s)) return false;
  // MayBeTextVar has already checked s[0], so pi indexes kPrefixFill within range.
  const size_t pi = kPrefixes.find(s[0]);
  const std::u16string_view name = s.substr(1);
  std::u16string text;
  const bool hit =
      name.size() == 1 ? OneLetter(name[0], pi, c, text) : TwoLetters(name, pi, c, text);
  // out is changed only on a match, as the header promises.
  if (hit) out = std::move(text);
  return hit;
}

}  // namespace zv
