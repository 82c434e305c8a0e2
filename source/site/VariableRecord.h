#pragma once
// A site variable (a named register address) and the orders, line format and
// address classes shared by the site's table and the project's variable list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Class, number and sub-number in one word that orders as
// CompareParsedAddresses orders them before it compares the texts.
inline std::uint64_t AddressOrderKey(const RegisterAddress& address) {
  static_assert(kAddressNumberCeiling < (1L << 30), "a number fits thirty bits");
  return static_cast<std::uint64_t>(address.addressClass) << 60 | static_cast<std::uint64_t>(address.number) << 30 |
         static_cast<std::uint64_t>(address.subNumber);
}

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

// Label order: byte by byte.
int CompareLabels(std::string_view a, std::string_view b);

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

// Reads a variables file straight into records: the same lines and fields as
// LineReader (kVariableLineLimit) and ParseVariableLine with CopyField give,
// in one pass over the bytes, without a temporary per line or field.
class VariableFileReader {
 public:
  explicit VariableFileReader(std::string_view text) : next(text.data()), end(text.data() + text.size()) {}

  // Clears `record` and fills it from the next line; false at the end of the
  // text or at a line that breaks the format (the reading stops there).
  bool Next(VariableRecord& record);

  // The length of the address just read, as it stands in the record.
  std::size_t AddressLength() const { return addressLength; }
  // The address just read as ParseRegisterAddress parses it.
  const RegisterAddress& Address() const { return parsedAddress; }

 private:
  // The next line taken apart from one vector scan of the 64 bytes at its
  // start; nullopt when its LF is not among them (or vectors are not built
  // in), else Next's answer.
  std::optional<bool> NextFromLineScan(VariableRecord& record);
  // The next line read word by word: any line, up to the text's last byte.
  bool NextWordByWord(VariableRecord& record);

  const char* next;
  const char* end;
  std::size_t addressLength = 0;
  RegisterAddress parsedAddress;
};
