/*
 * Holds the program's one target choice and turns it into a firmware word.
 */
#include "compiler/CompileTargetChoice.h"

CompileTargetChoiceRecord CompileTargetChoice;

int TargetFirmwareWord(const CompileTargetChoiceRecord& choice) {
  for (int i = 0; i < 4; ++i)
    if (choice.states[i] != 0) return kTargetFirmwareWords[i];
  return kTargetFirmwareWords[0];
}
