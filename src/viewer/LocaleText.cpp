/*
 * Converts doubles to text in the user's default locale and back, with no digit grouping written
 * or accepted.
 */
#include "viewer/LocaleText.h"

#include <QLocale>

#include <cmath>

namespace zv {

QString FloatToLocaleText(double v) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(v + 0.0, 'f', QLocale::FloatingPointShortest);  // no "-0"
}

std::optional<double> LocaleTextToFloat(const QString& s) {
  QLocale locale;
  // A grouped text such as "1,234" in an English locale fails instead of reading as 1234.
  locale.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = locale.toDouble(s, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace zv
