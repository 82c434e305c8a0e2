// rtusim: the simulated RTU as a program, so that a person can point
// korvane32 at it. Serves TCP on 127.0.0.1 and, with --pty, a pseudo-terminal
// whose path it prints; runs until interrupted.
//   rtusim [--port N] [--address A] [--pty] [--event-logs N]
//   --port 473 (the default) is where korvane32 connects; binding it needs
//   the right to use ports below 1024.
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <iostream>
#include <string>

#include "EventLogHandlers.h"
#include "Simulator.h"

int main(int argc, char** argv) {
  int port = 473;
  int address = 1;
  bool withPty = false;
  int eventLogs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--address" && i + 1 < argc) {
      address = std::atoi(argv[++i]);
    } else if (arg == "--event-logs" && i + 1 < argc) {
      eventLogs = std::atoi(argv[++i]);
    } else if (arg == "--pty") {
      withPty = true;
    } else {
      std::cerr << "usage: rtusim [--port N] [--address A] [--pty] [--event-logs N]\n";
      return 2;
    }
  }
  if (port < 0 || port > 65535 || address < 0 || address > 255) {
    std::cerr << "rtusim: port 0..65535, address 0..255\n";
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
