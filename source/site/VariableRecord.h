#pragma once
// A site variable (a named register address) and the orders, line format and
// address classes shared by the site's table and the project's variable list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "site/LineReader.h"

inline constexpr int kMaxVariables = 3000;

struct VariableRecord {
  char label[18] = {};        // at most 17 characters
  std::uint8_t type = 0;      // VariableType
  char address[17] = {};      // register address text such as #R100
  char description[33] = {};  // at most 32 characters
};

enum VariableType : std::uint8_t { kVarBit = 0, kVarInt = 1, kVarLint = 2, kVarReal = 3 };

// "BIT", "INT", "LINT", "REAL"; empty for a type outside 0 to 3.
const char* VariableTypeName(std::uint8_t type);

struct RegisterAddress {
  int addressClass = 9;  // 1 #A, 2 #D, 3 #F #L #R, 4 #T, 5 #Y, 6 #NA, 7 #ND, 8 #NR, 9 other
  long number = 0;
  long subNumber = 0;
};

RegisterAddress ParseRegisterAddress(std::string_view text);

// Numbers in an address stop growing here: absurd digit runs do not overflow.
inline constexpr long kAddressNumberCeiling = 1000000000;

// Address order: class, number, sub-number, then the texts byte by byte.
// Negative, zero or positive like strcmp.
int CompareAddresses(std::string_view a, std::string_view b);
// The same for addresses parsed already.
int CompareParsedAddresses(const RegisterAddress& a, std::string_view aText,
                           const RegisterAddress& b, std::string_view bText);
// Where a key stands, or would be inserted, among `count` records in order:
// `order(i)` compares the key with record i (negative, zero or positive). The
// range [low, high) is halved until its middle equals the key or its low end.
template <typename Order>
int FindSortedPosition(int count, Order order) {
  int low = 0;
  int high = count;
  if (high == 0) return 0;
  for (;;) {
    const int middle = (low + high) / 2;
    const int result = order(middle);
    if (result == 0) return middle;
    if (middle == low) return result > 0 ? middle + 1 : middle;
    if (result < 0)
      high = middle;
    else
      low = middle;
  }
}

// Label order: byte by byte, bytes unsigned as the C library compares them.
// Negative, zero or positive.
inline int CompareLabels(std::string_view a, std::string_view b) { return a.compare(b); }

// One line of a variables file as the reader takes it apart; the texts look
// into the line. nullopt when the line breaks the format (over-long label, no
// TAB after the label or the type): the reading of that file stops there.
struct VariableLine {
  std::string_view label;
  std::uint8_t type = kVarInt;
  std::string_view address;
  std::string_view description;
};
std::optional<VariableLine> ParseVariableLine(std::string_view line);

// "label\ttype\taddress\tdescription" and a CR LF.
void AppendVariableLine(std::string& out, const VariableRecord& record);

// Longest line the variables file reader takes at once; longer lines go on as
// the next line.
inline constexpr std::size_t kVariableLineLimit = 127;

// Reads a variables file line by line (LineReader, kVariableLineLimit) into
// records, each line taken apart by ParseVariableLine.
class VariableFileReader {
 public:
  explicit VariableFileReader(std::string_view text) : lines(text, kVariableLineLimit) {}

  // Fills `record` from the next line; false at the end of the text or at a
  // line that breaks the format (the reading stops there).
  bool Next(VariableRecord& record);

 private:
  LineReader lines;
};
