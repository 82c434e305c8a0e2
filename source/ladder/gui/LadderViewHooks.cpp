/*
 * Keeps the dialog runner, its command filter and the tool handlers in function-local statics,
 * which are built on first use, so registering does not depend on the order of static
 * initialisation.
 */
#include "ladder/gui/LadderViewHooks.h"

#include <map>

namespace {

InstructionDialogRunner& Runner() {
  static InstructionDialogRunner runner;
  return runner;
}

InstructionDialogFilter& Filter() {
  static InstructionDialogFilter filter;
  return filter;
}

std::map<int, LadderToolCommand>& Tools() {
  static std::map<int, LadderToolCommand> tools;
  return tools;
}

}  // namespace

void SetInstructionDialogRunner(InstructionDialogRunner runner) { Runner() = std::move(runner); }
const InstructionDialogRunner& GetInstructionDialogRunner() { return Runner(); }
void SetInstructionDialogFilter(InstructionDialogFilter filter) { Filter() = std::move(filter); }
bool HasInstructionDialog(int command) { return Runner() && (!Filter() || Filter()(command)); }

void SetLadderToolCommand(int id, LadderToolCommand handler) {
  // An empty handler removes the entry, so a successful lookup yields a handler that can be
  // called.
  if (handler)
    Tools()[id] = std::move(handler);
  else
    Tools().erase(id);
}

// The pointer leads into the map: other registrations leave it valid, erasing this id does not.
const LadderToolCommand* FindLadderToolCommand(int id) {
  const auto found = Tools().find(id);
  return found == Tools().end() ? nullptr : &found->second;
}
