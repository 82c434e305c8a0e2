#pragma once
// Request records that compiled code hands to the RTU firmware and that both
// targets lay out the same way: image capture requests, register lists sent
// to or read from other RTUs, update requests, network images, the pack-log
// periods and the event-log entry. Fields are big-endian. Each builder gives
// the record as its fields make it; a target adds its own padding and the
// code that fills the fields known only at run time.
#include <cstdint>
#include <vector>

#include "ladder/LadderRecords.h"

class TypeCheck;

namespace rtu_records {

using Bytes = std::vector<std::uint8_t>;

// The image request: 0x28, `subtype`, then one reference per parameter of the
// first `count`: a local register is 0x1000 plus its number, anything else
// (a constant) its own value. An indexed register's reference is zero here:
// the code stores its ID before the call.
Bytes ImageRequest(const FUNCTYPE& cell, int subtype, int count);
inline constexpr int kImageReferences = 2;  // the first reference's offset

// The parameters from `first` on that are not empty, at most `limit`, in order.
std::vector<const PARAMETER*> ListedParameters(const FUNCTYPE& cell, int first, int limit);
std::vector<PARAMETER*> ListedParameters(FUNCTYPE& cell, int first, int limit);

// Update requests of another RTU's data (record types 0 to 4) and the
// network images pushed to another RTU.
Bytes RxUpdateRecord(const FUNCTYPE& cell);          // 0x00; the RTU list from parameter 8
Bytes RxImagesRecord(const FUNCTYPE& cell);          // 0x01; the RTU list from parameter 4
Bytes RxUpdateSingleRecord(const FUNCTYPE& cell);    // 0x02
Bytes RxLogPeriodRecord(const FUNCTYPE& cell);       // 0x03
Bytes TxUpdateLogsRecord(const FUNCTYPE& cell);      // 0x04
Bytes TxImagesRecord(const FUNCTYPE& cell);          // destination, count, the values
// 0x06, then the retention period of each priority 0 to 7.
Bytes PackLogsRecord(const FUNCTYPE& cell);

// Where a logged variable lives, as the firmware's event log names it.
struct LoggedVariable {
  int address = 0;  // the RTU's register address
  int type = 0;     // 0 word, bit number + 1, 0x11 float, 0x12 long
  int rtu = 0;      // another RTU's number, or 0
};
// False for a kind the event log cannot name.
bool DescribeLoggedVariable(const PARAMETER& p, LoggedVariable* out);
// Address, 0, type, filters (priority x 32 + user type), RTU: 7 bytes.
Bytes EventLogRecord(const LoggedVariable& variable, int filters);

// A register list for another RTU: the parameters from the second on up to
// the first empty one; a float or long takes two words. The network form
// (any register of another RTU or formal parameter listed) adds the RTU
// number in front of each word's address.
struct ListedWord {
  PARAMETER* p = nullptr;
  bool wide = false;
};
struct RegisterList {
  std::vector<ListedWord> listed;
  int words = 0;
  bool network = false;
};
inline constexpr int kRegisterListParams = 32;
inline constexpr int kRegisterListWords = 32;
inline constexpr int kNetworkRegisterListWords = 25;
// Types the list; nullptr, or the refusal text (a bit parameter, too many words).
const char* ScanRegisterList(TypeCheck& types, FUNCTYPE& cell, RegisterList* list);
// The record: the destination's low byte, the word count, the words. A
// formal parameter's words are zero when `formalsFilledAtRunTime`, refused
// otherwise; nullptr, or the refusal text.
const char* RegisterListRecord(const FUNCTYPE& cell, const RegisterList& list, bool formalsFilledAtRunTime,
                               Bytes* record);

// A constant's value may have any bit set: bit 15 marks an indexed register
// only in a register's value.
inline bool IsConstant(const PARAMETER& p) {
  return p.kind == kParamIntConst || p.kind == kParamIntConst2 || p.kind == kParamFloatConst ||
         p.kind == kParamLongConst;
}
// A register whose number an index register holds at run time.
inline bool IsIndexedRegister(const PARAMETER& p) { return !IsConstant(p) && (p.value & kIndirectIndex); }
// A runtime-named operand: a formal parameter or an indexed register.
inline bool NamedAtRunTime(const PARAMETER& p) { return p.kind == kParamFormal || IsIndexedRegister(p); }
// The signed offset of an indexed register word or bit ("#R[R6+1]"): its
// sub2 holds k for +k and k + 128 for -k.
inline int IndexOffset(const PARAMETER& p) { return p.sub2 >= 128 ? -(p.sub2 - 128) : p.sub2; }

}  // namespace rtu_records
