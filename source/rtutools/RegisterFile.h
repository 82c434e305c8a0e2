#pragma once
// Register files ("*.reg"): text lines that name an RTU variable and give
// its 16-bit value ("#R12<TAB>345"), among comment lines and anything else.
// Four kinds of variable; each kind's prefix, number range and RTU address
// live in one table that serves reading, writing and reply decoding alike.
// Lines are read whole, however long; every byte of a line that carries no
// value, and every byte behind a value that is refreshed, is kept.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane32 {

enum class RegisterVariable { kLocal, kLogIndex, kCommsSuccess, kCommsFailure };
inline constexpr int kRegisterVariableKinds = 4;

struct RegisterVariableKind {
  RegisterVariable kind;
  const char* prefix;  // matched without regard to case
  int first;           // the numbers in range
  int last;
  std::uint16_t address;  // RTU address of number `first`
  int stride;             // addresses between two numbers
};
const RegisterVariableKind& KindOf(RegisterVariable kind);

// The RTU address of a variable (number in range).
std::uint16_t VariableAddress(RegisterVariable kind, int number);

struct VariableRef {
  RegisterVariable kind = RegisterVariable::kLocal;
  int number = 0;
  bool operator==(const VariableRef&) const = default;
};
// The variable a reply item's address stores into, or nothing for an
// address no variable has.
std::optional<VariableRef> VariableAtAddress(std::uint16_t address);

// A line that carries a value: its variable, and where the number's digits
// start (the line's first digit) and end (the refresh keeps what follows).
struct RegisterLine {
  VariableRef variable;
  std::size_t numberStart = 0;
  std::size_t numberEnd = 0;
};

// Whether the line begins with one of the four prefixes.
bool HasVariablePrefix(std::string_view line);
// The variable a line names: one of the prefixes, a number read from the
// line's first digit on, in its kind's range. Nothing for every other line.
std::optional<RegisterLine> ReadRegisterLine(std::string_view line);

// "#R12<TAB>77": the line start a refresh or a new file writes.
std::string VariableText(VariableRef variable, std::uint16_t value);
// The line with the new value: the variable's text, then what the old line
// held after its number, one TAB and the digits of its old value.
std::string RefreshedLine(std::string_view line, const RegisterLine& read, std::uint16_t value);

struct DownloadValue {
  std::optional<std::uint16_t> value;  // nothing: no TAB after the number
  bool outOfRange = false;             // a number that fits no 16-bit word
};
// The value a download writes: read as a decimal number (blanks and a sign
// first, as atoi does) from the text after the first TAB behind the first
// digit of the number; -32768..65535 kept as its 16-bit word, anything beyond is refused.
DownloadValue ReadDownloadValue(std::string_view line, const RegisterLine& read);

// The file's lines, each with its line feed (the last may have none).
std::vector<std::string_view> SplitLines(std::string_view bytes);

// The comment head of each section of a file written from scratch.
inline constexpr const char* kLocalRegistersHead = ";\n; LOCAL REGISTERS\n;\n";
inline constexpr const char* kLogIndexHead = ";\n; LOG INDEX POINTER REGISTERS\n;\n";
inline constexpr const char* kCommsCountersHead = ";\n; COMMS COUNTER REGISTERS\n;\n";

}  // namespace Korvane32
