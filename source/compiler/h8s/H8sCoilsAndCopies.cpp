// Hitachi coils (normal and negated; set and reset are the shared ones),
// the single copy with its type conversions, and the block copy with its
// range checks.
#include <algorithm>

#include "compiler/h8s/LadderHitachiCompiler.h"

namespace {

using namespace h8s;

// Opcodes of the 8-bit branches whose displacement is landed later.
const std::uint8_t kBra = Bra(0).bytes[0];
const std::uint8_t kBne = Bcc(kNe, 0).bytes[0];

constexpr std::int32_t kIndirectBits = kIndirectIndex | kIndirectBit | kIndirectRtu;
// Larger than any room computed below, so the minimum of the two rooms is then the destination's
// alone.
constexpr int kNoLimit = 0x7FFFFFFF;

bool IsConstantKind(int kind) { return kind == kParamIntConst || kind == kParamIntConst2 || kind == kParamFloatConst || kind == kParamLongConst; }

// The element count of a constant count parameter.
bool ConstantCount(const PARAMETER& p, int* count) {
  switch (p.kind) {
    case kParamIntConst:
    case kParamIntConst2: *count = p.value; return true;
    case kParamLongConst: *count = p.LongConstant(); return true;
    default: return false;
  }
}

// The largest count `limit` allows from `start` with `stride` elements per
// count; negative when the start itself is out of range.
int Room(int limit, int start, int stride) {
  const int room = limit - start;
  // The explicit -1 matters because division rounds toward zero: -1 / 2 would give 0 and look like
  // a start within range. Room(2048, 2045, 2) is 3 / 2 = 1, since the odd register left over holds
  // no whole element.
  return room < 0 ? -1 : room / stride;
}

}  // namespace

// ---- coils ----

bool LadderHitachiCompiler::CompileCoil(int row, bool setWhenTrue) {
  // Both outcomes write the coil: the true path writes setWhenTrue and branches over the false
  // path, which writes the opposite. A negated coil passes false, so a true rung writes 0 and a
  // false rung writes 1.
  PARAMETER* coil = &OutputCell(row).param[0];
  PARAMETER work = *coil;
  if (type_check(&work, kTypeBit) != kTypeBit || !is_writable(coil)) {
    message_out("  Coil: parameter type checking error");
    return false;
  }
  if (!emit_write_bit(setWhenTrue, coil)) return false;
  std::uint8_t* overFalsePath = StartShortBranch(kBra);
  // The rung's false exit lands here.
  SetLatestJumpTarget();
  if (!emit_write_bit(!setWhenTrue, coil) || !EmitFalseExit(kTooManyElementJumps)) return false;
  // The two paths meet here, behind the false path's write and exit code.
  return LandShortBranch(overFalsePath);
}

bool LadderHitachiCompiler::compile_coil(int row) { return CompileCoil(row, true); }
bool LadderHitachiCompiler::compile_negated_coil(int row) { return CompileCoil(row, false); }

// ---- single copy ----

bool LadderHitachiCompiler::CopyByType(int destType, int srcType, PARAMETER* dest, PARAMETER* src) {
  switch (destType) {
    case kTypeBit:
      // A constant is decided while compiling: 5 emits a plain set and 0 a plain clear, with no
      // test at run time.
      if (src->kind == kParamIntConst2 || src->kind == kParamIntConst) return emit_write_bit(src->value != 0, dest);
      if (srcType == kTypeBit) return emit_test_bit(src) && emit_set_bit_from_flag(dest);
      break;
    case kTypeInteger:
      if (srcType == kTypeInteger || srcType == kTypeLong) return emit_load_value(src) && emit_store_value(dest);
      // A float reaches an integer by way of a long; there is no direct conversion step.
      if (srcType == kTypeFloat) return emit_load_float(src) && emit_float_to_long() && emit_store_value(dest);
      break;
    case kTypeFloat:
      if (srcType == kTypeInteger) return emit_load_value(src) && emit_int_to_float() && emit_store_float(dest);
      if (srcType == kTypeFloat) return emit_load_float(src) && emit_store_float(dest);
      if (srcType == kTypeLong) return emit_load_value(src) && emit_long_to_float() && emit_store_float(dest);
      break;
    case kTypeLong:
      if (srcType == kTypeInteger) return emit_load_value(src) && emit_extend_long() && emit_store_value(dest);
      if (srcType == kTypeFloat) return emit_load_float(src) && emit_float_to_long() && emit_store_value(dest);
      if (srcType == kTypeLong) return emit_load_value(src) && emit_store_value(dest);
      break;
    default: break;
  }
  // Reached by the pairs with no conversion above, such as a bit copied to an integer. A failing
  // emit step returns false earlier, without this message.
  message_out("  Copy: parameter type checking error");
  return false;
}

bool LadderHitachiCompiler::compile_copy(int row, int firstParam) {
  FUNCTYPE& cell = OutputCell(row);
  // The pair takes two neighbouring slots, so the last slot cannot be a firstParam.
  if (firstParam < 0 || firstParam + 1 >= kParamSlots) return false;
  if (!is_writable(&cell.param[0])) {
    message_out("  Error: Output is not writable");
    return false;
  }
  PARAMETER* dest = &cell.param[firstParam];
  // The source is checked and then emitted from this copy, so whatever the type check changes in
  // it reaches the generated code but not the cell.
  PARAMETER source = cell.param[firstParam + 1];
  PARAMETER work = *dest;
  const int destType = type_check(&work, 0);
  // A constant source takes the destination's type.
  const int srcType = type_check(&source, destType);
  return CopyByType(destType, srcType, dest, &source) && !EmitFailed();
}

// ---- block copy ----

bool LadderHitachiCompiler::BlockCopyRanges(const FUNCTYPE& cell, int count, bool constantCount, int* maxCount) {
  const PARAMETER& dest = cell.param[0];
  const PARAMETER& src = cell.param[1];
  // Strips the addressing flags, leaving the plain number that the range sums need.
  const int r = dest.value & kIndexMask;
  const int s = dest.sub1;
  int room = -1;
  switch (dest.kind) {
    case 5: room = Room(2048, r, 1); break;
    case 6: room = Room(63, r, 1); break;
    // The number picks a group of eight and sub1 the place in it: number 2 with sub1 3 starts at
    // 19 and leaves room for 45.
    case 7: room = Room(64, s + (r & 7) * 8, 1); break;
    case 8: case 9: room = Room(64, r & 63, 1); break;
    case 22: room = Room(16, r, 1); break;
    case 24: room = Room(256, r, 1); break;
    // Two registers make one element, so a start at 2040 leaves 8 / 2 = 4 elements.
    case 50: case 53: room = Room(2048, r, 2); break;
    case 55: case 56: room = Room(64, r & 63, 2); break;
    default:
      message_out("  Block Copy: invalid destination");
      return false;
  }
  int sourceRoom = kNoLimit;
  const bool indirectSource = (src.value & kIndirectBits) != 0 && !IsConstantKind(src.kind);
  // An indirect source is allowed for a plain register only. Its start is unknown until run time,
  // so the source side sets no limit here.
  if (indirectSource && src.kind != kParamRegister) {
    message_out("  Block Copy error: Indirect addressing not allowed");
    return false;
  }
  if (!indirectSource) {
    const int q = src.value & kIndexMask;
    const int t = src.sub1;
    switch (src.kind) {
      case 1: sourceRoom = Room(8, t, 1); break;
      case 7: sourceRoom = Room(64, t + (q & 7) * 8, 1); break;
      case 8: case 9: sourceRoom = Room(64, q & 63, 1); break;
      case 50: case 53: sourceRoom = Room(2048, q, 2); break;
      case 55: case 56: sourceRoom = Room(64, q & 63, 2); break;
      default: break;
    }
  }
  *maxCount = std::min(room, sourceRoom);
  // A count known now must fit; one read at run time is cut to what fits.
  const int needed = constantCount ? count : 0;
  // With a run-time count needed is 0, and only a start out of range (-1) is refused. A constant
  // count of 5 against room for 4 is refused, as is a negative one.
  if (needed < 0 || *maxCount < needed) {
    message_out("  Block Copy error: accesses out-of-range data");
    return false;
  }
  return true;
}

bool LadderHitachiCompiler::compile_block_copy(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* dest = &cell.param[0];
  PARAMETER* countParam = &cell.param[2];
  if (!is_writable(dest)) {
    message_out("  Error: Output is not writable");
    return false;
  }
  PARAMETER work = *dest;
  const int type = type_check(&work, 0);
  PARAMETER source = cell.param[1];
  // Unlike the single copy, nothing is converted in the loop, so the source must have exactly the
  // destination's type.
  if (type == kTypeBit || type_check(&source, type) != type) {
    message_out("  Block Copy: parameter type checking error");
    return false;
  }
  static constexpr int kSourceKinds[] = {1, 5, 7, 8, 9, 11, 50, 51, 53, 54, 55, 56};
  if (std::find(std::begin(kSourceKinds), std::end(kSourceKinds), cell.param[1].kind) == std::end(kSourceKinds)) {
    message_out("  Block Copy: invalid source");
    return false;
  }
  if (dest->value & kIndirectBits) {
    message_out("  Block Copy error: Indirect addressing not allowed");
    return false;
  }
  int count = 0;
  const bool constantCount = ConstantCount(*countParam, &count);
  int maxCount = 0;
  if (!BlockCopyRanges(cell, count, constantCount, &maxCount)) return false;

  const bool wide = type == kTypeFloat || type == kTypeLong;
  int d = 0;
  if (!resolve_operand(dest, &d)) return false;
  // The address moves to ER1 because ER2 is used again for the source address; the code emitted up
  // to the loop must leave ER1 alone.
  Put({AddLImm(static_cast<std::uint32_t>(d), ER2), MovL(ER2, ER1)});  // ER1 = destination address
  if (!emit_load_value(countParam)) return false;
  Put({MovW(R0, R5)});  // R5 = count
  if (!constantCount) {
    // At most the elements that fit.
    const int cap = std::min(maxCount, 0xFFFF);
    // BLS skips the 4-byte MOV.W when the count already fits. The comparison is unsigned, so a
    // count of -1 reads as 65535 and is cut to the cap too.
    Put({CmpWImm(cap, R5), Bcc(kLs, 4), MovWImm(cap, R5)});
  }
  const bool constantSource = IsConstantKind(source.kind);
  if (constantSource && wide) {
    // Stored by MOV.L, whose high word goes to the lower address: the RTU
    // keeps the low word first, so the constant's words are swapped here.
    const auto c = static_cast<std::uint32_t>(source.LongConstant());
    // For example 0x12345678 is loaded as 0x56781234, which puts 0x5678 at the lower address.
    Put({MovLImm((c << 16) | (c >> 16), ER0)});
  } else if (constantSource) {
    if (!emit_load_value(&source)) return false;
  } else {
    int ds = 0;
    if (!resolve_operand(&cell.param[1], &ds)) return false;
    Put({AddLImm(static_cast<std::uint32_t>(ds), ER2)});
  }
  // Sets the zero flag from the count before the loop is entered at its test, so a count of 0
  // copies nothing. The BRA leaves the flag unchanged.
  Put({OrW(R5, R5)});
  std::uint8_t* toTest = StartShortBranch(kBra);
  std::uint8_t* body = CodeCursor();
  // A constant already sits in ER0 or R0 and is stored again on each pass; other sources are read
  // through ER2, which steps along.
  if (!constantSource) {
    if (wide)
      Put({LoadLInc(ER2, ER0)});
    else
      Put({LoadWInc(ER2, R0)});
  }
  if (wide)
    Put({StoreLAt(ER0, ER1), AddsL(4, ER1)});
  else
    Put({StoreWAt(R0, ER1), AddsL(2, ER1)});
  // With the 2 bytes stepped by the store, this makes 4 bytes a timer.
  if (dest->kind == kParamTimer) Put({AddsL(2, ER1)});  // each timer's count word
  if (dest->kind == kParamPortRegister || dest->kind == kParamLinkRegister)
    Put({AddLImm(0x2E, ER1)});  // 48 bytes a port or link
  // Must stay the last step of the body: the BNE tests the flag it sets, and the ADD.L above would
  // overwrite that flag.
  Put({DecW1(R5)});
  // The entry branch lands on the BNE itself, past the decrement, so a count of 3 gives exactly
  // three passes.
  if (!LandShortBranch(toTest)) return false;
  return EmitShortBranchBack(kBne, body);  // to the body
}
