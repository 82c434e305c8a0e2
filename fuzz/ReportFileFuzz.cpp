// Report printer definition file (".RP1"..".RP9"): read by the x86 compiler
// into the report's record.
#include <string>

#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "compiler/x86/LadderX86Compiler.h"

K32_FUZZ_TARGET(report_file) {
  const bool registerPort = (input.Byte() & 1) != 0;
  const auto path = Korvane32::Fuzz::WriteScratchFile("FUZZ.RP1", input.Rest());
  LadderX86Compiler compiler({(path.parent_path() / "FUZZ.SDB").string()}, [](const std::string&) {});
  if (!compiler.BeginFragment(1, 0, 0)) return;
  FUNCTYPE cell{};
  cell.code = 174;
  // The low bit of the first input byte decides whether the port operand is a register or a
  // constant; its value is 1 either way.
  cell.param[0].kind = registerPort ? kParamRegister : kParamIntConst;
  cell.param[0].value = 1;
  const std::string name = "FUZZ.RP1";
  // string::copy adds no NUL: the zeroed cell and the byte held back here end the name.
  name.copy(cell.name, sizeof cell.name - 1);
  compiler.PlaceCell(0, LadderCompilerBase::kOutputColumn, cell);
  (void)compiler.compile_report_printer(0);
}
