// Text variables of the renderer: a text whose whole string is one of the
// variable tokens ("$F", "%f", "=F", "%SS" ...) is replaced at draw time from
// the current file, the date and time, the group scale and the fixed variable
// texts; a text that begins "%%" is replaced from the text-reference list.
// The replacement is drawn plainly, without control codes. The substitution
// works on a context, so tests can fix the file, the clock and the locale.
#pragma once

#include "kernel/Func_.h"
#include "platform/Locale.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zv {

// A calendar date and local time of day; weekday 0 is Sunday.
struct DateTimeParts {
  int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, weekday = 4;
};

// Seconds since the epoch as local date and time.
DateTimeParts LocalDateTime(int64_t seconds);
// The given date and time with its weekday.
DateTimeParts MakeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour,
                           int32_t minute, int32_t second);

struct TextVarContext {
  std::u16string_view fileName;  // CurFileName
  DateTimeParts fileTime;        // CurFileDate
  DateTimeParts now;
  double groupScale = 1.0;       // CurGroupScale
  double scaleDivisor = 1.0;     // ScaleDivisor
  std::u16string_view varT, varM1, varM2;
  std::span<const TStr2List> refs;  // the first RefListN entries of RefList
  const LocaleFormat* locale = &GetLocaleFormat();
};

// The context of the shared state and the clock at this moment.
TextVarContext CurrentTextVarContext();

// False when s can be neither a variable token nor a reference; a cheap test
// to make before building a context.
bool MayBeTextVar(std::u16string_view s);

// True when s is drawn plainly: it is a whole variable token, or it begins
// with "%%". out then holds the text to draw: the replacement, or s itself
// for a reference without a matching key. False leaves out untouched.
bool ReplaceTextVar(std::u16string_view s, const TextVarContext& c, std::u16string& out);

}  // namespace zv
