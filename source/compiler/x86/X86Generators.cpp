// The x86 table of output generators: the shared ones, those every target
// writes, and x86's own; the element table's rules say which elements reach
// them in 16-bit and in 32-bit code.
#include "compiler/x86/LadderX86Compiler.h"

using namespace generator;
using G = GeneratorKind;
using X = LadderX86Compiler;

const GeneratorTable& LadderX86Compiler::Generators() const {
  static constexpr GeneratorTable kTable{
      kSharedGenerators,
      kTargetGenerators<X>,
      {
          Of(G::ProgramFlow, FlowStep::Call, Row<&X::compile_call>),
          Of(G::ProgramFlow, FlowStep::Return, Row<&X::compile_return>),
          Of(G::ProcessCalc, ProcessCalcForm::Pid, Row<&X::compile_pid>),
          Of(G::ProcessCalc, ProcessCalcForm::PidAdvanced, Row<&X::compile_pid_advanced>),
          Of(G::EventLog, EventLogStep::Transfer, Row<&X::compile_log_transfer>),
          Of(G::ClockSync, Row<&X::compile_clock_sync>),
          Of(G::FirstGeneration, Direction::Transmit, Row<&X::compile_gcu7_tx>),
          Of(G::FirstGeneration, Direction::Receive, Row<&X::compile_gcu7_rx>),
          Of(G::ReportPrinter, Row<&X::compile_report_printer>),
      }};
  return kTable;
}
