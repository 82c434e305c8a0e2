/*
 * Turns raw module words into percentages and bar heights, and reads text as numbers: program text
 * in the C locale, typed entries through a stricter reader that yields either a value or a refusal
 * message.
 */
#include "monitor/PageValues.h"

#include <locale.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "shell/NumberText.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

std::string Sprintf(const char* format, ...) {
  // A longer result is cut to 255 characters.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

double CAtof(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, cLocale);
}

float PercentOf(std::uint16_t raw, double divisor) { return static_cast<float>(raw / divisor); }

int BarHeight(float percent) { return static_cast<int>(percent * 2.0f); }

TypedEntry PercentEntryValue(std::string_view text) {
  // A number past any double ("1e999") is still a number past 100.
  const std::optional<double> percent = ReadTypedNumberOfAnySize(text);
  if (!percent) return {std::nullopt, NotANumberText() + ' ' + kPercentOutOfRangeText};
  if (*percent < 0.0 || *percent > 100.0) return {std::nullopt, kPercentOutOfRangeText};
  // 50 gives 16383.5, cut to 16383; accepted values stay at or below 32767, clear of the fault
  // bit.
  return {static_cast<std::int64_t>(std::trunc(*percent * 327.67)), {}};
}

}  // namespace Korvane32
