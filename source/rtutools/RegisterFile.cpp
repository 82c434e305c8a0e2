/*
 * Reads and rewrites the lines of a register file and maps its variables to RTU addresses and
 * back. ReadRegisterLine finds the variable and the offsets of its number; RefreshedLine and
 * ReadDownloadValue then need that result together with the very same line. Writing and address
 * calculation take their prefixes and addresses from kKinds, while reply decoding uses the area
 * limits below it, so both must agree.
 */
#include "rtutools/RegisterFile.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

// KindOf indexes this table with the enum value, so the rows must keep the order of
// RegisterVariable.
constexpr std::array<RegisterVariableKind, kRegisterVariableKinds> kKinds{{
    {RegisterVariable::kLocal, "#R", 1, 2048, 0x1000, 1},
    {RegisterVariable::kLogIndex, "#YLLOGIDX", 0, 255, 0x3804, 8},
    {RegisterVariable::kCommsSuccess, "#YLSUCC", 0, 255, 0x3006, 8},
    {RegisterVariable::kCommsFailure, "#YLFAIL", 0, 255, 0x3005, 8},
}};

// Where the reply items of each area land (the refresh's decoding).
constexpr std::uint16_t kLocalFirst = 0x1000, kLocalLast = 0x17FF;
constexpr std::uint16_t kLogFirst = 0x3800, kLogLast = 0x3FFE;
constexpr std::uint16_t kCountersFirst = 0x3000, kCountersLast = 0x37FE;

// Past this a number is out of every range; reading stops growing it.
constexpr long long kNumberCeiling = 1'000'000'000;

const RegisterVariableKind* PrefixKind(std::string_view line) {
  for (const RegisterVariableKind& kind : kKinds)
    if (StartsWithIgnoringCase(line, kind.prefix)) return &kind;
  return nullptr;
}

// The digits from `at` on as a number (capped at the ceiling); `end` is set
// past them.
long long ReadDigits(std::string_view text, std::size_t at, std::size_t& end) {
  const DigitRun run = Korvane32::ReadDigits(text.substr(std::min(at, text.size())), kNumberCeiling);
  end = at + run.length;
  return static_cast<long long>(run.value);
}

}  // namespace

const RegisterVariableKind& KindOf(RegisterVariable kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// Log index 3 lies at 0x3804 + 8 * 3 = 0x381C, and local register 12 at 0x1000 + 11 = 0x100B.
std::uint16_t VariableAddress(RegisterVariable kind, int number) {
  const RegisterVariableKind& info = KindOf(kind);
  return static_cast<std::uint16_t>(info.address + info.stride * (number - info.first));
}

std::optional<VariableRef> VariableAtAddress(std::uint16_t address) {
  if (address >= kLocalFirst && address <= kLocalLast)
    return VariableRef{RegisterVariable::kLocal, address - (kLocalFirst - 1)};
  if (address >= kLogFirst && address <= kLogLast)
    return VariableRef{RegisterVariable::kLogIndex, (address - kLogFirst) / 8};
  // Both counters share blocks of 8 addresses, and the low three bits tell them apart: 0x300E is
  // offset 14, so block 1 with remainder 6, the success counter 1.
  if (address >= kCountersFirst && address <= kCountersLast) {
    const int number = (address - kCountersFirst) / 8;
    if ((address & 7) == 6) return VariableRef{RegisterVariable::kCommsSuccess, number};
    if ((address & 7) == 5) return VariableRef{RegisterVariable::kCommsFailure, number};
  }
  return std::nullopt;
}

bool HasVariablePrefix(std::string_view line) { return PrefixKind(line) != nullptr; }

std::optional<RegisterLine> ReadRegisterLine(std::string_view line) {
  const RegisterVariableKind* kind = PrefixKind(line);
  if (!kind) return std::nullopt;
  std::size_t first = 0;
  while (first < line.size() && !IsDigit(line[first])) ++first;
  if (first == line.size()) return std::nullopt;
  std::size_t end = first;
  const long long number = ReadDigits(line, first, end);
  // Local registers start at 1, so "#R0" is refused while "#YLSUCC0" is accepted.
  if (number < kind->first || number > kind->last) return std::nullopt;
  return RegisterLine{{kind->kind, static_cast<int>(number)}, first, end};
}

std::string VariableText(VariableRef variable, std::uint16_t value) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%d\t%u", KindOf(variable.kind).prefix, variable.number,
                static_cast<unsigned>(value));
  return text;
}

// The start of the line is written anew in the table's spelling: "#r012<TAB>345 ; pump" with the
// value 77 becomes "#R12<TAB>77 ; pump".
std::string RefreshedLine(std::string_view line, const RegisterLine& read, std::uint16_t value) {
  std::size_t rest = read.numberEnd;
  if (rest < line.size() && line[rest] == '\t') ++rest;
  while (rest < line.size() && IsDigit(line[rest])) ++rest;
  return VariableText(read.variable, value).append(line.substr(rest));
}

DownloadValue ReadDownloadValue(std::string_view line, const RegisterLine& read) {
  const std::size_t tab = line.find('\t', read.numberStart);
  if (tab == std::string_view::npos) return {};
  std::size_t at = tab + 1;
  while (at < line.size() && IsWhiteSpace(line[at])) ++at;
  bool negative = false;
  if (at < line.size() && (line[at] == '+' || line[at] == '-')) negative = line[at++] == '-';
  std::size_t end = at;
  const long long magnitude = ReadDigits(line, at, end);
  const long long number = negative ? -magnitude : magnitude;
  // The range joins signed and unsigned words, so -1 and 65535 both end up as 0xFFFF.
  if (number < -32768 || number > 65535) return {std::nullopt, true};
  return {static_cast<std::uint16_t>(number), false};
}

// The views point into the caller's bytes, which must outlive them. "a\nb" gives "a\n" and "b"; a
// final line feed adds no empty line, and empty input gives no lines.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return lines;
}

}  // namespace Korvane32
