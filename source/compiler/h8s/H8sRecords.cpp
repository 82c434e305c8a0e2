// Hitachi generators whose work the firmware does: image capture, register
// lists and update requests for other RTUs, network images, pack logs and
// the event log. Each lays its request record in the data segment (the
// layouts are shared with the x86 target, RtuRecords.h), stores the fields
// known only at run time into it, and calls a firmware entry of the system
// table with the record's address in ER0.
#include <vector>

#include "compiler/RtuRecords.h"
#include "compiler/h8s/LadderHitachiCompiler.h"
#include "ladder/ElementCodes.h"

namespace {

using namespace h8s;
using RecordBytes = rtu_records::Bytes;
using rtu_records::NamedAtRunTime;

// System-table offsets of the firmware entries.
constexpr int kEntryTxList = 0;
constexpr int kEntryRxList = 4;
constexpr int kEntryNetworkList = 8;  // added to either for the network form
constexpr int kEntryTxNetworkImages = 16;
constexpr int kEntryUpdateRequests = 20;
constexpr int kEntryImage = 40;
constexpr int kEntryEventLog = 44;
constexpr int kEntryPackLogs = 96;

// Feature word B bits.
constexpr int kImageFeature = 0x4000;
constexpr int kTxUpdateFeature = 0x0200;
constexpr int kUpdateRequestsFeature = 0x0080;

bool IsIntegerConstant(const PARAMETER& p) { return p.kind == kParamIntConst || p.kind == kParamIntConst2; }

}  // namespace

// ---- shared steps ----

bool LadderHitachiCompiler::CallSystemEntry(int entry) {
  // ER2 and ER4 carry the table lookup because callers have already put their arguments in ER0
  // and, for the gas calculations, ER1.
  emit_load_system_area();
  return Put({LoadL(ER2, entry, ER4), Jsr(ER4)});
}

// The record lands at the current end of the data segment. Callers take m from DataOffset() before
// they emit code, so m names the record only while nothing else is appended in between. A record
// of 7 bytes is placed as 8, which keeps what follows on an even offset for word access.
bool LadderHitachiCompiler::PlaceRecord(const std::vector<std::uint8_t>& record) {
  std::vector<std::uint8_t> padded = record;
  if (padded.size() % 2 != 0) padded.push_back(0);
  return EmitData(padded.data(), padded.size());
}

// Writes the big-endian word in two byte stores: with R0 = 0x1234, 0x34 goes to at + 1 and 0x12 to
// at. R0L is overwritten on the way, so a caller that needs the word again must keep a copy.
bool LadderHitachiCompiler::StoreDataWordBytes(int at) {
  emit_store_data_byte(at + 1);
  Put({MovB(R0H, R0L)});
  emit_store_data_byte(at);
  return !EmitFailed();
}

// Emits nothing when the address is already known at compile time. For a count, bit 7 of R0H is
// bit 15 of the word, so register 100 is stored as 0x8064.
bool LadderHitachiCompiler::StoreRunTimeAddress(PARAMETER* p, int at, bool count) {
  if (!NamedAtRunTime(*p)) return true;
  if (!emit_load_register_number(p)) return false;
  if (count) Put({BsetImm(7, R0H)});
  return StoreDataWordBytes(at);
}

// The index also counts the constants that are skipped, so a parameter keeps its slot: if just the
// third of three is variable, its byte goes to at + 2. The low byte of the loaded value is what
// gets stored.
bool LadderHitachiCompiler::StoreRunTimeBytes(const std::vector<PARAMETER*>& listed, int at) {
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (IsIntegerConstant(*listed[i])) continue;
    if (!emit_load_value(listed[i])) return false;
    emit_store_data_byte(at + static_cast<int>(i));
  }
  return !EmitFailed();
}

// ---- image capture ----

bool LadderHitachiCompiler::ImageRequest(int row, int subtype, int count, bool lastIsIndex) {
  SetFeatureBits(kFeatureWordB, kImageFeature);
  FUNCTYPE& cell = OutputCell(row);
  if (lastIsIndex && cell.param[count - 1].kind != kParamRegister) {
    // The firmware keeps its place in the image in that register.
    Report("  %s: the last parameter must be a local register", ElementName(cell.code).c_str());
    return false;
  }
  // Taken before the code is emitted, since the run-time stores and the call both need the
  // record's offset although the record itself is appended last.
  const int m = DataOffset();
  for (int i = 0; i < count; ++i) {
    PARAMETER* p = &cell.param[i];
    // Parameters that are not indexed registers emit no store. Their two-byte slots still count,
    // so parameter i stays at 2 * i past the start of the references.
    if (!rtu_records::IsIndexedRegister(*p)) continue;
    if (!emit_load_register_number(p)) return false;
    emit_store_data_word(m + rtu_records::kImageReferences + 2 * i);
  }
  return !EmitFailed() && CallRecordEntry(m, kEntryImage) &&
         PlaceRecord(rtu_records::ImageRequest(cell, subtype, count));
}

// The five generators from here on share one firmware entry and differ in the subtype (1 to 5) and
// in how many leading parameters are examined for indexed registers.
bool LadderHitachiCompiler::compile_capture_image(int row) { return ImageRequest(row, 1, 1, false); }
bool LadderHitachiCompiler::compile_config_image(int row) { return ImageRequest(row, 2, 4, false); }
bool LadderHitachiCompiler::compile_image_stats(int row) {
  return ImageRequest(row, 3, OutputCell(row).code == LadderFuncCode::ImageStats7 ? 7 : 6, false);
}
// For the receive and transmit forms the last parameter, the third and the second respectively,
// must be a local register.
bool LadderHitachiCompiler::compile_rx_image(int row) { return ImageRequest(row, 4, 3, true); }
bool LadderHitachiCompiler::compile_tx_image(int row) { return ImageRequest(row, 5, 2, true); }

// ---- register lists to and from another RTU ----

bool LadderHitachiCompiler::compile_data_transfer(int row) {
  FUNCTYPE& cell = OutputCell(row);
  rtu_records::RegisterList list;
  RecordBytes record;
  // Both the scan and the building of the record can refuse the cell by returning a message. They
  // run before the first instruction is emitted, so a refused cell leaves no partial request here.
  const char* refusal = rtu_records::ScanRegisterList(*this, cell, &list);
  if (!refusal) refusal = rtu_records::RegisterListRecord(cell, list, true, &record);
  if (refusal) {
    message_out(refusal);
    return false;
  }
  const int m = DataOffset();
  PARAMETER* target = &cell.param[0];
  // The target is a value, not a register reference: its low byte is written to the first byte of
  // the record when the request runs.
  if (!IsIntegerConstant(*target)) {
    if (!emit_load_value(target)) return false;
    emit_store_data_byte(m);
  }
  // Words named at run time: the RTU byte, then the address, one byte at a
  // time (descriptors of three bytes start at odd offsets).
  const int size = list.network ? 3 : 2;
  const int addressField = list.network ? 1 : 0;
  int at = m + 2;
  for (const rtu_records::ListedWord& entry : list.listed) {
    PARAMETER* p = entry.p;
    const bool formal = p->kind == kParamFormal;
    // The RTU byte needs a store when the parameter is formal or its RTU number is held in a
    // register. Both halves of a wide entry get the same number.
    if (list.network && (formal || (p->value & kIndirectRtu))) {
      if (!emit_load_module_number(p)) return false;
      emit_store_data_byte(at);
      if (entry.wide) emit_store_data_byte(at + size);
    }
    if (NamedAtRunTime(*p)) {
      if (!emit_load_register_number(p)) return false;
      // StoreDataWordBytes destroys R0L, so the register number is kept in R5 for the second half.
      if (entry.wide) Put({MovW(R0, R5)});
      if (!StoreDataWordBytes(at + addressField)) return false;
      if (entry.wide) {
        // The second descriptor of a 32-bit value names the next register.
        Put({MovW(R5, R0), IncW1(R0)});
        if (!StoreDataWordBytes(at + size + addressField)) return false;
      }
    }
    at += size * (entry.wide ? 2 : 1);
  }
  // The network form adds 8 to the base entry: a network receive calls offset 4 + 8 = 12, a
  // network transmit 0 + 8 = 8.
  const int entryPoint = (cell.code == LadderFuncCode::TxData ? kEntryTxList : kEntryRxList) +
                         (list.network ? kEntryNetworkList : 0);
  return CallRecordEntry(m, entryPoint) && PlaceRecord(record);
}

// ---- network images pushed to another RTU ----

bool LadderHitachiCompiler::compile_tx_images(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kTxUpdateFeature);
  const int m = DataOffset();
  PARAMETER* target = &cell.param[0];
  if (!IsIntegerConstant(*target)) {
    if (!emit_load_value(target)) return false;
    emit_store_data_byte(m);
  }
  // The words carry the registers' values of this scan.
  const std::vector<PARAMETER*> listed = rtu_records::ListedParameters(cell, 1, 32);
  // Constants are skipped but keep their place, so the third listed word goes to m + 6 whatever
  // kind the first two are.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (IsIntegerConstant(*listed[i])) continue;
    if (!emit_load_value(listed[i])) return false;
    emit_store_data_word(m + 2 + 2 * static_cast<int>(i));
  }
  return CallRecordEntry(m, kEntryTxNetworkImages) && PlaceRecord(rtu_records::TxImagesRecord(cell));
}

// ---- update requests ----

bool LadderHitachiCompiler::UpdateRequest(const std::vector<std::uint8_t>& record, int m, int entry) {
  return !EmitFailed() && CallRecordEntry(m, entry) && PlaceRecord(record);
}

bool LadderHitachiCompiler::compile_rx_update(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kUpdateRequestsFeature);
  const int m = DataOffset();
  // The RTU bytes start at m + 18. The eight addresses before them start at m + 1, an odd offset
  // when m is even, hence the byte-wise stores; parameter 5, at m + 11, is the one marked as a
  // count.
  if (!StoreRunTimeBytes(rtu_records::ListedParameters(cell, 8, 16), m + 18)) return false;
  for (int i = 0; i <= 7; ++i)
    if (!StoreRunTimeAddress(&cell.param[i], m + 1 + 2 * i, i == 5)) return false;
  return UpdateRequest(rtu_records::RxUpdateRecord(cell), m, kEntryUpdateRequests);
}

bool LadderHitachiCompiler::compile_rx_images(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kUpdateRequestsFeature);
  const int m = DataOffset();
  // The target in parameter 3 comes first in the record, at m + 1, so parameters 0 to 2 follow at
  // m + 3, m + 5 and m + 7 and the RTU bytes begin at m + 10.
  if (!StoreRunTimeBytes(rtu_records::ListedParameters(cell, 4, 16), m + 10)) return false;
  for (int i = 0; i <= 2; ++i)
    if (!StoreRunTimeAddress(&cell.param[i], m + 3 + 2 * i, false)) return false;
  PARAMETER* target = &cell.param[3];
  // A local register without an index needs no store, and neither does a constant. Other targets
  // have their register number computed at run time.
  const bool directLocal = target->kind == kParamRegister && !(target->value & kIndirectIndex);
  if (!IsIntegerConstant(*target) && !directLocal) {
    if (!emit_load_register_number(target) || !StoreDataWordBytes(m + 1)) return false;
  }
  return UpdateRequest(rtu_records::RxImagesRecord(cell), m, kEntryUpdateRequests);
}

bool LadderHitachiCompiler::compile_rx_update_single(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kUpdateRequestsFeature);
  const int m = DataOffset();
  // Five addresses from m + 1 to m + 9; the third, at m + 5, carries bit 15.
  for (int i = 0; i <= 4; ++i)
    if (!StoreRunTimeAddress(&cell.param[i], m + 1 + 2 * i, i == 2)) return false;
  return UpdateRequest(rtu_records::RxUpdateSingleRecord(cell), m, kEntryUpdateRequests);
}

bool LadderHitachiCompiler::compile_rx_log_period(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kUpdateRequestsFeature);
  const int m = DataOffset();
  // Parameters 2 to 4, at m + 5, m + 7 and m + 9, are stored with bit 15 set; the other four are
  // plain addresses.
  for (int i = 0; i <= 6; ++i)
    if (!StoreRunTimeAddress(&cell.param[i], m + 1 + 2 * i, i >= 2 && i <= 4)) return false;
  return UpdateRequest(rtu_records::RxLogPeriodRecord(cell), m, kEntryUpdateRequests);
}

bool LadderHitachiCompiler::compile_tx_update_logs(int row) {
  FUNCTYPE& cell = OutputCell(row);
  SetFeatureBits(kFeatureWordB, kTxUpdateFeature);
  const int m = DataOffset();
  for (int i = 1; i <= 3; ++i)
    if (!StoreRunTimeAddress(&cell.param[i], m + 1 + 2 * i, i == 3)) return false;
  // Unlike the target of a data transfer, a variable RTU is passed here as its register number,
  // not its value, in the word at m + 1.
  PARAMETER* rtu = &cell.param[0];
  if (!IsIntegerConstant(*rtu)) {
    if (!emit_load_register_number(rtu) || !StoreDataWordBytes(m + 1)) return false;
  }
  return UpdateRequest(rtu_records::TxUpdateLogsRecord(cell), m, kEntryUpdateRequests);
}

bool LadderHitachiCompiler::compile_pack_logs(int row) {
  // No field is stored at run time, so the record goes out as built at compile time.
  SetFeatureBits(kFeatureWordB, kUpdateRequestsFeature);
  return UpdateRequest(rtu_records::PackLogsRecord(OutputCell(row)), DataOffset(), kEntryPackLogs);
}

// ---- event log ----

bool LadderHitachiCompiler::compile_event_log(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* logged = &cell.param[0];
  rtu_records::LoggedVariable variable;
  if (!rtu_records::DescribeLoggedVariable(*logged, &variable)) {
    message_out("  Event Log Error: parameter type not allowed");
    return false;
  }
  const int m = DataOffset();
  const int value = logged->value;
  // A formal parameter is known only when the block is called, so its address (m), type or bit (m
  // + 3) and RTU (m + 6) are filled in by the generated code.
  if (logged->kind == kParamFormal) {
    if (!emit_load_register_number(logged)) return false;
    emit_store_data_word(m);
    // type_check works on a copy because it may alter the parameter it is given, and the original
    // is still needed for the loads below.
    PARAMETER work = *logged;
    switch (type_check(&work, kTypeInteger)) {
      case kTypeBit:
        // The bit number + 1: R0 counts the shifts until the mask's bit falls out.
        if (!emit_bit_mask(logged)) return false;
        // For bit 3 the mask is 0x0008: three shifts leave carry clear, the fourth sets it, and R0
        // ends at 4. The branch goes back 6 bytes over three two-byte instructions, to the
        // increment. The mask must not be zero, or carry would never be set.
        Put({MovW(R0, R1), XorW(R0, R0), IncW1(R0), ShlrW(R1), Bcc(kCc, -6)});
        break;
      case kTypeFloat: Put({MovBImm(0x11, R0L)}); break;
      case kTypeLong: Put({MovBImm(0x12, R0L)}); break;
      default: Put({MovBImm(0, R0L)}); break;
    }
    emit_store_data_byte(m + 3);
    if (!emit_load_module_number(logged)) return false;
    emit_store_data_byte(m + 6);
  }
  const bool bitFromRegister = (value & kIndirectBit) != 0;
  // A bit number held in a register changes the whole address below 0x0800. From 0x0800 up it
  // changes just the bit byte at m + 3, which the next step stores.
  if ((value & kIndirectIndex) || (bitFromRegister && variable.address < 0x0800)) {
    if (!emit_load_register_number(logged)) return false;
    emit_store_data_word(m);
  }
  if (bitFromRegister && variable.address >= 0x0800) {
    if (!emit_load_bit_index(logged)) return false;
    emit_store_data_byte(m + 3);
  }
  if (value & kIndirectRtu) {
    if (!emit_load_module_number(logged)) return false;
    emit_store_data_byte(m + 6);
  }
  PARAMETER* userType = &cell.param[1];
  PARAMETER* priority = &cell.param[2];
  const bool filtersAtRunTime = !IsIntegerConstant(*userType) || !IsIntegerConstant(*priority);
  // One variable filter is enough to compute both at run time. Priority 3 and user type 5 give 3 x
  // 32 + 5 = 101. The shifts by 2, 2 and 1 make the factor 32, and R5 holds that part while the
  // user type is loaded.
  if (filtersAtRunTime) {
    // (priority AND 7) x 32 + (user type AND 1F) at run time.
    if (!emit_load_value(priority)) return false;
    Put({AndBImm(7, R0L), ShllW2(R0), ShllW2(R0), ShllW(R0), MovW(R0, R5)});
    if (!emit_load_value(userType)) return false;
    Put({AndBImm(0x1F, R0L), AddW(R5, R0)});
    emit_store_data_byte(m + 5);
  }
  // Filters computed at run time fill byte 5 only: byte 4 stays zero, not
  // the high byte of register numbers.
  const int filters = filtersAtRunTime ? 0 : (priority->value << 5) + userType->value;
  RecordBytes record = rtu_records::EventLogRecord(variable, filters);
  record.push_back(0);
  return !EmitFailed() && CallRecordEntry(m, kEntryEventLog) && PlaceRecord(record);
}
