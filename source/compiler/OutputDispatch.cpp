#include "compiler/OutputDispatch.h"

#include <array>
#include <cstdio>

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
// each calls the target's generator slot of the code.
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
    {E::TxModbus, [](C& c, int r, bool) { return c.compile_modbus(r); }},
    {E::RxModbus, [](C& c, int r, bool) { return c.compile_modbus(r); }},
    {E::Pager, [](C& c, int r, bool) { return c.compile_pager(r); }},
    {E::RxInline, [](C& c, int r, bool) { return c.compile_rx_inline(r); }},
    {E::Invert, [](C& c, int r, bool) { return c.compile_invert(r); }},
    {E::And, [](C& c, int r, bool) { return c.compile_and(r); }},
    {E::Or, [](C& c, int r, bool) { return c.compile_or(r); }},
    {E::Nand, [](C& c, int r, bool) { return c.compile_nand(r); }},
    {E::Nor, [](C& c, int r, bool) { return c.compile_nor(r); }},
    {E::Xor, [](C& c, int r, bool) { return c.compile_xor(r); }},
    {E::TxOmron, [](C& c, int r, bool) { return c.compile_omron(r); }},
    {E::RxOmron, [](C& c, int r, bool) { return c.compile_omron(r); }},
    {E::Aga8, [](C& c, int r, bool) { return c.compile_aga8(r); }},
    {E::SteamFlow, [](C& c, int r, bool) { return c.compile_steam_flow(r); }},
    {E::ClockSync, [](C& c, int r, bool) { return c.compile_clock_sync(r); }},
    {E::TxLogs, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::RxLogs, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::LogCount, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::ResetLogPointer, [](C& c, int r, bool) { return c.compile_log_transfer(r); }},
    {E::TxHart, [](C& c, int r, bool) { return c.compile_hart(r); }},
    {E::RxHart, [](C& c, int r, bool) { return c.compile_hart(r); }},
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
    {E::Rol, [](C& c, int r, bool) { return c.compile_rol(r); }},
    {E::Ror, [](C& c, int r, bool) { return c.compile_ror(r); }},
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
    {E::RxAscii, [](C& c, int r, bool) { return c.compile_ascii(r); }},
    {E::TxAscii, [](C& c, int r, bool) { return c.compile_ascii(r); }},
    {E::RxDnp3, [](C& c, int r, bool) { return c.compile_dnp3(r); }},
    {E::TxDnp3, [](C& c, int r, bool) { return c.compile_dnp3(r); }},
    {E::ErDnp3, [](C& c, int r, bool) { return c.compile_dnp3(r); }},
    {E::ImageStats7, [](C& c, int r, bool) { return c.compile_image_stats(r); }},
    {E::Aga8Detail, [](C& c, int r, bool) { return c.compile_aga8_detail(r); }},
    {E::RxGeSnpx, [](C& c, int r, bool) { return c.compile_gesnpx(r); }},
    {E::TxGeSnpx, [](C& c, int r, bool) { return c.compile_gesnpx(r); }},
    {E::RxIdec, [](C& c, int r, bool) { return c.compile_rx_idec(r); }},
    {E::CalcBlock, [](C& c, int r, bool) { return c.compile_calc_block(r); }},
    {E::RxUser, [](C& c, int r, bool) { return c.compile_user_comms(r); }},
    {E::TxUser, [](C& c, int r, bool) { return c.compile_user_comms(r); }},
    {E::TxDatran, [](C& c, int r, bool) { return c.compile_tx_datran(r); }},
    {E::RxTrioE, [](C& c, int r, bool) { return c.compile_rx_trio_e(r); }},
    {E::RxSsRadio, [](C& c, int r, bool) { return c.compile_rx_ssradio(r); }},
    {E::PidAdvanced, [](C& c, int r, bool) { return c.compile_pid_advanced(r); }},
    {E::TxAllenBradley, [](C& c, int r, bool) { return c.compile_ab(r); }},
    {E::RxAllenBradley, [](C& c, int r, bool) { return c.compile_ab(r); }},
    {E::RxMtran, [](C& c, int r, bool) { return c.compile_mtran(r, 0); }},
    {E::TxMtran, [](C& c, int r, bool) { return c.compile_mtran(r, 1); }},
    {E::RxRdl, [](C& c, int r, bool) { return c.compile_rdl(r); }},
    {E::RxGps, [](C& c, int r, bool) { return c.compile_gps(r); }},
    {E::TxBclArc, [](C& c, int r, bool) { return c.compile_bclarc(r); }},
    {E::RxTsc, [](C& c, int r, bool) { return c.compile_tsc(r); }},
    {E::RxMier, [](C& c, int r, bool) { return c.compile_mier(r); }},
    {E::TxMier, [](C& c, int r, bool) { return c.compile_mier(r); }},
    {E::RxTandberg, [](C& c, int r, bool) { return c.compile_tandberg(r); }},
    {E::TxTandberg, [](C& c, int r, bool) { return c.compile_tandberg(r); }},
    {E::RxCooper, [](C& c, int r, bool) { return c.compile_cooper(r); }},
    {E::RxTi500, [](C& c, int r, bool) { return c.compile_ti500(r); }},
    {E::RxPeek, [](C& c, int r, bool) { return c.compile_peek(r); }},
    {E::RxSspa, [](C& c, int r, bool) { return c.compile_sspa(r); }},
    {E::TxSspa, [](C& c, int r, bool) { return c.compile_sspa(r); }},
    {E::RxSm6615, [](C& c, int r, bool) { return c.compile_sm6615(r); }},
    {E::TxSm6615, [](C& c, int r, bool) { return c.compile_sm6615(r); }},
    {E::TxTt4030, [](C& c, int r, bool) { return c.compile_tt4030(r); }},
    {E::TxGenisys, [](C& c, int r, bool) { return c.compile_genisys(r); }},
    {E::RxGenisys, [](C& c, int r, bool) { return c.compile_genisys(r); }},
    {E::Tx4c, [](C& c, int r, bool) { return c.compile_4c(r); }},
    {E::Rx4c, [](C& c, int r, bool) { return c.compile_4c(r); }},
    {E::RxAds, [](C& c, int r, bool) { return c.compile_ads(r); }},
    {E::TxMac, [](C& c, int r, bool) { return c.compile_mac800(r); }},
    {E::RxMac, [](C& c, int r, bool) { return c.compile_mac800(r); }},
    {E::RxShaft, [](C& c, int r, bool) { return c.compile_shaft_encoder(r); }},
    {E::TxNec, [](C& c, int r, bool) { return c.compile_nec(r); }},
    {E::RxNec, [](C& c, int r, bool) { return c.compile_nec(r); }},
    {E::RxMt2pc, [](C& c, int r, bool) { return c.compile_mt2pc(r); }},
    {E::RxStic, [](C& c, int r, bool) { return c.compile_stic(r); }},
    {E::RxMercury, [](C& c, int r, bool) { return c.compile_mercury(r); }},
    {E::RxMicrex, [](C& c, int r, bool) { return c.compile_micrex(r, 0); }},
    {E::TxMicrex, [](C& c, int r, bool) { return c.compile_micrex(r, 1); }},
    {E::RxTs5000, [](C& c, int r, bool) { return c.compile_ts5000(r, 0); }},
    {E::TxTs5000, [](C& c, int r, bool) { return c.compile_ts5000(r, 1); }},
    {E::RxFujiNj, [](C& c, int r, bool) { return c.compile_fuji_nj(r, 0); }},
    {E::TxFujiNj, [](C& c, int r, bool) { return c.compile_fuji_nj(r, 1); }},
    {E::RxMonws, [](C& c, int r, bool) { return c.compile_monws(r); }},
    {E::RxYsi, [](C& c, int r, bool) { return c.compile_ysi(r); }},
    {E::RxDatataker, [](C& c, int r, bool) { return c.compile_datataker(r); }},
    {E::RxAlstom, [](C& c, int r, bool) { return c.compile_alstom(r); }},
    {E::RxGeRelay, [](C& c, int r, bool) { return c.compile_ge_relay(r); }},
};

constexpr std::array<OutputGenerator, 256> BuildIndex() {
  std::array<OutputGenerator, 256> index{};
  for (const GeneratorRow& row : kGenerators) index[CodeByte(row.code)] = row.generator;
  return index;
}

constexpr std::array<OutputGenerator, 256> kIndex = BuildIndex();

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
