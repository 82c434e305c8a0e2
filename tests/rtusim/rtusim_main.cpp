// rtusim: the simulated RTU as a program, so that a person can point
// korvane32 at it. Serves TCP on 127.0.0.1 and, with --pty, a pseudo-terminal
// whose path it prints; runs until interrupted. Its options are the table
// kOptions below (rtusim --help lists them).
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
#include <string_view>
#include <utility>
#include <variant>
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

// What the options ask for; without any, a VK-42 at address 1 on port 473.
struct Settings {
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
  bool clockRegisters = false;
  int repeatEvery = 0;
  int copyAheadEvery = 0;
  int loseEvery = 0;
  int stallEvery = 0;
  std::vector<int> stallLengths;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> configWords;
  bool help = false;
};

template <typename T>
bool Keep(std::optional<T> parsed, T& into) {
  if (parsed) into = std::move(*parsed);
  return parsed.has_value();
}

template <int Settings::*field>
bool TakeInt(Settings& settings, const char* value) {
  settings.*field = std::atoi(value);
  return true;
}

template <bool Settings::*field>
bool Set(Settings& settings, const char*) {
  settings.*field = true;
  return true;
}

// One option: its name, the value it takes (empty for a switch), how it is
// taken (false when the value is refused, and `refused` says what it takes)
// and what it does, for --help.
struct Option {
  std::string_view name;
  std::string_view value;
  bool (*take)(Settings&, const char* value);
  std::string_view refused;
  std::string_view help;
};

const Option kOptions[] = {
    {"--port", "N", TakeInt<&Settings::port>, {},
     "TCP port on 127.0.0.1, 0 for any free one (473 by default, where korvane32\n"
     "connects; binding it needs the right to use ports below 1024)"},
    {"--address", "A", TakeInt<&Settings::address>, {},
     "the RTU's address, 0..255 (1 by default)"},
    {"--pty", {}, Set<&Settings::withPty>, {},
     "also serve a pseudo-terminal, whose path is printed"},
    {"--event-logs", "N", TakeInt<&Settings::eventLogs>, {},
     "fill the event log with N sample logs of every kind, a minute apart"},
    {"--cpu", "T", [](Settings& s, const char* v) {
       s.cpu = std::strtol(v, nullptr, 0);
       return true;
     }, {},
     "the CPU type byte of the status reply (0x6C a VK-40; 0xEC, a VK-42, by default)"},
    {"--firmware", "1.27a", [](Settings& s, const char* v) {
       s.firmware = v;
       return true;
     }, {},
     "the firmware version every reply reports (1.32f by default; older than\n"
     "1.28a takes redundancy code)"},
    {"--modules", "all|TYPE[:VERSION],...", [](Settings& s, const char* v) { return Keep(ParseModules(v), s.modules); },
     "--modules all, or type codes 0..255 with :version 0..255, up to 64, like 5,1,31:2",
     "the I/O modules in slots 1, 2, ... by module type code and version byte\n"
     "(\"5,1,31:2\"), or \"all\" for one module of every page"},
    {"--still", {}, Set<&Settings::still>, {},
     "the modules' I/O values stay as they are (else they move at every read)"},
    {"--numbered-registers", {}, Set<&Settings::numberedRegisters>, {},
     "local register n (1..2048) holds n, so that each page of the register\n"
     "windows shows values of its own"},
    {"--clock-registers", {}, Set<&Settings::clockRegisters>, {},
     "every register a block read returns holds the time of the read, in\n"
     "tenths of a second of the wall clock modulo 65536"},
    {"--line-speed", "BAUD", TakeInt<&Settings::lineSpeed>, {},
     "each answer takes the time its request and reply need on a line of that\n"
     "many baud, 0..115200 (over TCP too)"},
    {"--config-word", "ADDRESS=VALUE",
     [](Settings& s, const char* v) {
       const auto word = ParseConfigWord(v);
       if (word) s.configWords.push_back(*word);
       return word.has_value();
     },
     "--config-word ADDRESS=VALUE, both 0..0xFFFF, like 0x3147=0x1234",
     "one 16-bit word of the configuration tables, as a download would have\n"
     "left it, for what a configuration upload reads (0x3000 + 8 * RTU + 7 =\n"
     "0x1234: that network entry's Sys ID); decimal or 0x hex, as often as needed"},
    {"--repeat-last-reply", "N", TakeInt<&Settings::repeatEvery>, {},
     "one request in N gets the last reply given under its message number instead\n"
     "of its own"},
    {"--copy-ahead", "N", TakeInt<&Settings::copyAheadEvery>, {},
     "one request in N first gets a copy of the last reply given under its\n"
     "message number to another request, then its own"},
    {"--lose-replies", "N", TakeInt<&Settings::loseEvery>, {},
     "one reply in N is cut short after its first bytes"},
    {"--stall-every", "SECONDS", TakeInt<&Settings::stallEvery>, {},
     "with --stall-length: every SECONDS the RTU holds the next requests, then\n"
     "answers them all late, in order, with the one after them; each stall is\n"
     "announced on standard output"},
    {"--stall-length", "N[,N...]", [](Settings& s, const char* v) { return Keep(ParseCounts(v), s.stallLengths); },
     "--stall-length N or N,N,..., each 1..100000",
     "how many requests a stall holds; a list of lengths is taken in turn"},
    {"--help", {}, Set<&Settings::help>, {}, "this text"},
};

// Each option as "[--name VALUE]", lines kept short.
std::string Usage() {
  const std::string indent(13, ' ');
  std::string usage = "usage: rtusim";
  std::size_t lineStart = 0;
  for (const Option& option : kOptions) {
    std::string item = "[" + std::string(option.name);
    if (!option.value.empty()) item += " " + std::string(option.value);
    item += "]";
    if (usage.size() - lineStart + 1 + item.size() > 100) {
      usage += "\n" + indent;
      lineStart = usage.size() - indent.size();
    }
    usage += " " + item;
  }
  return usage + "\n";
}

void PrintHelp() {
  std::cout << Usage()
            << "The simulated RTU: answers RTU requests over TCP on 127.0.0.1 (and a\n"
               "pseudo-terminal with --pty) until interrupted.\n";
  for (const Option& option : kOptions) {
    std::string head = "  " + std::string(option.name);
    if (!option.value.empty()) head += " " + std::string(option.value);
    std::cout << head << "\n";
    std::string_view help = option.help;
    for (std::size_t end; !help.empty(); help.remove_prefix(std::min(end + 1, help.size()))) {
      end = std::min(help.find('\n'), help.size());
      std::cout << "      " << help.substr(0, end) << "\n";
    }
  }
}

const Option* Find(std::string_view name) {
  for (const Option& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

// The options in argv, or the exit status when they are refused.
std::variant<Settings, int> ReadOptions(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const Option* option = Find(argv[i]);
    const bool takesValue = option && !option->value.empty();
    if (!option || (takesValue && i + 1 >= argc)) {
      std::cerr << Usage();
      return 2;
    }
    if (!option->take(settings, takesValue ? argv[++i] : "")) {
      std::cerr << "rtusim: " << option->refused << "\n";
      return 2;
    }
  }
  return settings;
}

// "1.27a": major digit, two revision digits, a letter a to f.
bool FirmwareValid(const std::string& firmware) {
  return firmware.empty() || (firmware.size() == 5 && IsAsciiDigit(firmware[0]) && firmware[1] == '.' &&
                              IsAsciiHexDigit(firmware[2]) && IsAsciiHexDigit(firmware[3]) && firmware[4] >= 'a' &&
                              firmware[4] <= 'f');
}

// What no single option could check alone; says why when the settings are refused.
bool Consistent(const Settings& s) {
  if (s.port < 0 || s.port > 65535 || s.address < 0 || s.address > 255 || s.cpu > 255 || s.lineSpeed < 0 ||
      s.lineSpeed > 115200 || s.repeatEvery < 0 || s.copyAheadEvery < 0 || s.loseEvery < 0 || s.stallEvery < 0) {
    std::cerr << "rtusim: port 0..65535, address 0..255, cpu 0..255, line speed 0..115200, "
                 "repeat, copy-ahead, lose and stall 0 or more\n";
    return false;
  }
  if ((s.stallEvery > 0) != !s.stallLengths.empty()) {
    std::cerr << "rtusim: --stall-every and --stall-length go together\n";
    return false;
  }
  if (!FirmwareValid(s.firmware)) {
    std::cerr << "rtusim: --firmware like 1.27a\n";
    return false;
  }
  return true;
}

// The RTU the settings describe.
rtusim::RtuState StateFor(const Settings& s) {
  rtusim::RtuState state;
  state.address = static_cast<std::uint8_t>(s.address);
  // Something for the drivers list and the driver download to show.
  state.drivers.drivers = {{0xF840, "MODBUS", true, 0x21, 6144, 0x1A2B, 0x1A2B},
                           {0x2100, "ALLEN BRADLEY", false, 0x07, 3072, 0x0F0F, 0x0F0E}};
  state.config.words[0x2415] = 0x2000;  // SRAM driver area start, in paragraphs
  state.config.words[0x2416] = 0x0400;  // and size
  // A terminal on any port reaches a device that repeats what is typed and
  // gives a prompt after Enter.
  for (auto& device : state.terminal.devices) device.answers['\r'] = {'\n', '>', ' '};
  state.config.words[0x240B] = 0x3000;  // where redundancy code is staged
  if (s.cpu >= 0) state.cpuBits = static_cast<std::uint8_t>(s.cpu);
  if (s.eventLogs > 0) rtusim::PutSampleEventLogs(state, std::min(s.eventLogs, 65535));
  // After the event logs, which suit their record form to the firmware: the
  // version asked for is the one every reply carries.
  if (!s.firmware.empty()) {
    state.firmwareLow = static_cast<std::uint8_t>((s.firmware[4] - 'a' + 10) << 4 | (s.firmware[0] - '0'));
    state.firmwareMinor = static_cast<std::uint8_t>(std::stoi(s.firmware.substr(2, 2), nullptr, 16));
  }
  if (!s.modules.empty()) rtusim::PutModules(state, s.modules, !s.still);
  if (s.numberedRegisters)
    for (int n = 1; n <= 2048; ++n) state.config.words[static_cast<std::uint16_t>(0x1000 + n - 1)] = static_cast<std::uint16_t>(n);
  state.registers.clockWords = s.clockRegisters;
  for (const auto& [word, value] : s.configWords) state.config.words[word] = value;
  return state;
}

// Stalls the simulator every `every` seconds, the lengths in turn, until one
// of `signals` arrives.
void StallUntilInterrupted(rtusim::Simulator& simulator, const sigset_t& signals, int every,
                           const std::vector<int>& lengths) {
  using Clock = std::chrono::steady_clock;
  // A stop and continue wakes the wait early: the stalls keep their times.
  auto due = Clock::now() + std::chrono::seconds(every);
  for (std::size_t stalls = 0;;) {
    const auto left = std::max(Clock::duration::zero(), due - Clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    if (sigtimedwait(&signals, nullptr, &wait) >= 0) return;
    if (Clock::now() < due) continue;
    const int length = lengths[stalls++ % lengths.size()];
    simulator.StallFor(length);
    std::cout << "stall of " << length << " requests from " << std::time(nullptr) << std::endl;
    due += std::chrono::seconds(every);
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto read = ReadOptions(argc, argv);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const Settings& settings = std::get<Settings>(read);
  if (settings.help) {
    PrintHelp();
    return 0;
  }
  if (!Consistent(settings)) return 2;
  // A PC that disconnects with replies still queued ends nothing: the RTU serves the next one.
  std::signal(SIGPIPE, SIG_IGN);
  // Interrupts are taken by sigwait below, never by the simulator's thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  rtusim::RtuState state = StateFor(settings);
  try {
    rtusim::Simulator simulator(state);
    simulator.SetLineSpeed(settings.lineSpeed);
    simulator.RepeatLastReplyEvery(settings.repeatEvery);
    simulator.CopyAheadEvery(settings.copyAheadEvery);
    simulator.LoseReplyEvery(settings.loseEvery);
    std::cout << "RTU " << settings.address << " listening on 127.0.0.1:" << simulator.ListenTcp(settings.port) << "\n";
    if (settings.withPty) std::cout << "serial: " << simulator.OpenPty() << "\n";
    std::cout.flush();
    if (settings.stallEvery > 0) {
      StallUntilInterrupted(simulator, signals, settings.stallEvery, settings.stallLengths);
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
