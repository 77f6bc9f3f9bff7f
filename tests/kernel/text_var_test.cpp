/*
 * Checks how ReplaceTextVar turns one whole token into its replacement, using a TextVarContext
 * that carries the file name, file time, current time, group scale, scale divisor, the T and M
 * texts, a reference list and a locale. Each test builds a Fixture, changes one field of its
 * context or locale, and compares the output. ReplaceTextVar returns true for every token of the
 * table and for any text starting with "%%", even without a matching key; otherwise it returns
 * false and leaves the output as it was. The last tests go through CurrentTextVarContext, which
 * reads the shared CurFileName, CurFileDate, CurGroupScale, RefList and RefListN, so those tests
 * reset them at their end for the tests after them.
 */
#include "kernel/GraUnit_TextVar.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace zv {
namespace {

// Converts to UTF-8 so that gtest failure messages print the texts readably.
std::string U8(std::u16string_view s) { return ToUtf8(s); }

// File 2024-03-05 09:07:08 (a Tuesday, Reiwa 6); now 2005-01-09 00:30:05 (a
// Sunday, Heisei 17).
struct Fixture {
  // c.locale points at this member, so a test that changes separators or day names through
  // f.locale changes what Get formats.
  LocaleFormat locale;
  // Two entries share the key "%%abc" to show that the first one wins, "%%ABC" differs only in
  // case, and "%%code" holds control codes that must come back as they are.
  std::vector<TStr2List> refs = {
      {u"%%abc", u"first"}, {u"%%abc", u"second"}, {u"%%ABC", u"upper"}, {u"%%code", u"a^!b"}};
  TextVarContext c;

  Fixture() {
    c.fileName = u"/home/kato/proj/site/plan-A1.jww";
    c.fileTime = MakeDateTime(2024, 3, 5, 9, 7, 8);
    c.now = MakeDateTime(2005, 1, 9, 0, 30, 5);
    // With scale 100 and divisor 4, %SS gives "1/100" and %SP gives 100 / 4 = 25 as "1/25".
    c.groupScale = 100;
    c.scaleDivisor = 4;
    c.varT = u"T-text";
    c.varM1 = u"M1";
    c.varM2 = u"M2";
    c.refs = refs;
    c.locale = &locale;
  }

  // Starts from a marker so that output left alone is visible, and fails the test if the token is
  // not reported as handled.
  std::u16string Get(std::u16string_view s) const {
    std::u16string out = u"(untouched)";
    const bool plain = ReplaceTextVar(s, c, out);
    EXPECT_TRUE(plain) << U8(s);
    return out;
  }
};

struct TokenCase {
  std::u16string_view token, text;
};

// For the current time, "$" leaves numbers unfilled, "&" pads them with a blank and "%" with a
// zero; "_" and "=" read the file time, blank- or zero-padded. $F1 to $F4 climb one folder at a
// time above the file, and past the root the text is empty. %f keeps the extension, while $f and
// &f drop it. %f3 keeps the first three characters of the name without its extension, and %f7 and
// %ff give all of it. $h is on a twelve-hour clock, and %mm joins the two M texts with two
// half-width middle dots.
TEST(TextVar, EveryTokenFamily) {
  const Fixture f;
  const TokenCase cases[] = {
      // File names and folders.
      {u"$F", u"/home/kato/proj/site/plan-A1.jww"}, {u"&F", u"/home/kato/proj/site/plan-A1.jww"},
      {u"%F", u"/home/kato/proj/site/plan-A1.jww"}, {u"$F1", u"site"}, {u"&F2", u"proj"},
      {u"%F3", u"kato"}, {u"$F4", u"home"}, {u"$F5", u""}, {u"%F9", u""},
      {u"%f", u"plan-A1.jww"}, {u"$f", u"plan-A1"}, {u"&f", u"plan-A1"}, {u"%f3", u"pla"},
      {u"%f7", u"plan-A1"}, {u"%ff", u"plan-A1"},
      // File date and time.
      {u"_F", u"2024/ 3/ 5 09:07:08"}, {u"=F", u"2024/03/05 09:07:08"}, {u"_f", u"2024/ 3/ 5"},
      {u"=f", u"2024/03/05"},
      // Now.
      {u"$j", u"2005/ 1/ 9"}, {u"&j", u"2005/ 1/ 9"}, {u"%J", u"平成17年 1月 9日"},
      // Numeric fields: unfilled, blank-filled, zero-filled, file blank, file zero.
      {u"$y", u"5"}, {u"&y", u" 5"}, {u"%y", u"05"}, {u"_y", u"24"}, {u"=y", u"24"},
      {u"$Y", u"17"}, {u"&Y", u"17"}, {u"%Y", u"17"}, {u"_Y", u" 6"}, {u"=Y", u"06"},
      {u"$m", u"1"}, {u"&m", u" 1"}, {u"%m", u"01"}, {u"_m", u" 3"}, {u"=m", u"03"},
      {u"$d", u"9"}, {u"&d", u" 9"}, {u"%d", u"09"}, {u"_d", u" 5"}, {u"=d", u"05"},
      {u"$H", u"0"}, {u"&H", u" 0"}, {u"%H", u"00"}, {u"_H", u" 9"}, {u"=H", u"09"},
      {u"$M", u"30"}, {u"&M", u"30"}, {u"%M", u"30"}, {u"_M", u" 7"}, {u"=M", u"07"},
      {u"$S", u"5"}, {u"&S", u" 5"}, {u"%S", u"05"}, {u"_S", u" 8"}, {u"=S", u"08"},
      {u"$h", u"0"}, {u"&h", u" 0"}, {u"%h", u"00"}, {u"_h", u" 9"}, {u"=h", u"09"},
      // Named fields.
      {u"$n", u"AM"}, {u"=n", u"AM"}, {u"%N", u"前"}, {u"_N", u"前"},
      {u"$w", u"日"}, {u"%W", u"日"}, {u"=w", u"火"}, {u"_W", u"火"},
      {u"&ma", u"JAN"}, {u"=ma", u"MAR"}, {u"$wa", u"SUN"}, {u"_wa", u"TUE"},
      // Fixed texts and scales.
      {u"$T", u"T-text"}, {u"=T", u"T-text"}, {u"%mm", u"M1\uFF65\uFF65M2"}, {u"%m1", u"M1"},
      {u"%m2", u"M2"}, {u"%SS", u"1/100"}, {u"%ss", u"100"}, {u"%SP", u"1/25"}, {u"%sp", u"25"},
  };
  // Compared in UTF-8 so that a mismatch prints readable text.
  for (const auto& k : cases) EXPECT_EQ(U8(f.Get(k.token)), U8(k.text)) << U8(k.token);
}

TEST(TextVar, AllTokensOfTheTable) {
  const Fixture f;
  const std::u16string_view tokens[] = {
      u"$F", u"&F", u"%F", u"$F1", u"&F1", u"%F1", u"$F2", u"&F2", u"%F2", u"$F3",
      u"&F3", u"%F3", u"$F4", u"&F4", u"%F4", u"$F5", u"&F5", u"%F5", u"$F6", u"&F6",
      u"%F6", u"$F7", u"&F7", u"%F7", u"$F8", u"&F8", u"%F8", u"$F9", u"&F9", u"%F9",
      u"_F", u"=F", u"%f", u"$f", u"&f", u"_f", u"=f", u"$j", u"&j", u"%j",
      u"$J", u"&J", u"%J", u"$y", u"&y", u"%y", u"_y", u"=y", u"$Y", u"&Y",
      u"%Y", u"_Y", u"=Y", u"$m", u"&m", u"%m", u"_m", u"=m", u"$d", u"&d",
      u"%d", u"_d", u"=d", u"$w", u"&w", u"%w", u"$W", u"&W", u"%W", u"=w",
      u"_w", u"=W", u"_W", u"$ma", u"&ma", u"%ma", u"=ma", u"_ma", u"$wa", u"&wa",
      u"%wa", u"=wa", u"_wa", u"$n", u"&n", u"%n", u"=n", u"_n", u"$N", u"&N",
      u"%N", u"=N", u"_N", u"$h", u"&h", u"%h", u"_h", u"=h", u"$H", u"&H",
      u"%H", u"_H", u"=H", u"$M", u"&M", u"%M", u"_M", u"=M", u"$S", u"&S",
      u"%S", u"_S", u"=S", u"$T", u"&T", u"%T", u"=T", u"_T", u"%mm", u"%m1",
      u"%m2", u"%SS", u"%SP", u"%ss", u"%sp", u"%f1", u"%f2", u"%f3", u"%f4", u"%f5",
      u"%f6", u"%f7", u"%f8", u"%f9", u"%fa", u"%fb", u"%fc", u"%fd", u"%fe", u"%ff"};
  // The count keeps the list from losing or gaining an entry unnoticed.
  EXPECT_EQ(std::size(tokens), 140u);
  for (std::u16string_view t : tokens) {
    std::u16string out;
    EXPECT_TRUE(ReplaceTextVar(t, f.c, out)) << U8(t);
  }
}

// A token must match exactly: surrounding blanks, extra letters, a prefix the family lacks (_F1,
// =j, _J), %f0, %fA, %fg, an empty string and lone signs are all rejected, and the output stays
// untouched.
TEST(TextVar, OnlyWholeTokensAreVariables) {
  const Fixture f;
  for (std::u16string_view s :
       {u" $F", u"$F ", u"$Fx", u"$x", u"$m1", u"$mm", u"_F1", u"$SS", u"=j", u"_J", u"%f0",
        u"%fA", u"%fg", u"$", u"", u"F", u"%", u"%SSS", u"#F", u"a%%"}) {
    std::u16string out = u"(untouched)";
    EXPECT_FALSE(ReplaceTextVar(s, f.c, out)) << U8(s);
    EXPECT_EQ(out, u"(untouched)");
  }
}

TEST(TextVar, ReferencesFirstEntryWinsCaseSensitive) {
  const Fixture f;
  EXPECT_EQ(f.Get(u"%%abc"), u"first");
  EXPECT_EQ(f.Get(u"%%ABC"), u"upper");
  // An unknown key still counts as handled, but the output is the token itself.
  EXPECT_EQ(f.Get(u"%%Abc"), u"%%Abc");  // no key: unchanged, still plain
  EXPECT_EQ(f.Get(u"%%abc "), u"%%abc ");
  EXPECT_EQ(f.Get(u"%%"), u"%%");
  // Control codes in a replacement come back as plain characters.
  EXPECT_EQ(f.Get(u"%%code"), u"a^!b");

  // Only the first RefListN entries of the shared list count.
  RefList = {{u"%%one", u"1"}, {u"%%two", u"2"}};
  // CurrentTextVarContext reads the shared list, and with a count of 1 only "%%one" can be found.
  RefListN = 1;
  std::u16string out;
  EXPECT_TRUE(ReplaceTextVar(u"%%two", CurrentTextVarContext(), out));
  EXPECT_EQ(out, u"%%two");
  EXPECT_TRUE(ReplaceTextVar(u"%%one", CurrentTextVarContext(), out));
  EXPECT_EQ(out, u"1");
  // The list has two entries, so a count of 7 still finds "%%two" and reads nothing past the end.
  RefListN = 7;  // a count beyond the list reads no further
  EXPECT_TRUE(ReplaceTextVar(u"%%two", CurrentTextVarContext(), out));
  EXPECT_EQ(out, u"2");
  // Restores the shared state for the tests that follow.
  RefList.clear();
  RefListN = 0;
}

struct ScaleCase {
  double scale, divisor;
  std::u16string_view SS, ss, SP, sp;
};

// %SS and %ss use the group scale, and %SP and %sp use the scale divided by the divisor. A result
// below 1 is inverted, so 50 / 100 = 0.5 becomes "2/1", and 1 / 0.3 shows as "3.3".
TEST(TextVar, ScaleTokens) {
  Fixture f;
  const ScaleCase cases[] = {
      {100, 1, u"1/100", u"100", u"1/100", u"100"},
      {0.5, 1, u"2/1", u"2", u"2/1", u"2"},
      {0.3, 1, u"3.3/1", u"3.3", u"3.3/1", u"3.3"},
      {1, 1, u"1/1", u"1", u"1/1", u"1"},
      {50, 100, u"1/50", u"50", u"2/1", u"2"},
      {1234.5, 1, u"1/1234.5", u"1234.5", u"1/1234.5", u"1234.5"},
      // A zero, negative or broken scale or divisor counts as 1.
      {0, 0, u"1/1", u"1", u"1/1", u"1"},
      {-5, -2, u"1/1", u"1", u"1/1", u"1"},
      {NAN, INFINITY, u"1/1", u"1", u"1/1", u"1"},
  };
  for (const auto& k : cases) {
    f.c.groupScale = k.scale;
    f.c.scaleDivisor = k.divisor;
    EXPECT_EQ(f.Get(u"%SS"), k.SS) << k.scale;
    EXPECT_EQ(f.Get(u"%ss"), k.ss) << k.scale;
    EXPECT_EQ(f.Get(u"%SP"), k.SP) << k.scale;
    EXPECT_EQ(f.Get(u"%sp"), k.sp) << k.scale;
  }
  // The decimal separator comes from the locale.
  f.locale.decimalSeparator = u",";
  f.c.groupScale = 0.3;
  EXPECT_EQ(f.Get(u"%SS"), u"3,3/1");
  f.c.groupScale = 1234.5;
  EXPECT_EQ(f.Get(u"%ss"), u"1234,5");
}

// The hour token folds 12 to 0, so 15 gives 3. Pairs of days on either side of an era change show
// the era name switching and its year starting again at 1.
TEST(TextVar, HoursYearsAndEras) {
  Fixture f;
  struct Case {
    DateTimeParts now;
    std::u16string_view token, text;
  };
  const Case cases[] = {
      {MakeDateTime(2024, 1, 1, 15, 4, 0), u"$h", u"3"},
      {MakeDateTime(2024, 1, 1, 12, 30, 0), u"$h", u"0"},
      {MakeDateTime(2024, 1, 1, 12, 30, 0), u"$n", u"PM"},
      {MakeDateTime(2024, 1, 1, 12, 30, 0), u"$N", u"後"},
      {MakeDateTime(2024, 1, 1, 0, 30, 0), u"%h", u"00"},
      {MakeDateTime(2024, 1, 1, 9, 0, 0), u"%h", u"09"},
      {MakeDateTime(2024, 1, 1, 23, 0, 0), u"&h", u"11"},
      {MakeDateTime(2005, 6, 1, 0, 0, 0), u"$y", u"5"},
      {MakeDateTime(2005, 6, 1, 0, 0, 0), u"&y", u" 5"},
      {MakeDateTime(2005, 6, 1, 0, 0, 0), u"%y", u"05"},
      {MakeDateTime(2019, 4, 30, 0, 0, 0), u"$J", u"平成31年 4月30日"},
      {MakeDateTime(2019, 5, 1, 0, 0, 0), u"$J", u"令和1年 5月 1日"},
      {MakeDateTime(1989, 1, 7, 0, 0, 0), u"%Y", u"64"},
      {MakeDateTime(1989, 1, 8, 0, 0, 0), u"$Y", u"1"},
      {MakeDateTime(1926, 12, 25, 0, 0, 0), u"$J", u"昭和1年12月25日"},
      {MakeDateTime(1912, 7, 29, 0, 0, 0), u"$J", u"明治45年 7月29日"},
  };
  for (const auto& k : cases) {
    f.c.now = k.now;
    EXPECT_EQ(U8(f.Get(k.token)), U8(k.text)) << U8(k.token) << " " << k.now.year;
  }
}

TEST(TextVar, LocaleSeparatorsAndDayNames) {
  Fixture f;
  f.locale.dateSeparator = u"-";
  f.locale.timeSeparator = u".";
  // The date separator replaces only the one after the year, while the time separator replaces
  // both colons.
  EXPECT_EQ(f.Get(u"_f"), u"2024- 3/ 5");  // only the separator after the year
  EXPECT_EQ(f.Get(u"=f"), u"2024-03-05");
  EXPECT_EQ(f.Get(u"=F"), u"2024-03-05 09.07.08");
  f.locale.shortDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  EXPECT_EQ(f.Get(u"=w"), u"Tue");
  // =w uses the locale's short day name, and =wa, finding no Japanese name to map, keeps that name
  // as formatted.
  EXPECT_EQ(f.Get(u"=wa"), u"Tue");  // not a Japanese name: as formatted
}

TEST(TextVar, DatesFromClockAndSharedState) {
  // Weekdays count from 0 for Sunday, so 2 is a Tuesday and 4 is a Thursday.
  EXPECT_EQ(MakeDateTime(2024, 3, 5, 0, 0, 0).weekday, 2);
  EXPECT_EQ(MakeDateTime(1970, 1, 1, 0, 0, 0).weekday, 4);
  EXPECT_EQ(MakeDateTime(2000, 2, 29, 0, 0, 0).weekday, 2);
  EXPECT_EQ(MakeDateTime(1900, 3, 1, 0, 0, 0).weekday, 4);

  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 9;
  tm.tm_min = 7;
  tm.tm_sec = 8;
  // A DST flag of -1 lets mktime decide, so the seconds it returns are local time and
  // LocalDateTime gives back the same fields in any time zone.
  tm.tm_isdst = -1;
  const int64_t secs = std::mktime(&tm);
  const DateTimeParts t = LocalDateTime(secs);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 5);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 7);
  EXPECT_EQ(t.second, 8);
  EXPECT_EQ(t.weekday, 2);

  // The shared state at the moment of drawing.
  CurFileName = u"C:\\jww\\house.jww";
  CurFileDate = secs;
  CurGroupScale = 50;
  std::u16string out;
  ASSERT_TRUE(ReplaceTextVar(u"=F", CurrentTextVarContext(), out));
  EXPECT_EQ(out, u"2024/03/05 09:07:08");
  ASSERT_TRUE(ReplaceTextVar(u"$F1", CurrentTextVarContext(), out));
  EXPECT_EQ(out, u"jww");
  ASSERT_TRUE(ReplaceTextVar(u"%SS", CurrentTextVarContext(), out));
  EXPECT_EQ(out, u"1/50");
  CurFileName.clear();
  // With no file name, %f is empty rather than unhandled.
  ASSERT_TRUE(ReplaceTextVar(u"%f", CurrentTextVarContext(), out));
  EXPECT_EQ(out, u"");  // no drawing loaded yet
  CurFileDate = 0;
  CurGroupScale = 0;
}

}  // namespace
}  // namespace zv
