/*
 * Turns ladder cells into a byte stream and back. The table row of an element code gives the
 * layout of its record, and ReadBody and PutBody walk that layout in the same order, so a change
 * to one needs the same change in the other. Reading goes through a bounded cursor whose failure
 * flag sticks, which lets a caller read several fields and test once. A cell's text mostly travels
 * as a separate text record ahead of the code byte. Readers return 0 on success and 1 on failure.
 */
#include "ladder/ElementStream.h"

#include <cstring>
#include <string_view>

#include "ladder/ElementCodes.h"
#include "site/TextField.h"
#include "ladder/FunctionBlockTable.h"

namespace {

constexpr int kParamRecordSize = 5;

// Reads bytes up to a bound; any read past it marks the reader failed.
class BoundedReader {
 public:
  BoundedReader(const std::uint8_t* cursor, const std::uint8_t* end) : p_(cursor), end_(end) {}

  bool ok() const { return ok_; }
  const std::uint8_t* position() const { return p_; }

  // Yields 0 once the bytes run out, which looks like real data, so ok() must be asked before the
  // result is used.
  std::uint8_t Byte() {
    if (p_ >= end_) {
      ok_ = false;
      return 0;
    }
    return *p_++;
  }

  void Skip(std::size_t count) {
    // Comparing against the bytes left avoids forming a pointer beyond the buffer.
    if (static_cast<std::size_t>(end_ - p_) < count) {
      ok_ = false;
      p_ = end_;
    } else {
      p_ += count;
    }
  }

  // A NUL-terminated string; the characters beyond what the field holds are
  // passed over. `field` may be null to skip the string.
  template <std::size_t N>
  void String(char (*field)[N]) {
    const void* nul = p_ < end_ ? std::memchr(p_, 0, end_ - p_) : nullptr;
    if (!nul) {
      ok_ = false;
      p_ = end_;
      return;
    }
    const auto* stop = static_cast<const std::uint8_t*>(nul);
    if (field) CopyField(*field, std::string_view(reinterpret_cast<const char*>(p_), stop - p_));
    p_ = stop + 1;
  }

  void Parameter(PARAMETER* parameter) {
    if (!parameter) return Skip(kParamRecordSize);
    std::uint8_t bytes[kParamRecordSize];
    for (std::uint8_t& b : bytes) b = Byte();
    // A record cut short leaves the slot untouched instead of half filled.
    if (!ok_) return;
    parameter->kind = bytes[0];
    parameter->sub1 = bytes[1];
    parameter->sub2 = bytes[2];
    // Low byte first: 0x34 then 0x12 gives 52 + 256 * 18 = 4660.
    parameter->value = bytes[3] + 256 * bytes[4];
  }

  // Four raw bytes over the start of a parameter record.
  void Raw4(PARAMETER* parameter) {
    if (!parameter) return Skip(4);
    std::uint8_t bytes[4];
    for (std::uint8_t& b : bytes) b = Byte();
    if (ok_) std::memcpy(reinterpret_cast<std::uint8_t*>(parameter), bytes, 4);
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool ok_ = true;
};

// The body of an element record after its code byte, into `cell` or (null)
// skipped. A list longer than its slots makes the record invalid.
bool ReadBody(BoundedReader& in, const RecordLayout& record, FUNCTYPE* cell) {
  // Without a cell every slot is null, so the same walk passes over exactly the bytes it would
  // otherwise store.
  auto slot = [cell](int index) { return cell ? &cell->param[index] : nullptr; };
  if (record.links) {
    const std::uint8_t links = in.Byte();
    if (cell) cell->links = links;
  }
  for (int i = 0; i < record.params; ++i) in.Parameter(slot(i));
  if (record.string == RecordString::Name) in.String(cell ? &cell->name : nullptr);
  if (record.string == RecordString::Text) in.String(cell ? &cell->text : nullptr);
  if (record.HasList()) {
    const int count = in.Byte();
    if (count > record.listMax) return false;
    for (int i = 0; i < count; ++i) in.Parameter(slot(record.params + i));
    if (cell && in.ok()) {
      // The cell may still hold operands from earlier use. With one fixed parameter and a list of
      // two, slots 1 and 2 are filled and clearing starts at slot 3.
      for (int i = record.params + count; i <= record.ListClearEnd(); ++i) cell->param[i].kind = 0;
    }
  }
  if (record.raw8) {
    in.Raw4(slot(1));
    in.Raw4(slot(2));
  }
  return in.ok();
}

// Codes whose record body has no reader or writer here: reading and skipping consume the code byte
// alone.
bool IsOldBlockCode(std::uint8_t code) { return code == LadderFuncCode::TxBlock || code == LadderFuncCode::RxBlock; }

void PutString(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void PutTextRecord(std::vector<std::uint8_t>& out, std::string_view text) {
  out.push_back(kTextRecord);
  PutString(out, text);
}

void PutParameter(std::vector<std::uint8_t>& out, const PARAMETER& parameter) {
  // Copies the struct's memory, so its first five bytes must stay kind, sub1, sub2 and the value
  // low byte first, as BoundedReader::Parameter expects.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&parameter);
  out.insert(out.end(), bytes, bytes + kParamRecordSize);
}

void PutRaw4(std::vector<std::uint8_t>& out, const PARAMETER& parameter) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&parameter);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutBody(std::vector<std::uint8_t>& out, const RecordLayout& record, const FUNCTYPE& cell) {
  if (record.links) out.push_back(cell.links);
  for (int i = 0; i < record.params; ++i) PutParameter(out, cell.param[i]);
  if (record.string == RecordString::Name) PutString(out, CellName(cell));
  if (record.string == RecordString::Text) PutString(out, CellText(cell));
  if (record.HasList()) {
    const int first = record.params;
    const int last = first + record.listMax - 1;
    std::uint8_t count = 0;
    // Slots of kind 0 are left out, so gaps close up: operands in slots 1 and 3 are written with
    // count 2 and read back into slots 1 and 2.
    for (int i = first; i <= last; ++i) count += cell.param[i].kind != 0;
    out.push_back(count);
    for (int i = first; i <= last; ++i) {
      if (cell.param[i].kind != 0) PutParameter(out, cell.param[i]);
    }
  }
  if (record.raw8) {
    PutRaw4(out, cell.param[1]);
    PutRaw4(out, cell.param[2]);
  }
}

}  // namespace

int get_llfunc(const std::uint8_t*& cursor, const std::uint8_t* end, FUNCTYPE* cell) {
  // Work on a copy so that a failed read leaves the caller's cell as it was; fields the record
  // does not carry keep their old values.
  FUNCTYPE work = *cell;
  BoundedReader in(cursor, end);
  while (in.position() < end && *in.position() == kTextRecord) {
    in.Byte();
    in.String(&work.text);
  }
  if (!in.ok() || in.position() >= end) {
    cursor = in.position();
    return 1;
  }
  const std::uint8_t code = in.Byte();
  // From here a failure leaves the cursor just behind the code byte, not at the record's start.
  cursor = in.position();
  const ElementInfo* element = FindElement(code);
  if (!element) return 1;
  if (IsOldBlockCode(code)) return 0;
  work.code = code;
  if (!ReadBody(in, element->record, &work)) return 1;
  cursor = in.position();
  *cell = work;
  return 0;
}

int skip_llfunc(const std::uint8_t*& cursor, const std::uint8_t* end) {
  if (cursor >= end) return 1;
  BoundedReader in(cursor, end);
  const std::uint8_t first = in.Byte();
  switch (first) {
    case kStreamEnd:
      // The cursor stays on the end marker, so a loop over records must test for it itself.
      return 0;
    case kPageEnd:
    case kRowEnd:
      break;
    case kTextRecord:
      // The size is spelled out because it cannot be deduced from a null pointer.
      in.String<kTextSize>(nullptr);
      break;
    default: {
      const ElementInfo* element = FindElement(first);
      if (!element) return 1;
      if (!IsOldBlockCode(first) && !ReadBody(in, element->record, nullptr)) return 1;
    }
  }
  if (!in.ok()) return 1;
  cursor = in.position();
  return 0;
}

void put_llfunc(std::vector<std::uint8_t>& out, const FUNCTYPE& cell) {
  // A comment carries its text inside its own record, so a text record in front would store it
  // twice.
  const bool textless = cell.code == LadderFuncCode::EmptyIn || cell.code == LadderFuncCode::Comment || cell.code == LadderFuncCode::EmptyOut;
  if (!textless && !CellText(cell).empty()) PutTextRecord(out, CellText(cell));
  const ElementInfo* element = FindElement(cell.code);
  if (!element || IsOldBlockCode(cell.code)) return;
  out.push_back(cell.code);
  PutBody(out, element->record, cell);
}

void put_llcell(std::vector<std::uint8_t>& out, const FUNCTYPE& cell, const FunctionBlockTable& blocks) {
  put_llfunc(out, cell);
  if (cell.code != LadderFuncCode::FbStart) return;
  const int entry = blocks.Find(CellName(cell));
  if (entry < 0) return;
  for (int i = 0; i < kFunctionBlockParams; ++i) {
    const std::string_view name = blocks.ParamName(entry, i);
    // The first empty name ends the list; later names are not written.
    if (name.empty()) break;
    PutTextRecord(out, name);
  }
}
