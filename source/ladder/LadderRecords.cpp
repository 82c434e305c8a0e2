/*
 * Gives the packed operand and cell records their shared operations: constants that span several
 * fields, operands turned into register numbers, cells cleared and tested. No state is kept; each
 * function works only on the record it is handed.
 */
#include "ladder/LadderRecords.h"

#include <cstring>

#include "ladder/ElementCodes.h"
#include "site/TextField.h"

namespace {

// Bytes 1 to 4 of the packed record: sub1, sub2 and the value's two low bytes.
void ReadConstantBytes(const PARAMETER& parameter, void* out) {
  std::memcpy(out, reinterpret_cast<const std::uint8_t*>(&parameter) + 1, 4);
}

// Leaves the kind byte and the value's two high bytes as they were. With value 0 beforehand,
// storing 0x00010203 gives sub1 = 3, sub2 = 2 and value = 1.
void WriteConstantBytes(PARAMETER& parameter, const void* in) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&parameter) + 1, in, 4);
}

}  // namespace

float PARAMETER::FloatConstant() const {
  float number;
  ReadConstantBytes(*this, &number);
  return number;
}

std::int32_t PARAMETER::LongConstant() const {
  std::int32_t number;
  ReadConstantBytes(*this, &number);
  return number;
}

void PARAMETER::SetFloatConstant(float number) { WriteConstantBytes(*this, &number); }

void PARAMETER::SetLongConstant(std::int32_t number) { WriteConstantBytes(*this, &number); }

// For kinds that do not store sub2 in *rtuOut it keeps the caller's value, so set it before the
// call.
int PARAMETER::RegisterAddress(int* rtuOut, int kindIndex) const {
  const int v = value;
  switch (kindIndex + 1) {
    case 1: case 2:
      return v * 16 + sub1;
    case 3: case 4: case 12: case 13:
      return v + 0x800;
    case 5: case 14: case 50: case 53:
      return v + 0x1000;
    case 6:
      return v + 0x2000;
    case 7: case 66:
      *rtuOut = sub2;
      return v * 16 + sub1;
    case 8: case 15: case 67: case 68:
      *rtuOut = sub2;
      return v + 0x800;
    case 9: case 16: case 64: case 65:
      *rtuOut = sub2;
      return v + 0x1000;
    case 17: case 18:
      return sub2 + 0x2400;
    case 20:
      return v + 0x2100;
    case 22: case 23:
      return v * 32 + sub2 + 0x2800;
    case 24: case 25:
      // From sub2 = 8 on, a second block is used: with v = 2, sub2 = 3 gives 0x3013 and sub2 = 8
      // gives 0x3810.
      return v * 8 + sub2 + (sub2 < 8 ? 0x3000 : 0x37F8);
    case 32:
      return sub1 + 0x2500;
    case 33:
      return 0x2508;
    default:
      return -1;
  }
}

void erase_func(FUNCTYPE* cell) {
  *cell = FUNCTYPE{};
  cell->code = CodeByte(LadderFuncCode::EmptyIn);
}

bool IsEmptyCell(const FUNCTYPE& cell) {
  return (cell.code == LadderFuncCode::EmptyIn || cell.code == LadderFuncCode::EmptyOut) && cell.links == 0;
}

std::string_view CellText(const FUNCTYPE& cell) { return FieldText(cell.text); }
std::string_view CellName(const FUNCTYPE& cell) { return FieldText(cell.name); }
void SetCellText(FUNCTYPE& cell, std::string_view text) { CopyField(cell.text, text); }
void SetCellName(FUNCTYPE& cell, std::string_view name) { CopyField(cell.name, name); }

bool IsIndirectParameter(const PARAMETER& parameter) {
  const std::int32_t v = parameter.value;
  // Value 0x2005 is indirect for kind 9 but not for kind 5, where the RTU flag is not tested.
  // Constants take the default, as their value bytes hold number bits and not flags.
  switch (parameter.kind) {
    case 7: case 8: case 9: case 15: case 16: case 64: case 65: case 66:
      return (v & (kIndirectRtu | kIndirectIndex | kIndirectBit)) != 0;
    case 1: case 2: case 3: case 4: case 5: case 12: case 13: case 14: case 20:
    case 22: case 23: case 24: case 25: case 50: case 53: case 67: case 68:
      return (v & (kIndirectIndex | kIndirectBit)) != 0;
    default:
      return false;
  }
}
