#pragma once
// The simulated RTU's answers to the module pages' commands: I/O Module
// Message (38) kept in ModuleCommandState and acknowledged, and Send IO
// Module Command (53) answered by Reply IO module (54) with the slot's
// setting.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kIOModuleMessage = 38;
constexpr std::uint8_t kSendIOModuleCommand = 53;
constexpr std::uint8_t kReplyIOmodule = 54;

void AddModuleCommandHandlers(HandlerTable& table);

}  // namespace rtusim
