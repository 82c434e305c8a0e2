/*
 * Maps register codes to names and back with fixed tables and linear searches. The parser turns
 * operand text into codes through these tables, while the lookups by code supply the display
 * names. Socket registers are the exception: their names are computed from a number range instead
 * of being listed. The tables are constant, so calls need no set order, and the returned spans
 * stay valid for the whole run.
 */
#include "ladder/ParameterNames.h"

#include <algorithm>
#include <charconv>

namespace {

// The parser stores a code in one byte, so codes must stay within 0 to 255.
constexpr NamedCode kSystemRegisters[] = {
    {"#YADDRESS", 0},   {"#YPRIORITY", 1},  {"#YRETRIES", 2},   {"#YTIMEOUT", 3},   {"#YQUIET", 4},
    {"#YSYSID", 5},     {"#YSTAT", 6},      {"#YDIAG", 7},      {"#YFIRMW", 8},     {"#YIMPL", 9},
    {"#YEXCEP", 10},    {"#YFLAGS", 26},    {"#Y2NDRTU", 30},   {"#Y2NDSTAT", 31},  {"#YRELAYRTU", 33},
    {"#YMATHSTAT", 35}, {"#YPDTIME", 37},   {"#YPDSTAT", 38},   {"#YPAGERS", 39},   {"#YLOGIDX", 40},
    {"#YMODE", 55},     {"#YIPADDR1", 65},  {"#YIPADDR2", 66},  {"#YLPLOGIXH", 67}, {"#YLPLOGIXL", 68},
    {"#YLPNLOGH", 69},  {"#YLPNLOGL", 70},  {"#YLPLOGMXH", 71}, {"#YLPLOGMXL", 72}, {"#YLPLOGOXH", 73},
    {"#YLPLOGOXL", 74}, {"#YRTUTYPE", 111}, {"#YDIAG2", 112},
};

constexpr std::string_view kSocketPrefix = "#YSOCKET";
// Codes 79 to 110 are tested before the table is searched, so a table entry in that range would
// never have its name shown.
constexpr int kFirstSocketCode = 79;
constexpr int kSocketCount = 32;

// Also decides which system register bits a destination may use, apart from bit 1 of codes 7 and
// 112, which the parser lets through itself.
constexpr int kWritableSystemRegisters[] = {0, 1, 2, 3, 4, 5, 26, 30, 31, 37, 38, 55, 10, 65, 66};

constexpr NamedCode kPortRegisterNames[] = {
    {"#YPMOD", 0},  {"#YPADDR", 1}, {"#YPTYP", 2},  {"#YPSP", 3},  {"#YPPRE", 4},  {"#YPPOS", 5},  {"#YPINAC", 6},
    {"#YPPCOL", 7}, {"#YPERR", 14}, {"#YPRXC", 15}, {"#YPSIG", 16}, {"#YPRTU", 20}, {"#YPST", 21},
};

// Matched after "#YP", first hit wins, and the letters left over are skipped: "#YPADDR3" matches
// "A", giving code 1 and port 3. No entry begins with another, so order is harmless now; a new "S"
// ahead of "SP" would capture it.
constexpr NamedCode kPortRegisterPrefixes[] = {
    {"M", 0},    {"A", 1},    {"T", 2},    {"SP", 3},   {"I", 6},    {"PR", 4},  {"PO", 5},
    {"PC", 7},   {"ERR", 14}, {"RXC", 15}, {"SIG", 16}, {"RTU", 20}, {"ST", 21},
};

constexpr NamedCode kLinkRegisterNames[] = {
    {"#YLDIR", 0},     {"#YLVIA", 1},      {"#YLTOUT", 2},  {"#YLST", 3},      {"#YLFC", 4},
    {"#YLFAIL", 5},    {"#YLSUCC", 6},     {"#YLSID", 7},   {"#YLRETRIES", 8}, {"#YLPENDING", 9},
    {"#YLUPDC", 10},   {"#YLLOGIDX", 12},  {"#YLIPADH", 13}, {"#YLIPADL", 14},
};

constexpr NamedCode kLinkRegisterPrefixes[] = {
    {"D", 0},   {"V", 1},   {"T", 2},    {"ST", 3},  {"FC", 4},     {"SU", 6},     {"FA", 5},
    {"SID", 7}, {"RET", 8}, {"PEN", 9},  {"UPD", 10}, {"L", 12},    {"IPADH", 13}, {"IPADL", 14},
};

// Code 7 has no name, though the parser accepts it as "%MW10.8".
constexpr NamedCode kClockRegisterNames[] = {
    {"#YSEC", 0},  {"#YMIN", 1},     {"#YHOUR", 2}, {"#YDAY", 3},  {"#YMONTH", 4},
    {"#YYEAR", 5}, {"#YWEEKDAY", 6}, {"#YTICK", 8}, {"#YMSEC", 21},
};

// The position is the stored value, so reordering would change the meaning of saved parameters.
constexpr const char* kTickBases[] = {"100TH", "TENTH", "SEC", "10SEC", "MIN", "10MIN", "HOUR", "DAY"};
constexpr const char* kTimeBases[] = {"100ths", "Seconds", "Minutes", "Hours", "Days", "Weeks", "Months", "Years"};

}  // namespace

std::string SystemRegisterName(int code) {
  if (code >= kFirstSocketCode && code < kFirstSocketCode + kSocketCount) {
    return std::string(kSocketPrefix) + std::to_string(code - kFirstSocketCode + 1);
  }
  return std::string(NameOfCode(kSystemRegisters, code));
}

int SystemRegisterCode(std::string_view name) {
  for (const NamedCode& entry : kSystemRegisters) {
    if (name == entry.name) return entry.code;
  }
  if (!name.starts_with(kSocketPrefix)) return -1;
  const std::string_view digits = name.substr(kSocketPrefix.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The digit test comes last because a successful conversion proves there is a first character.
  // Refusing a leading zero leaves each socket one spelling: "#YSOCKET01" fails.
  const bool canonical = error == std::errc() && end == digits.data() + digits.size() && digits[0] != '0';
  if (!canonical || number < 1 || number > kSocketCount) return -1;
  return kFirstSocketCode + number - 1;
}

bool IsWritableSystemRegister(int code) {
  return std::find(std::begin(kWritableSystemRegisters), std::end(kWritableSystemRegisters), code) !=
         std::end(kWritableSystemRegisters);
}

std::span<const NamedCode> PortRegisterNames() { return kPortRegisterNames; }
std::span<const NamedCode> PortRegisterPrefixes() { return kPortRegisterPrefixes; }
std::span<const NamedCode> LinkRegisterNames() { return kLinkRegisterNames; }
std::span<const NamedCode> LinkRegisterPrefixes() { return kLinkRegisterPrefixes; }
std::span<const NamedCode> ClockRegisterNames() { return kClockRegisterNames; }
std::span<const char* const> TickBaseNames() { return kTickBases; }
std::span<const char* const> TimeBaseNames() { return kTimeBases; }

std::string_view NameOfCode(std::span<const NamedCode> table, int code) {
  for (const NamedCode& entry : table) {
    if (entry.code == code) return entry.name;
  }
  return {};
}
