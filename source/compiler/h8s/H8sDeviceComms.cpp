// Comms with devices outside the RTU family and the pager message: the
// request record (DeviceRequests.h) lies in the data segment, padded to an
// even length; ER0 takes its address and a firmware entry of the system
// table runs the exchange. Fields known only at run time are stored into
// the record first.
#include <cstring>
#include <string>
#include <string_view>

#include "compiler/DeviceRequests.h"
#include "compiler/h8s/LadderHitachiCompiler.h"
#include "ladder/ParameterText.h"

using namespace h8s;

namespace {

constexpr int kPagerEntry = 0x34;
constexpr int kPagerFeature = 0x0400;  // first header feature word
constexpr int kSiteBit = 0x40;         // the acknowledge bit's sub2: the site's name first
constexpr std::size_t kSitePrefixLimit = 102;
constexpr int kRegisterMessage = 0x0A;

std::string_view NameText(const FUNCTYPE& cell) { return {cell.name, strnlen(cell.name, sizeof cell.name)}; }

}  // namespace

// ER0 <- the record at m of the data segment; the entry at `entry` of the
// system table called.
bool LadderHitachiCompiler::CallRecordEntry(int m, int entry) {
  return Put({MovL(ER3, ER0), AddLImm(static_cast<std::uint32_t>(m), ER0), LoadL(ER6, kFrameSystemArea, ER2),
              LoadL(ER2, entry, ER4), Jsr(ER4)});
}

bool LadderHitachiCompiler::StoreRunTimeField(FUNCTYPE& cell, const RunTimeField& field, int m) {
  PARAMETER* p = &cell.param[field.param];
  const bool loaded =
      field.value == RunTimeField::Value::RegisterId ? emit_load_register_number(p) : emit_load_value(p);
  if (!loaded) return false;
  const int at = m + field.offset;
  switch (field.form) {
    case RunTimeField::Form::Byte: emit_store_data_byte(at); break;
    case RunTimeField::Form::WordBE:
      // A word access needs an even address: an odd field takes two bytes.
      if (at % 2 == 0)
        emit_store_data_word(at);
      else
        Put({StoreB(R0H, ER3, at), StoreB(R0L, ER3, at + 1)});
      break;
    case RunTimeField::Form::WordLE: Put({StoreB(R0L, ER3, at), StoreB(R0H, ER3, at + 1)}); break;
    case RunTimeField::Form::Long24LE:
      Put({StoreB(R0L, ER3, at), StoreB(R0H, ER3, at + 1), MovW(E0, R1), StoreB(R1L, ER3, at + 2)});
      break;
  }
  return !EmitFailed();
}

bool LadderHitachiCompiler::compile_device_request(int row) {
  FUNCTYPE& cell = OutputCell(row);
  DeviceRecord record;
  if (!DescribeDeviceRequest(cell, RecordTarget::H8s, &record)) {
    if (!record.refusal.empty()) RefuseCell(record.refusal.c_str());
    return false;
  }
  GateDeviceRequest(*this, cell.code, &DeviceGates::h8s);
  if (record.bytes.size() % 2 != 0) record.bytes.push_back(0);
  const int m = DataOffset();
  for (const RunTimeField& field : record.runTime)
    if (!StoreRunTimeField(cell, field, m)) return false;
  if (!CallRecordEntry(m, record.service)) return false;
  return EmitData(record.bytes.data(), record.bytes.size());
}


// ---- pager message ----

bool LadderHitachiCompiler::compile_pager(int row) {
  FUNCTYPE& cell = OutputCell(row);
  PARAMETER* ack = &cell.param[0];
  if (!is_writable(ack) || type_check(ack, kTypeBit) != kTypeBit) {
    message_out("  Pager Func: invalid acknowledge bit");
    return false;
  }
  if (ack->kind != kParamRegisterBit) {
    message_out("This ack bit type not supported by Pico/ZN31/32/33 compiler");
    return false;
  }
  SetFeatureBits(kFeatureWordA, kPagerFeature);

  // The acknowledge bit is set each time the message goes to the firmware.
  int d = 0;
  if (!resolve_operand(ack, &d)) return false;
  emit_load_word(d);
  emit_bset(ack->sub1 & 15);
  emit_store_word(d);

  const int m = DataOffset();
  const std::string_view name = NameText(cell);
  PARAMETER source{};
  const bool fromRegister = GetParameter(&source, name.substr(0, name.find('\n')), 0, nullptr) &&
                            source.kind == kParamRegister;
  if (fromRegister) {
    // The firmware reads the message from the register: its address at run time.
    if (!resolve_operand(&source, &d)) return false;
    Put({AddLImm(static_cast<std::uint32_t>(d), ER2), StoreL(ER2, ER3, m + 8)});
  }

  const int number = (0x1000 + ack->value) & 0xFFFF;
  std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number),
                                      ack->sub1, static_cast<std::uint8_t>(ack->sub2 & 0x0F),
                                      static_cast<std::uint8_t>((ack->sub2 >> 7) & 1)};
  if (fromRegister) {
    // The message is the register's: the record holds no text.
    record.insert(record.end(), {kRegisterMessage, 0, 0, 0, 0, 0, 0});
  } else {
    std::string text;
    if (ack->sub2 & kSiteBit) {
      // A file name too long for the prefix is cut; the blank before the
      // message stays.
      text = "Site: " + site_file_name_part();
      if (text.size() > kSitePrefixLimit - 1) text.resize(kSitePrefixLimit - 1);
      text += ' ';
    }
    text += name;
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    if (record.size() % 2 != 0) record.push_back(0);
  }
  if (!CallRecordEntry(m, kPagerEntry)) return false;
  return EmitData(record.data(), record.size());
}
