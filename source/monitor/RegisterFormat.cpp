/*
 * Converts between register words and the text of the value grid, in both directions. For display,
 * RegisterBlockReply settles how many words a reply really offers and ShowValues turns them into
 * cell texts in the format whose flag is set, filling the rest of the grid with zeros or blanks.
 * For entry, ParseRegisterValue turns typed text into one or two words, or a refusal text. Both
 * directions hold a 32-bit value with its low word in the first register, so that order must
 * change in both or neither.
 */
#include "monitor/RegisterFormat.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "comms/RtuFrame.h"
#include "comms/RtuStatus.h"
#include "monitor/PageValues.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

// The first nonzero flag wins when several are set; with none set the format is unsigned.
int SelectedFormat(const RegDisplayFormat& format) {
  for (int i = 0; i < kValueFormatCount; ++i)
    if (format[static_cast<std::size_t>(i)]) return i;
  return kFormatUnsigned;
}

void SelectFormat(RegDisplayFormat& format, int selected) {
  // An unknown selection falls back to unsigned, so exactly one value format is set afterwards.
  if (selected < 0 || selected >= kValueFormatCount) selected = kFormatUnsigned;
  for (int i = 0; i < kValueFormatCount; ++i) format[static_cast<std::size_t>(i)] = i == selected ? 1 : 0;
}

std::string FormatHex(std::uint16_t value) {
  if (value == 0) return "0";
  char text[8];
  // At least two digits up to 255, four above: 10 gives "0a", 300 gives "012c".
  std::snprintf(text, sizeof text, value >= 256 ? "%04x" : "%02x", unsigned{value});
  return text;
}

// Highest bit first, '!' for a one and ':' for a zero, in groups of four: 5 ends in ":!:!".
std::string FormatBinary(std::uint16_t value) {
  std::string text;
  for (int bit = 15; bit >= 0; --bit) {
    text += (value >> bit) & 1 ? '!' : ':';
    if (bit % 4 == 0 && bit != 0) text += ' ';
  }
  return text;
}

std::string FormatAscii(std::uint16_t value) {
  auto shown = [](int byte) { return byte >= 32 && byte <= 126 ? static_cast<char>(byte) : ' '; };
  return {shown(value >> 8), shown(value & 0xFF)};
}

std::string FormatFloat(float value) {
  char printed[64];
  std::snprintf(printed, sizeof printed, "%8.6g", static_cast<double>(value));
  std::string text = printed;
  // A text with a point keeps the padding to 8 characters; the others lose it below.
  if (text.find('.') != std::string::npos) return text;
  text.erase(0, text.find_first_not_of(' '));
  // The point goes after the leading digits, before an exponent: "100" becomes "100.0" and "1e+10"
  // becomes "1.0e+10".
  const std::size_t run = text.find_first_not_of("0123456789-");
  const std::size_t end = run == std::string::npos ? text.size() : run;
  // "inf" and "nan" have no digits to put a point after.
  if (text.find_first_of("0123456789") < end) text.insert(end, ".0");
  return text;
}

namespace {

constexpr int kCountByte = 2;      // reply data byte 2: the number of words
constexpr int kFirstWordByte = 3;  // word i: data bytes 3 + 2i and 4 + 2i
constexpr int kDataStart = 7;      // data byte k is frame byte 7 + k

const std::string kZeroCell = "0" + std::string(15, ' ');

std::string FormatLong(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%li", static_cast<long>(value));
  return text;
}

}  // namespace

RegisterBlockReply::RegisterBlockReply(const std::uint8_t* reply, int received)
    : reply(reply), received(received) {
  const int lengthByte = received > 2 ? FrameLength(reply) : 0;
  const int dataBytes = lengthByte - 8;  // the length byte counts 8 header and CRC bytes
  // A length byte of 51 leaves 43 data bytes, room for 20 words; a short or missing length gives a
  // negative figure, held at 0.
  const int room = std::max(0, (dataBytes - kFirstWordByte) / 2);
  // The reply's own word count is not enough: it is cut to the grid and to what the frame length
  // can hold.
  count = std::min({int{Byte(kCountByte)}, kGridCells, room});
}

std::uint8_t RegisterBlockReply::Byte(int dataIndex) const {
  return ReplyDataByte(reply, received, kDataStart + dataIndex);
}

// Bytes 0x12 0x34 give 0x1234, or 0x3412 when reversed.
std::uint16_t RegisterBlockReply::GetWord(int i, bool reversed) const {
  const std::uint8_t first = Byte(kFirstWordByte + 2 * i);
  const std::uint8_t second = Byte(kFirstWordByte + 2 * i + 1);
  return reversed ? static_cast<std::uint16_t>(second << 8 | first) : static_cast<std::uint16_t>(first << 8 | second);
}

std::uint32_t RegisterBlockReply::GetLong(int i, bool reversed) const {
  // The last word has no partner in the reply, so its upper half is taken as zero.
  const bool last = i >= count - 1;
  if (reversed) {
    std::uint32_t value = 0;
    // Reversed data has its lowest byte first throughout: 78 56 34 12 reads as 0x12345678.
    for (int b = 0; b < (last ? 2 : 4); ++b)
      value |= std::uint32_t{Byte(kFirstWordByte + 2 * i + b)} << (8 * b);
    return value;
  }
  // Words 0x5678 and 0x1234, in that order, read as 0x12345678.
  const std::uint32_t high = last ? 0 : GetWord(i + 1, false);
  return high << 16 | GetWord(i, false);
}

GridValueTexts ShowValues(const RegisterBlockReply& reply, const RegDisplayFormat& format) {
  GridValueTexts texts;
  const int selected = SelectedFormat(format);
  const bool reversed = ReversedBytes(format);
  const int n = reply.Count();
  for (int i = 0; i < n; ++i) {
    const auto cell = static_cast<std::size_t>(i);
    const std::uint16_t word = reply.GetWord(i, reversed);
    switch (selected) {
      case kFormatSigned:
        texts[cell] = std::to_string(static_cast<std::int16_t>(word));
        break;
      case kFormatHex:
        texts[cell] = FormatHex(word);
        break;
      case kFormatAscii:
        texts[cell] = FormatAscii(word);
        break;
      case kFormatBinary:
        texts[cell] = FormatBinary(word);
        break;
      case kFormatFloat:
      case kFormatLong: {
        // An odd word is already part of the value before it. Its blank goes to the second half of
        // its block of 32 cells: word 1 clears cell 16, word 33 cell 48.
        if (i % 2 == 1) {
          texts[static_cast<std::size_t>((i / 32 + 1) * 16 + i / 2)] = "";
          break;
        }
        const std::uint32_t bits = reply.GetLong(i, reversed);
        texts[static_cast<std::size_t>(PairValueIndex(i))] = selected == kFormatFloat
                                                                 ? FormatFloat(std::bit_cast<float>(bits))
                                                                 : FormatLong(static_cast<std::int32_t>(bits));
        break;
      }
      default:
        texts[cell] = std::to_string(word);
        break;
    }
  }
  for (int i = n; i < kGridCells; ++i) {
    const auto cell = static_cast<std::size_t>(i);
    switch (selected) {
      case kFormatAscii:
        texts[cell] = std::string(16, ' ');
        break;
      case kFormatBinary:
        texts[cell] = FormatBinary(0);
        break;
      case kFormatFloat:
      case kFormatLong:
        // With an odd word count the first index here is odd and is skipped, so the value made
        // from the lone last word stays.
        if (i % 2 == 0) texts[static_cast<std::size_t>(PairValueIndex(i))] = selected == kFormatFloat ? "0.0" : "0";
        break;
      default:
        texts[cell] = kZeroCell;
        break;
    }
  }
  return texts;
}

namespace {

// Keeps the low 16 bits, which turns -1 into 0xFFFF.
RegisterValue OneWord(std::uint32_t value) { return {1, {static_cast<std::uint16_t>(value), 0}}; }
RegisterValue TwoWords(std::uint32_t value) {
  return {2, {static_cast<std::uint16_t>(value), static_cast<std::uint16_t>(value >> 16)}};
}

// A 16-bit entry already in range: its word (a negative one as its two's complement).
TypedRegisterValue OneWordOf(const TypedEntry& typed) {
  if (!typed.value) return {std::nullopt, typed.refusal};
  return {OneWord(static_cast<std::uint32_t>(*typed.value))};
}

// The first character in the high byte, the second in the low one.
TypedRegisterValue AsciiValue(std::string_view text) {
  const auto printable = [](char c) { return c >= 32 && c <= 126; };
  if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), printable))
    return {std::nullopt, kAsciiEntryText};
  std::uint32_t value = 0;
  // A single character ends up in the low byte: "A" gives 0x0041, "AB" gives 0x4142.
  for (const char c : text) value = value << 8 | static_cast<unsigned char>(c);
  return {OneWord(value)};
}

TypedRegisterValue FloatValue(std::string_view text) {
  const TypedRealEntry real = ReadTypedFloatEntry(text);
  if (!real.value) return {std::nullopt, real.refusal};
  // The float's bit pattern is sent, not a rounded number: 1.0 is 0x3F800000, so the words are
  // 0x0000 and 0x3F80.
  return {TwoWords(std::bit_cast<std::uint32_t>(*real.value))};
}

}  // namespace

// The byte order flag is not considered here; the words come out in plain order whatever the
// display uses.
TypedRegisterValue ParseRegisterValue(int format, std::string_view text) {
  switch (format) {
    case kFormatUnsigned: {
      // Text that is no number counts as 0 in the sign test below and so keeps the refusal given
      // here.
      TypedEntry typed = ReadTypedEntry(text, 0, 0xFFFF);
      if (typed.value) return {OneWord(static_cast<std::uint32_t>(*typed.value))};
      // A negative number is told as the register's own message, with the range.
      if (ReadTypedInteger(text).value_or(0) < 0)
        typed.refusal = std::string(kUnsignedOnlyText) + ' ' + RangeText(0, 0xFFFF);
      return {std::nullopt, std::move(typed.refusal)};
    }
    case kFormatSigned:
      return OneWordOf(ReadTypedEntry(text, INT16_MIN, INT16_MAX));
    case kFormatHex:
    case kFormatBinary:
      // Binary has no entry form of its own and is typed as hex.
      return OneWordOf(ReadHexWordEntry(text));
    case kFormatAscii:
      return AsciiValue(text);
    case kFormatFloat:
      return FloatValue(text);
    case kFormatLong: {
      const TypedEntry typed = ReadTypedEntry(text, INT32_MIN, INT32_MAX);
      if (!typed.value) return {std::nullopt, typed.refusal};
      // -2 becomes 0xFFFFFFFE, sent as 0xFFFE and then 0xFFFF.
      return {TwoWords(static_cast<std::uint32_t>(*typed.value))};
    }
    default:
      return {std::nullopt, NotANumberText()};
  }
}

}  // namespace Korvane32
