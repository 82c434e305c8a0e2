// rtusim: the simulated RTU as a program, so that a person can point
// korvane32 at it. Serves TCP on 127.0.0.1 and, with --pty, a pseudo-terminal
// whose path it prints; runs until interrupted.
//   rtusim [--port N] [--address A] [--pty] [--event-logs N] [--cpu T] [--firmware 1.27a]
//   --port 473 (the default) is where korvane32 connects; binding it needs
//   the right to use ports below 1024. --cpu: the CPU type byte of the
//   status reply (0x6C a VK-40; the default 0xEC a VK-42); --firmware: the
//   firmware version it reports (older than 1.28a takes redundancy code).
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

#include "EventLogHandlers.h"
#include "Simulator.h"

int main(int argc, char** argv) {
  int port = 473;
  int address = 1;
  bool withPty = false;
  int eventLogs = 0;
  long cpu = -1;
  std::string firmware;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--address" && i + 1 < argc) {
      address = std::atoi(argv[++i]);
    } else if (arg == "--event-logs" && i + 1 < argc) {
      eventLogs = std::atoi(argv[++i]);
    } else if (arg == "--cpu" && i + 1 < argc) {
      cpu = std::strtol(argv[++i], nullptr, 0);
    } else if (arg == "--firmware" && i + 1 < argc) {
      firmware = argv[++i];
    } else if (arg == "--pty") {
      withPty = true;
    } else {
      std::cerr << "usage: rtusim [--port N] [--address A] [--pty] [--event-logs N] [--cpu T] [--firmware 1.27a]\n";
      return 2;
    }
  }
  if (port < 0 || port > 65535 || address < 0 || address > 255 || cpu > 255) {
    std::cerr << "rtusim: port 0..65535, address 0..255, cpu 0..255\n";
    return 2;
  }
  // "1.27a": major digit, two revision digits, a letter a to f.
  const bool firmwareValid = firmware.empty() || (firmware.size() == 5 && std::isdigit(firmware[0]) &&
                                                  firmware[1] == '.' && std::isxdigit(firmware[2]) &&
                                                  std::isxdigit(firmware[3]) && firmware[4] >= 'a' && firmware[4] <= 'f');
  if (!firmwareValid) {
    std::cerr << "rtusim: --firmware like 1.27a\n";
    return 2;
  }
  // Interrupts are taken by sigwait below, never by the simulator's thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  rtusim::RtuState state;
  state.address = static_cast<std::uint8_t>(address);
  // Something for the drivers list and the driver download to show.
  state.drivers.drivers = {{0xF840, "MODBUS", true, 0x21, 6144, 0x1A2B, 0x1A2B},
                           {0x2100, "ALLEN BRADLEY", false, 0x07, 3072, 0x0F0F, 0x0F0E}};
  state.config.words[0x2415] = 0x2000;  // SRAM driver area start, in paragraphs
  state.config.words[0x2416] = 0x0400;  // and size
  // A terminal on any port reaches a device that repeats what is typed and
  // gives a prompt after Enter.
  for (auto& device : state.terminal.devices) device.answers['\r'] = {'\n', '>', ' '};
  state.config.words[0x240B] = 0x3000;  // where redundancy code is staged
  if (cpu >= 0) state.cpuBits = static_cast<std::uint8_t>(cpu);
  if (!firmware.empty()) {
    state.firmwareLow = static_cast<std::uint8_t>((firmware[4] - 'a' + 10) << 4 | (firmware[0] - '0'));
    state.firmwareMinor = static_cast<std::uint8_t>(std::stoi(firmware.substr(2, 2), nullptr, 16));
  }
  if (eventLogs > 0) rtusim::PutSampleEventLogs(state, std::min(eventLogs, 65535));
  try {
    rtusim::Simulator simulator(state);
    std::cout << "RTU " << address << " listening on 127.0.0.1:" << simulator.ListenTcp(port) << "\n";
    if (withPty) std::cout << "serial: " << simulator.OpenPty() << "\n";
    std::cout.flush();
    int received = 0;
    sigwait(&signals, &received);
  } catch (const std::exception& error) {
    std::cerr << "rtusim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
