// The x86 generator of each element kind it compiles; the element table's
// rules say which elements reach them in 16-bit and in 32-bit code.
#include "compiler/x86/LadderX86Compiler.h"

using namespace generator;
using G = GeneratorKind;
using X = LadderX86Compiler;

const GeneratorTable& LadderX86Compiler::Generators() const {
  static constexpr GeneratorTable kTable{
      kSharedGenerators,
      {
          Of(G::Timer, TimerForm::Periodic, CellCondition<&X::compile_period_timer>),
          Of(G::Timer, TimerForm::OnDelay, Cell<&X::compile_on_delay>),
          Of(G::Timer, TimerForm::OffDelay, Cell<&X::compile_off_delay>),
          Of(G::Coil, CoilForm::Normal, Row<&X::compile_coil>),
          Of(G::Coil, CoilForm::Negated, Row<&X::compile_negated_coil>),
          Of(G::Copy, CopyForm::Single, Pair<&X::compile_copy>),
          Of(G::Copy, CopyForm::Block, Row<&X::compile_block_copy>),
          Of(G::Copy, CopyForm::String, Row<&X::compile_string_copy>),
          Of(G::Maths, MathsOp::Increment, Row<&X::compile_increment>),
          Of(G::Maths, MathsOp::Decrement, Row<&X::compile_decrement>),
          Of(G::Maths, MathsOp::Add, Row<&X::compile_add>),
          Of(G::Maths, MathsOp::Subtract, Row<&X::compile_subtract>),
          Of(G::Maths, MathsOp::Multiply, Row<&X::compile_multiply>),
          Of(G::Maths, MathsOp::Divide, Row<&X::compile_divide>),
          Of(G::Maths, MathsOp::SquareRoot, Row<&X::compile_sqrt>),
          Of(G::Maths, MathsOp::MultiplyDivide, Row<&X::compile_muldiv>),
          Of(G::Maths, MathsOp::Modulus, Row<&X::compile_modulus>),
          Of(G::Maths, MathsOp::Exp, Row<&X::compile_exp>),
          Of(G::Maths, MathsOp::Log10, Row<&X::compile_log10>),
          Of(G::Maths, MathsOp::Sin, Row<&X::compile_sin>),
          Of(G::Maths, MathsOp::Tan, Row<&X::compile_tan>),
          Of(G::Maths, MathsOp::BcdToBin, Row<&X::compile_bcd_to_bin>),
          Of(G::Maths, MathsOp::BinToBcd, Row<&X::compile_bin_to_bcd>),
          Of(G::WordLogic, Variant<WordLogicOp, &X::compile_word_logic>),
          Of(G::Rotate, Variant<RotateDirection, &X::compile_rotate>),
          Of(G::ProgramFlow, FlowStep::Jump, Row<&X::compile_jump>),
          Of(G::ProgramFlow, FlowStep::Call, Row<&X::compile_call>),
          Of(G::ProgramFlow, FlowStep::Return, Row<&X::compile_return>),
          Of(G::FunctionBlock, FunctionBlockStep::Start, Row<&X::compile_fb_start>),
          Of(G::FunctionBlock, FunctionBlockStep::Call, Cell<&X::compile_fb_call>),
          Of(G::FunctionBlock, FunctionBlockStep::Return, Condition<&X::compile_fb_return>),
          Of(G::RtuData, RtuDataRequest::Transfer, Row<&X::compile_data_transfer>),
          Of(G::RtuData, RtuDataRequest::TxImages, Row<&X::compile_tx_images>),
          Of(G::RtuData, RtuDataRequest::RxUpdate, Row<&X::compile_rx_update>),
          Of(G::RtuData, RtuDataRequest::TxUpdateLogs, Row<&X::compile_tx_update_logs>),
          Of(G::RtuData, RtuDataRequest::RxImages, Row<&X::compile_rx_images>),
          Of(G::RtuData, RtuDataRequest::RxUpdateSingle, Row<&X::compile_rx_update_single>),
          Of(G::FirstGeneration, Direction::Transmit, Row<&X::compile_gcu7_tx>),
          Of(G::FirstGeneration, Direction::Receive, Row<&X::compile_gcu7_rx>),
          Of(G::EventLog, EventLogStep::Define, Row<&X::compile_event_log>),
          Of(G::EventLog, EventLogStep::Transfer, Row<&X::compile_log_transfer>),
          Of(G::EventLog, EventLogStep::Period, Row<&X::compile_rx_log_period>),
          Of(G::EventLog, EventLogStep::Pack, Row<&X::compile_pack_logs>),
          Of(G::ClockSync, Row<&X::compile_clock_sync>),
          Of(G::Image, ImageStep::Capture, Row<&X::compile_capture_image>),
          Of(G::Image, ImageStep::Configure, Row<&X::compile_config_image>),
          Of(G::Image, ImageStep::Statistics, Row<&X::compile_image_stats>),
          Of(G::Image, ImageStep::Receive, Row<&X::compile_rx_image>),
          Of(G::Image, ImageStep::Transmit, Row<&X::compile_tx_image>),
          Of(G::Pager, Row<&X::compile_pager>),
          Of(G::ReportPrinter, Row<&X::compile_report_printer>),
          Of(G::ProcessCalc, ProcessCalcForm::Pid, Row<&X::compile_pid>),
          Of(G::ProcessCalc, ProcessCalcForm::PidAdvanced, Row<&X::compile_pid_advanced>),
          Of(G::ProcessCalc, ProcessCalcForm::Aga8, Row<&X::compile_aga8>),
          Of(G::ProcessCalc, ProcessCalcForm::Aga8Detail, Row<&X::compile_aga8_detail>),
          Of(G::ProcessCalc, ProcessCalcForm::SteamFlow, Row<&X::compile_steam_flow>),
          Of(G::DeviceRequest, Row<&X::compile_device_request>),
      }};
  return kTable;
}
