/*
 * Turns a compile rule's refusal into its message: two have fixed text, the third is formatted
 * with the RTU type's name, cut at 95 characters if longer.
 */
#include "compiler/OutputDispatch.h"

#include <cstdio>

#include "config/tables/RtuTypes.h"

std::string RuleRefusalLine(CompileRule rule, int rtuType) {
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
