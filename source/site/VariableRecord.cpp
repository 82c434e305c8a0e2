#include "site/VariableRecord.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

// The vector line scan is built for SSE2 on 64-bit x86.
#if defined(__SSE2__) && defined(__x86_64__)
#define K32_VECTOR_LINES 1
#include <emmintrin.h>
#endif

#include "site/TextField.h"

namespace {

constexpr const char* kTypeNames[] = {"BIT", "INT", "LINT", "REAL"};

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
// ASCII only: no locale maps another byte to one of the class letters, and
// the library call cost as much as the rest of an address's parse.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// The decimal number at `p`, moving `p` past its digits (not beyond `end`).
long ReadNumber(const char*& p, const char* end) {
  long value = 0;
  for (; p < end && IsDigit(*p); ++p)
    if (value < kAddressNumberCeiling) value = std::min(value * 10 + (*p - '0'), kAddressNumberCeiling);
  return value;
}

// The class of an address by its letter after '#', either case; 0 for 'N',
// whose class the next letter gives. A table, not a switch: the letters of a
// variables file change from line to line and a jump mispredicts.
constexpr auto kClassOfLetter = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(9);
  const auto set = [&](char letter, std::uint8_t addressClass) {
    table[static_cast<unsigned char>(letter)] = addressClass;
    table[static_cast<unsigned char>(letter - 'A' + 'a')] = addressClass;
  };
  set('A', 1);
  set('D', 2);
  set('F', 3);
  set('L', 3);
  set('R', 3);
  set('T', 4);
  set('Y', 5);
  set('N', 0);
  return table;
}();

// The class of an address by its second and third characters.
int AddressClassOf(char second, char third) {
  const int first = kClassOfLetter[static_cast<unsigned char>(second)];
  if (first != 0) return first;
  // #NA, #ND, #NR: 6, 7, 8.
  switch (kClassOfLetter[static_cast<unsigned char>(third)]) {
    case 1: return 6;
    case 2: return 7;
  }
  return Upper(third) == 'R' ? 8 : 9;
}

int Sign(long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// Up to `limit` characters of `text` from `pos`, up to a TAB or LF.
std::string_view TakeField(std::string_view text, std::size_t& pos, std::size_t limit) {
  if (pos >= text.size()) return {};
  std::string_view field = text.substr(pos, limit);
  for (const char stop : {'\t', '\n'}) field = field.substr(0, field.find(stop));
  pos += field.size();
  return field;
}

std::uint8_t ReadTypeWord(std::string_view text, std::size_t& pos) {
  std::uint8_t type = kVarInt;
  const std::string_view field = text.substr(pos);
  if (!field.empty() && IsDigit(field[0])) {
    const char* digits = field.data();
    type = static_cast<std::uint8_t>(ReadNumber(digits, field.data() + field.size()));
  } else {
    for (std::uint8_t i = 0; i < 4; ++i)
      if (field.starts_with(kTypeNames[i])) {
        type = i;
        break;
      }
  }
  while (pos < text.size() && std::isalnum(static_cast<unsigned char>(text[pos]))) ++pos;
  return type;
}

// What the file reader below needs to look at in a line: TAB, LF, CR and NUL
// are the only bytes below this one it stops at.
constexpr unsigned char kFirstPlainByte = 14;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The first byte below kFirstPlainByte in [p, limit), or `limit`, eight bytes
// at a time while the text has eight left (`limit` <= `textEnd`). In the word
// test a byte only borrows from the bytes after the first low one, so the
// lowest flag marks it exactly.
const char* FindLowByte(const char* p, const char* limit, const char* textEnd) {
  while (p < limit) {
    if (textEnd - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      const std::uint64_t low = (word - kEveryByte * kFirstPlainByte) & ~word & kHighBits;
      if (low == 0) {
        p += 8;
        continue;
      }
      const char* found = p + std::countr_zero(low) / 8;
      return found < limit ? found : limit;
    }
    if (static_cast<unsigned char>(*p) < kFirstPlainByte) return p;
    ++p;
  }
  return limit;
}

struct ScannedField {
  const char* stop;        // the TAB, CR or LF after the field, or the limit
  std::size_t copyLength;  // the bytes before a NUL, as CopyField takes them
};

// A field from `p` up to a TAB, CR, LF or `limit` (its longest length or the
// end of the line's bytes).
ScannedField ScanField(const char* p, const char* limit, const char* textEnd) {
  const char* const start = p;
  const char* nul = nullptr;
  for (;;) {
    p = FindLowByte(p, limit, textEnd);
    if (p == limit || *p == '\t' || *p == '\r' || *p == '\n') break;
    if (*p == '\0' && nul == nullptr) nul = p;
    ++p;
  }
  return {p, static_cast<std::size_t>((nul != nullptr ? nul : p) - start)};
}

// `p` plus at most `length` bytes, not beyond `limit`.
const char* Within(const char* p, std::size_t length, const char* limit) {
  return p + std::min(length, static_cast<std::size_t>(limit - p));
}

bool TabAt(const char* p, const char* limit) { return p < limit && *p == '\t'; }

// A letter or digit as std::isalnum takes it; bytes above 0x7F as the
// locale says.
bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return std::isalnum(byte) != 0;
  return IsDigit(c) || static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
}

// The type word at `p` as ReadTypeWord reads it, moving `p` past its letters
// and digits.
std::uint8_t ScanTypeWord(const char*& p, const char* limit) {
  std::uint8_t type = kVarInt;
  if (p == limit) return type;
  const auto startsWith = [&](std::string_view word) {
    return static_cast<std::size_t>(limit - p) >= word.size() && std::memcmp(p, word.data(), word.size()) == 0;
  };
  switch (*p) {
    case 'B': if (startsWith("BIT")) type = kVarBit; break;
    case 'L': if (startsWith("LINT")) type = kVarLint; break;
    case 'R': if (startsWith("REAL")) type = kVarReal; break;
    default:
      if (IsDigit(*p)) {
        const char* digits = p;
        type = static_cast<std::uint8_t>(ReadNumber(digits, limit));
      }
  }
  while (p < limit && IsWordByte(*p)) ++p;
  return type;
}

#if defined(K32_VECTOR_LINES)
constexpr std::size_t kChunk = 16;

// Where the separators of the 64 bytes at `p` stand, bit i for byte i; the
// text must hold the 64 bytes.
struct LineBits {
  std::uint64_t stops = 0;  // TAB, CR, LF
  std::uint64_t nuls = 0;
  std::uint64_t feeds = 0;  // LF
};

LineBits ScanLineStart(const char* p) {
  LineBits bits;
  __m128i nuls[64 / kChunk];
  __m128i anyNul = _mm_setzero_si128();
#pragma GCC unroll 4
  for (std::size_t at = 0; at < 64; at += kChunk) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i feeds = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))), feeds);
    nuls[at / kChunk] = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    anyNul = _mm_or_si128(anyNul, nuls[at / kChunk]);
    bits.stops |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(stops))} << at;
    bits.feeds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(feeds))} << at;
  }
  // A NUL in a line is rare: its bits are gathered only when there is one.
  if (_mm_movemask_epi8(anyNul) != 0)
    for (std::size_t at = 0; at < 64; at += kChunk)
      bits.nuls |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(nuls[at / kChunk]))} << at;
  return bits;
}

// The first bit of `bits` at or after `from` (below 64), or 64.
[[gnu::always_inline]] inline std::size_t FirstBitFrom(std::uint64_t bits, std::size_t from) {
  return static_cast<std::size_t>(std::countr_zero(bits & (~std::uint64_t{0} << from)));
}

struct LineField {
  std::size_t stop;   // the TAB, CR or LF after the field, or its limit
  std::size_t count;  // the bytes before a NUL, as CopyField takes them
};

// The lowest set bit of `bits`, which holds one.
[[gnu::always_inline]] inline std::size_t LowestBit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}

// The field from `start` up to a TAB, CR, LF or `start + longest`. `stops`
// is the line's separator bits from `start` on, those before it cleared; the
// line's LF is among them. The fields before are cleared one by one, so that
// no shift by where a field starts lies on the chain from field to field.
[[gnu::always_inline]] inline LineField FieldAt(const LineBits& bits, std::uint64_t stops, std::size_t start,
                                                std::size_t longest) {
  const std::size_t stop = std::min(LowestBit(stops), start + longest);
  if (bits.nuls == 0) [[likely]]
    return {stop, stop - start};
  const std::size_t nul = std::min(FirstBitFrom(bits.nuls, start), stop);
  return {stop, nul - start};
}

// `bits` without its lowest set bit.
[[gnu::always_inline]] inline std::uint64_t WithoutLowest(std::uint64_t bits) { return bits & (bits - 1); }

// The four type words followed by their TAB, as ScanTypeWord reads them,
// without a branch on which word it is; false for anything else (the caller
// then reads the word byte by byte). Needs five bytes at `p`.
bool TakeTypeWordAndTab(const char*& p, std::uint8_t& type) {
  const auto is = [&](std::string_view word) { return std::memcmp(p, word.data(), word.size()) == 0; };
  const bool isBit = is("BIT\t");
  const bool isInt = is("INT\t");
  const bool isLint = is("LINT\t");
  const bool isReal = is("REAL\t");
  if (!(isBit || isInt || isLint || isReal)) return false;
  type = static_cast<std::uint8_t>(isInt * kVarInt + isLint * kVarLint + isReal * kVarReal);
  p += 3 + (isLint || isReal);
  return true;
}

// The sixteen bytes at `from` with all but the first `count` (at most 16)
// cleared; the text must hold the sixteen.
__m128i KeptBytes(const char* from, std::size_t count) {
  // Sixteen ones then sixteen zeros: the sixteen bytes at 16 - n keep n bytes.
  alignas(16) static constexpr std::uint8_t kKeep[2 * kChunk] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + kChunk - count)));
}

// Copies the `count` bytes at `from` into `field` and clears the rest of it;
// sixteen at a time where the text holds them.
template <std::size_t N>
void PutField(char (&field)[N], const char* from, std::size_t count, const char* textEnd) {
  // Every chunk at once where the text holds them all, without a branch on
  // the length.
  constexpr std::size_t kChunks = N / kChunk;
  if (static_cast<std::size_t>(textEnd - from) >= kChunks * kChunk) {
    for (std::size_t i = 0; i < kChunks; ++i) {
      const std::size_t keep = std::min(count - std::min(count, i * kChunk), kChunk);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(field + i * kChunk), KeptBytes(from + i * kChunk, keep));
    }
    for (std::size_t at = kChunks * kChunk; at < N; ++at) field[at] = at < count ? from[at] : '\0';
    return;
  }
  std::size_t at = 0;
  for (; at + kChunk <= N; at += kChunk) {
    __m128i bytes = _mm_setzero_si128();
    if (count > at) {
      if (static_cast<std::size_t>(textEnd - (from + at)) < kChunk) break;
      bytes = KeptBytes(from + at, std::min(count - at, kChunk));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(field + at), bytes);
  }
  for (; at < N; ++at) field[at] = at < count ? from[at] : '\0';
}

// The `count` digits at `values + first` (each byte a digit's value, eight
// bytes readable there), `count` at most 8, none making 0, without a branch
// per digit.
long EightDigitsAt(const std::uint8_t* values, int first, int count) {
  std::uint64_t word;
  std::memcpy(&word, values + first, sizeof word);
  // The digits to the top of the word, the first the most significant, zeros
  // before them (two shifts, as none shift by the whole word).
  const int clear = 4 * (8 - count);
  word = word << clear << clear;
  word = word * 10 + (word >> 8);  // pairs
  word = ((word & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
          ((word >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >> 32;
  return static_cast<long>(static_cast<std::uint32_t>(word));
}

static_assert(sizeof VariableRecord::address == kChunk + 1, "an address's text fits one vector");

// An address's `length` bytes (zeros after them) parsed as
// ParseRegisterAddress parses its text, without a branch on its shape.
// `head` is its first four bytes as they stand in the text (those from
// `length` on may differ from `bytes`).
RegisterAddress ParseAddressBytes(__m128i bytes, std::size_t length, std::uint32_t head) {
  RegisterAddress result;
  if (length < 3 || static_cast<char>(head) != '#') return result;
  result.addressClass = AddressClassOf(static_cast<char>(head >> 8), static_cast<char>(head >> 16));
  if (result.addressClass == 5) return result;
  // Signed compares: bytes above 0x7F are below '0'.
  const __m128i isDigit =
      _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
  const auto digitBits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  if (digitBits == 0) return result;
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  // Zeros after the values: eight bytes can be read wherever a number starts.
  alignas(16) std::uint8_t digits[2 * kChunk];
  _mm_store_si128(reinterpret_cast<__m128i*>(digits), values);
  _mm_store_si128(reinterpret_cast<__m128i*>(digits + kChunk), _mm_setzero_si128());
  // The number at `first` and where its digits end.
  const auto numberAt = [&](int first) {
    const int count = std::countr_zero(~(digitBits >> first));
    if (count <= 8) [[likely]]
      return std::pair{EightDigitsAt(digits, first, count), first + count};
    alignas(16) char text[kChunk];
    _mm_store_si128(reinterpret_cast<__m128i*>(text), bytes);
    const char* p = text + first;
    const long value = ReadNumber(p, text + length);
    return std::pair{value, static_cast<int>(p - text)};
  };
  const auto [number, numberEnd] = numberAt(std::countr_zero(digitBits));
  result.number = number;
  // The sub-number follows the first dot after the number.
  const unsigned dotBits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))) & (~0U << numberEnd);
  if (dotBits == 0) return result;
  result.subNumber = numberAt(std::countr_zero(dotBits) + 1).first;
  return result;
}
#endif

}  // namespace

#if defined(K32_VECTOR_LINES)
// Inlined: a call here costs a twentieth of a line.
[[gnu::always_inline]] inline std::optional<bool> VariableFileReader::NextFromLineScan(VariableRecord& record) {
  if (end - next < 64) return std::nullopt;
  const char* const line = next;
  const LineBits bits = ScanLineStart(line);
  if (bits.feeds == 0) return std::nullopt;
  const auto lineFeed = static_cast<std::size_t>(std::countr_zero(bits.feeds));
  // Each field's separator is the lowest of the separator bits left once
  // those of the fields before it are cleared.
  std::uint64_t stops = bits.stops;
  const LineField label = FieldAt(bits, stops, 0, sizeof record.label - 1);
  if (line[label.stop] != '\t') {
    record = VariableRecord{};
    return false;
  }
  PutField(record.label, line, label.count, end);
  stops = WithoutLowest(stops);
  const char* word = line + label.stop + 1;
  // A type word matched whole ends at the separator after the label's:
  // the address's start comes from the bits, not from the match.
  std::size_t addressStart = LowestBit(stops) + 1;
  stops = WithoutLowest(stops);
  if (end - word < 5 || !TakeTypeWordAndTab(word, record.type)) [[unlikely]] {
    record.type = ScanTypeWord(word, line + lineFeed);
    if (*word != '\t') {
      std::memset(record.address, 0, sizeof record.address);
      std::memset(record.description, 0, sizeof record.description);
      return false;
    }
    addressStart = static_cast<std::size_t>(word - line) + 1;
    stops = bits.stops & (~std::uint64_t{0} << addressStart);
  }
  const LineField address = FieldAt(bits, stops, addressStart, sizeof record.address - 1);
  __m128i addressBytes;
  const char* addressText = line + addressStart;
  if (end - addressText >= static_cast<std::ptrdiff_t>(kChunk)) {
    addressBytes = KeptBytes(line + addressStart, address.count);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(record.address), addressBytes);
    record.address[kChunk] = '\0';
  } else {
    PutField(record.address, line + addressStart, address.count, end);
    addressBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record.address));
    addressText = record.address;
  }
  addressLength = address.count;
  // The first bytes read again where they were copied from: the class
  // need not wait for the field's length.
  std::uint32_t head;
  std::memcpy(&head, addressText, sizeof head);
  parsedAddress = ParseAddressBytes(addressBytes, address.count, head);
  if (line[address.stop] == '\t') {
    // The address ended at its separator, the lowest left.
    const LineField description =
        FieldAt(bits, WithoutLowest(stops), address.stop + 1, sizeof record.description - 1);
    PutField(record.description, line + address.stop + 1, description.count, end);
  } else {
    std::memset(record.description, 0, sizeof record.description);
  }
  next = line + lineFeed + 1;
  return true;
}
#else
std::optional<bool> VariableFileReader::NextFromLineScan(VariableRecord&) { return std::nullopt; }
#endif

bool VariableFileReader::NextWordByWord(VariableRecord& record) {
  const char* const lineEnd = Within(next, kVariableLineLimit, end);
  record = VariableRecord{};
  const char* p = next;

  const ScannedField label = ScanField(p, Within(p, sizeof record.label - 1, lineEnd), end);
  if (!TabAt(label.stop, lineEnd)) return false;
  std::memcpy(record.label, p, label.copyLength);
  p = label.stop + 1;

  record.type = ScanTypeWord(p, lineEnd);
  if (!TabAt(p, lineEnd)) return false;
  ++p;

  const ScannedField address = ScanField(p, Within(p, sizeof record.address - 1, lineEnd), end);
  std::memcpy(record.address, p, address.copyLength);
  addressLength = address.copyLength;
  parsedAddress = ParseRegisterAddress(std::string_view(record.address, addressLength));
  p = address.stop;

  if (TabAt(p, lineEnd)) {
    ++p;
    const ScannedField description = ScanField(p, Within(p, sizeof record.description - 1, lineEnd), end);
    std::memcpy(record.description, p, description.copyLength);
    p = description.stop;
  }

  // The rest of the line up to its LF is not read.
  if (lineEnd - p >= 2 && p[0] == '\r' && p[1] == '\n') {
    next = p + 2;
  } else {
    const void* lineFeed = std::memchr(p, '\n', static_cast<std::size_t>(lineEnd - p));
    next = lineFeed != nullptr ? static_cast<const char*>(lineFeed) + 1 : lineEnd;
  }
  return true;
}

bool VariableFileReader::Next(VariableRecord& record) {
  if (next == end) return false;
  // Nearly every line is taken apart from one scan of the bytes at its start.
  if (const std::optional<bool> taken = NextFromLineScan(record)) return *taken;
  return NextWordByWord(record);
}

const char* VariableTypeName(std::uint8_t type) { return type < 4 ? kTypeNames[type] : ""; }

RegisterAddress ParseRegisterAddress(std::string_view text) {
  RegisterAddress result;
  if (text.size() < 3 || text[0] != '#') return result;
  result.addressClass = AddressClassOf(text[1], text[2]);
  if (result.addressClass == 5) return result;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && !IsDigit(*p)) ++p;
  if (p == end) return result;
  result.number = ReadNumber(p, end);
  while (p < end && *p != '.') ++p;
  if (p < end) {
    ++p;
    result.subNumber = ReadNumber(p, end);
  }
  return result;
}

int CompareAddresses(std::string_view a, std::string_view b) {
  return CompareParsedAddresses(ParseRegisterAddress(a), a, ParseRegisterAddress(b), b);
}

int CompareParsedAddresses(const RegisterAddress& left, std::string_view a,
                           const RegisterAddress& right, std::string_view b) {
  if (left.addressClass != right.addressClass) return Sign(left.addressClass - right.addressClass);
  if (left.number != right.number) return Sign(left.number - right.number);
  if (left.subNumber != right.subNumber) return Sign(left.subNumber - right.subNumber);
  return CompareLabels(a, b);
}

int CompareLabels(std::string_view a, std::string_view b) {
  // Bytes compare unsigned, as the C library compares them.
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  const int byBytes = std::memcmp(a.data(), b.data(), common);
  if (byBytes != 0) return Sign(byBytes);
  return Sign(static_cast<long>(a.size()) - static_cast<long>(b.size()));
}

std::optional<VariableLine> ParseVariableLine(std::string_view line) {
  VariableLine result;
  std::size_t pos = 0;
  const std::string_view label = TakeField(line, pos, sizeof VariableRecord::label);
  if (label.size() >= sizeof VariableRecord::label) return std::nullopt;
  if (pos >= line.size() || line[pos] != '\t') return std::nullopt;
  result.label = label;
  ++pos;
  result.type = ReadTypeWord(line, pos);
  if (pos >= line.size() || line[pos] != '\t') return std::nullopt;
  ++pos;
  result.address = TakeField(line, pos, sizeof VariableRecord::address - 1);
  if (pos < line.size() && line[pos] == '\t') {
    ++pos;
    result.description = TakeField(line, pos, sizeof VariableRecord::description - 1);
  }
  return result;
}

void AppendVariableLine(std::string& out, const VariableRecord& record) {
  out += FieldText(record.label);
  out += '\t';
  out += VariableTypeName(record.type);
  out += '\t';
  out += FieldText(record.address);
  out += '\t';
  out += FieldText(record.description);
  out += "\r\n";
}
