/*
 * Builds the byte records for RTU communication and event logging from a cell's parameters. Small
 * helpers turn a parameter into a 16-bit field, with local registers given as 0x1000 plus their
 * number, and PutBE stores it high byte first. Register lists take two steps: ScanRegisterList
 * checks and sizes the operands, then RegisterListRecord writes the bytes from that result.
 */
#include "compiler/RtuRecords.h"

#include "ladder/TypeCheck.h"

namespace rtu_records {
namespace {

std::uint8_t High(int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }
std::uint8_t Low(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
// 0x1234 is stored as 0x12, 0x34; bits above the low 16 are dropped.
void PutBE(Bytes& record, int value) { record.insert(record.end(), {High(value), Low(value)}); }

bool IsLocal(const PARAMETER& p) { return p.kind == kParamRegister; }
int LocalId(const PARAMETER& p) { return 0x1000 + p.value; }

// The reference forms of the update requests.
int Address(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : p.value; }
// A constant is reduced to 0 or 1, while a local register is passed by reference.
int Mask(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : (p.value != 0 ? 1 : 0); }
int Flag(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : 0; }
int Status(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : 1; }
// A count given in a local register has bit 15 set too.
int Count(const PARAMETER& p) { return IsLocal(p) ? 0x9000 + p.value : p.value; }
// A constant filter puts sub2 above the low six bits: sub2 2 and value 5 give 133. With sub2 zero
// the field is 0, whatever the value.
int Filter(const PARAMETER& p) { return IsLocal(p) ? LocalId(p) : p.sub2 != 0 ? (p.sub2 << 6) + p.value : 0; }

// One type byte and two bytes per field, so the eight fields of RxUpdateRecord make 17 bytes
// before its RTU list.
Bytes Fields(std::uint8_t type, std::initializer_list<int> fields) {
  Bytes record = {type};
  for (int field : fields) PutBE(record, field);
  return record;
}

// Writes a count byte and then one byte per RTU, at most 16.
void AppendRtuList(Bytes& record, const FUNCTYPE& cell, int first) {
  const std::vector<const PARAMETER*> rtus = ListedParameters(cell, first, 16);
  record.push_back(Low(static_cast<int>(rtus.size())));
  for (const PARAMETER* rtu : rtus) record.push_back(Low(rtu->value));
}

bool IsNetworkKind(int kind) {
  // A formal counts as a network kind, so one in a list gives every word of that list an RTU byte.
  return kind == kParamNetAnalog || kind == kParamNetDigitalWord || kind == kParamNetRegister ||
         kind == kParamFormal || kind == kParamNetFloatRegister || kind == kParamNetLongRegister;
}

// A listed operand's register address at compile time and the RTU it lives
// in; false for a kind a register list cannot name.
bool ListEntry(const PARAMETER& p, int* id, int* rtu) {
  // Network kinds set the RTU and fall through to share the address form of the local kinds.
  // Analog index 3 with sub1 2 gives 50.
  const int v = p.value & kIndexMask;
  *rtu = 0;
  switch (p.kind) {
    case kParamNetAnalog: *rtu = p.sub2; [[fallthrough]];
    case kParamAnalogIn: case kParamAnalogOut: *id = v * 16 + p.sub1; return true;
    case kParamNetDigitalWord: *rtu = p.sub2; [[fallthrough]];
    case kParamDigitalInWord: case kParamDigitalOutWord: *id = 0x0800 + (v & 0xFF); return true;
    case kParamNetRegister: case kParamNetFloatRegister: case kParamNetLongRegister: *rtu = p.sub2; [[fallthrough]];
    case kParamRegister: case kParamFloatRegister: case kParamLongRegister: *id = 0x1000 + v; return true;
    default: return false;
  }
}

// #YSYS.SCAN1 and #YSYS.WARMST, bits 7 and 0 of #YDIAG, are logged under
// registers of their own, as the event log viewer names them.
constexpr int kDiagnostics = 7;
int SystemBitAddress(const PARAMETER& p) {
  // With the indirect bit set, value is no fixed location, so the bit keeps the general address,
  // 0x2407.
  const bool fixedDiagnosticBit = p.sub2 == kDiagnostics && !(p.value & kIndirectBit);
  if (fixedDiagnosticBit && p.sub1 == 7) return 0x2443;
  if (fixedDiagnosticBit && p.sub1 == 0) return 0x2444;
  return 0x2400 + p.sub2;
}

}  // namespace

// The caller must keep count within the cell's parameter slots; it is not checked here.
Bytes ImageRequest(const FUNCTYPE& cell, int subtype, int count) {
  Bytes record = {0x28, Low(subtype)};
  for (int i = 0; i < count; ++i) {
    const PARAMETER& p = cell.param[i];
    const int value = p.value & 0xFFFF;
    // The indexed test comes first, so such a register is sent as 0 and not as a local register's
    // address.
    PutBE(record, IsIndexedRegister(p) ? 0 : IsLocal(p) ? (0x1000 + value) & 0xFFFF : value);
  }
  return record;
}

std::vector<PARAMETER*> ListedParameters(FUNCTYPE& cell, int first, int limit) {
  std::vector<PARAMETER*> out;
  // Empty slots are skipped and do not end the list. The pointers lead into the cell, which must
  // outlive them.
  for (int i = first; i < kParamSlots && static_cast<int>(out.size()) < limit; ++i)
    if (cell.param[i].kind != kParamNone) out.push_back(&cell.param[i]);
  return out;
}

std::vector<const PARAMETER*> ListedParameters(const FUNCTYPE& cell, int first, int limit) {
  // The cast selects the other overload, as a plain call would come back here; nothing is written
  // through it.
  const std::vector<PARAMETER*> listed = ListedParameters(const_cast<FUNCTYPE&>(cell), first, limit);
  return {listed.begin(), listed.end()};
}

Bytes RxUpdateRecord(const FUNCTYPE& cell) {
  const PARAMETER* p = cell.param;
  Bytes record = Fields(0x00, {Mask(p[0]), Mask(p[1]), Mask(p[2]), Flag(p[3]), Flag(p[4]), Count(p[5]),
                               Filter(p[6]), Filter(p[7])});
  AppendRtuList(record, cell, 8);
  return record;
}

Bytes RxImagesRecord(const FUNCTYPE& cell) {
  const PARAMETER* p = cell.param;
  // The address in parameter 3 goes ahead of parameters 0 to 2, so the record's order is not the
  // cell's.
  Bytes record = Fields(0x01, {Address(p[3]), Mask(p[0]), Flag(p[1]), Flag(p[2])});
  AppendRtuList(record, cell, 4);
  return record;
}

Bytes RxUpdateSingleRecord(const FUNCTYPE& cell) {
  const PARAMETER* p = cell.param;
  return Fields(0x02, {Address(p[0]), Status(p[1]), Count(p[2]), Filter(p[3]), Filter(p[4])});
}

Bytes RxLogPeriodRecord(const FUNCTYPE& cell) {
  const PARAMETER* p = cell.param;
  return Fields(0x03, {Address(p[0]), Status(p[1]), Count(p[2]), Count(p[3]), Count(p[4]), Filter(p[5]),
                       Filter(p[6])});
}

Bytes TxUpdateLogsRecord(const FUNCTYPE& cell) {
  const PARAMETER* p = cell.param;
  // Parameters 1 and 2 get the local register form whatever their kind.
  return Fields(0x04, {Address(p[0]), LocalId(p[1]), LocalId(p[2]), Count(p[3])});
}

Bytes TxImagesRecord(const FUNCTYPE& cell) {
  const std::vector<const PARAMETER*> listed = ListedParameters(cell, 1, 32);
  // Unlike its neighbours this record has no fixed type byte: it opens with parameter 0's low
  // byte, then the count.
  Bytes record = {Low(cell.param[0].value), Low(static_cast<int>(listed.size()))};
  for (const PARAMETER* p : listed) PutBE(record, p->value);
  return record;
}

Bytes PackLogsRecord(const FUNCTYPE& cell) {
  Bytes record = {0x06};
  for (int i = 0; i < 8; ++i) PutBE(record, cell.param[i].value);
  return record;
}

// Finds the address, type and RTU to log. Type 0 is a whole word, a bit is its number plus one so
// that bit 0 differs from a word, 0x11 is a float and 0x12 a long. For other kinds the answer is
// false and out is unchanged.
bool DescribeLoggedVariable(const PARAMETER& p, LoggedVariable* out) {
  // Twelve bits keep each index in its own range: the highest register is 0x1FFF, just below the
  // timers at 0x2000.
  const int v = p.value & 0x0FFF;
  const int bit = p.sub1 + 1;
  // Link registers from 8 up lie in a second block at 0x3800. With v 2, sub2 3 gives 0x3013 and
  // sub2 9 gives 0x3811.
  const int link = p.sub2 < 8 ? 0x3000 + v * 8 + p.sub2 : 0x37F8 + v * 8 + p.sub2;
  switch (p.kind) {
    case kParamAnalogIn: case kParamAnalogOut: *out = {v * 16 + p.sub1, 0, 0}; return true;
    case kParamDigitalInWord: case kParamDigitalOutWord: *out = {0x0800 + v, 0, 0}; return true;
    case kParamDigitalInBit: case kParamDigitalOutBit: *out = {0x0800 + v, bit, 0}; return true;
    case kParamRegister: *out = {0x1000 + v, 0, 0}; return true;
    case kParamRegisterBit: *out = {0x1000 + v, bit, 0}; return true;
    case kParamFloatRegister: *out = {0x1000 + v, 0x11, 0}; return true;
    case kParamLongRegister: *out = {0x1000 + v, 0x12, 0}; return true;
    case kParamTimer: *out = {0x2000 + v, 0, 0}; return true;
    case kParamModuleInfo: *out = {0x2100 + v, 0, 0}; return true;
    case kParamReserved21: *out = {0x2100 + v, bit, 0}; return true;  // module information bit
    case kParamSystemRegister: *out = {0x2400 + p.sub2, 0, 0}; return true;
    case kParamSystemRegisterBit: *out = {SystemBitAddress(p), bit, 0}; return true;
    case kParamPortRegister: *out = {0x2800 + v * 32 + p.sub2, 0, 0}; return true;
    case kParamPortStatusBit: *out = {0x2800 + v * 32 + p.sub2, bit, 0}; return true;
    case kParamLinkRegister: *out = {link, 0, 0}; return true;
    case kParamLinkRegisterBit: *out = {link, bit, 0}; return true;
    case kParamNetAnalog: *out = {v * 16 + p.sub1, 0, p.sub2}; return true;
    case kParamNetDigitalWord: *out = {0x0800 + v, 0, p.sub2}; return true;
    case kParamNetDigitalBit: *out = {0x0800 + v, bit, p.sub2}; return true;
    case kParamNetRegister: *out = {0x1000 + v, 0, p.sub2}; return true;
    case kParamNetRegisterBit: *out = {0x1000 + v, bit, p.sub2}; return true;
    case kParamNetFloatRegister: *out = {0x1000 + v, 0x11, p.sub2}; return true;
    case kParamNetLongRegister: *out = {0x1000 + v, 0x12, p.sub2}; return true;
    case kParamFormal: *out = {p.value, 0, 0}; return true;
    default: return false;
  }
}

Bytes EventLogRecord(const LoggedVariable& variable, int filters) {
  return {High(variable.address), Low(variable.address), 0,           Low(variable.type),
          High(filters),          Low(filters),          Low(variable.rtu)};
}

const char* ScanRegisterList(TypeCheck& types, FUNCTYPE& cell, RegisterList* list) {
  // Looks at all list parameters, even those after an empty one, before the list is reset.
  for (int i = 1; i <= kRegisterListParams; ++i)
    if (types.type_check(&cell.param[i], kTypeInteger) == kTypeBit)
      return "  Tx/Rx Data Function: Bit parameter type not allowed";
  *list = {};
  // Unlike ListedParameters, this list ends at the first empty parameter.
  for (int i = 1; i <= kRegisterListParams && cell.param[i].kind != kParamNone; ++i) {
    PARAMETER* p = &cell.param[i];
    if (IsNetworkKind(p->kind)) list->network = true;
    // Types ordered above integer take two words; this relies on the order of the type constants.
    const bool wide = types.type_check(p, kTypeInteger) > kTypeInteger;
    list->words += wide ? 2 : 1;
    list->listed.push_back({p, wide});
  }
  // Tested after the scan, since a network operand late in the list lowers the limit for all
  // words.
  if (list->words > kRegisterListWords || (list->network && list->words > kNetworkRegisterListWords))
    return "  Tx/Rx Data Function: too many parameters";
  return nullptr;
}

const char* RegisterListRecord(const FUNCTYPE& cell, const RegisterList& list, bool formalsFilledAtRunTime,
                               Bytes* record) {
  *record = {Low(cell.param[0].value), Low(list.words)};
  for (const ListedWord& entry : list.listed) {
    int id = 0, rtu = 0;
    // Such a formal has no address yet, so zeros hold its place and its words still match the
    // count in the header.
    const bool zero = formalsFilledAtRunTime && entry.p->kind == kParamFormal;
    if (!zero && !ListEntry(*entry.p, &id, &rtu)) return "  Tx/Rx Data Function: parameter type not allowed";
    // A wide operand names two consecutive addresses: float register 10 gives 0x100A and 0x100B,
    // each after its own RTU byte in a network list.
    for (int k = 0; k < (entry.wide ? 2 : 1); ++k) {
      if (list.network) record->push_back(Low(rtu));
      PutBE(*record, zero ? 0 : id + k);
    }
  }
  return nullptr;
}

}  // namespace rtu_records
