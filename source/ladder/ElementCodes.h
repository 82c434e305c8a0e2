#pragma once
// The element codes of ladder cells: which codes exist, the word their cell
// symbol shows, which side of a row offers them, the editor command that
// opens their instruction dialog, and the layout of their record in the
// element stream. Everything about one code is found in one table row.
#include <cstdint>

struct FUNCTYPE;

// Codes the stream codec and the document act on by number.
enum LadderFuncCode : std::uint8_t {
  kCodeEmptyIn = 16,
  kCodeHorizontal = 17,
  kCodeComment = 31,
  kCodeEmptyOut = 48,
  kCodeFbStart = 68,
  kCodeTxBlock = 98,   // old files only: read as one byte, never written
  kCodeRxBlock = 99,   // old files only: read as one byte, never written
  kCodeEventLog = 113,
  kCodeEventLog2 = 173,
};

// Stream markers at a record start.
enum StreamMarker : std::uint8_t {
  kStreamEnd = 0,
  kPageEnd = 1,
  kRowEnd = 2,
  kTextRecord = 4,
};

enum class ElementSide : std::uint8_t { In, Out, Both };

enum class RecordString : std::uint8_t {
  None,
  Name,  // NUL-terminated string into the cell's name field
  Text,  // NUL-terminated string into the cell's text field (comments)
};

// What follows the code byte, always in this order: the links byte, the
// fixed parameter records of slots 0 to params - 1, the string, the counted
// list that fills the slots from `params` on, and for code 114 eight raw
// bytes over the first four bytes of slots 1 and 2.
struct RecordLayout {
  bool links = false;
  std::uint8_t params = 0;
  RecordString string = RecordString::None;
  std::uint8_t listMax = 0;
  bool raw8 = false;

  bool HasList() const { return listMax != 0; }
  // Last slot whose kind a reader clears after a list of fewer operands.
  int ListClearEnd() const;
};

struct ElementInfo {
  std::uint8_t code;
  const char* mnemonic;  // empty where the symbol is drawn rather than named
  ElementSide side;
  int editCommand;       // 0: no dialog edits the element
  int transmitCommand;   // for 208, 210, 211: the command while slot 1 is above 100
  RecordLayout record;
};

// The table row of a valid code; null for an invalid one.
const ElementInfo* FindElement(std::uint8_t code);
inline bool IsValidElementCode(std::uint8_t code) { return FindElement(code) != nullptr; }

// Number of parameter slots an element of this code uses (0 for invalid
// codes and for codes that carry no parameter).
int llfunc_param_count(std::uint8_t code);

// The editor command that opens the cell's instruction dialog; 0 when none.
int EditCommandOf(const FUNCTYPE& cell);
