/*
 * Turns a ladder cell that talks to a device into the bytes of its request record, and passes the
 * request's firmware and feature demands to the compiler. DescribeDeviceRequest finds the cell's
 * code in kForms and gives that row's function a Builder on the caller's record. Fields are only
 * appended, so the order of the calls is the layout of the record. Operands known only at run time
 * go in as zeros, with a note of their offset. GateDeviceRequest reads the gates of the same row,
 * so one table decides both what is written and what it demands.
 */
#include "compiler/DeviceRequests.h"

#include <cstring>
#include <string_view>

#include "compiler/LadderCompilerBase.h"
#include "compiler/RtuRecords.h"
#include "ladder/ElementCodes.h"
#include "ladder/ParameterText.h"

namespace {

using E = LadderFuncCode;
using Value = RunTimeField::Value;
using Form = RunTimeField::Form;

// Added to a local register's number to form its ID: register 5 becomes 0x1005.
constexpr int kLocalBase = 0x1000;
constexpr int kAsciiTextLimit = 31;
constexpr int kSnpxNameLimit = 8;
constexpr int kMac800Cards = 10;

bool IsLocal(const PARAMETER& p) { return p.kind == kParamRegister; }
bool IsEmpty(const PARAMETER& p) { return p.kind == kParamNone; }
int Value16(const PARAMETER& p) { return p.value & 0xFFFF; }
// The register ID of a local register, the value of anything else.
int A(const PARAMETER& p) { return IsLocal(p) ? (kLocalBase + p.value) & 0xFFFF : Value16(p); }
// The register ID, whatever the kind (the field takes a local register).
int L(const PARAMETER& p) { return (kLocalBase + p.value) & 0xFFFF; }
// Register 0 still gives 0x1000, so a 0 here stands for an operand that is not a local register.
int LocalOrZero(const PARAMETER& p) { return IsLocal(p) ? L(p) : 0; }
// A 32-bit constant's number; the value of anything else.
std::int32_t Number32(const PARAMETER& p) { return p.kind == kParamLongConst ? p.LongConstant() : p.value; }

// The cell's name text, never past its field.
std::string_view NameText(const FUNCTYPE& cell) { return {cell.name, strnlen(cell.name, sizeof cell.name)}; }

// A record under construction, field by field.
class Builder {
 public:
  explicit Builder(DeviceRecord& record) : r(record) {}

  // The offset the next byte will get. RunTime relies on it to note where a field lies.
  int At() const { return static_cast<int>(r.bytes.size()); }
  // Keeps the low 8 bits, so -1 goes as FF and 256 as 00. The wider writers build on this and cut
  // their values in the same way.
  void Byte(int v) { r.bytes.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
  void BE(int v) { Byte(v >> 8), Byte(v); }
  void LE(int v) { Byte(v), Byte(v >> 8); }
  void Zeros(int n) { r.bytes.insert(r.bytes.end(), static_cast<std::size_t>(n), 0); }
  // Adds neither a length nor a closing zero; callers write whichever their record needs.
  void Text(std::string_view text) { r.bytes.insert(r.bytes.end(), text.begin(), text.end()); }

  // Items: a 1-byte literal, a 2-byte literal (a word, low byte first), a
  // register reference.
  void B(int v) { Byte(1), Byte(v); }
  // The first byte of an item tells its form: a literal starts with its length, a register
  // reference with 0. W(0x1080) gives 02 80 10, while R(0x1080, 0xCB) gives 00 10 80 CB. The word
  // inside a literal is low byte first, but the ID in a reference is high byte first.
  void W(int v) { Byte(2), LE(v); }
  void R(int id, int count) { Byte(0), BE(id), Byte(count); }
  // One register, or a word literal of anything else; the byte form.
  void V(const PARAMETER& p) { IsLocal(p) ? R(L(p), 2) : W(p.value); }
  // Differs from V in both branches: the reference has a count of 1 and the literal is a single
  // byte.
  void V1(const PARAMETER& p) { IsLocal(p) ? R(L(p), 1) : B(p.value); }

  // A field stored at run time from here on: zeros until then.
  void RunTime(int param, Value value, Form form) {
    // The entry must be pushed before the zeros are added, because At() has to give the first byte
    // of the field. The zeros keep the later fields at their final offsets.
    r.runTime.push_back({param, At(), value, form});
    Zeros(form == Form::Byte ? 1 : form == Form::Long24LE ? 3 : 2);
  }
  // A word high byte first: an integer constant's value, nothing for an
  // empty field (the request does not use it), any other operand at run time.
  void WordOrRunTime(const FUNCTYPE& cell, int param) {
    const PARAMETER& p = cell.param[param];
    if (p.kind == kParamIntConst || IsEmpty(p))
      BE(p.value);
    else
      RunTime(param, Value::Operand, Form::WordBE);
  }
  // A byte: an integer constant's value (0 for an empty field), any other
  // operand at run time.
  void ByteOrRunTime(const FUNCTYPE& cell, int param) {
    const PARAMETER& p = cell.param[param];
    if (p.kind == kParamIntConst || IsEmpty(p))
      Byte(p.value);
    else
      RunTime(param, Value::Operand, Form::Byte);
  }

  // Request type, device (parameter 0) and item count.
  void ItemListHead(int type, const FUNCTYPE& cell, int count) {
    // The count must match the items the caller appends next. A device held in local register 5
    // goes as 10 05, a constant device 5 as 00 05.
    Byte(type);
    BE(A(cell.param[0]));
    Byte(count);
  }

  // Returns false so that a form function can refuse in one statement. The text left in the record
  // tells a refused cell from a code that has no form, which also ends in false.
  bool Refuse(std::string why) {
    r.refusal = std::move(why);
    return false;
  }
  void Service(int service) { r.service = service; }

 private:
  DeviceRecord& r;
};

// The transmit code of a receive/transmit pair.
bool Is(const FUNCTYPE& cell, E code) { return cell.code == code; }

// The message of an ASCII request: a name text whose first line names a
// local register sends that register's text (a reference whose count byte
// is `registerCount`); any other text is sent as it stands, cut to what a
// literal holds, with its terminating zero.
bool MessageNamesRegister(const FUNCTYPE& cell, PARAMETER* reg) {
  // Without a line end, find gives npos and substr keeps the whole name. The register is in `reg`
  // only when the result is true.
  const std::string_view name = NameText(cell);
  return GetParameter(reg, name.substr(0, name.find('\n')), 0, nullptr) && IsLocal(*reg);
}
void AsciiMessage(Builder& b, const FUNCTYPE& cell, int registerCount) {
  PARAMETER reg{};
  if (MessageNamesRegister(cell, &reg)) {
    b.R(L(reg), registerCount);
    return;
  }
  // The length byte counts the closing zero too: a 40-character text is cut to 31 and announced as
  // 32.
  std::string_view text = NameText(cell);
  if (text.size() > kAsciiTextLimit) text = text.substr(0, kAsciiTextLimit);
  b.Byte(static_cast<int>(text.size()) + 1);
  b.Text(text);
  b.Byte(0);
}

// The two bytes that name an RTU point: analogue, digital word or bit,
// local register or bit; zeros for another kind.
void RtuPoint(Builder& b, const PARAMETER& p) {
  // An analogue point packs 12 bits of its value and sub1 into two bytes: value 0x123 with sub1 5
  // gives 12 35. Register 0x234 gives 12 34, the same bytes as its ID 0x1234. A bit point yields
  // only its word here; Modbus sends the bit number in a byte of its own.
  const int v = Value16(p);
  switch (p.kind) {
    case kParamAnalogIn: case kParamAnalogOut: b.Byte(v >> 4), b.Byte(((v & 0x0F) << 4) + p.sub1); break;
    case kParamDigitalInWord: case kParamDigitalOutWord: case kParamDigitalInBit: case kParamDigitalOutBit:
      b.Byte(0x08), b.Byte(v);
      break;
    case kParamRegister: case kParamRegisterBit: b.Byte((v >> 8) + 0x10), b.Byte(v); break;
    default: b.Zeros(2); break;
  }
}

// ---- the members of the data segment ----

bool Ascii(Builder& b, const FUNCTYPE& cell, RecordTarget target) {
  // Both targets get the same values in the same order, but the H8S record is a plain row of
  // fields while the x86 one is a list of five items. Parameter 2 counts only for a transmit and
  // goes as 0 otherwise.
  const bool transmit = Is(cell, E::TxAscii);
  const PARAMETER* p = cell.param;
  if (target == RecordTarget::H8s) {
    b.Byte(0x2B);
    b.BE(A(p[0]));
    b.BE(transmit ? L(p[2]) : 0);
    b.BE(L(p[3]));
    b.BE(A(p[1]));
    AsciiMessage(b, cell, 0x20);
    return true;
  }
  b.ItemListHead(0x2B, cell, 5);
  b.B(transmit ? 1 : 0);
  b.W(transmit ? L(p[2]) : 0);
  b.W(L(p[3]));
  b.V(p[1]);
  AsciiMessage(b, cell, 0xC9);
  return true;
}

bool Dnp3(Builder& b, const FUNCTYPE& cell, RecordTarget target) {
  const bool transmit = Is(cell, E::TxDnp3);
  const PARAMETER* p = cell.param;
  b.Byte(0x26);
  // The kForms table sends three codes here, so 0 can only mean ErDnp3.
  b.Byte(Is(cell, E::RxDnp3) ? 1 : transmit ? 2 : 0);
  b.WordOrRunTime(cell, 0);
  b.Byte(transmit ? p[2].sub1 : p[2].value);
  b.BE(IsEmpty(p[1]) ? 0 : L(p[1]));
  if (!transmit) {
    // The shorter record ends here. For a local register the x86 form carries the ID, the H8S form
    // the bare number: register 5 goes as 0x1005 or as 5.
    b.BE(target == RecordTarget::X86 ? A(p[3]) : Value16(p[3]));
    return true;
  }
  // Object start and count are empty for the requests that take none
  // (time, freeze): they go as 0.
  b.WordOrRunTime(cell, 3);
  b.WordOrRunTime(cell, 4);
  b.BE(p[5].value);
  b.BE(p[6].value);
  return true;
}

bool Modbus(Builder& b, const FUNCTYPE& cell, RecordTarget target) {
  const bool transmit = Is(cell, E::TxModbus);
  const PARAMETER* p = cell.param;
  // A long constant in parameter 2 is split at 100000, since it may not fit the 16-bit field. For
  // 400123 the word carries 123 and the leading 4 travels apart: H8S adds it to 20 in the first
  // byte, giving 24 for both directions, while x86 marks the wide form with 3 or 4 there and
  // appends the 4 as a last byte.
  const bool wide = p[2].kind == kParamLongConst;
  const std::int32_t k = Number32(p[2]);
  b.Service(kModbusService);
  if (target == RecordTarget::H8s)
    b.Byte(wide ? 20 + k / 100000 : transmit ? 1 : 2);
  else
    b.Byte((transmit ? 1 : 2) + (wide ? 2 : 0));
  // Parameters 0 and 3 may be variable operands; they are then filled in at run time, one byte
  // each.
  b.ByteOrRunTime(cell, 0);
  if (transmit) {
    RtuPoint(b, p[1]);
  } else if (wide) {
    // A long constant is negated here. Division and remainder round toward zero, so the bytes are
    // not those BE would write: 300 becomes -300, which gives -1 and -44, stored as FF D4, where
    // BE would store FE D4.
    const std::int32_t x = p[1].kind == kParamLongConst ? -p[1].LongConstant() : p[1].value;
    b.Byte(x / 256), b.Byte(x % 256);
  } else {
    b.BE(p[1].value);
  }
  const int kind = p[1].kind;
  const bool bit = kind == kParamDigitalInBit || kind == kParamDigitalOutBit || kind == kParamRegisterBit;
  // A transmitted bit goes as its sub1 plus one, so sub1 3 is sent as 4; every other case sends 1.
  b.Byte(transmit && bit ? p[1].sub1 + 1 : 1);
  b.BE(wide ? k % 100000 : p[2].value);
  b.ByteOrRunTime(cell, 3);
  if (wide && target == RecordTarget::X86) b.Byte(k / 100000);
  return true;
}

bool UserComms(Builder& b, const FUNCTYPE& cell, RecordTarget target) {
  const bool transmit = Is(cell, E::TxUser);
  const PARAMETER* p = cell.param;
  const bool x86 = target == RecordTarget::X86;
  // The mode of the data items: the x86 firmware reads bit 0 of parameter
  // 4, the H8S firmware any value but 0.
  const bool mode = x86 ? (p[4].value & 1) != 0 : p[4].value != 0;
  const auto data = [&](const PARAMETER& q) { IsLocal(q) ? b.R(L(q), mode ? 0xCC : 2) : b.W(q.value); };
  b.Byte(0x39);
  b.BE(x86 ? A(p[0]) : Value16(p[0]));
  // Must equal the items that follow: six for both directions and two more for a transmit.
  b.Byte(transmit ? 8 : 6);
  b.B(transmit ? 1 : 0);
  // An indexed register has no fixed ID yet. The length byte 2 is written by hand, followed by a
  // run-time word low byte first, so the item has the same shape as W would give it.
  if (rtu_records::IsIndexedRegister(p[1]))
    b.Byte(2), b.RunTime(1, Value::RegisterId, Form::WordLE);
  else
    b.W(L(p[1]));
  data(p[2]);
  // Beside the data items the record also names the registers behind parameters 2 and 3, or 0 when
  // they are not local registers.
  b.W(LocalOrZero(p[2]));
  b.W(LocalOrZero(p[3]));
  b.B(x86 ? p[4].value : mode ? 1 : 0);
  if (!transmit) return true;
  data(p[6]);
  // A register reference built by hand, because R cannot leave its ID to run time. That ID is high
  // byte first, hence WordBE here but WordLE in the literal above.
  b.Byte(0);
  if (rtu_records::IsIndexedRegister(p[5]))
    b.RunTime(5, Value::RegisterId, Form::WordBE);
  else
    b.BE(L(p[5]));
  b.Byte(x86 ? (mode ? 0xCB : 0xCA) : (mode ? 0xCC : 0xCA));
  return true;
}

bool RxInline(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.Byte(0x11), b.Byte(cell.param[0].value), b.Byte(cell.param[1].sub1);
  return true;
}

bool AllenBradley(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  // A transmit is marked twice: by the second byte and by 1 added to the word from parameter 1.
  // The name has a variable length, so the last byte can only be found by way of its closing zero.
  const bool transmit = Is(cell, E::TxAllenBradley);
  const PARAMETER* p = cell.param;
  b.Byte(0x15), b.Byte(transmit ? 1 : 0), b.Byte(p[0].value), b.Byte(p[0].sub2);
  b.BE(p[1].value + (transmit ? 1 : 0));
  b.Text(NameText(cell)), b.Byte(0);
  b.Byte(p[0].sub1);
  return true;
}

bool Mtran(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  // The device is parameter 1 here, so ItemListHead, which takes parameter 0, does not fit and the
  // head is written out. The 3 added for a transmit applies only to a constant parameter 2; a
  // local register goes as a plain reference.
  const bool transmit = Is(cell, E::TxMtran);
  const PARAMETER* p = cell.param;
  b.Byte(0x1F), b.BE(A(p[1])), b.Byte(3);
  b.V1(p[0]);
  IsLocal(p[2]) ? b.R(L(p[2]), 1) : b.B(p[2].value + (transmit ? 3 : 0));
  b.R(L(p[3]), 0x28);
  return true;
}

bool Rdl(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  b.ItemListHead(0x27, cell, 5);
  b.B(p[1].value), b.V1(p[2]), b.V1(p[3]), b.V(p[4]), b.V(p[5]);
  return true;
}

bool Gps(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  b.Byte(0x31), b.BE(A(p[0])), b.Byte(p[1].value);
  // Six words, each either a register ID or a plain value, with no item count before them.
  for (int i = 2; i <= 7; ++i) b.BE(A(p[i]));
  return true;
}

bool BclArc(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x34, cell, 2);
  b.V(cell.param[1]), b.V(cell.param[2]);
  return true;
}

bool Datran(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  // Only the device comes from the cell. The two items are fixed and encode as 02 D0 00 and 00 10
  // 80 CB.
  b.ItemListHead(0x3A, cell, 2);
  b.W(0x00D0), b.R(0x1080, 0xCB);
  return true;
}

bool TrafficController(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x3D, cell, 3);
  // Parameter 3 goes before parameter 2: first an ID as a word literal, then a register reference.
  b.B(cell.param[1].value), b.W(L(cell.param[3])), b.R(L(cell.param[2]), 0x6E);
  return true;
}

bool Mier(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x3E, cell, 2);
  // The direction is folded into the command byte: command 2 stays 2 for a receive and becomes 12
  // for a transmit.
  b.B(cell.param[1].value + (Is(cell, E::TxMier) ? 10 : 0)), b.W(L(cell.param[2]));
  return true;
}

bool Tandberg(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const bool transmit = Is(cell, E::TxTandberg);
  b.ItemListHead(0x3F, cell, 3);
  // A transmit adds 100 to the command and passes its register as a reference; a receive passes
  // the bare ID as a word literal. Sspa follows the same scheme with a different count.
  b.B(cell.param[1].value + (transmit ? 100 : 0)), b.B(cell.param[2].value);
  transmit ? b.R(L(cell.param[3]), 4) : b.W(L(cell.param[3]));
  return true;
}

bool Cooper(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x40, cell, 2);
  b.B(cell.param[1].value), b.W(L(cell.param[2]));
  return true;
}

bool TrioRadio(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER& frequency = cell.param[3];
  b.ItemListHead(0x46, cell, 3);
  // Length byte of a three-byte literal, written apart because the value may follow at run time. A
  // constant is cut to 24 bits, low byte first: 0x0668A0 goes as A0 68 06.
  b.Byte(3);
  if (frequency.kind == kParamLongRegister) {
    b.RunTime(3, Value::Operand, Form::Long24LE);
  } else {
    const std::int32_t v = Number32(frequency);
    b.Byte(v), b.Byte(v >> 8), b.Byte(v >> 16);
  }
  b.B(cell.param[1].value), b.W(L(cell.param[2]));
  return true;
}

bool Ti500(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  b.ItemListHead(0x48, cell, 4);
  b.B(p[1].value);
  // Any operand that is not a constant gives address 0. The address then goes as a four-byte
  // literal, low byte first.
  const std::int32_t address =
      p[2].kind == kParamIntConst ? p[2].value : p[2].kind == kParamLongConst ? p[2].LongConstant() : 0;
  b.Byte(4), b.Byte(address), b.Byte(address >> 8), b.Byte(address >> 16), b.Byte(address >> 24);
  b.W(p[4].value);
  // Commands below 101 carry the register's ID as a number. From 101 on the register is referenced
  // with two bytes per unit of parameter 4, so 3 gives a count of 6.
  p[1].value < 101 ? b.W(L(p[3])) : b.R(L(p[3]), 2 * p[4].value);
  return true;
}

bool Peek(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  b.ItemListHead(0x4A, cell, 4);
  b.B(p[1].value), b.V(p[2]), b.V(p[3]);
  // A literal goes out only for a command below 100 whose parameter 4 is not a local register;
  // every other combination becomes a reference.
  p[1].value < 100 && !IsLocal(p[4]) ? b.W(p[4].value) : b.R(L(p[4]), 2);
  return true;
}

bool SpreadSpectrumRadio(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x4B, cell, 1);
  b.W(L(cell.param[1]));
  return true;
}

bool Sspa(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const bool transmit = Is(cell, E::TxSspa);
  b.ItemListHead(0x4D, cell, 2);
  b.B(cell.param[1].value + (transmit ? 100 : 0));
  transmit ? b.R(L(cell.param[2]), 1) : b.W(L(cell.param[2]));
  return true;
}

bool Sm6615(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const bool transmit = Is(cell, E::TxSm6615);
  const PARAMETER& p = cell.param[2];
  b.ItemListHead(0x4E, cell, 2);
  b.B(cell.param[1].value + (transmit ? 100 : 0));
  // Only a transmit from a local register makes a reference. Everything else sends the parameter's
  // own value, without the register base.
  transmit && IsLocal(p) ? b.R(L(p), 0x44) : b.W(p.value);
  return true;
}

bool Tt4030(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const std::string_view name = NameText(cell);
  b.Byte(0x4F), b.BE(A(cell.param[0])), b.Byte(cell.param[1].value);
  // The length counts the characters alone and no zero follows, unlike the literal of
  // AsciiMessage.
  b.Byte(static_cast<int>(name.size())), b.Text(name);
  return true;
}

bool Genisys(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  // A receive adds 3 to its command, so commands from 0 up stay clear of the transmit values 0 to
  // 2. A transmit carries two more words for commands up to 1, and command 2 goes alone.
  const PARAMETER* p = cell.param;
  b.Byte(0x51), b.BE(A(p[0]));
  if (Is(cell, E::RxGenisys))
    b.Byte(p[1].value + 3);
  else if (p[1].value <= 1)
    b.Byte(p[1].value), b.BE(A(p[2])), b.BE(A(p[3]));
  else if (p[1].value == 2)
    b.Byte(2);
  return true;
}

bool GeSnpx(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  b.Byte(0x2F), b.Byte(Is(cell, E::RxGeSnpx) ? 1 : 2);
  b.BE(A(p[0])), b.BE(A(p[1])), b.BE(A(p[2]));
  // Cut to eight characters before the closing zero, so this field takes at most nine bytes.
  b.Text(NameText(cell).substr(0, kSnpxNameLimit)), b.Byte(0);
  return true;
}

bool Idec(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.Byte(0x30);
  for (int i = 0; i <= 4; ++i) b.BE(A(cell.param[i]));
  return true;
}

bool Omron(Builder& b, const FUNCTYPE& cell, RecordTarget target) {
  const PARAMETER* p = cell.param;
  b.Byte(0x13);
  // The two layouts differ in length and in order: H8S takes 12 bytes with parameter 2 before
  // parameter 1 and spare zeros between, x86 takes 8 with a one-byte value for parameter 0.
  if (target == RecordTarget::H8s) {
    b.Byte(0), b.Byte(p[0].sub1), b.BE(A(p[0])), b.BE(A(p[2])), b.BE(A(p[1]));
    b.Byte(0), b.Byte(p[2].sub1), b.Byte(0);
    return true;
  }
  b.Byte(p[0].sub1), b.Byte(p[0].value), b.BE(p[2].value), b.BE(L(p[1])), b.Byte(p[2].sub1);
  return true;
}

bool Hart(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  b.Byte(0x17), b.Byte(p[0].value), b.Byte(p[0].sub1), b.Byte(p[0].sub2), b.BE(L(p[1]));
  // Three words are written whether or not the operands are registers, which keeps the record at
  // 12 bytes.
  for (int i = 2; i <= 4; ++i) b.BE(LocalOrZero(p[i]));
  return true;
}

// ---- the older drivers, whose x86 record lies in the code ----

constexpr int kNecRegisterMark = 0x8000;

// The MAC 800 card digit of a parameter: one below its value, modulo 10,
// on unsigned 32-bit numbers (a card stored as 0 gives 5).
int CardDigit(const PARAMETER& p) { return static_cast<int>((static_cast<std::uint32_t>(p.value) - 1u) % 10u); }

bool Form4c(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  // Starts straight with the operand: this record has no type byte.
  const PARAMETER& p = cell.param[0];
  b.Byte(p.sub1), b.Byte(p.value), b.Byte(p.sub2);
  return true;
}

// A parameter's first four bytes as the cell stores them.
void StoredBytes(Builder& b, const PARAMETER& p) { b.Byte(p.kind), b.Byte(p.sub1), b.Byte(p.sub2), b.Byte(p.value); }

bool AdsLogger(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  // Adds one less than the register base, so a value of 1 gives 0x1000, the ID of register 0.
  b.Byte(p[0].sub1), b.Byte(p[0].sub2), b.BE(p[0].value + 0x0FFF);
  StoredBytes(b, p[1]);
  StoredBytes(b, p[2]);
  return true;
}

bool Mac800(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  // A transmit record is five bytes: marker, parameter 0, one card digit and the two point bytes.
  // The kind is checked before anything is written, so a refused record stays empty.
  if (Is(cell, E::TxMac)) {
    const int kind = p[2].kind;
    // The call steps over five bytes: a point the request cannot name
    // would leave the record short.
    if (kind != kParamAnalogIn && kind != kParamDigitalInWord && kind != kParamRegister)
      return b.Refuse("MAC800 Tx: the point must be an analogue input, a digital input word or a local register");
    b.Byte(1), b.Byte(p[0].value), b.Byte(CardDigit(p[1]));
    RtuPoint(b, p[2]);
    return true;
  }
  // Counts the filled slots after parameter 0, at most ten. The digits are then read from slot 1
  // upward, which relies on the cards being entered without a gap. Cards 1 and 10 go as digits 0
  // and 9.
  int cards = 0;
  for (int i = 1; i < kParamSlots && cards < kMac800Cards; ++i)
    if (!IsEmpty(p[i])) ++cards;
  b.Byte(0), b.Byte(p[0].value), b.Byte(cards);
  for (int i = 1; i <= cards; ++i) b.Byte(CardDigit(p[i]));
  return true;
}

bool ShaftEncoder(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  b.Byte(0x14), b.Byte(p[0].sub1), b.Byte(p[0].sub2), b.BE(p[1].value);
  return true;
}

bool Nec(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  const PARAMETER* p = cell.param;
  const bool transmit = Is(cell, E::TxNec);
  // The transmit form marks register addresses in their high bit.
  const auto address = [transmit](const PARAMETER& q) { return q.value | (transmit && IsLocal(q) ? kNecRegisterMark : 0); };
  // Addresses here carry no 0x1000 base: register 5 goes as 0x8005 in a transmit and as 5 in a
  // receive. A transmit adds four bytes, 12 in all instead of 8.
  b.Byte(0x16), b.Byte(transmit ? 1 : 0), b.Byte(p[0].sub2), b.Byte(p[0].sub1);
  b.BE(address(p[1])), b.BE(p[2].value);
  if (transmit) b.Byte(p[2].sub1), b.Byte(p[0].value), b.BE(address(p[3]));
  return true;
}

bool Mt2pc(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.Byte(0x19), b.Byte(cell.param[0].sub2), b.BE(cell.param[0].value);
  return true;
}

bool Stic(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x1B, cell, 2);
  b.B(cell.param[1].value), b.B(cell.param[2].value);
  return true;
}

bool Mercury(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x1C, cell, 1);
  // A two-byte literal with its high byte first, which is why W is not used: 0x0102 goes as 02 01
  // 02.
  b.Byte(2), b.BE(cell.param[1].value);
  return true;
}

// Fuji NJ and Micrex: area and address, the count, and the registers; a
// transmit names as many bytes as twice the count.
void FujiRequest(Builder& b, const FUNCTYPE& cell, int type, bool transmit) {
  const PARAMETER* p = cell.param;
  b.ItemListHead(type, cell, 5);
  // The count item may name a register through A, but the transmit reference needs a number now
  // and doubles the parameter's value: 4 gives 8 bytes.
  b.B(transmit ? 1 : 0), b.B(p[1].sub2), b.W(p[1].value), b.W(A(p[3]));
  transmit ? b.R(L(p[2]), 2 * p[3].value) : b.W(L(p[2]));
}

bool FujiNj(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  FujiRequest(b, cell, 0x24, Is(cell, E::TxFujiNj));
  return true;
}

bool Micrex(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  FujiRequest(b, cell, 0x1D, Is(cell, E::TxMicrex));
  return true;
}

bool Ts5000(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x1E, cell, 4);
  b.V1(cell.param[1]), b.B(Is(cell, E::TxTs5000) ? 1 : 0), b.V1(cell.param[2]), b.V1(cell.param[3]);
  return true;
}

bool WeatherStation(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  // Two codes share this function and differ only in their type byte. With no items the record is
  // just its four-byte head.
  b.ItemListHead(Is(cell, E::RxMonws) ? 0x2D : 0x2A, cell, 0);
  return true;
}

bool Datataker(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x2E, cell, 1);
  b.B(cell.param[1].value);
  return true;
}

// The relay logs: a register's number plus one, or 0.
int RelayLogRegister(const PARAMETER& p) { return IsLocal(p) ? p.value + 1 : 0; }

bool AlstomRelay(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x32, cell, 3);
  // Parameter 3 comes first in the list. In the last item register 0 goes as 1, which leaves 0
  // free to mean that no register was given.
  b.B(cell.param[3].value), b.V(cell.param[1]), b.W(RelayLogRegister(cell.param[2]));
  return true;
}

bool GeRelay(Builder& b, const FUNCTYPE& cell, RecordTarget) {
  b.ItemListHead(0x33, cell, 2);
  b.V(cell.param[1]), b.W(RelayLogRegister(cell.param[2]));
  return true;
}

using Describe = bool (*)(Builder&, const FUNCTYPE&, RecordTarget);

// Ties a function code to the writer of its record, its place on x86 and its demands on the
// firmware. Paired codes share one writer, which tells them apart by the cell's code.
struct FormRow {
  E code;
  Describe describe;
  bool inCode;  // x86: the record lies inside the code
  DeviceGates gates;
};

constexpr int kA = 1, kB = 2, kC = 3;  // the header feature words
// Raises no minimum firmware and sets no feature bit.
constexpr DeviceGate kNoGate{};
// Firmware 0 skips the raise, so such a gate only sets a feature bit; Min is the reverse and names
// no feature word.
constexpr DeviceGate Bit(int word, int bit) { return {0, nullptr, word, bit}; }
constexpr DeviceGate Min(int firmware, const char* feature) { return {firmware, feature}; }
// Both repeats the x86 gate in the first two slots, while Older leaves the second one without
// demands. The third slot is the H8S gate, empty unless given.
constexpr DeviceGates Both(DeviceGate x86, DeviceGate h8s = kNoGate) { return {x86, x86, h8s}; }
constexpr DeviceGates Older(DeviceGate x86, DeviceGate h8s = kNoGate) { return {x86, kNoGate, h8s}; }
constexpr DeviceGate kDriverBit = Bit(kB, 0x0100);
constexpr DeviceGate kDriver32 = Min(0x140B, "HB-x driver");

// The first gate also holds a lowest target firmware, 0x130A, below which its bit is not set.
constexpr DeviceGates kModbusGates{{0, nullptr, kB, 0x0020, 0x130A}, Min(0x140E, "Modbus func"), Bit(kB, 0x0020)};
constexpr DeviceGates kAsciiGates{kDriverBit, kDriver32, Bit(kC, 0x0010)};
constexpr DeviceGates kDnp3Gates{Bit(kB, 0x2000), Min(0x140B, "DNP3 func"), Bit(kB, 0x2000)};
constexpr DeviceGates kUserGates{{0x137C, nullptr, kC, 0x0200, 0, true}, Min(0x141F, "User Comms"),
                                 Min(0x141B, "User Comms")};

// Each code has one row, and the search stops at the first match. A row needs its code, its writer
// and the gates for all three slots to agree, as the functions below read nothing else.
constexpr FormRow kForms[] = {
    {E::Tx4c, Form4c, true, Older(Bit(kA, 0x0001))},
    {E::Rx4c, Form4c, true, Older(Bit(kA, 0x0001))},
    {E::RxAds, AdsLogger, true, Older(Bit(kA, 0x0002))},
    {E::TxMac, Mac800, true, Older(Bit(kA, 0x0020))},
    {E::RxMac, Mac800, true, Older(Bit(kA, 0x0020))},
    {E::RxShaft, ShaftEncoder, true, Older(Bit(kA, 0x4000))},
    {E::TxNec, Nec, true, Older(Bit(kB, 0x0001))},
    {E::RxNec, Nec, true, Older(Bit(kB, 0x0001))},
    {E::RxMt2pc, Mt2pc, true, Older(Bit(kB, 0x0010))},
    {E::RxStic, Stic, true, Older(kDriverBit)},
    {E::RxMercury, Mercury, true, Older(kDriverBit)},
    {E::RxMicrex, Micrex, true, Older(kDriverBit)},
    {E::TxMicrex, Micrex, true, Older(kDriverBit)},
    {E::RxTs5000, Ts5000, true, Older(kDriverBit)},
    {E::TxTs5000, Ts5000, true, Older(kDriverBit)},
    {E::RxFujiNj, FujiNj, true, Older(kDriverBit)},
    {E::TxFujiNj, FujiNj, true, Older(kDriverBit)},
    {E::RxMonws, WeatherStation, true, Older(kDriverBit)},
    {E::RxYsi, WeatherStation, true, Older(kDriverBit)},
    {E::RxDatataker, Datataker, true, Older(kDriverBit)},
    {E::RxAlstom, AlstomRelay, true, Older(kDriverBit)},
    {E::RxGeRelay, GeRelay, true, Older(kDriverBit)},
    {E::TxModbus, Modbus, false, kModbusGates},
    {E::RxModbus, Modbus, false, kModbusGates},
    {E::RxInline, RxInline, false, {Bit(kA, 0x0100), Min(0x140B, "RxInline func"), Bit(kA, 0x0100)}},
    {E::TxOmron, Omron, true, Older(Bit(kA, 0x1000), Bit(kA, 0x1000))},
    {E::RxOmron, Omron, true, Older(Bit(kA, 0x1000), Bit(kA, 0x1000))},
    {E::TxAllenBradley, AllenBradley, false, Both(Bit(kB, 0x0002))},
    {E::RxAllenBradley, AllenBradley, false, Both(Bit(kB, 0x0002))},
    {E::TxHart, Hart, true, Older(Bit(kB, 0x0008), Bit(kB, 0x0008))},
    {E::RxHart, Hart, true, Older(Bit(kB, 0x0008), Bit(kB, 0x0008))},
    {E::RxMtran, Mtran, false, {kDriverBit, Bit(kA, 0x0040), kNoGate}},
    {E::TxMtran, Mtran, false, {kDriverBit, Bit(kA, 0x0040), kNoGate}},
    {E::RxRdl, Rdl, false, {kDriverBit, kDriver32, kNoGate}},
    {E::RxAscii, Ascii, false, kAsciiGates},
    {E::TxAscii, Ascii, false, kAsciiGates},
    {E::RxDnp3, Dnp3, false, kDnp3Gates},
    {E::TxDnp3, Dnp3, false, kDnp3Gates},
    {E::ErDnp3, Dnp3, false, kDnp3Gates},
    {E::RxGeSnpx, GeSnpx, true, Older(Bit(kC, 0x0004), Bit(kC, 0x0004))},
    {E::TxGeSnpx, GeSnpx, true, Older(Bit(kC, 0x0004), Bit(kC, 0x0004))},
    {E::RxIdec, Idec, true, Older(Bit(kC, 0x0008), Bit(kC, 0x0008))},
    {E::RxGps, Gps, false, {Min(0x136D, "GPS Data func"), Min(0x140E, "GPS func"), kNoGate}},
    {E::TxBclArc, BclArc, false, {kDriverBit, kDriver32, kNoGate}},
    {E::RxUser, UserComms, false, kUserGates},
    {E::TxUser, UserComms, false, kUserGates},
    {E::TxDatran, Datran, false, {kNoGate, kNoGate, Bit(kC, 0x0040)}},
    {E::RxTsc, TrafficController, false, Both(kDriverBit)},
    {E::RxMier, Mier, false, Both(kDriverBit)},
    {E::TxMier, Mier, false, Both(kDriverBit)},
    {E::RxTandberg, Tandberg, false, Both(kDriverBit)},
    {E::TxTandberg, Tandberg, false, Both(kDriverBit)},
    {E::RxCooper, Cooper, false, Both(kDriverBit)},
    {E::RxTrioE, TrioRadio, false, Both(Bit(kC, 0x0100), Bit(kC, 0x0100))},
    {E::RxTi500, Ti500, false, Older(kDriverBit)},
    {E::RxPeek, Peek, false, Both(kDriverBit)},
    {E::RxSsRadio, SpreadSpectrumRadio, false, Both(Bit(kC, 0x0400), Bit(kC, 0x0400))},
    {E::RxSspa, Sspa, false, Both(kDriverBit)},
    {E::TxSspa, Sspa, false, Both(kDriverBit)},
    {E::RxSm6615, Sm6615, false, Both(kDriverBit)},
    {E::TxSm6615, Sm6615, false, Both(kDriverBit)},
    {E::TxTt4030, Tt4030, false, Both(kNoGate)},
    {E::TxGenisys, Genisys, false, Both(kNoGate)},
    {E::RxGenisys, Genisys, false, Both(kNoGate)},
};

// The result points into the constant table, so it stays valid; null means the code has no record
// form.
const FormRow* FindForm(std::uint8_t code) {
  for (const FormRow& row : kForms)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

bool DescribeDeviceRequest(const FUNCTYPE& cell, RecordTarget target, DeviceRecord* record) {
  *record = {};
  // The record has already been cleared, so a reused one keeps no bytes, run-time fields or
  // refusal from an earlier cell, even when the code is unknown.
  const FormRow* form = FindForm(cell.code);
  if (!form) return false;
  Builder builder(*record);
  return form->describe(builder, cell, target);
}

bool HasDeviceRecordForm(std::uint8_t code) { return FindForm(code) != nullptr; }

bool IsInlineDeviceRequest(std::uint8_t code) {
  const FormRow* form = FindForm(code);
  // An unknown code also gives false; ask HasDeviceRecordForm to tell it from a record kept in the
  // data segment.
  return form && form->inCode;
}

// The pointer to member lets the caller pick the gate slot of its target, so this function needs
// no switch over targets.
void GateDeviceRequest(LadderCompilerBase& compiler, std::uint8_t code, const DeviceGate DeviceGates::*target) {
  const FormRow* form = FindForm(code);
  if (!form) return;
  const DeviceGate& gate = form->gates.*target;
  // With bitWhenRaised the feature bit depends on the raise: when the call returns false, the
  // function leaves before setting it. Otherwise the raise and the bit are independent, and
  // firmware 0 means there is no minimum.
  if (gate.bitWhenRaised) {
    if (!compiler.RaiseMinFirmwareKeepingFeature(gate.firmware)) return;
  } else if (gate.firmware != 0) {
    compiler.RaiseMinFirmware(gate.firmware, gate.feature);
  }
  // For the first Modbus gate a target of 0x129F lies below 0x130A and leaves bit 0x0020 alone,
  // while 0x143A sets it.
  if (gate.word != 0 && compiler.TargetFirmware() >= gate.sinceTarget) compiler.SetFeatureBits(gate.word, gate.bit);
}
