// Locale conventions that kernel texts follow: the decimal separator of the
// scale text variables, and the calendar texts of the date and time text
// variables. The kernel stays free of the GUI framework, so the program
// entry hands the user's decimal separator in once at start-up
// (SetDecimalSeparator); until then, and in tests, it is ".". The calendar
// texts keep the Japanese conventions of the drawings ("/", ":", the day
// names 日 to 土).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zv {

struct LocaleFormat {
  std::u16string decimalSeparator = u".";
  std::u16string dateSeparator = u"/";
  std::u16string timeSeparator = u":";
  // Short day names, Sunday first.
  std::array<std::u16string, 7> shortDayNames = {u"日", u"月", u"火", u"水",
                                                 u"木", u"金", u"土"};
};

const LocaleFormat& GetLocaleFormat();
// An empty separator keeps ".".
void SetDecimalSeparator(std::u16string_view sep);

}  // namespace zv
