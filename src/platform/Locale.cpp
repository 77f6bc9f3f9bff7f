/*
 * Holds one process-wide locale format, built on first use; only its decimal separator can be
 * changed.
 */
#include "platform/Locale.h"

namespace zv {
namespace {

LocaleFormat& Current() {
  static LocaleFormat format;
  return format;
}

}  // namespace

const LocaleFormat& GetLocaleFormat() { return Current(); }

void SetDecimalSeparator(std::u16string_view sep) {
  Current().decimalSeparator = sep.empty() ? u"." : std::u16string(sep);
}

}  // namespace zv
