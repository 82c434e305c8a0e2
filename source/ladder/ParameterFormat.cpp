// The texts of parameters: the family's own register names, the IEC-style
// names, project labels, constants and formal parameters.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "ladder/LadderLogicDocument.h"
#include "ladder/ParameterNames.h"
#include "ladder/ParameterText.h"
#include "shell/NumberText.h"
#include "shell/TypedNumber.h"

namespace {

// The result is cut at 127 characters, since vsnprintf never writes past the buffer and always
// ends it. The attribute lets the compiler check arguments against the format, so a literal
// percent sign must be doubled, as in the IEC names.
__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The two spellings of the register parts: "R" in the family's own texts,
// "MW" in the IEC-style texts.
struct Notation {
  const char* reg;
};
constexpr Notation kNative{"R"};
constexpr Notation kIec{"MW"};

// Indices are stored from zero and shown from one. The mask strips the indirect flags that share
// the value with the index; without it a flagged operand would show a huge number.
int Number(const PARAMETER& p) { return (p.value & kIndexMask) + 1; }

// For a stored index of 4 the direct form is "5" and the indirect one "[R5]", or "[MW5]" in IEC
// notation. A register kind with sub2 = 3 gives "[R5+3]", and with sub2 = 130 "[R5-2]".
std::string IndexPart(const PARAMETER& p, Notation notation) {
  const int n = Number(p);
  if (!(p.value & kIndirectIndex)) return Printf("%i", n);
  // Only these two kinds keep an offset in sub2. The network kinds keep the RTU there, which would
  // otherwise be printed as an offset as well.
  const bool offsetKind = p.kind == kParamRegister || p.kind == kParamRegisterBit;
  if (offsetKind && p.sub2 >= 128) return Printf("[%s%i-%i]", notation.reg, n, p.sub2 - 128);
  if (offsetKind && p.sub2 >= 1) return Printf("[%s%i+%i]", notation.reg, n, p.sub2);
  return Printf("[%s%i]", notation.reg, n);
}

// The flag changes what sub1 means: a bit, or the index of the register that holds the bit. With
// sub1 = 3 the results are ".4" and ".[R4]".
std::string BitPart(const PARAMETER& p, Notation notation) {
  if (p.value & kIndirectBit) return Printf(".[%s%i]", notation.reg, p.sub1 + 1);
  return Printf(".%i", p.sub1 + 1);
}

// A direct RTU number is printed as stored, with no one added, while an indirect one is a register
// index and counts from one: sub2 = 4 gives "4." or "[R5].".
std::string RtuPart(const PARAMETER& p, Notation notation) {
  if (p.value & kIndirectRtu) return Printf("[%s%i].", notation.reg, (p.sub2 & kIndexMask) + 1);
  return Printf("%i.", p.sub2);
}

// sub1 picks the notation: a value of 255 reads "255" for 0 and "16#ff" for 1. For 2 it is a time,
// with the base named by sub2; a base code beyond the table leaves the number without a unit.
std::string ConstantText(const PARAMETER& p) {
  switch (p.sub1) {
    case 0:
      return Printf("%u", static_cast<unsigned>(p.value));
    case 1:
      return Printf("16#%x", static_cast<unsigned>(p.value));
    case 2: {
      // A time of zero shows no number, just a blank and the base. TimeWithin() follows the same
      // rule when it shortens the text.
      std::string text = p.value == 0 ? " " : Printf(" %u ", static_cast<unsigned>(p.value));
      const auto bases = TimeBaseNames();
      if (p.sub2 < bases.size()) text += bases[p.sub2];
      return text;
    }
    default:
      return {};
  }
}

// sub2 selects the system register and sub1 the bit. A few bits have names of their own, so
// register 7 gives "#YSYS.WARMST" for sub1 = 0 but "#YDIAG.3" for sub1 = 2. Registers not listed
// give an empty text.
std::string SystemBitText(const PARAMETER& p) {
  const int bit = p.sub1 + 1;
  switch (p.sub2) {
    case 6: return Printf("#YSTAT.%i", bit);
    case 7:
      if (p.sub1 == 0) return "#YSYS.WARMST";
      if (p.sub1 == 7) return "#YSYS.SCAN1";
      return Printf("#YDIAG.%i", bit);
    case 26: return Printf("#YFLAGS.%i", bit);
    case 55: return Printf("#YMODE.%i", bit);
    case 112: return p.sub1 == 0 ? "#YSYS.ENABLE" : Printf("#YDIAG2.%i", bit);
    default: return {};
  }
}

std::string NamedOrNone(std::span<const NamedCode> table, int code) {
  const std::string_view name = NameOfCode(table, code);
  return name.empty() ? std::string("NONE") : std::string(name);
}

// A direct link number is shown as stored, unlike most operands; only the indirect register counts
// from one. A value of 3 gives "3", or "[R4]" with the flag.
std::string LinkPart(const PARAMETER& p) {
  if (p.value & kIndirectIndex) return Printf("[R%i]", Number(p));
  return Printf("%i", p.value & kIndexMask);
}

std::string IecLinkPart(const PARAMETER& p) {
  if (p.value & kIndirectIndex) return Printf("[MW%i]", Number(p));
  return Printf("%i.", p.value & kIndexMask);
}

std::string ClockText(const PARAMETER& p) { return std::string(NameOfCode(ClockRegisterNames(), p.sub1)); }

std::string TickText(const PARAMETER& p) {
  const auto bases = TickBaseNames();
  // Codes from 7 upwards share the last name, so a stray code cannot index past the eighth entry.
  return std::string("#YTICK.") + (p.sub1 < 7 ? bases[p.sub1] : bases[7]);
}

// Label look-up: the addresses under which the project may know the operand,
// each with the RTU it is asked at, in the order they are tried.
struct LabelTry {
  std::string address;
  int rtu;
};

// A network operand is first looked up at the remote RTU under the name it has there, then at the
// destination RTU under its network address. Network register 10 of RTU 5 is tried as "#R10" at 5,
// then as "#NR5.10". Analog and digital kinds do not say whether they are inputs or outputs, so
// both are tried, inputs first. Other kinds have a single try.
std::vector<LabelTry> LabelTries(const PARAMETER& p, int destinationRtu) {
  const int v = p.value + 1;
  const int bit = p.sub1 + 1;
  const int rtu = p.sub2;
  switch (p.kind) {
    case kParamNetAnalog:
      return {{Printf("#AI%i.%i", v, bit), rtu}, {Printf("#AO%i.%i", v, bit), rtu},
              {Printf("#NA%i.%i.%i", rtu, v, bit), destinationRtu}};
    case kParamNetDigitalWord:
      return {{Printf("#DI%i", v), rtu}, {Printf("#DO%i", v), rtu}, {Printf("#ND%i.%i", rtu, v), destinationRtu}};
    case kParamNetRegister:
      return {{Printf("#R%i", v), rtu}, {Printf("#NR%i.%i", rtu, v), destinationRtu}};
    case kParamNetDigitalBit:
      return {{Printf("#DI%i.%i", v, bit), rtu}, {Printf("#DO%i.%i", v, bit), rtu},
              {Printf("#ND%i.%i.%i", rtu, v, bit), destinationRtu}};
    case kParamNetRegisterBit:
      return {{Printf("#R%i.%i", v, bit), rtu}, {Printf("#NR%i.%i.%i", rtu, v, bit), destinationRtu}};
    case kParamNetFloatRegister:
      return {{Printf("#F%i", v), rtu}, {Printf("#NF%i.%i", rtu, v), destinationRtu}};
    case kParamNetLongRegister:
      return {{Printf("#L%i", v), rtu}, {Printf("#NL%i.%i", rtu, v), destinationRtu}};
    default:
      return {{NativeText(p), destinationRtu}};
  }
}

// The look-up reports success as 0, and the first hit ends the search, so the order of
// LabelTries() decides which label wins. Read `label` only after a true result.
bool FindLabel(const PARAMETER& p, const Korvane32::AppSettings& app, std::string& label) {
  const Korvane32::IProjectLookup* project = app.OpenProject();
  if (!project) return false;
  for (const LabelTry& attempt : LabelTries(p, app.DestinationRtu())) {
    if (project->GetLabelByAddress(static_cast<std::uint8_t>(attempt.rtu), attempt.address, label) == 0) return true;
  }
  return false;
}

// The function block a formal parameter on the current page belongs to: the
// one whose start page is the greatest not after the current page (the last
// such in table order).
int FunctionBlockOfPage(const LadderLogicDocument& document) {
  // With blocks starting on pages 2, 5 and 9, page 7 belongs to the second, index 1. The table
  // need not be sorted, and -1 means that every block starts later. The loop also stops at
  // kMaxFunctionBlocks, so a larger count cannot run it off the arrays.
  const FunctionBlockTable& blocks = document.functionBlocks;
  const int currentPage = document.stream.currentPage;
  int found = -1;
  for (int i = 0; i < blocks.count && i < kMaxFunctionBlocks; ++i) {
    if (blocks.page[i] <= currentPage && (found < 0 || blocks.page[i] >= blocks.page[found])) found = i;
  }
  return found;
}

// Text that is too long loses its "#" and then its end, or, without a "#", its beginning. In six
// columns "#NR5.10" becomes "NR5.10" and "%MW2.5.10" becomes "2.5.10". The width must be positive,
// as ParameterToText() ensures.
std::string FitWidth(const std::string& text, int width) {
  if (static_cast<int>(text.size()) <= width) return CentreText(text, width);
  if (text[0] == '#') return text.substr(1, width);
  return text.substr(text.size() - width);
}

}  // namespace

// Value and sub1 count from zero and are shown plus one, while an RTU in sub2 is shown as stored:
// a network digital bit with sub2 = 5, value 0 and sub1 = 2 reads "#ND5.1.3". An unknown kind
// gives a single blank, not an empty text. LabelTries() uses these texts as look-up addresses, so
// changing a spelling also changes which labels are found.
std::string NativeText(const PARAMETER& p) {
  const int v = p.value + 1;
  const int bit = p.sub1 + 1;
  switch (p.kind) {
    case kParamAnalogIn: return Printf("#AI%i.%i", v, bit);
    case kParamAnalogOut: return Printf("#AO%i.%i", v, bit);
    case kParamDigitalInWord: return Printf("#DI%i", v);
    case kParamDigitalOutWord: return Printf("#DO%i", v);
    case kParamRegister: return "#R" + IndexPart(p, kNative);
    case kParamTimer: return Printf("#T%i", v);
    case kParamNetAnalog: return Printf("#NA%i.%i.%i", p.sub2, v, bit);
    case kParamNetDigitalWord: return Printf("#ND%i.%i", p.sub2, v);
    case kParamNetRegister: return "#NR" + RtuPart(p, kNative) + IndexPart(p, kNative);
    case kParamIntConst:
    case kParamIntConst2: return ConstantText(p);
    case kParamDigitalInBit: return Printf("#DI%i.%i", v, bit);
    case kParamDigitalOutBit: return Printf("#DO%i.%i", v, bit);
    case kParamRegisterBit: return "#R" + IndexPart(p, kNative) + BitPart(p, kNative);
    case kParamNetDigitalBit: return Printf("#ND%i.%i.%i", p.sub2, v, bit);
    case kParamNetRegisterBit: return "#NR" + RtuPart(p, kNative) + IndexPart(p, kNative) + BitPart(p, kNative);
    case kParamSystemRegister: return SystemRegisterName(p.sub2);
    case kParamSystemRegisterBit: return SystemBitText(p);
    case kParamModuleInfo:
      if (p.sub2 == 0) return Printf("#YMTYPE%i", v);
      if (p.sub2 == 1) return Printf("#YMVER%i", v);
      return {};
    case kParamPortRegister: {
      const std::string_view name = NameOfCode(PortRegisterNames(), p.sub2);
      // An unknown code gives a bare "NONE" here, while the link registers below still append
      // their link number to it.
      return name.empty() ? std::string("NONE") : std::string(name) + Printf("%i", v);
    }
    case kParamPortStatusBit:
      return p.sub2 == kPortStatusCode ? Printf("#YPST%i.%i", v, bit) : std::string("NONE");
    case kParamLinkRegister: return NamedOrNone(LinkRegisterNames(), p.sub2) + LinkPart(p);
    case kParamLinkRegisterBit:
      return std::string(p.sub2 == kLinkStatusCode ? "#YLST" : "NONE") + LinkPart(p) + Printf(".%i", bit);
    case kParamClockRegister: return ClockText(p);
    case kParamClockTick: return TickText(p);
    case kParamFormal: return Printf("%%%i", v);
    case kParamFloatRegister: return "#F" + IndexPart(p, kNative);
    case kParamFloatConst: return FloatToText(p.FloatConstant());
    case kParamLongRegister: return "#L" + IndexPart(p, kNative);
    case kParamLongConst: return Printf("%ld", static_cast<long>(p.LongConstant()));
    case kParamNetFloatRegister: return "#NF" + RtuPart(p, kNative) + IndexPart(p, kNative);
    case kParamNetLongRegister: return "#NL" + RtuPart(p, kNative) + IndexPart(p, kNative);
    case kParam4CRegister: return Printf("#4CR%i.%i", p.sub2, v);
    case kParam4CRegisterBit: return Printf("#4CR%i.%i.%i", p.sub2, v, bit);
    case kParam4CAnalog: return Printf("#4CA%i.%i", p.sub2, p.value - 2);
    case kParam4CDigitalWord: return Printf("#4CD%i.%i", p.sub2, v);
    case kParam4CDigitalBit: return Printf("#4CD%i.%i.%i", p.sub2, v, bit);
    default: return " ";
  }
}

// `kind` picks the spelling and `p` supplies the numbers, so a register bit with value 4 and sub1
// = 2 reads "%MX1.5.3". The kinds passed on to NativeText() are judged by p.kind again, so the two
// must agree for them.
std::string RegisterToText(const PARAMETER& p, int kind) {
  const int v = p.value + 1;
  const int bit = p.sub1 + 1;
  switch (kind) {
    case kParamAnalogIn: return Printf("%%IW%i.%i", v, bit);
    case kParamAnalogOut: return Printf("%%QW%i.%i", v, bit);
    case kParamDigitalInWord: return Printf("%%IW%i", v);
    case kParamDigitalOutWord: return Printf("%%QW%i", v);
    case kParamRegister: return "%MW1." + IndexPart(p, kIec);
    case kParamTimer: return Printf("%%MW5.%i", v);
    case kParamNetAnalog: return Printf("%%MW3.%i.%i.%i", p.sub2, v, bit);
    case kParamNetDigitalWord: return Printf("%%MW4.%i.%i", p.sub2, v);
    case kParamNetRegister: return "%MW2." + RtuPart(p, kIec) + IndexPart(p, kIec);
    case kParamDigitalInBit: return Printf("%%IX%i.%i", v, bit);
    case kParamDigitalOutBit: return Printf("%%QX%i.%i", v, bit);
    case kParamRegisterBit: return "%MX1." + IndexPart(p, kIec) + BitPart(p, kIec);
    case kParamNetDigitalBit: return Printf("%%MX4.%i.%i.%i", p.sub2, v, bit);
    case kParamNetRegisterBit: return "%MX2." + RtuPart(p, kIec) + IndexPart(p, kIec) + BitPart(p, kIec);
    case kParamSystemRegister: return Printf("%%MW6.%i", p.sub2 + 1);
    case kParamSystemRegisterBit: return Printf("%%MX6.%i.%i", p.sub2 + 1, bit);
    case kParamModuleInfo: return Printf("%%MW7.%i", v);
    case kParamPortRegister: return Printf("%%MW8.%i.%i", v, p.sub2 + 1);
    case kParamPortStatusBit: return Printf("%%MX8.%i.%i.%i", v, p.sub2 + 1, bit);
    case kParamLinkRegister: return "%MW9." + IecLinkPart(p) + Printf("%i", p.sub2 + 1);
    case kParamLinkRegisterBit: return "%MX9." + IecLinkPart(p) + Printf("%i.%i", p.sub2 + 1, bit);
    case kParamClockRegister: return Printf("%%MW10.%i", bit);
    case kParamClockTick: return Printf("%%MX10.%i.%i", 8, bit);
    case kParamFormal: return Printf("%%%i", v);
    case kParamFloatRegister:
    // Float and long registers share this spelling, so the IEC text alone does not tell which of
    // the two an operand is.
    case kParamLongRegister: return "%MD1." + IndexPart(p, kIec);
    case kParamNetFloatRegister:
    case kParamNetLongRegister: return "%MD2." + RtuPart(p, kIec) + IndexPart(p, kIec);
    case kParamReserved10:
    case kParamIntConst:
    case kParamIntConst2:
    case kParamFloatConst:
    case kParamLongConst:
    case kParam4CRegister:
    case kParam4CRegisterBit:
    case kParam4CAnalog:
    case kParam4CDigitalWord:
    case kParam4CDigitalBit: return NativeText(p);
    default: return " ";
  }
}

namespace {

// Whether `text` reads back as `value`, the way the parameter parser reads a
// float constant.
bool ReadsBackAs(std::string_view text, float value) { return Korvane32::ReadTypedFloat(text) == value; }

// "%10.*g" with `digits` significant digits, always with a point: 5 gives
// 5.0 and 1e+10 gives 1.0e+10, leading blanks kept.
std::string PointedNumber(double value, int digits) {
  const std::string formatted = Printf("%10.*g", digits, value);
  if (formatted.find('.') != std::string::npos) return formatted;
  // The text is rebuilt from its first non-blank, so ".0" lands between the whole digits and the
  // exponent: "1e+10" splits into "1" and "e+10". The padding survives only in texts that already
  // had a point and were returned above.
  std::size_t start = formatted.find_first_not_of(' ');
  if (start == std::string::npos) start = formatted.size();
  std::size_t digitsEnd = start;
  if (digitsEnd < formatted.size() && (formatted[digitsEnd] == '-' || formatted[digitsEnd] == '+')) ++digitsEnd;
  while (digitsEnd < formatted.size() && Korvane32::IsDigit(formatted[digitsEnd])) ++digitsEnd;
  return formatted.substr(start, digitsEnd - start) + ".0" + formatted.substr(digitsEnd);
}

// Seven digits where they read back as the same float, more where they do
// not: 11111111111111111 must not come back as another float, nor the
// largest float as a number beyond it.
int DigitsThatReadBack(float value) {
  // 16777216 needs eight digits: seven give 1.677722e+07, which reads back as 16777220. The finite
  // test is needed because a NaN never equals itself and would run to the limit for nothing.
  int digits = 7;
  while (digits < 17 && std::isfinite(value) && !ReadsBackAs(PointedNumber(value, digits), value)) ++digits;
  return digits;
}

// Strips blanks only and returns a view into the caller's text, so the result must not outlive
// that string.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Fits(std::string_view text, int room) { return static_cast<int>(Trimmed(text).size()) <= room; }

// A number in at most `room` characters, written as the dialogs write a
// float with fewer digits: the most significant digits that fit, at most
// `digits` of them, the exponent kept; the point dropped only when nothing
// else fits. Empty when not even one digit fits.
std::string NumberWithin(double value, int room, int digits) {
  // Digits are given up one at a time until the text fits. For 1234567, eight columns give
  // "1.23e+06"; six are too few even for "1.0e+06", so the form without a point, "1e+06", is used.
  for (int d = digits; d >= 1; --d) {
    // The copy into a string is needed: the trimmed view points into a temporary that is gone
    // after this statement.
    const std::string text(Trimmed(PointedNumber(value, d)));
    if (static_cast<int>(text.size()) <= room) return text;
  }
  std::string bare(Trimmed(Printf("%.0e", value)));
  if (static_cast<int>(bare.size()) <= room) return bare;
  return {};
}

// An integer's own digits when they fit; empty when they do not, since
// fewer digits would be another number.
std::string IntegerWithin(std::int64_t value, int room) {
  const std::string exact = std::to_string(value);
  if (static_cast<int>(exact.size()) <= room) return exact;
  return {};
}

// A time constant keeps its number whole where it can and gives up the end
// of its time base first: "65535 Second", never "5535 Seconds".
std::string TimeWithin(const PARAMETER& p, int room) {
  const auto bases = TimeBaseNames();
  const std::string base = p.sub2 < bases.size() ? bases[p.sub2] : "";
  std::string text = base;
  if (p.value != 0) {
    const std::string number = IntegerWithin(static_cast<std::uint32_t>(p.value), room);
    // A number that does not fit whole ends the attempt, and the empty result makes
    // ParameterToTextWithin() show marks instead of cut digits.
    if (number.empty()) return {};
    text = number + " " + base;
  }
  text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(room)));
  return text;
}

// A constant's value in at most `room` characters: the same number, shorter.
// Hexadecimal constants too long for their room show their value in
// decimal. Empty when no form fits; nullopt for a text that is no value.
std::optional<std::string> ValueWithin(const PARAMETER& p, int room) {
  switch (p.kind) {
    case kParamFloatConst: return FloatToText(p.FloatConstant(), room);
    case kParamLongConst: return IntegerWithin(p.LongConstant(), room);
    case kParamIntConst:
    case kParamIntConst2:
      switch (p.sub1) {
        case 0:
        // Decimal can be shorter than the "16#" form: 16#ffff takes seven characters, but its
        // value 65535 fits in five.
        case 1: return IntegerWithin(static_cast<std::uint32_t>(p.value), room);
        case 2: return TimeWithin(p, room);
        default: return std::nullopt;
      }
    default: return std::nullopt;
  }
}

}  // namespace

std::string FloatToText(float value) { return PointedNumber(value, DigitsThatReadBack(value)); }

std::string FloatToText(float value, int room) {
  const std::string whole = FloatToText(value);
  if (Fits(whole, room)) return std::string(Trimmed(whole));
  // The text with all its digits has just proved too long, so the search starts one digit lower.
  return NumberWithin(value, room, DigitsThatReadBack(value) - 1);
}

// A negative room is raised to zero first; cast directly to an unsigned size it would ask for an
// enormous string.
std::string NoRoomMark(int room) { return std::string(static_cast<std::size_t>(std::max(room, 0)), '*'); }

// A room of zero or less means no limit. A number that is too long becomes marks, never a cut text
// that would read as another number: "12345" in four columns gives "****".
std::string NumberTextWithin(std::string number, int room) {
  if (room <= 0 || static_cast<int>(number.size()) <= room) return number;
  return NoRoomMark(room);
}

// The result is exactly `width` characters. The blank left over from an odd split goes to the
// right, so "ab" in five columns has one blank before it and two after; longer text loses its end.
std::string CentreText(std::string_view text, int width) {
  const std::size_t last = text.find_last_not_of(' ');
  text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  // For an empty text the search returns npos, and the minimum turns that into zero, since
  // removing more than the view holds is undefined.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  if (width <= 0) return {};
  const std::size_t field = static_cast<std::size_t>(width);
  std::string centred;
  if (text.size() < field) centred.assign((field - text.size()) / 2, ' ');
  centred += text;
  centred.resize(field, ' ');
  return centred;
}

namespace {

// The text shown for a parameter; `labelled` tells whether a label or a
// block parameter's name took the place of the parameter's own text.
std::string ShownText(const PARAMETER& p, const LadderLogicDocument* document, const Korvane32::AppSettings* app,
                      bool& labelled) {
  const bool labels = app && app->showLabels == 1;
  // Labels and IEC names exclude each other: while labels are on, an operand without a label falls
  // back to the family's own name, even if IEC names are selected.
  const bool iec = app && app->showLabels == 0 && app->iecRegisterNames != 0;
  std::string text = iec ? RegisterToText(p, p.kind) : NativeText(p);
  labelled = false;
  std::string label;
  if (labels && FindLabel(p, *app, label)) {
    text = label;
    labelled = true;
  }
  // This runs after the label look-up, so inside a function block the block's parameter name
  // replaces a project label found for the same operand. The range test on the value guards the
  // name table.
  if (labels && p.kind == kParamFormal && document && document->functionBlocks.count > 0) {
    const int block = FunctionBlockOfPage(*document);
    if (block >= 0 && p.value >= 0 && p.value < kFunctionBlockParams) {
      text = std::string(document->functionBlocks.ParamName(block, p.value));
      labelled = true;
    }
  }
  return text;
}

}  // namespace

std::string ParameterToTextWithin(const PARAMETER* parameter, int room, const LadderLogicDocument* document,
                                  const Korvane32::AppSettings* app) {
  bool labelled = false;
  std::string text = ShownText(*parameter, document, app, labelled);
  // Labels and names are returned whole even when too long, because only a value can be restated
  // in fewer characters. A room of zero or less asks for the full text.
  if (labelled || room <= 0 || static_cast<int>(text.size()) <= room) return text;
  const std::optional<std::string> value = ValueWithin(*parameter, room);
  // No value means a register name or other plain text, which goes back uncut and is left for the
  // caller to shorten.
  if (!value) return text;
  // The blanks around a value go before any of its characters.
  if (Fits(text, room)) return std::string(Trimmed(text));
  if (value->empty()) return NoRoomMark(room);
  return *value;
}

// A width of zero or less returns the full text without padding. Otherwise constants already fit
// when FitWidth() gets them, so its cutting touches only names and labels and never drops digits
// from a value.
std::string ParameterToText(const PARAMETER* parameter, int width, const LadderLogicDocument* document,
                            const Korvane32::AppSettings* app) {
  width = std::min(width, kMaxTextWidth);
  if (width <= 0) return ParameterToTextWithin(parameter, 0, document, app);
  return FitWidth(ParameterToTextWithin(parameter, width, document, app), width);
}
