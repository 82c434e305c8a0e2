#include "compiler/OutputDispatch.h"

#include <array>
#include <cstdio>

#include "compiler/DeviceRequests.h"
#include "compiler/LadderCompilerBase.h"
#include "config/tables/RtuTypes.h"

namespace {

using C = LadderCompilerBase;
using E = LadderFuncCode;

struct GeneratorRow {
  LadderFuncCode code;
  OutputGenerator generator;
};

// The generator of every output code that has one, shared by the targets:
// each calls the target's generator slot of the code. The requests to
// outside devices are not listed: their record forms route them.
constexpr GeneratorRow kGenerators[] = {
    {E::Coil, [](C& c, int r, bool) { return c.compile_coil(r); }},
    {E::NegatedCoil, [](C& c, int r, bool) { return c.compile_negated_coil(r); }},
    {E::SetCoil, [](C& c, int r, bool) { return c.compile_set_coil(r); }},
    {E::ResetCoil, [](C& c, int r, bool) { return c.compile_reset_coil(r); }},
    {E::Copy, [](C& c, int r, bool) { return c.compile_copy(r, 0); }},
    {E::Increment, [](C& c, int r, bool) { return c.compile_increment(r); }},
    {E::Decrement, [](C& c, int r, bool) { return c.compile_decrement(r); }},
    {E::Add, [](C& c, int r, bool) { return c.compile_add(r); }},
    {E::Subtract, [](C& c, int r, bool) { return c.compile_subtract(r); }},
    {E::Multiply, [](C& c, int r, bool) { return c.compile_multiply(r); }},
    {E::Divide, [](C& c, int r, bool) { return c.compile_divide(r); }},
    {E::SquareRoot, [](C& c, int r, bool) { return c.compile_sqrt(r); }},
    {E::MultiplyDivide, [](C& c, int r, bool) { return c.compile_muldiv(r); }},
    {E::MultiCopy, [](C& c, int r, bool) { return c.compile_multicopy(r); }},
    {E::BlockCopy, [](C& c, int r, bool) { return c.compile_block_copy(r); }},
    {E::Jump, [](C& c, int r, bool) { return c.compile_jump(r); }},
    {E::Call, [](C& c, int r, bool) { return c.compile_call(r); }},
    {E::Return, [](C& c, int r, bool) { return c.compile_return(r); }},
    {E::End, [](C& c, int r, bool) { return c.compile_end(r); }},
    {E::FbCall, [](C& c, int r, bool) { return c.compile_fb_call(r, C::kOutputColumn); }},
    {E::FbReturn, [](C& c, int r, bool u) { return c.compile_fb_return(r, u); }},
    {E::TimerCount, [](C& c, int r, bool) { return c.compile_timer_count(r); }},
    {E::TimerReset, [](C& c, int r, bool) { return c.compile_timer_reset(r); }},
    {E::TxData, [](C& c, int r, bool) { return c.compile_data_transfer(r); }},
    {E::RxData, [](C& c, int r, bool) { return c.compile_data_transfer(r); }},
    {E::TxImages, [](C& c, int r, bool) { return c.compile_tx_images(r); }},
    {E::RxUpdate, [](C& c, int r, bool) { return c.compile_rx_update(r); }},
    {E::TxGcu7, [](C& c, int r, bool) { return c.compile_gcu7_tx(r); }},
    {E::RxGcu7, [](C& c, int r, bool) { return c.compile_gcu7_rx(r); }},
    {E::Pid, [](C& c, int r, bool) { return c.compile_pid(r); }},
    {E::EventLog, [](C& c, int r, bool) { return c.compile_event_log(r); }},
    {E::Pager, [](C& c, int r, bool) { return c.compile_pager(r); }},
    {E::Invert, [](C& c, int r, bool) { return c.compile_invert(r); }},
    {E::And, [](C& c, int r, bool) { return c.compile_word_logic(r, WordLogicOp::And); }},
    {E::Or, [](C& c, int r, bool) { return c.compile_word_logic(r, WordLogicOp::Or); }},
    {E::Nand, [](C& c, int r, bool) { return c.compile_word_logic(r, WordLogicOp::Nand); }},
    {E::Nor, [](C& c, int r, bool) { return c.compile_word_logic(r, WordLogicOp::Nor); }},
    {E::Xor, [](C& c, int r, bool) { return c.compile_word_logic(r, WordLogicOp::Xor); }},
    {E::Aga8, [](C& c, int r, bool) { return c.compile_aga8(r); }},
    {E::SteamFlow, [](C& c, int r, bool) { return c.compile_steam_flow(r); }},
    {E::ClockSync, [](C& c, int r, bool) { return c.compile_clock_sync(r); }},
    {E::TxLogs, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::RxLogs, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::LogCount, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::ResetLogPointer, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::Exp, [](C& c, int r, bool) { return c.compile_exp(r); }},
    {E::Log10, [](C& c, int r, bool) { return c.compile_log10(r); }},
    {E::Sin, [](C& c, int r, bool) { return c.compile_sin(r); }},
    {E::Cos, [](C& c, int r, bool) { return c.compile_trig_function(r); }},
    {E::Tan, [](C& c, int r, bool) { return c.compile_tan(r); }},
    {E::RxImages, [](C& c, int r, bool) { return c.compile_rx_images(r); }},
    {E::RxUpdateSingle, [](C& c, int r, bool) { return c.compile_rx_update_single(r); }},
    {E::RxLogPeriod, [](C& c, int r, bool) { return c.compile_rx_log_period(r); }},
    {E::PackLogs, [](C& c, int r, bool) { return c.compile_pack_logs(r); }},
    {E::SetLogPointer, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::Modulus, [](C& c, int r, bool) { return c.compile_modulus(r); }},
    {E::TxUpdateLogs, [](C& c, int r, bool) { return c.compile_tx_update_logs(r); }},
    {E::Rol, [](C& c, int r, bool) { return c.compile_rotate(r, true); }},
    {E::Ror, [](C& c, int r, bool) { return c.compile_rotate(r, false); }},
    {E::CaptureImage, [](C& c, int r, bool) { return c.compile_capture_image(r); }},
    {E::ConfigImage, [](C& c, int r, bool) { return c.compile_config_image(r); }},
    {E::ImageStats, [](C& c, int r, bool) { return c.compile_image_stats(r); }},
    {E::RxImage, [](C& c, int r, bool) { return c.compile_rx_image(r); }},
    {E::TxImage, [](C& c, int r, bool) { return c.compile_tx_image(r); }},
    {E::EventLog2, [](C& c, int r, bool) { return c.compile_event_log(r); }},
    {E::ReportPrinter, [](C& c, int r, bool) { return c.compile_report_printer(r); }},
    {E::StringCopy, [](C& c, int r, bool) { return c.compile_string_copy(r); }},
    {E::BcdToBin, [](C& c, int r, bool) { return c.compile_bcd_to_bin(r); }},
    {E::BinToBcd, [](C& c, int r, bool) { return c.compile_bin_to_bcd(r); }},
    {E::ImageStats7, [](C& c, int r, bool) { return c.compile_image_stats(r); }},
    {E::Aga8Detail, [](C& c, int r, bool) { return c.compile_aga8_detail(r); }},
    {E::CalcBlock, [](C& c, int r, bool) { return c.compile_calc_block(r); }},
    {E::PidAdvanced, [](C& c, int r, bool) { return c.compile_pid_advanced(r); }},
};

bool CompileDeviceRequest(C& c, int r, bool) { return c.compile_device_request(r); }

std::array<OutputGenerator, 256> BuildIndex() {
  std::array<OutputGenerator, 256> index{};
  for (const GeneratorRow& row : kGenerators) index[CodeByte(row.code)] = row.generator;
  // A request to an outside device is compiled from its record form.
  for (int code = 0; code < 256; ++code)
    if (HasDeviceRecordForm(static_cast<std::uint8_t>(code))) index[code] = CompileDeviceRequest;
  return index;
}

const std::array<OutputGenerator, 256> kIndex = BuildIndex();

}  // namespace

OutputGenerator OutputGeneratorOf(std::uint8_t code) { return kIndex[code]; }

std::string RefusalText(CompileRule rule, int rtuType) {
  switch (rule) {
    case CompileRule::NotSupported: return kOutputNotSupported;
    case CompileRule::NotValid: return kOutputNotValid;
    case CompileRule::NotOn32Bit: {
      char line[96];
      std::snprintf(line, sizeof line, kNotSupportedByRtu, RtuTypeFileName(rtuType));
      return line;
    }
    case CompileRule::Generate:
    case CompileRule::Nothing: break;
  }
  return {};
}
