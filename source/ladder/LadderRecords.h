#pragma once
// The two records every ladder part shares: PARAMETER, one operand of a cell,
// and FUNCTYPE, one ladder cell. Both are packed byte for byte as the
// instruction dialogs, the compilers and the ladder file expect them.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "the 32-bit constants of a PARAMETER are stored little-endian");

// Parameter kinds (the `kind` byte of a PARAMETER). Kinds not named here have
// no meaning.
enum ParameterKind : std::uint8_t {
  kParamNone = 0,
  kParamAnalogIn = 1,
  kParamAnalogOut = 2,
  kParamDigitalInWord = 3,
  kParamDigitalOutWord = 4,
  kParamRegister = 5,
  kParamTimer = 6,
  kParamNetAnalog = 7,
  kParamNetDigitalWord = 8,
  kParamNetRegister = 9,
  kParamReserved10 = 10,
  kParamIntConst = 11,
  kParamDigitalInBit = 12,
  kParamDigitalOutBit = 13,
  kParamRegisterBit = 14,
  kParamNetDigitalBit = 15,
  kParamNetRegisterBit = 16,
  kParamSystemRegister = 17,
  kParamSystemRegisterBit = 18,
  kParamModuleInfo = 20,
  kParamReserved21 = 21,
  kParamPortRegister = 22,
  kParamPortStatusBit = 23,
  kParamLinkRegister = 24,
  kParamLinkRegisterBit = 25,
  kParamClockRegister = 32,
  kParamClockTick = 33,
  kParamFormal = 48,
  kParamIntConst2 = 49,
  kParamFloatRegister = 50,
  kParamFloatConst = 51,
  kParamLongRegister = 53,
  kParamLongConst = 54,
  kParamNetFloatRegister = 55,
  kParamNetLongRegister = 56,
  kParam4CRegister = 64,
  kParam4CRegisterBit = 65,
  kParam4CAnalog = 66,
  kParam4CDigitalWord = 67,
  kParam4CDigitalBit = 68,
};

// Flags of the value field of register kinds.
inline constexpr std::int32_t kIndexMask = 0x0FFF;       // the 0-based number
inline constexpr std::int32_t kIndirectIndex = 0x8000;   // number taken from a register
inline constexpr std::int32_t kIndirectBit = 0x4000;     // bit number taken from a register
inline constexpr std::int32_t kIndirectRtu = 0x2000;     // RTU address taken from a register

// Both records are packed: their fields may be unaligned, so copy a field
// before binding a reference or a pointer to it.
#pragma pack(push, 1)

struct PARAMETER {
  std::uint8_t kind = 0;
  std::uint8_t sub1 = 0;
  std::uint8_t sub2 = 0;
  std::int32_t value = 0;

  // The 32-bit constants (kinds 51 and 54) live in bytes 1 to 4, so that the
  // five bytes the ladder file keeps of a parameter hold them whole.
  float FloatConstant() const;
  std::int32_t LongConstant() const;
  void SetFloatConstant(float number);
  void SetLongConstant(std::int32_t number);

  // The RTU register number that a Get Multi Network Data item addresses,
  // for `kindIndex` = kind - 1; -1 for a kind that names no register. For the
  // kinds that address another RTU's register, *rtuOut receives that RTU.
  int RegisterAddress(int* rtuOut, int kindIndex) const;
};

inline constexpr int kParamSlots = 33;
inline constexpr int kTextSize = 14;  // 13 characters and a NUL
inline constexpr int kNameSize = 34;  // 33 characters and a NUL

// A default-constructed cell is all zero bytes; erase_func makes it empty.
struct FUNCTYPE {
  std::uint8_t code = 0;
  std::uint8_t links = 0;
  PARAMETER param[kParamSlots];
  char text[kTextSize] = {};
  char name[kNameSize] = {};
};

#pragma pack(pop)

static_assert(sizeof(PARAMETER) == 7);
static_assert(sizeof(FUNCTYPE) == 281);

// Clears a cell: EmptyIn, links 0, empty text and name, every parameter zero.
void erase_func(FUNCTYPE* cell);

// A cell with nothing to write: EmptyIn or EmptyOut and no vertical link.
bool IsEmptyCell(const FUNCTYPE& cell);

// The text and name fields, never read past their ends.
std::string_view CellText(const FUNCTYPE& cell);
std::string_view CellName(const FUNCTYPE& cell);
void SetCellText(FUNCTYPE& cell, std::string_view text);
void SetCellName(FUNCTYPE& cell, std::string_view name);

// True for an operand whose register, bit or RTU is taken from another
// register at run time; such operands cannot be monitored.
bool IsIndirectParameter(const PARAMETER& parameter);
