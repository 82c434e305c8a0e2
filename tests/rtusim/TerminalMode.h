#pragma once
// The simulated RTU's terminal mode (Comms Analyser / Terminal, function
// code 60): the PC puts a port into terminal mode, then each key frame goes
// to the port's device, and what the device says comes back as frames of
// terminal bytes. A mode request for mode 0 puts the port back.
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kCommsAnalyser = 60;
// Data byte 0 of a function code 60 frame.
constexpr std::uint8_t kPortModeRequest = 1;
constexpr std::uint8_t kTerminalBytes = 2;  // RTU to PC
constexpr std::uint8_t kTerminalKey = 3;    // PC to RTU

// Mode request, mode 1: the port takes terminal mode (or the RTU refuses).
std::optional<Reply> EnterTerminalMode(const Bytes& request, RtuState& state);
// Mode request, mode 0: the port leaves whatever mode it is in.
std::optional<Reply> LeavePortMode(const Bytes& request, RtuState& state);
// A key for a port in terminal mode: the device's answer as terminal bytes,
// or nothing when it has none.
std::optional<Reply> TerminalKey(const Bytes& request, RtuState& state);

// A frame of terminal bytes the RTU sends of its own accord (the device
// spoke without being typed to), to the PC `pc`.
Bytes TerminalBytesFrame(const RtuState& state, std::uint8_t pc, const Bytes& bytes);

// Function code 60 goes to the mode it names.
void AddCommsAnalyserHandlers(HandlerTable& table);

}  // namespace rtusim
