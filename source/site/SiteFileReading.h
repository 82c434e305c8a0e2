#pragma once
// What the two site file readers (the INI format and the older letter-tagged
// one) share: numbers read wide and stored only where they fit, and side
// records that stay only with a port of their kind.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/ReaderMessages.h"

class korvaneSiteDocument;

namespace Korvane32::SiteFileReading {

inline constexpr int kHighestSiteAddress = 249;

// A site address brought into 0..249, from the file or from the RTU: below
// 0 becomes 0, above 249 becomes 249.
inline int SiteAddressInRange(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, kHighestSiteAddress));
}

// Numbers are read wide and stored only where they fit their field. Longer
// numbers stop growing here, beyond every field, so they fit none.
using Wide = std::int64_t;
inline constexpr Wide kWideCeiling = Wide{1} << 40;

// The decimal digits are the same in every locale; a range check, not a
// library call per character.
inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Decimal digits at the start of `text` (after `pos`), saturating.
inline Wide Digits(std::string_view text, std::size_t& pos) {
  Wide value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) value = std::min(value * 10 + (text[pos] - '0'), kWideCeiling);
  return value;
}

// The number from the first digit of `text` on; nullopt without a digit.
inline std::optional<Wide> FirstNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && !IsDigit(text[pos])) ++pos;
  if (pos == text.size()) return std::nullopt;
  return Digits(text, pos);
}

// A number field read from its start as the C library's atoi does.
inline Wide FieldNumber(std::string_view field) {
  std::size_t pos = 0;
  while (pos < field.size() && (field[pos] == ' ' || field[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < field.size() && (field[pos] == '-' || field[pos] == '+')) negative = field[pos++] == '-';
  const Wide value = Digits(field, pos);
  return negative ? -value : value;
}

// Stores numbers in the fields they fit. A number that does not fit leaves
// its field as it was, never wrapped or cut into another value, so that a
// load and save never change a value; the line is logged once.
class FieldStore {
 public:
  static constexpr const char* kMisfitText = "Number out of range in SDB file";

  explicit FieldStore(ReaderMessages& messages) : messages(messages) {}

  void StartLine(std::string_view text) {
    line = text;
    lineLogged = false;
  }

  // `high` narrows the field's own range (a 16-bit word kept in an int).
  template <typename Field>
  bool Set(Field& field, Wide value, Wide high = std::numeric_limits<Field>::max()) {
    if (!std::in_range<Field>(value) || value > high) {
      Misfit();
      return false;
    }
    field = static_cast<Field>(value);
    return true;
  }
  template <typename Field>
  bool Set(Field& field, std::optional<Wide> value, Wide high = std::numeric_limits<Field>::max()) {
    return value && Set(field, *value, high);
  }
  // True when `value` fits 0..high; a misfit is logged.
  bool Fits(Wide value, Wide high) {
    if (value >= 0 && value <= high) return true;
    Misfit();
    return false;
  }

 private:
  void Misfit() {
    if (lineLogged) return;
    lineLogged = true;
    messages.Log(kMisfitText, kMisfitText + (": " + std::string(line)));
  }

  ReaderMessages& messages;
  std::string_view line;
  bool lineLogged = false;
};

// Each port keeps only the side record its type owns (modem, TMR or
// Ethernet settings); the others are marked unused.
void DropSideRecordsOfOtherPorts(korvaneSiteDocument& doc);

}  // namespace Korvane32::SiteFileReading
