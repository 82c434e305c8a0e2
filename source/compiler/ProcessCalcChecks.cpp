/*
 * Checks operand types by asking the compiler, through its TypeCheck side, for each operand's type
 * and comparing it with the expected one. The refusal functions return the first message that
 * applies or null, and Accepted sends it and turns it into the answer.
 */
#include "compiler/ProcessCalcChecks.h"

#include "compiler/LadderCompilerBase.h"

namespace process_calc {
namespace {

constexpr const char* kAgaStatusRefusal = "  AGA-8 Calc: integer type expected in Status";
constexpr const char* kAgaFloatRefusal = "  AGA-8 Calc: type checking error (float expected)";

bool IsType(TypeCheck& types, PARAMETER* p, int type) { return types.type_check(p, kTypeInteger) == type; }

// The first refusal, or nullptr: the Status register is an integer, every
// other parameter up to `last` a float.
const char* Aga8Refusal(TypeCheck& types, FUNCTYPE& cell, int status, int last) {
  // Status is tested before the floats, so its message wins when both are wrong.
  if (!IsType(types, &cell.param[status], kTypeInteger)) return kAgaStatusRefusal;
  for (int k = 0; k <= last; ++k)
    if (k != status && !IsType(types, &cell.param[k], kTypeFloat)) return kAgaFloatRefusal;
  return nullptr;
}

const char* SteamFlowRefusal(TypeCheck& types, FUNCTYPE& cell) {
  if (!IsType(types, &cell.param[6], kTypeInteger)) return " Steam Flow: integer type expected in Status";
  if (!IsType(types, &cell.param[4], kTypeFloat)) return " Steam Flow: floating point type expected in Qv ";
  if (!IsType(types, &cell.param[0], kTypeFloat)) return " Steam Flow: floating point type expected in temp.";
  // Operands 4 and 0 have passed by now; the general message is left for 1, 2, 3 and 5.
  for (int k = 0; k <= 5; ++k)
    if (!IsType(types, &cell.param[k], kTypeFloat)) return "  Steam Flow: float type expected";
  return nullptr;
}

bool Accepted(LadderCompilerBase& compiler, const char* refusal) {
  if (refusal) compiler.message_out(refusal);
  return refusal == nullptr;
}

}  // namespace

bool CheckAga8Gross(LadderCompilerBase& compiler, FUNCTYPE& cell) {
  return Accepted(compiler, Aga8Refusal(compiler, cell, 8, 7));
}

bool CheckAga8Detail(LadderCompilerBase& compiler, FUNCTYPE& cell) {
  // Status is parameter 1 here, inside the float range 0 to 24, which is why the loop skips it.
  return Accepted(compiler, Aga8Refusal(compiler, cell, 1, 24));
}

bool CheckSteamFlow(LadderCompilerBase& compiler, FUNCTYPE& cell) {
  return Accepted(compiler, SteamFlowRefusal(compiler, cell));
}

}  // namespace process_calc
