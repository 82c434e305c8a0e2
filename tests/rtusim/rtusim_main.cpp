// rtusim: the simulated RTU as a program, so that a person can point
// korvane32 at it. Serves TCP on 127.0.0.1 and, with --pty, a pseudo-terminal
// whose path it prints; runs until interrupted.
//   rtusim [--port N] [--address A] [--pty] [--event-logs N] [--cpu T] [--firmware 1.27a]
//          [--modules all|TYPE[:VERSION],...] [--still] [--numbered-registers] [--line-speed BAUD]
//          [--config-word ADDRESS=VALUE]... [--repeat-last-reply N] [--copy-ahead N] [--lose-replies N]
//          [--stall-every SECONDS --stall-length N[,N...]]
//   --port 473 (the default) is where korvane32 connects; binding it needs
//   the right to use ports below 1024. --cpu: the CPU type byte of the
//   status reply (0x6C a VK-40; the default 0xEC a VK-42); --firmware: the
//   firmware version every reply reports (older than 1.28a takes redundancy
//   code). --modules: the I/O modules in slots 1, 2, ... by module type code
//   and version byte ("5,1,31:2"), or "all" for one module of every page;
//   their I/O values move at every read unless --still.
//   --numbered-registers: local register n (1..2048) holds n, so that each
//   page of the register windows shows values of its own. --line-speed:
//   each answer takes the time its request and reply need on a line of that
//   many baud (over TCP too). --config-word: one 16-bit word of the RTU's
//   configuration tables, as a download would have left it, for what a
//   configuration upload reads (0x3000 + 8 * RTU + 7 = 0x1234: that
//   network entry's Sys ID); decimal or 0x hex, as often as needed.
//   --copy-ahead N: one request in N first gets a copy of the last reply
//   given under its message number to another request, then its own.
//   --lose-replies N: one reply in N is cut short after its first bytes.
//   --stall-every S --stall-length N: every S seconds the RTU holds the
//   next N requests, then answers them all late, in order, with the one
//   after them; a list of lengths is taken in turn. Each stall is
//   announced on standard output.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EventLogHandlers.h"
#include "MonitorHandlers.h"
#include "Simulator.h"

namespace {

// ASCII digits, whatever the locale.
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiHexDigit(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "all", or "5,1,31:2": type codes with an optional version byte, slot 1 first.
std::optional<std::vector<rtusim::SlotModule>> ParseModules(const std::string& text) {
  if (text == "all") return rtusim::ModulesOfEveryPage();
  std::vector<rtusim::SlotModule> modules;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, end - at);
    const std::size_t colon = item.find(':');
    auto number = [](const std::string& digits) -> std::optional<std::uint8_t> {
      if (digits.empty() || digits.size() > 3 ||
          !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        return std::nullopt;
      const int value = std::stoi(digits);
      if (value > 255) return std::nullopt;
      return static_cast<std::uint8_t>(value);
    };
    const auto type = number(item.substr(0, colon));
    const auto version = colon == std::string::npos ? std::optional<std::uint8_t>(0) : number(item.substr(colon + 1));
    if (!type || !version || modules.size() >= 64) return std::nullopt;
    modules.push_back({*type, *version});
    at = end + 1;
  }
  return modules;
}

// "0x3147=0x1234" or "12615=4660": a word address and its value.
std::optional<std::pair<std::uint16_t, std::uint16_t>> ParseConfigWord(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  auto number = [](const std::string& digits) -> std::optional<std::uint16_t> {
    if (digits.empty() || !IsAsciiDigit(digits[0])) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
  };
  const auto address = number(text.substr(0, equals));
  const auto value = number(text.substr(equals + 1));
  if (!address || !value) return std::nullopt;
  return std::make_pair(*address, *value);
}

// "40,100,200": counts of 1 to 100000.
std::optional<std::vector<int>> ParseCounts(const std::string& text) {
  std::vector<int> counts;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, end - at);
    if (item.empty() || item.size() > 6 || !std::all_of(item.begin(), item.end(), IsAsciiDigit)) return std::nullopt;
    const int count = std::stoi(item);
    if (count < 1 || count > 100000) return std::nullopt;
    counts.push_back(count);
    at = end + 1;
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 473;
  int address = 1;
  bool withPty = false;
  int eventLogs = 0;
  long cpu = -1;
  std::string firmware;
  std::vector<rtusim::SlotModule> modules;
  bool still = false;
  int lineSpeed = 0;
  bool numberedRegisters = false;
  int repeatEvery = 0;
  int copyAheadEvery = 0;
  int loseEvery = 0;
  int stallEvery = 0;
  std::vector<int> stallLengths;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> configWords;
  const char* const usage =
      "usage: rtusim [--port N] [--address A] [--pty] [--event-logs N] [--cpu T] [--firmware 1.27a]\n"
      "              [--modules all|TYPE[:VERSION],...] [--still] [--numbered-registers] [--line-speed BAUD]\n"
      "              [--config-word ADDRESS=VALUE]... [--repeat-last-reply N] [--copy-ahead N] [--lose-replies N]\n"
      "              [--stall-every SECONDS --stall-length N[,N...]]\n";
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
    } else if (arg == "--modules" && i + 1 < argc) {
      const auto list = ParseModules(argv[++i]);
      if (!list) {
        std::cerr << "rtusim: --modules all, or type codes 0..255 with :version 0..255, up to 64, like 5,1,31:2\n";
        return 2;
      }
      modules = *list;
    } else if (arg == "--still") {
      still = true;
    } else if (arg == "--line-speed" && i + 1 < argc) {
      lineSpeed = std::atoi(argv[++i]);
    } else if (arg == "--repeat-last-reply" && i + 1 < argc) {
      repeatEvery = std::atoi(argv[++i]);
    } else if (arg == "--copy-ahead" && i + 1 < argc) {
      copyAheadEvery = std::atoi(argv[++i]);
    } else if (arg == "--lose-replies" && i + 1 < argc) {
      loseEvery = std::atoi(argv[++i]);
    } else if (arg == "--stall-every" && i + 1 < argc) {
      stallEvery = std::atoi(argv[++i]);
    } else if (arg == "--stall-length" && i + 1 < argc) {
      const auto list = ParseCounts(argv[++i]);
      if (!list) {
        std::cerr << "rtusim: --stall-length N or N,N,..., each 1..100000\n";
        return 2;
      }
      stallLengths = *list;
    } else if (arg == "--numbered-registers") {
      numberedRegisters = true;
    } else if (arg == "--config-word" && i + 1 < argc) {
      const auto word = ParseConfigWord(argv[++i]);
      if (!word) {
        std::cerr << "rtusim: --config-word ADDRESS=VALUE, both 0..0xFFFF, like 0x3147=0x1234\n";
        return 2;
      }
      configWords.push_back(*word);
    } else if (arg == "--pty") {
      withPty = true;
    } else {
      std::cerr << usage;
      return 2;
    }
  }
  if (port < 0 || port > 65535 || address < 0 || address > 255 || cpu > 255 || lineSpeed < 0 || lineSpeed > 115200 ||
      repeatEvery < 0 || copyAheadEvery < 0 || loseEvery < 0 || stallEvery < 0) {
    std::cerr << "rtusim: port 0..65535, address 0..255, cpu 0..255, line speed 0..115200, "
                 "repeat, copy-ahead, lose and stall 0 or more\n";
    return 2;
  }
  if ((stallEvery > 0) != !stallLengths.empty()) {
    std::cerr << "rtusim: --stall-every and --stall-length go together\n";
    return 2;
  }
  // "1.27a": major digit, two revision digits, a letter a to f.
  const bool firmwareValid = firmware.empty() || (firmware.size() == 5 && IsAsciiDigit(firmware[0]) &&
                                                  firmware[1] == '.' && IsAsciiHexDigit(firmware[2]) &&
                                                  IsAsciiHexDigit(firmware[3]) && firmware[4] >= 'a' && firmware[4] <= 'f');
  if (!firmwareValid) {
    std::cerr << "rtusim: --firmware like 1.27a\n";
    return 2;
  }
  // A PC that disconnects with replies still queued ends nothing: the RTU serves the next one.
  std::signal(SIGPIPE, SIG_IGN);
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
  if (eventLogs > 0) rtusim::PutSampleEventLogs(state, std::min(eventLogs, 65535));
  // After the event logs, which suit their record form to the firmware: the
  // version asked for is the one every reply carries.
  if (!firmware.empty()) {
    state.firmwareLow = static_cast<std::uint8_t>((firmware[4] - 'a' + 10) << 4 | (firmware[0] - '0'));
    state.firmwareMinor = static_cast<std::uint8_t>(std::stoi(firmware.substr(2, 2), nullptr, 16));
  }
  if (!modules.empty()) rtusim::PutModules(state, modules, !still);
  if (numberedRegisters)
    for (int n = 1; n <= 2048; ++n) state.config.words[static_cast<std::uint16_t>(0x1000 + n - 1)] = static_cast<std::uint16_t>(n);
  for (const auto& [word, value] : configWords) state.config.words[word] = value;
  try {
    rtusim::Simulator simulator(state);
    simulator.SetLineSpeed(lineSpeed);
    simulator.RepeatLastReplyEvery(repeatEvery);
    simulator.CopyAheadEvery(copyAheadEvery);
    simulator.LoseReplyEvery(loseEvery);
    std::cout << "RTU " << address << " listening on 127.0.0.1:" << simulator.ListenTcp(port) << "\n";
    if (withPty) std::cout << "serial: " << simulator.OpenPty() << "\n";
    std::cout.flush();
    if (stallEvery > 0) {
      using Clock = std::chrono::steady_clock;
      // A stop and continue wakes the wait early: the stalls keep their times.
      auto due = Clock::now() + std::chrono::seconds(stallEvery);
      for (std::size_t stalls = 0;;) {
        const auto left = std::max(Clock::duration::zero(), due - Clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec wait{static_cast<time_t>(seconds.count()),
                            static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
        if (sigtimedwait(&signals, nullptr, &wait) >= 0) break;
        if (Clock::now() < due) continue;
        const int length = stallLengths[stalls++ % stallLengths.size()];
        simulator.StallFor(length);
        std::cout << "stall of " << length << " requests from " << std::time(nullptr) << std::endl;
        due += std::chrono::seconds(stallEvery);
      }
    } else {
      int received = 0;
      sigwait(&signals, &received);
    }
  } catch (const std::exception& error) {
    std::cerr << "rtusim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
