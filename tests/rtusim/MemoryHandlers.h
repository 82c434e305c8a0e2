#pragma once
// The simulated RTU's answers to memory transfers and program control:
// SendFile (70) writes memory, RequestFile (71) reads it, Send Program Code
// (32) keeps numbered blocks, Program Control (33) switches logic and I/O
// scanning. (Get Multi Data, which the ladder download reads the memory
// partition with, is MonitorHandlers.h's.)
#include "Handlers.h"

namespace rtusim {

constexpr std::uint8_t kSendProgramCode = 32;
constexpr std::uint8_t kProgramControl = 33;
constexpr std::uint8_t kSendFile = 70;
constexpr std::uint8_t kRequestFile = 71;

// Status byte 17 bits the program control switches.
constexpr std::uint8_t kIoEnabledBit = 0x04;
constexpr std::uint8_t kLogicEnabledBit = 0x08;
constexpr std::uint8_t kProgramModeBit = 0x10;

// Where segment:offset lies in the memory of an RTU with `cpuBits` (status
// byte 17): paged CPUs (VK-51, OLM, TJ-31, ZN-31, pico34) take the segment as
// a 64 KiB page, the others as a real-mode paragraph.
std::uint32_t LinearAddress(std::uint8_t cpuBits, std::uint32_t segment, std::uint32_t offset);

// `count` bytes of memory from segment:offset; never written bytes read as 0.
Bytes ReadMemory(const RtuState& state, std::uint32_t segment, std::uint32_t offset, std::size_t count);

void AddMemoryHandlers(HandlerTable& table);

}  // namespace rtusim
