// Float texts in the user's locale: the platform's shortest decimal text with
// the locale's decimal separator and no digit grouping, and the way back.
// Used only where the user's own number format belongs (settings floats,
// status-bar coordinates); files of the drawing formats never go through it.
#pragma once

#include <QString>

#include <optional>

namespace zv {

QString FloatToLocaleText(double v);
// Nothing for text that is not a finite number in the locale's format.
std::optional<double> LocaleTextToFloat(const QString& s);

}  // namespace zv
