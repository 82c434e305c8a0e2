/*
 * Turns the register words of a display field into the short text shown for it. RawFieldValue
 * first picks a bit, byte, word, long or float out of the words, and FormatFieldValue then chooses
 * by KindOf between a quoted name, a scaled number and a printf conversion. Both printing paths go
 * through CheckConversion, whose rewritten format is the only one Print hands to snprintf.
 * IsAllowedFieldFormat applies the same checks without a value, so a format can be refused
 * beforehand.
 */
#include "monitor/FreeFormFormat.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "monitor/PageValues.h"
#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

constexpr std::size_t kMaxDigits = 2;  // of a width or a precision
constexpr double kScaleDivisor = 32767.0;
constexpr double kWideScaleDivisor = 65535.0;

// strchr also finds the terminator, so without the first test a NUL character would count as a
// member of every set.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

enum class FormatKind { kList, kScaled, kPrintf };

// The position of a scaled format's "s" or "S", or npos.
std::size_t ScaleLetter(const std::string& format) {
  // Only the first letter after the "%" decides: "%5.1s" gives 4, while "%d s" gives npos because
  // of the "d".
  if (format.empty() || format[0] != '%') return std::string::npos;
  for (std::size_t i = 1; i < format.size(); ++i) {
    if (!IsLetter(format[i])) continue;
    return format[i] == 's' || format[i] == 'S' ? i : std::string::npos;
  }
  return std::string::npos;
}

FormatKind KindOf(const std::string& format) {
  // Tested first because "%a" would otherwise go to the printf check, which refuses that letter.
  if (format.starts_with("%a") || format.starts_with("%b")) return FormatKind::kList;
  if (ScaleLetter(format) != std::string::npos) return FormatKind::kScaled;
  return FormatKind::kPrintf;
}

// A checked printf format: literal text, "%%" and at most one conversion,
// rewritten without a size letter (the value is passed as int or double).
struct Conversion {
  std::string format;
  char letter = '\0';  // none: literal text only
};

std::optional<Conversion> CheckConversion(const std::string& format) {
  Conversion out;
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t count = 0;
    while (i < format.size() && IsDigit(format[i])) {
      out.format += format[i++];
      ++count;
    }
    // Having no digits is fine, but "%123d" fails. The limit of 99 also bounds what Print has to
    // hold.
    return count <= kMaxDigits;
  };
  while (i < format.size()) {
    if (format[i] != '%') {
      out.format += format[i++];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out.format += "%%";
      i += 2;
      continue;
    }
    // Print passes a single value, so a second conversion would read an argument that is not
    // there.
    if (out.letter != '\0') return std::nullopt;  // a second conversion
    out.format += format[i++];
    while (i < format.size() && IsOneOf(format[i], "-+ 0#")) out.format += format[i++];
    if (!digits()) return std::nullopt;
    if (i < format.size() && format[i] == '.') {
      out.format += format[i++];
      if (!digits()) return std::nullopt;
    }
    // Dropping the size letter makes the format match the int or double that is passed: "%ld"
    // becomes "%d". Only one is skipped, so "%lld" is refused by the next test.
    if (i < format.size() && IsOneOf(format[i], "lh")) ++i;
    if (i >= format.size() || !IsOneOf(format[i], "diouxXceEfFgG")) return std::nullopt;
    out.letter = format[i];
    out.format += format[i++];
  }
  return out;
}

// A scaled format as it is printed: its "s" made "f".
std::string ScaledPrintFormat(const std::string& format) {
  // The caller must know that the format has a scale letter, as npos would index outside the
  // string.
  std::string printed = format;
  printed[ScaleLetter(format)] = 'f';
  return printed;
}

// Casting NaN or a value beyond int's range is undefined, so NaN gives 0 and 3e9 gives 2147483647.
int ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

int AsInt(const FieldRaw& raw) {
  // Keeps the low 32 bits of an integer: 4294967295 becomes -1 for "%d", and Print's cast to
  // unsigned restores it for "%u".
  return raw.isFloat ? ClampToInt(raw.real) : static_cast<int>(static_cast<std::uint32_t>(raw.integer));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
std::string Print(const Conversion& conversion, const FieldRaw& raw) {
  // The longest conversion, a double with 309 whole digits, sign, point and 99 decimals, takes 410
  // characters. Longer literal text is cut by snprintf.
  char printed[512];
  const char* format = conversion.format.c_str();
  if (conversion.letter == '\0') {
    // Literal text still goes through snprintf, so that "%%" comes out as "%".
    std::snprintf(printed, sizeof printed, format);
  } else if (IsOneOf(conversion.letter, "eEfFgG")) {
    std::snprintf(printed, sizeof printed, format, raw.Number());
  } else if (IsOneOf(conversion.letter, "dic")) {
    std::snprintf(printed, sizeof printed, format, AsInt(raw));
  } else {
    std::snprintf(printed, sizeof printed, format, static_cast<unsigned>(AsInt(raw)));
  }
  return printed;
}
#pragma GCC diagnostic pop

// The quoted name number `number` (from 1) of the text; empty when there is none.
std::string QuotedName(const std::string& text, std::int64_t number) {
  // Quotes are taken in pairs and whatever stands between pairs is skipped. For "OFF","ON" and
  // number 2, the first pair ends at 4, the search goes on from 5, and the pair at 6 and 9 gives
  // ON.
  std::size_t at = 0;
  for (std::int64_t n = 1;; ++n) {
    const std::size_t open = text.find('"', at);
    if (open == std::string::npos) return {};
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) return {};
    if (n == number) return text.substr(open + 1, close - open - 1);
    at = close + 1;
  }
}

// The next number of the text from `at` (a run of digits, "." and "-"); 0 when none.
double NextNumber(const std::string& text, std::size_t& at) {
  const char* kNumberChars = "0123456789.-";
  // "0-100" is a single run, so two limits need some other character, such as a space, between
  // them. `at` moves past the run for the next call.
  const std::size_t start = text.find_first_of(kNumberChars, at);
  if (start == std::string::npos) {
    at = text.size();
    return 0;
  }
  const std::size_t end = std::min(text.find_first_not_of(kNumberChars, start), text.size());
  at = end;
  // A template is read as it always was: the number the run starts with, in
  // double precision, the point being the decimal mark whatever the
  // desktop's language.
  return CAtof(text.substr(start, end - start));
}

std::string Cut(std::string text) {
  if (text.size() > kFieldResultSize) text.resize(kFieldResultSize);
  return text;
}

}  // namespace

FieldRaw RawFieldValue(const PARAMETER& parameter, std::uint16_t first, std::uint16_t second) {
  FieldRaw raw;
  switch (parameter.kind) {
    case 12: case 13: case 14: case 15: case 16: case 18: case 21: case 23: case 25: case 33: case 65: case 68:
      // A bit number of 16 or more reads as 0 instead of shifting too far. With sub1 = 3, a word
      // of 0x0008 gives 1.
      raw.integer = parameter.sub1 < 16 ? (first >> parameter.sub1) & 1 : 0;
      break;
    case kParamModuleInfo:
      raw.integer = parameter.sub2 == 1 ? first & 0xFF : first >> 8;
      break;
    case kParamLongRegister:
      // The first word is the low half and the result is never negative: words 1 and 2 give
      // 131073.
      raw.integer = std::int64_t{first} + 65536 * std::int64_t{second};
      break;
    case kParamFloatRegister:
      raw.isFloat = true;
      // The second word is the high half here too: 0 and 0x3F80 give 1.0.
      raw.real = std::bit_cast<float>(std::uint32_t{second} << 16 | first);
      break;
    default:
      raw.integer = first;
      break;
  }
  return raw;
}

bool IsAllowedFieldFormat(const std::string& format) {
  switch (KindOf(format)) {
    case FormatKind::kList:
      return true;
    case FormatKind::kScaled: {
      const auto conversion = CheckConversion(ScaledPrintFormat(format));
      // The letter is checked because "%%s" counts as scaled but becomes "%%f", which is literal
      // text with no conversion.
      return conversion && conversion->letter == 'f';
    }
    default:
      return CheckConversion(format).has_value();
  }
}

std::string FormatFieldValue(const std::string& format, const std::string& text, const FieldRaw& raw) {
  switch (KindOf(format)) {
    case FormatKind::kList: {
      // A float register holding no number (NaN) shows the first name, as 0 does.
      const double k = raw.Number();
      // The negated test also catches NaN. The cap keeps huge or infinite floats within the
      // integer's range before the cast; 2.7 shows name 3.
      return Cut(QuotedName(text, !(k > 0) ? 1 : static_cast<std::int64_t>(std::min(k, 1e6)) + 1));
    }
    case FormatKind::kScaled: {
      const auto conversion = CheckConversion(ScaledPrintFormat(format));
      if (!conversion) return {};
      std::size_t at = 0;
      const double low = NextNumber(text, at);
      const double high = NextNumber(text, at);
      // Read from the original format, since the print format has "f" for both letters.
      const double divisor = format[ScaleLetter(format)] == 's' ? kScaleDivisor : kWideScaleDivisor;
      FieldRaw scaled;
      scaled.isFloat = true;
      // For "0 100" and "s", a raw 16384 gives about 50.0. Nothing is clamped, so 65535 gives
      // about 200.
      scaled.real = low + (high - low) * raw.Number() / divisor;
      return Cut(Print(*conversion, scaled));
    }
    default: {
      const auto conversion = CheckConversion(format);
      return conversion ? Cut(Print(*conversion, raw)) : std::string();
    }
  }
}

}  // namespace Korvane32
