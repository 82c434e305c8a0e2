#pragma once
// What the two site file readers (the INI format and the older letter-tagged
// one) share: numbers read wide and stored only where they fit, and side
// records that stay only with a port of their kind.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/NumberText.h"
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

// The RTU's memory items are 16-bit words (the network size has bit 15 for
// its flag), and so are the block masks.
inline constexpr Wide kMemoryWordMax = 0xFFFF;
inline constexpr Wide kMaskMax = 0xFFFF;

using Korvane32::IsDigit;

// Decimal digits at the start of `text` (after `pos`), capped.
inline Wide Digits(std::string_view text, std::size_t& pos) {
  const DigitRun run = ReadDigits(text.substr(pos), kWideCeiling);
  pos += run.length;
  return static_cast<Wide>(run.value);
}

// The number from the first digit of `text` on; nullopt without a digit.
inline std::optional<Wide> FirstNumber(std::string_view text) {
  return Korvane32::FirstNumber(text, kWideCeiling);
}

// A number field read from its start as the C library's atoi does.
inline Wide FieldNumber(std::string_view field) { return ReadSigned(field, kWideCeiling).value; }

// Copies `text` up to a NUL into `field` with its blanks left out, cut to
// the field and zero-padded.
template <std::size_t N>
void CopyWithoutBlanks(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::size_t length = 0;
  for (const char c : text.substr(0, text.find('\0')))
    if (c != ' ' && length < N - 1) field[length++] = c;
}

// The fields of a table row (TAB-separated) or of a dotted address, taken in
// turn as text or as numbers.
template <char kSeparator>
class SeparatedFields {
 public:
  explicit SeparatedFields(std::string_view text) : rest(text) {}

  // False when no field is left.
  bool Next(std::string_view& field) {
    if (done) return false;
    const std::size_t separator = rest.find(kSeparator);
    field = rest.substr(0, separator);
    if (separator == std::string_view::npos)
      done = true;
    else
      rest.remove_prefix(separator + 1);
    return true;
  }
  // The next field read as FieldNumber reads it; false when none is left.
  bool NextNumber(Wide& value) {
    std::string_view field;
    if (!Next(field)) return false;
    value = FieldNumber(field);
    return true;
  }
  // The same; false, the field left to read, when it holds no digit.
  bool NextNumberWithADigit(Wide& value) {
    SeparatedFields ahead = *this;
    std::string_view field;
    if (!ahead.Next(field) || field.find_first_of("0123456789") == std::string_view::npos) return false;
    *this = ahead;
    value = FieldNumber(field);
    return true;
  }
  // The next field copied into `out` as CopyWithoutBlanks copies it; false
  // when no field is left.
  template <std::size_t N>
  bool NextWithoutBlanks(char (&out)[N]) {
    std::string_view field;
    if (!Next(field)) return false;
    CopyWithoutBlanks(out, field);
    return true;
  }
  // The next field's leading hex digits (0 without one); false when no
  // field is left.
  bool NextHex(Wide& value) {
    std::string_view field;
    if (!Next(field)) return false;
    value = static_cast<Wide>(ReadDigits(field, kWideCeiling, 16).value);
    return true;
  }
  // The next field's first character ('\0' when it is empty) and the number
  // from its first digit on (0 without one); false when no field is left.
  bool NextLeadAndNumber(char& lead, Wide& value) {
    std::string_view field;
    if (!Next(field)) return false;
    lead = field.empty() ? '\0' : field[0];
    value = FirstNumber(field).value_or(0);
    return true;
  }
  // What is left after the fields taken so far.
  std::string_view Rest() const { return done ? std::string_view() : rest; }

 private:
  std::string_view rest;
  bool done = false;
};
using Row = SeparatedFields<'\t'>;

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
    if (!std::in_range<Field>(value) || value > high) [[unlikely]] {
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
    if (value >= 0 && value <= high) [[likely]]
      return true;
    Misfit();
    return false;
  }

 private:
  // Rare: kept out of line so that the stores stay small enough to inline.
  void Misfit();

  ReaderMessages& messages;
  std::string_view line;
  bool lineLogged = false;
};

// Each port keeps only the side record its type owns (modem, TMR or
// Ethernet settings); the others are marked unused.
void DropSideRecordsOfOtherPorts(korvaneSiteDocument& doc);

}  // namespace Korvane32::SiteFileReading
