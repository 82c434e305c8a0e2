#pragma once
// What the simulated RTU knows about itself. Grow it as new requests need
// (registers, memory areas, configuration blocks, event logs, ...); the
// handlers read and change it under the simulator's lock.
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "AnalyserMode.h"
#include "ConfigBlocks.h"
#include "ControlState.h"
#include "ModuleCommandState.h"
#include "DiagnosticState.h"
#include "DriverState.h"
#include "DialState.h"
#include "EventLogState.h"
#include "FirmwareState.h"
#include "MonitorState.h"
#include "RegisterState.h"
#include "TerminalState.h"
#include "TransferState.h"
#include "UploadState.h"

namespace rtusim {

struct HardwareModule {
  std::uint8_t type = 0;
  std::uint8_t version = 0;
};

struct RtuState {
  std::uint8_t address = 1;  // its own station address (reply byte 3)
  // Other RTUs it answers for, as their replies would come back through its
  // network; a request to any other address goes unanswered.
  std::set<std::uint8_t> networkRtus;
  std::uint8_t systemId = 0xAE;

  // Status reply (function code 35).
  bool shortStatus = false;         // old firmware: length byte 26 instead of 31
  std::uint8_t firmwareLow = 0xF1;  // low nibble major version, high nibble revision digit
  std::uint8_t firmwareMinor = 0x32;  // shown as two hex digits: 1.32f
  std::array<std::uint8_t, 7> clock{124, 6, 15, 12, 30, 45, 0};  // year-1900 .. hundredths
  std::uint8_t memoryBits = 0x20;      // status byte 16
  std::uint8_t cpuBits = 0xE0 | 0x0C;  // status byte 17: kind VK-42, logic and I/O enabled
  std::uint16_t networkBlocks = 12;
  std::uint16_t systemFlags = 0;
  std::array<std::uint16_t, 3> driverWords{0x0400, 0x0020, 0x0000};
  std::uint16_t scanRate = 50;
  // Short layout only.
  std::uint8_t commsPriority = 1;
  std::uint8_t globalRetries = 2;
  std::uint16_t globalTimeoutMs = 1000;
  std::uint16_t quietTimeMs = 10;

  ConfigBlocks config;  // what configuration downloads have sent
  MonitorState monitor;  // module data frames for the live windows
  RegisterState registers;  // network RTUs' registers for the register windows
  ModuleCommandState moduleCommands;  // module commands and settings of the module pages
  ControlState control;  // restarts, swaps, unlocks of the direct commands
  std::vector<HardwareModule> hardwareModules;  // by slot, as module block 0x84 tells them
  int warmStarts = 0;
  TransferState transfers;  // memory, program control, ROM monitor
  UploadState upload;  // how configuration uploads are answered
  DiagnosticState diagnostics;  // self-test results
  DriverState drivers;  // the firmware drivers it reports as loaded
  DialState dial;  // dialling network RTUs
  EventLogState eventLogs;  // the ring of event logs
  FirmwareState firmware;  // flash, serial speed and ROM monitor
  TerminalState terminal;  // port modes and the devices a comms terminal reaches
  AnalyserModeState analyser;  // comms analyser mode of a port
};

}  // namespace rtusim
