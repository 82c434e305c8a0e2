#pragma once
// The register windows' one display format, the texts a register value is
// shown as, and the reading of a typed value into the words to write.
// Pure functions: the register grids, the ladder editor's online view and
// the tests use them without a window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane32 {

// The flags of a register display format, in their order. Exactly one of the
// first seven is set; the eighth is set while byte order is reversed.
enum RegFormat : int {
  kFormatUnsigned = 0,
  kFormatSigned = 1,
  kFormatHex = 2,
  kFormatBinary = 3,
  kFormatFloat = 4,
  kFormatLong = 5,
  kFormatAscii = 6,
  kFormatReverseBytes = 7,
};
inline constexpr int kValueFormatCount = 7;

// The application owns the one format its register windows share
// (korvaneApp::regDisplayFormats, Unsigned at start) and hands it to each.
using RegDisplayFormat = std::array<std::uint16_t, 8>;

// The first set flag of the seven (Unsigned when none is).
int SelectedFormat(const RegDisplayFormat& format);
// Clears the seven and sets `format` (Unsigned for anything out of range).
void SelectFormat(RegDisplayFormat& format, int selected);
inline bool ReversedBytes(const RegDisplayFormat& format) { return format[kFormatReverseBytes] != 0; }
// Float and Long show one value per pair of registers.
inline bool IsPairFormat(int format) { return format == kFormatFloat || format == kFormatLong; }

// "0" for 0, "%04x" from 256 on, "%02x" below.
std::string FormatHex(std::uint16_t value);
// Bit 15 first, "!" set and ":" clear, a blank between groups of four.
std::string FormatBinary(std::uint16_t value);
// High byte first; a byte outside 32..126 shows as a blank.
std::string FormatAscii(std::uint16_t value);
// "%8.6g", always with a decimal point: "1.0", "1.0e+10", "-12345.0".
std::string FormatFloat(float value);

inline constexpr int kGridCells = 64;

// The words of a Send Data Block reply (frame from byte 0, `received` bytes):
// data byte 2 is the count, word i is data bytes 3 + 2i and 4 + 2i.
class RegisterBlockReply {
 public:
  RegisterBlockReply(const std::uint8_t* reply, int received);
  // The words shown: the count, at most 64 and at most what the frame carries.
  int Count() const { return count; }
  // Word i, high byte first (low byte first when `reversed`).
  std::uint16_t GetWord(int i, bool reversed) const;
  // Word i as the low half and word i + 1 as the high half (0 past the
  // last word); reversed: the four bytes from word i, lowest first.
  std::uint32_t GetLong(int i, bool reversed) const;

 private:
  std::uint8_t Byte(int dataIndex) const;

  const std::uint8_t* reply;
  int received;
  int count;
};

// What one reply writes into the 64 value texts (index = cell - 1); nothing
// where a text stays as it was.
using GridValueTexts = std::array<std::optional<std::string>, kGridCells>;
GridValueTexts ShowValues(const RegisterBlockReply& reply, const RegDisplayFormat& format);

// The value text of the pair cell that shows word i (even) in Float and Long
// formats: cells 1-16 for words 0-30, cells 33-48 for words 32-62 (0-based).
inline int PairValueIndex(int word) { return (word / 32) * 16 + word / 2; }

// A typed value read for a write in the given format: one word, or two
// (low half first) for Float and Long.
struct RegisterValue {
  int count = 1;
  std::array<std::uint16_t, 2> words{};
};
// The value, or the message that refuses the text: the whole text must be
// one value the register (or pair) holds, as typed: Unsigned 0 to 65535,
// Signed -32768 to 32767, Long a signed 32-bit number, Float a number a
// single-precision float holds, Hex and Binary at most FFFF in hexadecimal,
// ASCII one or two printable characters. Nothing is cut, wrapped or read as
// 0; the message gives the range.
struct TypedRegisterValue {
  std::optional<RegisterValue> value;
  std::string refusal = {};  // when there is no value
};
inline constexpr const char* kUnsignedOnlyText = "Unsigned value only.";
inline constexpr const char* kAsciiEntryText = "Enter one or two ASCII characters (codes 32 to 126).";
TypedRegisterValue ParseRegisterValue(int format, std::string_view text);

}  // namespace Korvane32
