#pragma once
// The names of system, port, link and clock registers and of the tick and
// time bases, shared by the parameter parser and formatter.
#include <span>
#include <string>
#include <string_view>

struct NamedCode {
  const char* name;
  int code;
};

// System registers (kind 17), "#YADDRESS" and the others, with their codes.
// "#YSOCKET1" to "#YSOCKET32" are codes 79 to 110.
std::string SystemRegisterName(int code);
// -1 when `name` is no system register name.
int SystemRegisterCode(std::string_view name);
// The system registers a ladder element may write.
bool IsWritableSystemRegister(int code);

// Port registers (kind 22) as formatted: "#YPMOD" 0 ... "#YPST" 21.
std::span<const NamedCode> PortRegisterNames();
// The first letters that pick a port register code when parsing, in the
// order they are tried.
std::span<const NamedCode> PortRegisterPrefixes();

// Link registers (kind 24) as formatted: "#YLDIR" 0 ... "#YLIPADL" 14.
std::span<const NamedCode> LinkRegisterNames();
std::span<const NamedCode> LinkRegisterPrefixes();
inline constexpr int kLinkStatusCode = 3;
inline constexpr int kPortStatusCode = 21;

// Clock registers (kind 32): "#YSEC" 0 ... "#YMSEC" 21.
std::span<const NamedCode> ClockRegisterNames();

// Clock tick periods (kind 33) "100TH" ... "DAY", by position 0 to 7.
std::span<const char* const> TickBaseNames();
// Time bases of a timer preset: "100ths" ... "Years", by position 0 to 7.
std::span<const char* const> TimeBaseNames();

// The name of `code` in a table; empty when the table has none.
std::string_view NameOfCode(std::span<const NamedCode> table, int code);
