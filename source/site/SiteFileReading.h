#pragma once
// What the two site file readers (the INI format and the older letter-tagged
// one) share: numbers read wide and stored only where they fit, and side
// records that stay only with a port of their kind.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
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

// Hex digits are the same in every locale: plain range checks.
inline bool IsHexDigit(char c) { return IsDigit(c) || static_cast<unsigned char>((c | 0x20) - 'a') < 6; }

inline unsigned HexValue(char c) {
  if (IsDigit(c)) return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Hex digits from `p` on, saturating; `p` ends past them.
inline Wide HexDigits(const char*& p, const char* end) {
  Wide value = 0;
  for (; p != end && IsHexDigit(*p); ++p) value = std::min(value * 16 + HexValue(*p), kWideCeiling);
  return value;
}

// Decimal digits from `p` on, saturating; `p` ends past them.
inline Wide Digits(const char*& p, const char* end) {
  Wide value = 0;
  // Twelve digits stay below the ceiling: only longer numbers need the check.
  static_assert(Wide{999'999'999'999} < kWideCeiling);
  const char* const unchecked = end - p > 12 ? p + 12 : end;
  for (; p != unchecked && IsDigit(*p); ++p) value = value * 10 + (*p - '0');
  for (; p != end && IsDigit(*p); ++p) value = std::min(value * 10 + (*p - '0'), kWideCeiling);
  return value;
}

// Decimal digits at the start of `text` (after `pos`), saturating.
inline Wide Digits(std::string_view text, std::size_t& pos) {
  const char* p = text.data() + pos;
  const Wide value = Digits(p, text.data() + text.size());
  pos = static_cast<std::size_t>(p - text.data());
  return value;
}

// The number from the first digit of `text` on; nullopt without a digit.
inline std::optional<Wide> FirstNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && !IsDigit(text[pos])) ++pos;
  if (pos == text.size()) return std::nullopt;
  return Digits(text, pos);
}

// An optional sign and the digits after it, from `p` on.
inline Wide SignedDigits(const char*& p, const char* end) {
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const Wide value = Digits(p, end);
  return negative ? -value : value;
}

// A number field read from its start as the C library's atoi does.
inline Wide FieldNumber(std::string_view field) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p != end && (*p == ' ' || *p == '\t')) ++p;
  return SignedDigits(p, end);
}

// Copies [p, end) up to `stop` or a NUL into `field` with its blanks left
// out, cut to the field and zero-padded; returns where it stopped. The field
// is cleared whole first: a fixed size is a few stores, not a call.
template <std::size_t N>
const char* CopyWithoutBlanks(char (&field)[N], const char* p, const char* end, char stop) {
  std::memset(field, 0, N);
  std::size_t length = 0;
  for (; p != end && *p != stop && *p != '\0'; ++p)
    if (*p != ' ' && length < N - 1) field[length++] = *p;
  return p;
}

// The fields of a table row (TAB-separated) or of a dotted address, read in
// one forward pass: each field is taken as text or as a number, and the
// reading steps past its separator.
template <char kSeparator>
class SeparatedFields {
 public:
  explicit SeparatedFields(std::string_view text) : at(text.data()), end(text.data() + text.size()) {}

  // False when no field is left.
  bool Next(std::string_view& field) {
    if (done) return false;
    const char* const separator = FieldEnd(at);
    field = std::string_view(at, static_cast<std::size_t>(separator - at));
    StepPast(separator);
    return true;
  }
  // The next field read as FieldNumber reads it; false when none is left.
  bool NextNumber(Wide& value) {
    if (done) return false;
    // A row's field holds no TAB: only spaces can lead its number.
    const char* p = at;
    while (p != end && *p == ' ') ++p;
    value = SignedDigits(p, end);
    StepPast(FieldEnd(p));
    return true;
  }
  // The next field read as FieldNumber reads it; false when no field is
  // left or the field holds no digit anywhere.
  bool NextNumberWithADigit(Wide& value) {
    if (done) return false;
    const char* p = at;
    while (p != end && *p == ' ') ++p;
    const char* const lead = p;
    value = SignedDigits(p, end);
    // Only a sign may have been read before the digits.
    bool digit = p != lead && IsDigit(p[-1]);
    for (; p != end && *p != kSeparator; ++p) digit = digit || IsDigit(*p);
    if (!digit) return false;
    StepPast(p);
    return true;
  }
  // The next field copied into `out` as CopyWithoutBlanks copies it; false
  // when no field is left.
  template <std::size_t N>
  bool NextWithoutBlanks(char (&out)[N]) {
    if (done) return false;
    StepPast(FieldEnd(CopyWithoutBlanks(out, at, end, kSeparator)));
    return true;
  }
  // The next field's leading hex digits (0 without one); false when no
  // field is left.
  bool NextHex(Wide& value) {
    if (done) return false;
    const char* p = at;
    value = HexDigits(p, end);
    StepPast(FieldEnd(p));
    return true;
  }
  // The next field's first character ('\0' when it is empty) and the number
  // from its first digit on (0 without one), as FirstNumber reads the field;
  // false when no field is left.
  bool NextLeadAndNumber(char& lead, Wide& value) {
    if (done) return false;
    const char* p = at;
    lead = p != end && *p != kSeparator ? *p : '\0';
    while (p != end && *p != kSeparator && !IsDigit(*p)) ++p;
    value = Digits(p, end);
    StepPast(FieldEnd(p));
    return true;
  }
  // What is left after the fields taken so far.
  std::string_view Rest() const {
    return done ? std::string_view() : std::string_view(at, static_cast<std::size_t>(end - at));
  }

 private:
  // Fields are a few characters: a plain scan beats a library call per field.
  const char* FieldEnd(const char* p) const {
    while (p != end && *p != kSeparator) ++p;
    return p;
  }
  void StepPast(const char* separator) {
    if (separator == end)
      done = true;
    else
      at = separator + 1;
  }

  const char* at;
  const char* end;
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
