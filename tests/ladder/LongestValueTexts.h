#pragma once
// The longest texts each kind of constant can give, a page that shows one of
// them in every kind of value field a cell has, and whether the text shown
// in a field reads as the constant's number. A value with too little room is
// shortened, never cut into another number; the screen, the text printout
// and the print preview all show the same.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ParameterBuilders.h"
#include "SamplePage.h"
#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterNames.h"

namespace valuetexts {

struct ValueCase {
  const char* name;
  PARAMETER p;
};
inline void PrintTo(const ValueCase& value, std::ostream* out) { *out << value.name; }

// An integer constant is 16 bits in the ladder file.
inline std::vector<ValueCase> LongestValues() {
  return {
      {"Integer", Param(kParamIntConst, 65535)},
      {"Hexadecimal", Param(kParamIntConst, 0xFFFF, 1)},  // 16#ffff
      {"TimeInSeconds", Param(kParamIntConst, 65535, 2, 1)},  // " 65535 Seconds"
      {"TimeInMinutes", Param(kParamIntConst, 65535, 2, 2)},
      {"Float", FloatConst(11111111111111111.0f)},  // 1.1111112e+16
      {"FloatLargestNegative", FloatConst(-std::numeric_limits<float>::max())},  // -3.4028235e+38
      {"FloatTiniestNegative", FloatConst(-std::numeric_limits<float>::denorm_min())},  // -1.401298e-45
      {"LongMin", LongConst(std::numeric_limits<std::int32_t>::min())},  // -2147483648
      {"LongMax", LongConst(std::numeric_limits<std::int32_t>::max())},
  };
}

// Constants at and around the ends of their ranges: 16 and 32 bits, the
// largest and smallest floats.
inline std::vector<ValueCase> LimitValues() {
  using Limits = std::numeric_limits<float>;
  return {
      {"Int16Max", Param(kParamIntConst, 32767)},
      {"Int16MaxPlus1", Param(kParamIntConst, 32768)},
      {"Int16Min", LongConst(-32768)},
      {"Int16MinMinus1", LongConst(-32769)},
      {"Uint16MaxPlus1", LongConst(65536)},
      {"Int32MaxMinus1", LongConst(std::numeric_limits<std::int32_t>::max() - 1)},
      {"Int32Max", LongConst(std::numeric_limits<std::int32_t>::max())},
      {"Int32MinPlus1", LongConst(std::numeric_limits<std::int32_t>::min() + 1)},
      {"Int32MinMinus1", FloatConst(-2147483649.0f)},  // typed so, it is a float
      {"FloatLargest", FloatConst(Limits::max())},
      {"FloatBelowLargest", FloatConst(std::nextafter(Limits::max(), 0.0f))},
      {"FloatSmallestNormal", FloatConst(Limits::min())},
      {"FloatLargestDenormal", FloatConst(std::nextafter(Limits::min(), 0.0f))},
      {"FloatSmallest", FloatConst(Limits::denorm_min())},
      {"FloatTwiceSmallestNegative", FloatConst(-2 * Limits::denorm_min())},
  };
}

// A field of a cell that shows a value: the cell, the line, the first
// character after the line's own text, and the field's width.
struct Field {
  const char* name;
  int row;
  int column;
  int line;
  int from;
  int width;
  bool longOnly = false;  // shown only for a long constant
  bool zeroIsLocal = false;  // a value field of 0 shows " Local RTU" instead
};

// Whether the field shows the value at all.
inline bool Shows(const Field& field, const PARAMETER& p) {
  if (field.longOnly && p.kind != kParamLongConst) return false;
  return !(field.zeroIsLocal && p.value == 0);
}

constexpr int kOut = LadderPageStream::kColumns - 1;

inline std::vector<Field> ValueFields() {
  return {
      {"CompareFirst", 0, 0, 1, 0, 12},      // P0:12 in an input column
      {"CompareSecond", 0, 0, 3, 0, 12},     // P1:12
      {"CopySource", 0, kOut, 3, 0, 13},     // P1:12 in the output column
      {"MathsFirst", 1, kOut, 1, 2, 10},     // the box's three operands, P:10
      {"MathsSecond", 1, kOut, 2, 2, 10},
      {"MathsThird", 1, kOut, 3, 2, 10},
      {"TransmitRtu", 2, kOut, 1, 6, 7},     // "  RTU " and P0:6
      {"ModbusRtu", 3, kOut, 1, 5, 8},       // " RTU " and P0:0
      {"ModbusCount", 3, kOut, 3, 3, 10, true},  // "  L" and P2:0
      {"LogCountRtu", 4, kOut, 1, 7, 6, false, true},  // "   RTU " and P0:0
      {"EventLogType", 5, kOut, 1, 5, 8},    // "Type " and P1:0
      {"SlaveNumber", 6, kOut, 1, 8, 5},     // "  Slave " and P0:0
  };
}

// The unpacked page of `doc` with `value` in every field of ValueFields.
inline void FillValuePage(LadderLogicDocument& doc, const PARAMETER& value) {
  using sample::Element;
  auto& g = doc.stream.grid;
  for (auto& row : g)
    for (FUNCTYPE& cell : row) erase_func(&cell);
  for (auto& row : g) row[kOut].code = CodeByte(LadderFuncCode::EmptyOut);
  g[0][0] = Element(20);  // less than
  g[0][kOut] = Element(53);  // copy
  g[1][kOut] = Element(56);  // add
  g[2][kOut] = Element(96);  // TX_DATA
  g[3][kOut] = Element(117);  // TX_MBUS
  g[4][kOut] = Element(136);  // log count
  g[5][kOut] = Element(173);  // event log
  g[6][kOut] = Element(218);  // TX_MGEN
  for (int r = 0; r < 7; ++r)
    for (FUNCTYPE* cell : {&g[r][0], &g[r][kOut]})
      for (int slot = 0; slot < 4; ++slot) cell->param[slot] = value;
}

inline std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The number a constant holds.
inline double NumberOf(const PARAMETER& p) {
  if (p.kind == kParamFloatConst) return p.FloatConstant();
  if (p.kind == kParamLongConst) return p.LongConstant();
  return static_cast<std::uint32_t>(p.value);
}

// Whether a decimal text reads as `value` to the digits it shows.
inline testing::AssertionResult NumberReadsAs(std::string_view text, double value) {
  double shown = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), shown);
  if (error != std::errc() || end != text.data() + text.size())
    return testing::AssertionFailure() << "\"" << text << "\" is no number";
  const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
  int digits = 0;
  bool leading = true;
  for (char c : mantissa) {
    if (c < '0' || c > '9') continue;
    if (c == '0' && leading) continue;
    leading = false;
    ++digits;
  }
  if (shown == 0 || digits == 0) {
    if (value == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" for " << value;
  }
  const double lastDigit = std::pow(10.0, std::floor(std::log10(std::fabs(shown))) - digits + 1);
  if (std::fabs(shown - value) <= 0.5 * lastDigit * (1 + 1e-9)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" does not read as " << value;
}

// The no-room mark: a field too narrow for any form of its value.
inline bool IsNoRoomMark(std::string_view text) {
  return !text.empty() && text.find_first_not_of('*') == std::string_view::npos;
}

// The length of the shortest text a constant's number has: an integer's
// every digit, a float's one digit and exponent.
inline std::size_t ShortestForm(const PARAMETER& p) {
  if (p.kind == kParamLongConst) return std::to_string(p.LongConstant()).size();
  if (p.kind == kParamIntConst) return std::to_string(static_cast<std::uint32_t>(p.value)).size();
  char text[32];
  std::snprintf(text, sizeof text, "%.0e", static_cast<double>(p.FloatConstant()));
  return std::string_view(text).size();
}

// Whether a text is an integer's every digit.
inline testing::AssertionResult IntegerShownWhole(std::string_view text, std::int64_t value) {
  if (text == std::to_string(value)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" is not " << value;
}

// Whether the text of a field reads as the constant: an integer's every
// digit (decimal or 16#hex), a float's number (with or without an exponent),
// a time's number whole and its base maybe cut; the no-room mark only where
// the field is narrower than the number's shortest form.
inline testing::AssertionResult ReadsAsValue(std::string_view field, const PARAMETER& p) {
  std::string_view text = Trimmed(field);
  if (IsNoRoomMark(text)) {
    if (field.size() < ShortestForm(p)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the no-room mark in " << field.size() << " characters";
  }
  if (p.kind == kParamLongConst) return IntegerShownWhole(text, p.LongConstant());
  if (p.kind == kParamIntConst && p.sub1 == 2) {
    const std::size_t blank = text.find(' ');
    const std::string_view base = blank == std::string_view::npos ? "" : text.substr(blank + 1);
    const std::string_view name = TimeBaseNames()[p.sub2];
    if (!name.starts_with(base)) return testing::AssertionFailure() << "\"" << text << "\": another time base";
    text = text.substr(0, blank);
  }
  if (text.starts_with("16#")) {
    std::uint32_t shown = 0;
    const std::string_view digits = text.substr(3);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), shown, 16);
    if (error == std::errc() && end == digits.data() + digits.size() && shown == NumberOf(p))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" does not read as " << NumberOf(p);
  }
  if (p.kind == kParamIntConst) return IntegerShownWhole(text, static_cast<std::uint32_t>(p.value));
  return NumberReadsAs(text, NumberOf(p));
}

// The field's text in a line drawn at the cell's place (x 1 + 13 column).
inline std::string_view FieldOfScreenLine(std::string_view line, const Field& field) {
  const std::size_t at = 1 + 13 * static_cast<std::size_t>(field.column) + static_cast<std::size_t>(field.from);
  if (at >= line.size()) return {};
  return line.substr(at, static_cast<std::size_t>(field.width));
}

}  // namespace valuetexts
