#pragma once
// The RTU's ROM monitor as the firmware downloads and the auto-detect speak
// to it over the serial port: the unframed keyword that enters it at the
// link's speed, its short text commands at 115200 baud with their answers,
// and the rules for the firmware identity character. Each call is one step
// of the dialogue; the callers hold the link for the whole dialogue.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "comms/KorvaneV2Comms.h"

namespace Korvane32 {

constexpr std::uint32_t kMonitorBaud = 115200;

// "TN2MONITOR" at the link's current speed, then the pause the RTU needs.
void EnterMonitor(korvaneV2Comms& comms);
// On a serial port: one read of whatever has arrived (up to 999 bytes), dropped.
void DiscardPendingInput(korvaneV2Comms& comms);
// CR sent; true when the prompt came: 3 bytes within the time-out, the third '.'.
bool MonitorPromptAnswers(korvaneV2Comms& comms);
// The classic identity query, echo-checked; the CPU's identity character
// (the 21st of 25 answer bytes), or nothing when the query failed.
std::optional<std::uint8_t> ClassicIdentity(korvaneV2Comms& comms);
// The one-character identity query: "8", one byte back within the time-out.
std::optional<std::uint8_t> CompactIdentity(korvaneV2Comms& comms);
// The two RAM fills of the classic monitor, `which` 0 or 1: echo-checked,
// then 2 bytes within the time-out, the second '.'.
bool ClearMonitorRam(korvaneV2Comms& comms, int which);
// The answer after a complete image, within `seconds`: 'A' (compact) or
// "Download Successful" starting at the 5th or 6th of 28 bytes (classic).
bool ImageInstalled(korvaneV2Comms& comms, bool compact, int seconds);
// The restart from the monitor: "RRR" (compact, unchecked) or
// "G F000:FFF0" + CR echo-checked (classic); false when an echo failed.
bool RestartFromMonitor(korvaneV2Comms& comms, bool compact);
// Puts back the time-out and speed, then closes and reopens the link (which
// also ends the link's monitor mode).
void RestoreAndReopen(korvaneV2Comms& comms, std::int32_t timeoutSeconds, std::int32_t speed);

// What the monitor's answers say, read from the bytes that arrived (the
// dialogue steps above read their answers through these).
// The prompt: 3 bytes, the third '.'.
bool IsMonitorPrompt(std::span<const std::uint8_t> answer);
// The classic identity answer: 25 bytes, the CPU's identity the 21st.
std::optional<std::uint8_t> IdentityInAnswer(std::span<const std::uint8_t> answer);
// A RAM fill's answer: 2 bytes, the second '.'.
bool IsRamClearDone(std::span<const std::uint8_t> answer);
// The answer to a complete image: 'A' alone (compact), or 28 bytes with
// "Download Successful" from the 5th or the 6th (classic).
bool SaysImageInstalled(std::span<const std::uint8_t> answer, bool compact);

// The firmware file's identity character: its 10th byte; 0 when unreadable.
std::uint8_t FirmwareIdentityCharacter(const std::string& path);
// Firmware '8' needs CPU '8'; firmware 'E' refuses CPU '8'; any other firmware suits every CPU.
bool FirmwareSuitsCpu(std::uint8_t firmware, std::uint8_t cpu);

}  // namespace Korvane32
