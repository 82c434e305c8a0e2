// The H8S generator of each element kind it compiles; the element table's
// rules say which elements reach them.
#include "compiler/h8s/LadderHitachiCompiler.h"

using namespace generator;
using G = GeneratorKind;
using H = LadderHitachiCompiler;

const GeneratorTable& LadderHitachiCompiler::Generators() const {
  static constexpr GeneratorTable kTable{
      kSharedGenerators,
      {
          Of(G::Timer, TimerForm::Periodic, CellCondition<&H::compile_period_timer>),
          Of(G::Timer, TimerForm::OnDelay, Cell<&H::compile_on_delay>),
          Of(G::Timer, TimerForm::OffDelay, Cell<&H::compile_off_delay>),
          Of(G::Coil, CoilForm::Normal, Row<&H::compile_coil>),
          Of(G::Coil, CoilForm::Negated, Row<&H::compile_negated_coil>),
          Of(G::Copy, CopyForm::Single, Pair<&H::compile_copy>),
          Of(G::Copy, CopyForm::Block, Row<&H::compile_block_copy>),
          Of(G::Copy, CopyForm::String, Row<&H::compile_string_copy>),
          Of(G::Maths, MathsOp::Increment, Row<&H::compile_increment>),
          Of(G::Maths, MathsOp::Decrement, Row<&H::compile_decrement>),
          Of(G::Maths, MathsOp::Add, Row<&H::compile_add>),
          Of(G::Maths, MathsOp::Subtract, Row<&H::compile_subtract>),
          Of(G::Maths, MathsOp::Multiply, Row<&H::compile_multiply>),
          Of(G::Maths, MathsOp::Divide, Row<&H::compile_divide>),
          Of(G::Maths, MathsOp::SquareRoot, Row<&H::compile_sqrt>),
          Of(G::Maths, MathsOp::MultiplyDivide, Row<&H::compile_muldiv>),
          Of(G::Maths, MathsOp::Modulus, Row<&H::compile_modulus>),
          Of(G::Maths, MathsOp::Exp, Row<&H::compile_exp>),
          Of(G::Maths, MathsOp::Log10, Row<&H::compile_log10>),
          Of(G::Maths, MathsOp::Sin, Row<&H::compile_sin>),
          Of(G::Maths, MathsOp::Tan, Row<&H::compile_tan>),
          Of(G::Maths, MathsOp::BcdToBin, Row<&H::compile_bcd_to_bin>),
          Of(G::Maths, MathsOp::BinToBcd, Row<&H::compile_bin_to_bcd>),
          Of(G::WordLogic, Variant<WordLogicOp, &H::compile_word_logic>),
          Of(G::Rotate, Variant<RotateDirection, &H::compile_rotate>),
          Of(G::ProgramFlow, FlowStep::Jump, Row<&H::compile_jump>),
          Of(G::ProgramFlow, FlowStep::End, Row<&H::compile_end>),
          Of(G::FunctionBlock, FunctionBlockStep::Start, Row<&H::compile_fb_start>),
          Of(G::FunctionBlock, FunctionBlockStep::Call, Cell<&H::compile_fb_call>),
          Of(G::FunctionBlock, FunctionBlockStep::Return, Condition<&H::compile_fb_return>),
          Of(G::RtuData, RtuDataRequest::Transfer, Row<&H::compile_data_transfer>),
          Of(G::RtuData, RtuDataRequest::TxImages, Row<&H::compile_tx_images>),
          Of(G::RtuData, RtuDataRequest::RxUpdate, Row<&H::compile_rx_update>),
          Of(G::RtuData, RtuDataRequest::TxUpdateLogs, Row<&H::compile_tx_update_logs>),
          Of(G::RtuData, RtuDataRequest::RxImages, Row<&H::compile_rx_images>),
          Of(G::RtuData, RtuDataRequest::RxUpdateSingle, Row<&H::compile_rx_update_single>),
          Of(G::EventLog, EventLogStep::Define, Row<&H::compile_event_log>),
          Of(G::EventLog, EventLogStep::Period, Row<&H::compile_rx_log_period>),
          Of(G::EventLog, EventLogStep::Pack, Row<&H::compile_pack_logs>),
          Of(G::Image, ImageStep::Capture, Row<&H::compile_capture_image>),
          Of(G::Image, ImageStep::Configure, Row<&H::compile_config_image>),
          Of(G::Image, ImageStep::Statistics, Row<&H::compile_image_stats>),
          Of(G::Image, ImageStep::Receive, Row<&H::compile_rx_image>),
          Of(G::Image, ImageStep::Transmit, Row<&H::compile_tx_image>),
          Of(G::Pager, Row<&H::compile_pager>),
          Of(G::ProcessCalc, ProcessCalcForm::Aga8, Row<&H::compile_aga8>),
          Of(G::ProcessCalc, ProcessCalcForm::Aga8Detail, Row<&H::compile_aga8_detail>),
          Of(G::ProcessCalc, ProcessCalcForm::SteamFlow, Row<&H::compile_steam_flow>),
          Of(G::DeviceRequest, Row<&H::compile_device_request>),
      }};
  return kTable;
}
