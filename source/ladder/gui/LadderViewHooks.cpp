#include "ladder/gui/LadderViewHooks.h"

#include <map>

namespace {

InstructionDialogRunner& Runner() {
  static InstructionDialogRunner runner;
  return runner;
}

std::map<int, LadderToolCommand>& Tools() {
  static std::map<int, LadderToolCommand> tools;
  return tools;
}

}  // namespace

void SetInstructionDialogRunner(InstructionDialogRunner runner) { Runner() = std::move(runner); }
const InstructionDialogRunner& GetInstructionDialogRunner() { return Runner(); }

void SetLadderToolCommand(int id, LadderToolCommand handler) {
  if (handler)
    Tools()[id] = std::move(handler);
  else
    Tools().erase(id);
}

const LadderToolCommand* FindLadderToolCommand(int id) {
  const auto found = Tools().find(id);
  return found == Tools().end() ? nullptr : &found->second;
}
