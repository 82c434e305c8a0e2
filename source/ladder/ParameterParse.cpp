// Reading operand texts into parameters. Each rule below tries one operand
// form in both notations; the first rule that matches the whole text (or its
// start, where the rest is not checked) fixes the result.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "ladder/ElementCodes.h"
#include "ladder/ParameterNames.h"
#include "ladder/ParameterText.h"
#include "shell/NumberText.h"
#include "shell/TypedNumber.h"

namespace {

constexpr long kMaxRegister = 2048;
constexpr long kMaxIndirectByteRegister = 256;  // registers that hold a bit number or an RTU
constexpr long kMaxOffset = 127;
constexpr std::uint8_t kSubtractOffset = 128;
// Numbers stop growing here: past every range, so a long run of digits fails them all.
constexpr long kNumberCeiling = 1000000;

// A cursor over the upper-cased text.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  std::string_view Rest() const { return text_.substr(std::min(pos_, text_.size())); }

  bool Literal(std::string_view literal) {
    if (!Rest().starts_with(literal)) return false;
    pos_ += literal.size();
    return true;
  }

  bool Char(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }

  // One or more decimal digits; large numbers saturate (they fail every range).
  bool Number(long& number) {
    const Korvane32::DigitRun run = Korvane32::ReadDigits(Rest(), kNumberCeiling);
    if (run.length == 0) return false;
    number = static_cast<long>(run.value);
    pos_ += run.length;
    return true;
  }

  bool Number(long& number, long low, long high) { return Number(number) && number >= low && number <= high; }

  void SkipLetters() {
    while (Korvane32::IsLetter(Peek())) ++pos_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// "[R" m "]" or "[M" and any one letter, m "]". With `offset` it also takes
// "+k" or "-k" (k at most 127) before the "]", stored as k or k + 128.
bool Indirect(Scanner& s, long& m, long high, std::uint8_t* offset = nullptr) {
  if (!s.Char('[')) return false;
  if (!s.Char('R')) {
    if (!s.Char('M') || !Korvane32::IsLetter(s.Peek())) return false;
    s.Char(s.Peek());
  }
  if (!s.Number(m, 1, high)) return false;
  if (offset) {
    const bool add = s.Peek() == '+';
    if (add || s.Peek() == '-') {
      s.Char(s.Peek());
      long k = 0;
      if (!s.Number(k, 0, kMaxOffset)) return false;
      *offset = static_cast<std::uint8_t>(add ? k : k + kSubtractOffset);
    }
  }
  return s.Char(']');
}

// A register number 1..2048 or an indirect register (bit 15). Offsets are
// allowed only for register words and register bits.
bool RegisterIndex(Scanner& s, PARAMETER& p, bool withOffset, bool odd = false) {
  long n = 0;
  if (s.Peek() == '[') {
    if (!Indirect(s, n, kMaxRegister, withOffset ? &p.sub2 : nullptr)) return false;
    p.value = static_cast<std::int32_t>(n - 1) | kIndirectIndex;
    return true;
  }
  if (!s.Number(n, 1, kMaxRegister) || (odd && n % 2 == 0)) return false;
  p.value = static_cast<std::int32_t>(n - 1);
  return true;
}

// A bit 1..16 or an indirect bit register 1..256 (bit 14), after its ".".
bool BitPart(Scanner& s, PARAMETER& p) {
  if (!s.Char('.')) return false;
  long b = 0;
  if (s.Peek() == '[') {
    if (!Indirect(s, b, kMaxIndirectByteRegister)) return false;
    p.sub1 = static_cast<std::uint8_t>(b - 1);
    p.value |= kIndirectBit;
    return true;
  }
  if (!s.Number(b, 1, 16)) return false;
  p.sub1 = static_cast<std::uint8_t>(b - 1);
  return true;
}

// An RTU 1..255 or an indirect RTU register 1..256 (bit 13), then its ".".
// The flag is returned apart because the index that follows sets the value.
bool RtuPart(Scanner& s, PARAMETER& p, std::int32_t& flags) {
  long r = 0;
  if (s.Peek() == '[') {
    if (!Indirect(s, r, kMaxIndirectByteRegister)) return false;
    p.sub2 = static_cast<std::uint8_t>(r - 1);
    flags = kIndirectRtu;
  } else {
    if (!s.Number(r, 1, 255)) return false;
    p.sub2 = static_cast<std::uint8_t>(r);
    flags = 0;
  }
  return s.Char('.');
}

// A decimal integer as the integer rule reads it: an optional "-", then
// digits to the end; "3 4" is no number.
bool IsDecimalInteger(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), Korvane32::IsDigit);
}

// Matches one of the two prefixes of a rule (the family's and the IEC one).
bool Prefix(Scanner& s, std::string_view native, std::string_view iec) {
  return s.Literal(native) || (!iec.empty() && s.Literal(iec));
}

struct Parse {
  std::string_view text;
  bool destination;
  PARAMETER& p;

  Scanner Start() const { return Scanner(text); }

  // n.b with n 1..64: digital input and output bits.
  bool IoBit(std::string_view native, std::string_view iec, std::uint8_t kind) {
    Scanner s = Start();
    long n = 0, b = 0;
    if (!Prefix(s, native, iec) || !s.Number(n, 1, 64) || !s.Char('.') || !s.Number(b, 1, 16) || !s.AtEnd())
      return false;
    Set(kind, n - 1, static_cast<std::uint8_t>(b - 1), 0);
    return true;
  }

  // m.c with m 1..64, c 1..16: analogue channels.
  bool Channel(std::string_view native, std::string_view iec, std::uint8_t kind) {
    return IoBit(native, iec, kind);
  }

  // n with n 1..64: digital words and timers.
  bool Word(std::string_view native, std::string_view iec, std::uint8_t kind) {
    Scanner s = Start();
    long n = 0;
    if (!Prefix(s, native, iec) || !s.Number(n, 1, 64) || !s.AtEnd()) return false;
    Set(kind, n - 1, 0, 0);
    return true;
  }

  bool RegisterBit() {
    Scanner s = Start();
    p = PARAMETER{};
    p.kind = kParamRegisterBit;
    return Prefix(s, "#R", "%MX1.") && RegisterIndex(s, p, true) && BitPart(s, p) && s.AtEnd();
  }

  bool NetDigitalBit() {
    Scanner s = Start();
    long r = 0, n = 0, b = 0;
    if (!Prefix(s, "#ND", "%MX4.") || !s.Number(r, 1, 255) || !s.Char('.') || !s.Number(n, 1, 64) ||
        !s.Char('.') || !s.Number(b, 1, 16) || !s.AtEnd())
      return false;
    Set(kParamNetDigitalBit, n - 1, static_cast<std::uint8_t>(b - 1), static_cast<std::uint8_t>(r));
    return true;
  }

  // rtu.index, optionally .bit: network registers of every width.
  bool NetRegister(std::string_view native, std::string_view iec, std::uint8_t kind, bool withBit) {
    Scanner s = Start();
    p = PARAMETER{};
    p.kind = kind;
    std::int32_t rtuFlag = 0;
    if (!Prefix(s, native, iec) || !RtuPart(s, p, rtuFlag) || !RegisterIndex(s, p, false)) return false;
    p.value |= rtuFlag;
    if (withBit && !BitPart(s, p)) return false;
    return s.AtEnd();
  }

  bool SystemBit() {
    Scanner s = Start();
    long b = 0;
    struct Fixed {
      const char* name;
      int code;
      int bit;
      bool writable;
    };
    static constexpr Fixed kFixedBits[] = {
        {"#YSYS.WARMST", 7, 0, true}, {"#YSYS.SCAN1", 7, 7, false}, {"#YSYS.ENABLE", 112, 0, false}};
    for (const Fixed& fixed : kFixedBits) {
      if (text == fixed.name) {
        if (destination && !fixed.writable) return false;
        Set(kParamSystemRegisterBit, 0, static_cast<std::uint8_t>(fixed.bit), static_cast<std::uint8_t>(fixed.code));
        return true;
      }
    }
    static constexpr NamedCode kBitRegisters[] = {
        {"#YFLAGS.", 26}, {"#YMODE.", 55}, {"#YDIAG.", 7}, {"#YDIAG2.", 112}, {"#YSTAT.", 6}};
    int code = -1;
    for (const NamedCode& entry : kBitRegisters) {
      if (s.Literal(entry.name)) {
        code = entry.code;
        break;
      }
    }
    if (code < 0) {
      long c = 0;
      if (!s.Literal("%MX6.") || !s.Number(c, 1, 56) || !s.Char('.')) return false;
      code = static_cast<int>(c - 1);
    }
    if (!s.Number(b, 1, 16) || !s.AtEnd()) return false;
    // Bits of read-only registers are read only, as their words are; the
    // diagnostic registers may only be reset through bit 1.
    const bool resetBit = (code == 7 || code == 112) && b == 1;
    if (destination && !resetBit && !IsWritableSystemRegister(code)) return false;
    Set(kParamSystemRegisterBit, 0, static_cast<std::uint8_t>(b - 1), static_cast<std::uint8_t>(code));
    return true;
  }

  bool PortStatusBit() {
    Scanner s = Start();
    long port = 0, b = 0;
    if (s.Literal("#YPST")) {
      // The rest after the bit is not checked.
      if (!s.Number(port, 1, 16) || !s.Char('.') || !s.Number(b, 1, 16)) return false;
    } else if (!s.Literal("%MX8.") || !s.Number(port, 1, 16) || !s.Literal(".22.") || !s.Number(b, 1, 16) ||
               !s.AtEnd()) {
      return false;
    }
    Set(kParamPortStatusBit, port - 1, static_cast<std::uint8_t>(b - 1), kPortStatusCode);
    return true;
  }

  // A link number as written, 0..255 or an indirect register (bit 15).
  bool LinkNumber(Scanner& s, long low) {
    long l = 0;
    if (s.Peek() == '[') {
      if (!Indirect(s, l, kMaxRegister)) return false;
      p.value = static_cast<std::int32_t>(l - 1) | kIndirectIndex;
      return true;
    }
    if (!s.Number(l, low, 255)) return false;
    p.value = static_cast<std::int32_t>(l);
    return true;
  }

  bool LinkBit() {
    Scanner s = Start();
    p = PARAMETER{};
    p.kind = kParamLinkRegisterBit;
    long b = 0, c = 0;
    if (s.Literal("%MX9.")) {
      if (!LinkNumber(s, 1) || (p.value & kIndirectIndex) || !s.Char('.') || !s.Number(c, 1, 13) ||
          !s.Char('.') || !s.Number(b, 1, 16) || !s.AtEnd())
        return false;
      p.sub2 = static_cast<std::uint8_t>(c - 1);
    } else {
      if (s.Literal("#YLD")) {
        p.sub2 = 0;
      } else if (s.Literal("#YLST")) {
        p.sub2 = kLinkStatusCode;
      } else {
        return false;
      }
      s.SkipLetters();
      // The rest after the bit is not checked.
      if (!LinkNumber(s, 1) || !s.Char('.') || !s.Number(b, 1, 16)) return false;
    }
    p.sub1 = static_cast<std::uint8_t>(b - 1);
    return true;
  }

  bool TickBit() {
    Scanner s = Start();
    long n = 0;
    if (s.Literal("#YTICK.")) {
      const auto bases = TickBaseNames();
      const auto found = std::find(bases.begin(), bases.end(), s.Rest());
      if (found == bases.end()) return false;
      n = found - bases.begin() + 1;
    } else if (!s.Literal("%MX10.8.") || !s.Number(n, 1, 8) || !s.AtEnd()) {
      return false;
    }
    Set(kParamClockTick, 0, static_cast<std::uint8_t>(n - 1), 0);
    return true;
  }

  bool Form4C() {
    struct Form {
      const char* prefix;
      std::uint8_t kind;
      long high;
      long storedOffset;  // value = n + storedOffset
    };
    static constexpr Form kForms[] = {{"#4CA", kParam4CAnalog, 61, 2},
                                      {"#4CR", kParam4CRegister, 64, -1},
                                      {"#4CD", kParam4CDigitalWord, 3, -1}};
    for (const Form& form : kForms) {
      Scanner s = Start();
      long r = 0, n = 0;
      if (!s.Literal(form.prefix)) continue;
      if (!s.Number(r, 1, 255) || !s.Char('.') || !s.Number(n, 1, form.high) || !s.AtEnd()) return false;
      Set(form.kind, n + form.storedOffset, 0, static_cast<std::uint8_t>(r));
      return true;
    }
    return false;
  }

  bool Register() {
    Scanner s = Start();
    p = PARAMETER{};
    p.kind = kParamRegister;
    return Prefix(s, "#R", "%MW1.") && RegisterIndex(s, p, true) && s.AtEnd();
  }

  // Register pairs: 1-based numbers are odd.
  bool RegisterPair(std::string_view native, std::string_view iec, std::uint8_t kind) {
    Scanner s = Start();
    p = PARAMETER{};
    p.kind = kind;
    return Prefix(s, native, iec) && RegisterIndex(s, p, false, true) && s.AtEnd();
  }

  bool NetAnalog() {
    Scanner s = Start();
    long r = 0, m = 0, c = 0;
    if (!Prefix(s, "#NA", "%MW3.") || !s.Number(r, 1, 255) || !s.Char('.') || !s.Number(m, 1, 64) ||
        !s.Char('.') || !s.Number(c, 1, 16) || !s.AtEnd())
      return false;
    Set(kParamNetAnalog, m - 1, static_cast<std::uint8_t>(c - 1), static_cast<std::uint8_t>(r));
    return true;
  }

  bool NetDigitalWord() {
    Scanner s = Start();
    long r = 0, n = 0;
    if (!Prefix(s, "#ND", "%MW4.") || !s.Number(r, 1, 255) || !s.Char('.') || !s.Number(n, 1, 64) || !s.AtEnd())
      return false;
    Set(kParamNetDigitalWord, n - 1, 0, static_cast<std::uint8_t>(r));
    return true;
  }

  bool SystemRegister() {
    Scanner s = Start();
    int code = -1;
    long c = 0;
    if (s.Literal("%MW6.")) {
      if (!s.Number(c, 1, 56) || !s.AtEnd()) return false;
      code = static_cast<int>(c - 1);
    } else {
      code = SystemRegisterCode(text);
      if (code < 0) return false;
    }
    if (destination && !IsWritableSystemRegister(code)) return false;
    Set(kParamSystemRegister, 0, 1, static_cast<std::uint8_t>(code));
    return true;
  }

  bool ModuleInfo() {
    Scanner s = Start();
    long m = 0, which = 0;
    if (s.Literal("%MW7.")) {
      if (!s.Number(m, 1, 64) || !s.Char('.') || !s.Number(which, 1, 2) || !s.AtEnd()) return false;
      --which;
    } else {
      if (s.Literal("#YMT")) {
        which = 0;
      } else if (s.Literal("#YMV")) {
        which = 1;
      } else {
        return false;
      }
      s.SkipLetters();
      // The rest after the module number is not checked.
      if (!s.Number(m, 1, 64)) return false;
    }
    Set(kParamModuleInfo, m - 1, 7, static_cast<std::uint8_t>(which));
    return true;
  }

  // A register picked by the first letters of its name after `native`.
  static int CodeByPrefix(Scanner& s, std::span<const NamedCode> prefixes) {
    for (const NamedCode& entry : prefixes) {
      if (s.Literal(entry.name)) return entry.code;
    }
    return -1;
  }

  bool PortRegister() {
    Scanner s = Start();
    long port = 0, n = 0;
    int code = -1;
    if (s.Literal("%MW8.")) {
      if (!s.Number(port, 1, 16) || !s.Char('.') || !s.Number(n, 1, 22) || !s.AtEnd()) return false;
      code = static_cast<int>(n - 1);
    } else {
      if (!s.Literal("#YP") || (code = CodeByPrefix(s, PortRegisterPrefixes())) < 0) return false;
      s.SkipLetters();
      if (!s.Number(port, 1, 16) || !s.AtEnd()) return false;
    }
    Set(kParamPortRegister, port - 1, 5, static_cast<std::uint8_t>(code));
    return true;
  }

  bool LinkRegister() {
    Scanner s = Start();
    p = PARAMETER{};
    p.kind = kParamLinkRegister;
    long c = 0;
    int code = -1;
    if (s.Literal("%MW9.")) {
      if (!LinkNumber(s, 1) || (p.value & kIndirectIndex) || !s.Char('.') || !s.Number(c, 1, 13) || !s.AtEnd())
        return false;
      code = static_cast<int>(c - 1);
    } else {
      if (!s.Literal("#YL") || (code = CodeByPrefix(s, LinkRegisterPrefixes())) < 0) return false;
      s.SkipLetters();
      if (!LinkNumber(s, 0) || !s.AtEnd()) return false;
    }
    // A link's status is kept by the RTU.
    if (destination && code == kLinkStatusCode) return false;
    p.sub2 = static_cast<std::uint8_t>(code);
    p.sub1 = 6;
    return true;
  }

  bool ClockRegister() {
    Scanner s = Start();
    long n = 0;
    int code = -1;
    if (s.Literal("%MW10.")) {
      if (!s.Number(n, 1, 9) || !s.AtEnd()) return false;
      code = static_cast<int>(n - 1);
    } else {
      for (const NamedCode& entry : ClockRegisterNames()) {
        if (text == entry.name) code = entry.code;
      }
      if (code < 0) return false;
    }
    Set(kParamClockRegister, 0, static_cast<std::uint8_t>(code), 0);
    return true;
  }

  void SetIntegerConstant(std::int64_t number, std::uint8_t base) {
    p = PARAMETER{};
    if (number >= 0 && number <= 0xFFFF) {
      p.kind = kParamIntConst;
      p.sub1 = base;
      p.value = static_cast<std::int32_t>(number);
    } else {
      p.kind = kParamLongConst;
      p.SetLongConstant(static_cast<std::int32_t>(static_cast<std::uint32_t>(number)));
    }
  }

  bool IntegerConstant() {
    Scanner s = Start();
    if (s.Literal("16#")) {
      // The hexadecimal digits are read as far as they go; more than 32 bits
      // of them is no constant of ours. A mask keeps its bit pattern:
      // 16#FFFFFFFF is the long constant -1.
      std::uint32_t number = 0;
      const std::string_view rest = s.Rest();
      const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number, 16);
      if (end == rest.data() || error != std::errc()) return false;
      SetIntegerConstant(number, 1);
      return true;
    }
    // A decimal integer that a signed 32-bit constant holds. One outside that
    // range is refused, not kept as a bit pattern that reads as another
    // number (4294967295 as -1); a mask past 2^31 is written in hexadecimal.
    if (!IsDecimalInteger(text)) return false;
    const std::optional<std::int64_t> number = Korvane32::ReadTypedInteger(text);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
      return false;
    SetIntegerConstant(*number, 0);
    return true;
  }

  bool FloatConstant() {
    if (text.empty() || !(Korvane32::IsDigit(text[0]) || text[0] == '-')) return false;
    if (text.starts_with("16#")) return false;  // a hexadecimal constant the integer rule refused
    // An integer the integer rule refused is past 32 bits: as the nearest
    // float it would be another number (4294967295 as 4294967296).
    if (IsDecimalInteger(text)) return false;
    // The whole text is the number ("1,5" and "12ABC" are none, never 1 and
    // 12). A number is the float nearest to it, and refused where that float
    // would be another number: past the largest float, or 0 for a number
    // that is not.
    const std::optional<float> number = Korvane32::ReadTypedFloat(text);
    if (!number) return false;
    p = PARAMETER{};
    p.kind = kParamFloatConst;
    p.SetFloatConstant(*number);
    return true;
  }

  void Set(std::uint8_t kind, long value, std::uint8_t sub1, std::uint8_t sub2) {
    p = PARAMETER{};
    p.kind = kind;
    p.value = static_cast<std::int32_t>(value);
    p.sub1 = sub1;
    p.sub2 = sub2;
  }

  // The rules in their fixed order; `false` entries are not tried for a destination.
  bool Run() {
    const bool source = !destination;
    return (source && IoBit("#DI", "%IX", kParamDigitalInBit)) ||
           IoBit("#DO", "%QX", kParamDigitalOutBit) ||
           RegisterBit() ||
           NetDigitalBit() ||
           NetRegister("#NR", "%MX2.", kParamNetRegisterBit, true) ||
           SystemBit() ||
           PortStatusBit() ||
           LinkBit() ||
           (source && TickBit()) ||
           Form4C() ||
           (source && Channel("#AI", "%IW", kParamAnalogIn)) ||
           Channel("#AO", "%QW", kParamAnalogOut) ||
           (source && Word("#DI", "%IW", kParamDigitalInWord)) ||
           Word("#DO", "%QW", kParamDigitalOutWord) ||
           Register() ||
           RegisterPair("#L", "%MD1.", kParamLongRegister) ||
           RegisterPair("#F", "", kParamFloatRegister) ||
           Word("#T", "%MW5.", kParamTimer) ||
           NetAnalog() ||
           NetDigitalWord() ||
           NetRegister("#NR", "%MW2.", kParamNetRegister, false) ||
           NetRegister("#NF", "%MD2.", kParamNetFloatRegister, false) ||
           NetRegister("#NL", "", kParamNetLongRegister, false) ||
           SystemRegister() ||
           (source && ModuleInfo()) ||
           PortRegister() ||
           LinkRegister() ||
           ClockRegister() ||
           (source && IntegerConstant()) ||
           (source && FloatConstant());
  }
};

void TrimBlanks(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

// A label of another RTU becomes that RTU's network form of the address:
// #R12 of RTU 5 gives #NR5.12, #AI3.2 gives #NA5.3.2.
std::string NetworkFormOf(const std::string& address, int rtu) {
  if (address.size() < 2) return address;
  const char letter = address[1];
  // Register-pair and register addresses have a one-letter prefix.
  const std::size_t cut = (letter == 'R' || letter == 'F' || letter == 'L') ? 2 : 3;
  std::string text = "#N";
  text += letter;
  text += std::to_string(rtu) + ".";
  if (address.size() > cut) text += address.substr(cut);
  return text;
}

void ReplaceLabel(std::string& text, const Korvane32::AppSettings* app) {
  const Korvane32::IProjectLookup* project = app ? app->OpenProject() : nullptr;
  if (!project) return;
  const int destinationRtu = app->DestinationRtu();
  std::uint8_t rtu = static_cast<std::uint8_t>(destinationRtu);
  std::string address;
  if (project->GetAddressByLabel(text, rtu, address) != 0) return;
  text = rtu == static_cast<std::uint8_t>(destinationRtu) ? address : NetworkFormOf(address, rtu);
}

// "%1" to "%32": a function block's formal parameter.
bool FormalParameter(std::string_view text, PARAMETER& p) {
  if (text.size() < 2 || text[0] != '%') return false;
  int n = 0;
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > 32) return false;
  p = PARAMETER{};
  p.kind = kParamFormal;
  p.value = n - 1;
  return true;
}

bool IsTimerContact(std::uint8_t code) {
  return code == LadderFuncCode::PeriodicTimer || code == LadderFuncCode::OnDelay || code == LadderFuncCode::OffDelay;
}

}  // namespace

bool GetParameter(PARAMETER* parameter, std::string& text, int destination, const Korvane32::AppSettings* app) {
  TrimBlanks(text);
  ReplaceLabel(text, app);
  text = Korvane32::UpperCased(text);
  PARAMETER result;
  if (!FormalParameter(text, result) && !Parse{text, destination != 0, result}.Run()) return false;
  *parameter = result;
  return true;
}

bool GetParameter(PARAMETER* parameter, std::string_view text, int destination, const Korvane32::AppSettings* app) {
  std::string copy(text);
  return GetParameter(parameter, copy, destination, app);
}

bool GetParameter(FUNCTYPE* cell, std::uint8_t code, int index, std::string& text, int destination,
                  const Korvane32::AppSettings* app) {
  if (index < 0 || index >= kParamSlots) return false;
  PARAMETER parsed;
  if (!GetParameter(&parsed, text, destination, app)) return false;
  if (IsTimerContact(code)) {
    const PARAMETER& old = cell->param[index];
    if (index == 0 && parsed.kind != kParamTimer) return false;
    if (index == 1) {
      const bool directRegister =
          parsed.kind == kParamRegister && (parsed.value & (kIndirectIndex | kIndirectBit | kIndirectRtu)) == 0;
      const bool preset = parsed.kind == kParamIntConst && parsed.value != 0;
      if (!directRegister && !preset) return false;
      // The time base chosen in the dialog survives a new preset text.
      parsed.sub1 = old.sub1;
      parsed.sub2 = old.sub2;
    }
  }
  cell->param[index] = parsed;
  return true;
}

bool IsBlankParameter(PARAMETER* parameter, std::string_view text) {
  if (!Korvane32::SkipWhiteSpace(text).empty()) return false;
  parameter->kind = 0;
  parameter->sub1 = 0;
  parameter->value = 0;
  return true;
}
