// What the live windows cost the program as a user runs it: the main window
// with its toolbar and status bar (the comms picture and the port status
// following the link), and the live windows Local Registers, RTU Status and
// Hardware Overview, with a module page in front for the set of four, all
// polling the simulated RTU at the poll period of 500 ms over loopback TCP.
// The simulated RTU is build/rtusim in a process of its own (--modules all),
// its module values moving at every read or held still (--still).
//
// BM_LiveWindows/<windows>/<moving>: samples of 20 s (K32_BENCH_SAMPLE_MS
// for others), in turn with samples of a minimal poller in the same minutes:
// this program started again with --minimal-poller, a loop that sleeps to
// the next round and sends the same requests (one of each window, as the
// windows last sent them) at the same rate to a simulated RTU of its own,
// reading each reply before the next. Counted: the whole process's CPU time
// and wake-ups (voluntary and involuntary context switches), of the program
// from getrusage (its ended threads included), of the poller from /proc,
// against the requests each sent. Counters (min, median, max over the
// samples): "program_core_percent" and "poller_core_percent", "cpu_ratio"
// (the program's median over the poller's), "program_cpu_us_per_request"
// (the program's CPU time against the requests it sent),
// "program_wakes_per_request" and "poller_wakes_per_request" and their
// "wakes_ratio"; "<window>_percent" the
// window's polls against the nominal two a second; "layouts_per_poll" and
// "paints_per_poll" the layout requests within the main window and the
// widgets repainted.
//
// BM_LiveWindowsOnASlowLine/<baud>: the four windows with the simulated RTU
// taking the time a request and its reply need on a line of 9600 or 2400 Bd;
// at 2400 the windows cannot all keep their period and share the line.
// "<window>_polls_per_s", "least_share_percent_of_most" the slowest
// window's polls against the fastest's, "grey_percent" the time the Local
// Registers, RTU Status and Hardware Overview windows showed grey values
// (looked at every 100 ms) while the RTU answered every request.
//
// BM_SilentRtu: the simulated RTU stopped (SIGSTOP) for 6 s, then going on.
// "event_delay_ms_max" the longest an event posted to the GUI thread waited
// meanwhile, "menu_ms_max" the longest a menu took to open, "grey_windows"
// the windows whose values went grey, "polls_to_live" the rounds of polls
// after the RTU went on until every window showed live values again, the
// same as before.
//
// BM_ManyWindowsStopAndGo/<windows>: that many Local Registers windows,
// opened through the menu command, against a simulated RTU stopped
// (SIGSTOP) for 5 s and let go for 5 s in turn, so that the windows go grey
// and live again. Counted over the sample: "grey_flips" the windows' turns
// grey or live, "enable_changes" the widgets enabled or disabled,
// "paints" the widgets repainted, "program_cpu_ms" the program's CPU time
// and "program_cpu_us_per_request" the same per request sent, and
// "live_at_end" the windows live again once the RTU went on.
//
// BM_ManyWindows/<windows>/0: that many Local Registers windows, opened
// through the menu command, each on a page of its own (1, 2, ...), against
// a healthy simulated RTU over loopback TCP: more windows than message
// numbers take turns. "values_per_window_minute" the windows' own page
// requests a minute (each answered, so each a value: median, least and
// most of the windows), "program_cpu_us_per_request" the program's CPU time
// against every request it sent, "status_per_100_polls" the other requests
// (status requests clearing numbers) against 100 page requests.
// BM_ManyWindows/<windows>/2400: the same with the simulated RTU taking the
// time a request and its reply need at 2400 Bd, where a round of 16
// windows takes some 11 s (samples of minutes tell more: K32_BENCH_SAMPLE_MS).
// BM_ManyWindowsAges/<windows>/<baud>: the same windows, the registers
// holding the time of each read: how old a value a window shows live, and
// how long a window keeps its number.
//
// The benchmark runs under a real X server: without a display it starts
// itself again under xvfb-run when that is found, and runs on Qt's offscreen
// platform otherwise (the "x_server" counter says which). Run by hand:
// build/bench_live_windows [--benchmark_filter=...].
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramInFolder.h"
#include "comms/AnalyserMessageNotifier.h"
#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuFrame.h"
#include "comms/TransferGuard.h"
#include "monitor/gui/KorvaneHWOverview.h"
#include "monitor/gui/KorvaneRTUStatus.h"
#include "monitor/gui/MonitorCommands.h"
#include "monitor/gui/TRegDialog.h"
#include "monitor/gui/ValueTexts.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMainFrame.h"

namespace {

using namespace Korvane32;
using Frame = std::vector<std::uint8_t>;

constexpr int kPollPeriodMs = 500;
constexpr double kNominalPollsPerSecond = 1000.0 / kPollPeriodMs;

// 20 s a sample, or K32_BENCH_SAMPLE_MS (a quick look).
int SampleMs() {
  static const int ms = qEnvironmentVariableIsEmpty("K32_BENCH_SAMPLE_MS") ? 20000 : qEnvironmentVariableIntValue("K32_BENCH_SAMPLE_MS");
  return ms;
}

void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// ---- processes ----

// What a process has taken: every thread's time on a CPU and its wake-ups
// (its voluntary and involuntary context switches), from /proc.
struct ProcessCounts {
  double cpuSeconds = 0;
  long wakes = 0;
};

ProcessCounts CountsOf(pid_t pid) {
  ProcessCounts counts;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return counts;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    std::ifstream schedstat(task + "/schedstat");
    double onCpuNs = 0;
    if (schedstat >> onCpuNs) counts.cpuSeconds += onCpuNs * 1e-9;
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);) {
      long value = 0;
      if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &value) == 1 ||
          std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &value) == 1)
        counts.wakes += value;
    }
  }
  closedir(dir);
  return counts;
}

ProcessCounts Since(const ProcessCounts& before, pid_t pid) {
  const ProcessCounts now = CountsOf(pid);
  return {now.cpuSeconds - before.cpuSeconds, now.wakes - before.wakes};
}

// This process's own, its ended threads included (Qt's pooled threads end
// when idle, and their counts leave /proc with them).
ProcessCounts OwnCounts() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw + usage.ru_nivcsw};
}

ProcessCounts OwnSince(const ProcessCounts& before) {
  const ProcessCounts now = OwnCounts();
  return {now.cpuSeconds - before.cpuSeconds, now.wakes - before.wakes};
}

// A program started beside this one, ended with it.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    output = fdopen(out[0], "r");
  }
  ~Child() {
    if (pid <= 0) return;
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (output) fclose(output);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid; }
  // Its first line of output that holds `word`; empty when it ends first.
  std::string LineWith(const std::string& word) {
    char line[512];
    while (output && std::fgets(line, sizeof line, output))
      if (std::strstr(line, word.c_str())) return line;
    return {};
  }
  void Stop() const { kill(pid, SIGSTOP); }
  // Not ended (a stopped process is still running).
  bool Running() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
    return pid > 0;
  }
  void Continue() const { kill(pid, SIGCONT); }

 private:
  pid_t pid = -1;
  FILE* output = nullptr;
};

std::string BesideThisProgram(const std::string& name) {
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

// build/rtusim with every module, on a port of its own.
struct SimulatedRtu {
  // `clockRegisters`: every register read holds the time of the read.
  explicit SimulatedRtu(bool moving, int lineSpeed = 0, bool clockRegisters = false) : process([&] {
    std::vector<std::string> args{BesideThisProgram("rtusim"), "--port", "0", "--modules", "all"};
    if (!moving) args.push_back("--still");
    if (lineSpeed > 0) args.insert(args.end(), {"--line-speed", std::to_string(lineSpeed)});
    if (clockRegisters) args.push_back("--clock-registers");
    return args;
  }()) {
    const std::string line = process.LineWith("listening on");
    const std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) port = std::atoi(line.c_str() + colon + 1);
  }
  Child process;
  int port = 0;
};

// ---- the minimal poller ----

// The frames in `file`: each a length byte, then the frame.
std::vector<Frame> ReadFrames(const std::string& file) {
  std::vector<Frame> frames;
  std::ifstream in(file, std::ios::binary);
  for (int length = in.get(); length > 0 && in; length = in.get()) {
    Frame frame(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(frame.data()), length);
    frames.push_back(std::move(frame));
  }
  return frames;
}

bool ReadExactly(int fd, std::uint8_t* into, int count) {
  for (int got = 0; got < count;) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 2000) <= 0) return false;
    const ssize_t n = recv(fd, into + got, static_cast<size_t>(count - got), 0);
    if (n <= 0) return false;
    got += static_cast<int>(n);
  }
  return true;
}

// The least a poller does: sleeps to its next round, then sends each request
// and reads its reply; a round each period.
[[noreturn]] void MinimalPoller(int port, const std::string& file) {
  const std::vector<Frame> requests = ReadFrames(file);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
  const int noDelay = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  std::printf("polling\n");
  std::fflush(stdout);
  auto next = std::chrono::steady_clock::now();
  std::uint8_t reply[kMaxFrameSize];
  for (;;) {
    // Stopped and continued, it takes up its period from now, never a backlog.
    next = std::max(next + std::chrono::milliseconds(kPollPeriodMs), std::chrono::steady_clock::now());
    std::this_thread::sleep_until(next);
    for (const Frame& request : requests) {
      if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) _exit(3);
      if (!ReadExactly(fd, reply, kFrameHeaderSize) ||
          !ReadExactly(fd, reply + kFrameHeaderSize, FrameLength(reply) + 1 - kFrameHeaderSize))
        _exit(4);
    }
  }
}

// ---- the program ----

// The frames the link sends, as the analyser sees them.
class SentFrames : public IAnalyserMessage {
 public:
  SentFrames() { theComms.analyserNotifier.Subscribe(this); }
  ~SentFrames() override { theComms.analyserNotifier.Unsubscribe(this); }
  void OnAnalyserMessage(const std::uint8_t* bytes, int count, int direction) override {
    if (direction != 1 || count < kMinFrameSize) return;
    std::lock_guard lock(mutex);
    frames.emplace_back(bytes, bytes + count);
  }
  std::vector<Frame> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(frames, {});
  }

 private:
  std::mutex mutex;
  std::vector<Frame> frames;
};

// A request as a window sends it every poll, less its number and CRC.
Frame KeyOf(const Frame& frame) {
  Frame key(frame.begin(), frame.end() - 2);
  key[kFrameNumberAt] = 0;
  return key;
}

// Counts what the polls make the GUI do: layout requests within the main
// window (its bars included), and repaints of any widget.
class GuiWork : public QObject {
 public:
  explicit GuiWork(QWidget& frame) : frame(frame) { qApp->installEventFilter(this); }
  ~GuiWork() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      if (std::getenv("K32_DEBUG_PAINTS")) {
        auto* w = qobject_cast<QWidget*>(watched);
        std::fprintf(stderr, "paint %s %s in %s\n", watched->metaObject()->className(), qPrintable(watched->objectName()), w ? w->window()->metaObject()->className() : "-");
      }
    }
    if (event->type() == QEvent::LayoutRequest) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->window() == &frame) ++layouts;
    }
    return false;
  }
  long layouts = 0;
  long paints = 0;

 private:
  QWidget& frame;
};

class LiveWindows {
 public:
  LiveWindows() : program(benchsupport::TheProgram()), app(program.app) {
    RegisterMonitorCommands();
    app.WatchLink();
    theComms.SetIpAddress("127.0.0.1");
    theComms.SetPortNumber(0);
    theComms.SetPcAddress(254);
    theComms.SetRtuAddress(1);
    theComms.SetTimeoutSeconds(1);
    theComms.SetRetries(1);
    theComms.SetRepeatMs(kPollPeriodMs);
    app.InitMainWindow();
    app.MainWindow()->show();
  }

  // Points the link at `rtu` (a new one for each kind of values).
  void Use(std::unique_ptr<SimulatedRtu> next) {
    const TransferGuard quiet(theComms);
    rtu = std::move(next);
    theComms.Close();
    theComms.SetTcpPort(rtu->port);
    theComms.Open();
  }
  // Opens the windows up to `count` (3 or 4) and learns each one's request.
  bool Open(int count) {
    const std::pair<const char*, int> commands[] = {
        {"registers", CM_LOCALREGS}, {"status", CM_RTUSTATUS}, {"overview", CM_HWOVERVIEW}};
    for (const auto& [name, command] : commands) {
      if (windowOf.size() >= 3 || HasWindow(name)) continue;
      app.router->Route(command);
      Learn(name);
    }
    if (count == 4 && !HasWindow("module")) {
      if (!theHWOverviewWindow) return false;
      theHWOverviewWindow->SlotButton(kModuleSlot)->click();
      QDialog* page = theHWOverviewWindow->lastPage.data();
      if (!page) return false;
      page->raise();
      page->activateWindow();
      Learn("module");
    }
    if (count == 3 && HasWindow("module")) return false;  // the sets go from three to four
    return static_cast<int>(windowOf.size()) == count;
  }
  bool HasWindow(const std::string& name) const {
    return std::any_of(windowOf.begin(), windowOf.end(), [&](const auto& entry) { return entry.second == name; });
  }

  struct Sample {
    ProcessCounts counts;
    std::vector<Frame> sent;
    long layouts = 0;
    long paints = 0;
  };
  // The windows polling for `ms`.
  Sample Run(int ms) {
    sent.Take();
    Sample sample;
    GuiWork work(*app.MainWindow());
    const ProcessCounts before = OwnCounts();
    RunEvents(ms);
    sample.counts = OwnSince(before);
    sample.sent = sent.Take();
    sample.layouts = work.layouts;
    sample.paints = work.paints;
    return sample;
  }
  // Polls of each window among `frames`.
  std::map<std::string, int> PollsIn(const std::vector<Frame>& frames) const {
    std::map<std::string, int> polls;
    for (const auto& [key, window] : windowOf) polls[window] = 0;
    for (const Frame& frame : frames)
      if (const auto window = windowOf.find(KeyOf(frame)); window != windowOf.end()) ++polls[window->second];
    return polls;
  }
  // The latest request of each window, as sent.
  std::vector<Frame> OneOfEach(const std::vector<Frame>& frames) const {
    std::map<std::string, Frame> latest;
    for (const Frame& frame : frames)
      if (const auto window = windowOf.find(KeyOf(frame)); window != windowOf.end()) latest[window->second] = frame;
    std::vector<Frame> each;
    for (auto& [window, frame] : latest) each.push_back(frame);
    return each;
  }

  benchsupport::Program& program;
  korvaneApp& app;
  std::unique_ptr<SimulatedRtu> rtu;
  std::map<Frame, std::string> windowOf;

 private:
  // The digital input module's slot under --modules all: its inputs walk.
  static constexpr int kModuleSlot = 5;

  // The window just opened polls with a request no other window sends.
  void Learn(const std::string& window) {
    sent.Take();
    RunEvents(3 * kPollPeriodMs);
    for (const Frame& frame : sent.Take())
      if (!windowOf.contains(KeyOf(frame))) {
        windowOf[KeyOf(frame)] = window;
        return;
      }
  }

  SentFrames sent;
};

LiveWindows* theWindows = nullptr;

// Made once and kept to the end, as the program keeps its main window.
LiveWindows& TheWindows() {
  if (!theWindows) theWindows = new LiveWindows;
  return *theWindows;
}

void ReportSpread(benchmark::State& state, std::vector<double> values, const std::string& name) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  state.counters[name + "_min"] = values.front();
  state.counters[name + "_median"] = values[values.size() / 2];
  state.counters[name + "_max"] = values.back();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void ReportPlatform(benchmark::State& state) {
  state.counters["x_server"] = QGuiApplication::platformName() == QLatin1String("xcb") ? 1 : 0;
}

// The minimal poller sending `requests` a round each period, stopped until
// sampled, to a simulated RTU of its own (one serves a connection at a time).
class MinimalPollerProcess {
 public:
  MinimalPollerProcess(bool moving, const std::vector<Frame>& requests, const std::string& folder)
      : rtu(moving), file(folder + "/requests.bin"), process([&] {
          std::ofstream out(file, std::ios::binary | std::ios::trunc);
          for (const Frame& frame : requests) {
            out.put(static_cast<char>(frame.size()));
            out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
          }
          out.close();
          return std::vector<std::string>{BesideThisProgram("bench_live_windows"), "--minimal-poller",
                                          std::to_string(rtu.port), file};
        }()) {
    ready = rtu.port != 0 && !process.LineWith("polling").empty();
    process.Stop();
  }
  // It polls for `ms`; what it took, and whether it is still polling.
  std::optional<ProcessCounts> Run(int ms) {
    const ProcessCounts before = CountsOf(process.Pid());
    process.Continue();
    RunEvents(ms);
    process.Stop();
    if (!process.Running()) return std::nullopt;
    return Since(before, process.Pid());
  }
  bool ready = false;

 private:
  SimulatedRtu rtu;
  std::string file;
  Child process;
};

void BM_LiveWindows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool moving = state.range(1) != 0;
  LiveWindows& windows = TheWindows();
  windows.Use(std::make_unique<SimulatedRtu>(moving));
  if (windows.rtu->port == 0 || !windows.Open(count)) {
    state.SkipWithError("the simulated RTU did not start or the windows did not open");
    return;
  }
  RunEvents(2 * kPollPeriodMs);
  std::vector<double> programCore, pollerCore, programWakes, pollerWakes, programCpu, layouts, paints;
  std::map<std::string, std::vector<double>> percent;
  std::unique_ptr<MinimalPollerProcess> poller;
  for (auto _ : state) {
    const LiveWindows::Sample sample = windows.Run(SampleMs());
    const double seconds = SampleMs() / 1000.0;
    double requests = 0;
    for (const auto& [window, polls] : windows.PollsIn(sample.sent)) {
      requests += polls;
      percent[window].push_back(polls / seconds / kNominalPollsPerSecond * 100.0);
    }
    if (requests == 0) {
      state.SkipWithError("no request went out");
      return;
    }
    programCore.push_back(sample.counts.cpuSeconds / seconds * 100.0);
    programWakes.push_back(static_cast<double>(sample.counts.wakes) / requests);
    programCpu.push_back(sample.counts.cpuSeconds / requests * 1e6);
    layouts.push_back(static_cast<double>(sample.layouts) / requests);
    paints.push_back(static_cast<double>(sample.paints) / requests);

    // The same requests at the same rate from the minimal poller, in the
    // same minutes.
    if (!poller) {
      poller = std::make_unique<MinimalPollerProcess>(moving, windows.OneOfEach(sample.sent),
                                                      windows.program.root.path().string());
      if (!poller->ready) {
        state.SkipWithError("the minimal poller did not start");
        return;
      }
    }
    const std::optional<ProcessCounts> minimal = poller->Run(SampleMs());
    if (!minimal) {
      state.SkipWithError("the minimal poller stopped polling");
      return;
    }
    const double minimalRequests = seconds * kNominalPollsPerSecond * count;
    pollerCore.push_back(minimal->cpuSeconds / seconds * 100.0);
    pollerWakes.push_back(static_cast<double>(minimal->wakes) / minimalRequests);
    state.SetIterationTime(seconds);
  }
  ReportSpread(state, programCore, "program_core_percent");
  ReportSpread(state, pollerCore, "poller_core_percent");
  state.counters["cpu_ratio"] = Median(programCore) / std::max(Median(pollerCore), 1e-9);
  ReportSpread(state, programCpu, "program_cpu_us_per_request");
  ReportSpread(state, programWakes, "program_wakes_per_request");
  ReportSpread(state, pollerWakes, "poller_wakes_per_request");
  state.counters["wakes_ratio"] = Median(programWakes) / std::max(Median(pollerWakes), 1e-9);
  ReportSpread(state, layouts, "layouts_per_poll");
  ReportSpread(state, paints, "paints_per_poll");
  for (auto& [window, values] : percent) ReportSpread(state, values, window + "_percent");
  ReportPlatform(state);
}

int GreyWindows();

void BM_LiveWindowsOnASlowLine(benchmark::State& state) {
  LiveWindows& windows = TheWindows();
  windows.Use(std::make_unique<SimulatedRtu>(true, static_cast<int>(state.range(0))));
  if (windows.rtu->port == 0 || !windows.Open(4)) {
    state.SkipWithError("the simulated RTU did not start or the windows did not open");
    return;
  }
  RunEvents(2 * kPollPeriodMs);
  std::map<std::string, std::vector<double>> rates;
  std::vector<double> leastShare, grey;
  for (auto _ : state) {
    // Looked at every 100 ms: how many of the windows show grey values.
    std::vector<Frame> sent;
    int greySeen = 0, looks = 0;
    for (int ms = 0; ms < SampleMs(); ms += 100, ++looks) {
      const auto part = windows.Run(100).sent;
      sent.insert(sent.end(), part.begin(), part.end());
      greySeen += GreyWindows();
    }
    grey.push_back(100.0 * greySeen / (3.0 * looks));
    const std::map<std::string, int> polls = windows.PollsIn(sent);
    int least = polls.begin()->second, most = least;
    for (const auto& [window, count] : polls) {
      rates[window].push_back(count / (SampleMs() / 1000.0));
      least = std::min(least, count);
      most = std::max(most, count);
    }
    if (most > 0) leastShare.push_back(100.0 * least / most);
    state.SetIterationTime(SampleMs() / 1000.0);
  }
  for (auto& [window, values] : rates) ReportSpread(state, values, window + "_polls_per_s");
  ReportSpread(state, leastShare, "least_share_percent_of_most");
  ReportSpread(state, grey, "grey_percent");
  ReportPlatform(state);
}

// The windows' values, as they show them.
std::vector<QString> ShownValues() {
  std::vector<QString> values;
  if (theLocalRegistersWindow)
    for (int k = 1; k <= 64; ++k) values.push_back(theLocalRegistersWindow->ValueText(k));
  if (theRTUStatusWindow) values.push_back(theRTUStatusWindow->ControlText(40231));
  if (theHWOverviewWindow)
    for (int slot = 1; slot <= 8; ++slot) values.push_back(theHWOverviewWindow->SlotText(slot));
  return values;
}

int GreyWindows() {
  int grey = 0;
  if (theLocalRegistersWindow && theLocalRegistersWindow->Grid().Stale()) ++grey;
  if (theRTUStatusWindow && theRTUStatusWindow->Poller().Stale()) ++grey;
  if (theHWOverviewWindow && theHWOverviewWindow->Poller().Stale()) ++grey;
  return grey;
}

// How long the GUI thread takes to open `menu` and show it.
double MenuMs(QMenu& menu) {
  QElapsedTimer clock;
  clock.start();
  menu.popup(QPoint(20, 20));
  while (!menu.isVisible() && clock.elapsed() < 5000) QCoreApplication::processEvents();
  QCoreApplication::processEvents();  // its first paint
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  menu.hide();
  return ms;
}

void BM_SilentRtu(benchmark::State& state) {
  LiveWindows& windows = TheWindows();
  windows.Use(std::make_unique<SimulatedRtu>(false));
  if (windows.rtu->port == 0 || !windows.Open(4)) {
    state.SkipWithError("the simulated RTU did not start or the windows did not open");
    return;
  }
  RunEvents(4 * kPollPeriodMs);
  QMenu* menu = windows.app.MainWindow()->menuBar()->actions().value(0) ? windows.app.MainWindow()->menuBar()->actions()[0]->menu() : nullptr;
  std::vector<double> delays, menus, grey, rounds;
  for (auto _ : state) {
    const std::vector<QString> before = ShownValues();
    windows.rtu->process.Stop();
    double longest = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 6000) {
      QElapsedTimer waited;
      waited.start();
      bool served = false;
      QMetaObject::invokeMethod(qApp, [&] { served = true; }, Qt::QueuedConnection);
      while (!served) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      longest = std::max(longest, static_cast<double>(waited.nsecsElapsed()) / 1e6);
      if (menu && clock.elapsed() > 3000 && menus.size() < delays.size() + 1) menus.push_back(MenuMs(*menu));
      RunEvents(50);
    }
    delays.push_back(longest);
    grey.push_back(GreyWindows());
    windows.rtu->process.Continue();
    int round = 0;
    for (; round < 40 && (GreyWindows() > 0 || ShownValues() != before); ++round) RunEvents(kPollPeriodMs);
    rounds.push_back(round);
    state.SetIterationTime(6.0);
  }
  ReportSpread(state, delays, "event_delay_ms_max");
  ReportSpread(state, menus, "menu_ms_max");
  ReportSpread(state, grey, "grey_windows");
  ReportSpread(state, rounds, "polls_to_live");
  ReportPlatform(state);
}

// Counts the widgets enabled or disabled and the widgets repainted.
class EnableAndPaints : public QObject {
 public:
  EnableAndPaints() { qApp->installEventFilter(this); }
  ~EnableAndPaints() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) ++enableChanges;
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  long enableChanges = 0;
  long paints = 0;
};

void BM_ManyWindowsStopAndGo(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LiveWindows& windows = TheWindows();
  windows.Use(std::make_unique<SimulatedRtu>(true));
  if (windows.rtu->port == 0) {
    state.SkipWithError("the simulated RTU did not start");
    return;
  }
  std::vector<QPointer<korvaneLocalRegisters>> opened;
  for (int i = 0; i < count; ++i) {
    windows.app.router->Route(CM_LOCALREGS);
    opened.emplace_back(theLocalRegistersWindow.data());
  }
  const auto grey = [&] {
    int n = 0;
    for (const auto& window : opened) n += window && window->Grid().Stale() ? 1 : 0;
    return n;
  };
  RunEvents(4 * kPollPeriodMs);
  std::vector<double> flips, enables, paints, cpu, perRequest, live;
  for (auto _ : state) {
    EnableAndPaints work;
    SentFrames requests;
    long turns = 0;
    int greyBefore = grey();
    const ProcessCounts before = OwnCounts();
    for (int ms = 0; ms < SampleMs(); ms += 100) {
      if (ms % 10000 == 0) windows.rtu->process.Stop();
      if (ms % 10000 == 5000) windows.rtu->process.Continue();
      RunEvents(100);
      const int greyNow = grey();
      turns += std::abs(greyNow - greyBefore);
      greyBefore = greyNow;
    }
    windows.rtu->process.Continue();
    const double cpuSeconds = OwnSince(before).cpuSeconds;
    const auto sent = static_cast<double>(requests.Take().size());
    cpu.push_back(cpuSeconds * 1000.0);
    perRequest.push_back(sent > 0 ? cpuSeconds / sent * 1e6 : 0);
    flips.push_back(static_cast<double>(turns));
    enables.push_back(static_cast<double>(work.enableChanges));
    paints.push_back(static_cast<double>(work.paints));
    live.push_back(count - grey());
    state.SetIterationTime(SampleMs() / 1000.0);
  }
  for (const auto& window : opened) delete window.data();
  ReportSpread(state, flips, "grey_flips");
  ReportSpread(state, enables, "enable_changes");
  ReportSpread(state, paints, "paints");
  ReportSpread(state, cpu, "program_cpu_ms");
  ReportSpread(state, perRequest, "program_cpu_us_per_request");
  ReportSpread(state, live, "live_at_end");
  ReportPlatform(state);
}

// The page a Local Registers poll asks for, or 0 for another request.
int PageAsked(const Frame& frame) {
  if (frame.size() < static_cast<std::size_t>(kFrameDataAt + 5) || frame[kFrameCodeAt] != GetDataBlocks::kCode) return 0;
  return frame[kFrameDataAt + 2] - 63;
}

// `count` Local Registers windows opened through the menu command, each
// turned as the user turns it (in front, its ">>" button) to a page of its
// own, 1, 2, ...; empty with the run's error where one did not turn.
std::vector<QPointer<korvaneLocalRegisters>> OpenPagedWindows(LiveWindows& windows, int count, benchmark::State& state) {
  std::vector<QPointer<korvaneLocalRegisters>> opened;
  for (int i = 0; i < count; ++i) {
    windows.app.router->Route(CM_LOCALREGS);
    opened.emplace_back(theLocalRegistersWindow.data());
    korvaneLocalRegisters* window = opened.back().data();
    window->raise();
    window->activateWindow();
    for (int waited = 0; !window->isActiveWindow() && waited < 2000; waited += 10) RunEvents(10);
    auto* next = window->findChild<QPushButton*>(QStringLiteral("295"));
    for (int page = 1; page <= i && next; ++page) next->click();
    if (window->Grid().Page() != i + 1) {
      state.SkipWithError("a window did not turn to its page");
      for (const auto& w : opened) delete w.data();
      return {};
    }
  }
  RunEvents(4 * kPollPeriodMs);
  return opened;
}

void BM_ManyWindows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LiveWindows& windows = TheWindows();
  windows.Use(std::make_unique<SimulatedRtu>(true, static_cast<int>(state.range(1))));
  if (windows.rtu->port == 0) {
    state.SkipWithError("the simulated RTU did not start");
    return;
  }
  const std::vector<QPointer<korvaneLocalRegisters>> opened = OpenPagedWindows(windows, count, state);
  if (opened.empty()) return;
  std::vector<double> perMinute, least, most, cpu, status;
  for (auto _ : state) {
    const LiveWindows::Sample sample = windows.Run(SampleMs());
    std::map<int, long> values;
    for (int page = 1; page <= count; ++page) values[page] = 0;
    long others = 0;
    for (const Frame& frame : sample.sent) {
      if (const int page = PageAsked(frame); values.contains(page))
        ++values[page];
      else
        ++others;
    }
    const double minutes = SampleMs() / 60000.0;
    std::vector<double> each;
    long polls = 0;
    for (const auto& [page, n] : values) {
      each.push_back(static_cast<double>(n) / minutes);
      polls += n;
    }
    std::sort(each.begin(), each.end());
    perMinute.push_back(each[each.size() / 2]);
    least.push_back(each.front());
    most.push_back(each.back());
    const auto requests = static_cast<double>(sample.sent.size());
    cpu.push_back(requests > 0 ? sample.counts.cpuSeconds / requests * 1e6 : 0);
    status.push_back(polls > 0 ? 100.0 * static_cast<double>(others) / static_cast<double>(polls) : 0);
    state.SetIterationTime(SampleMs() / 1000.0);
  }
  for (const auto& window : opened) delete window.data();
  ReportSpread(state, perMinute, "values_per_window_minute");
  ReportSpread(state, least, "least_values_per_window_minute");
  ReportSpread(state, most, "most_values_per_window_minute");
  ReportSpread(state, cpu, "program_cpu_us_per_request");
  ReportSpread(state, status, "status_per_100_polls");
  ReportPlatform(state);
}

// The longest run of a page's polls in a row under one message number, by page.
std::map<int, int> LongestHolds(const std::vector<Frame>& sent) {
  std::map<int, std::pair<int, int>> last;  // by page: its last number, the polls under it in a row
  std::map<int, int> longest;
  for (const Frame& frame : sent) {
    const int page = PageAsked(frame);
    if (page == 0) continue;
    auto& [number, run] = last[page];
    run = OwnNumber(frame.data()) == number ? run + 1 : 1;
    number = OwnNumber(frame.data());
    longest[page] = std::max(longest[page], run);
  }
  return longest;
}

// The same windows against a simulated RTU whose registers hold the time of
// each read (--clock-registers), so that what a window shows tells how old
// it is. Looked at every 100 ms over the sample: "oldest_black_s" the oldest
// value a window showed live (not grey), the most of any window, and
// "median_oldest_black_s" the median of the windows'; "grey_percent" the
// windows' time grey; "longest_hold_polls" a window's most polls in a row
// under one message number, the most of any window, and
// "median_longest_hold_polls" the median of the windows'; "round_s" a round
// of the line: the sample's time over the polls of the window that polled most.
void BM_ManyWindowsAges(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LiveWindows& windows = TheWindows();
  windows.Use(std::make_unique<SimulatedRtu>(true, static_cast<int>(state.range(1)), true));
  if (windows.rtu->port == 0) {
    state.SkipWithError("the simulated RTU did not start");
    return;
  }
  const std::vector<QPointer<korvaneLocalRegisters>> opened = OpenPagedWindows(windows, count, state);
  if (opened.empty()) return;
  const auto tenthsNow = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count() / 100;
  };
  std::vector<double> oldest, medianOldest, greyShare, hold, medianHold, round;
  for (auto _ : state) {
    SentFrames requests;
    std::vector<double> oldestOf(opened.size(), 0.0);
    long looks = 0, grey = 0;
    for (int ms = 0; ms < SampleMs(); ms += 100) {
      RunEvents(100);
      const long now = tenthsNow();
      for (std::size_t i = 0; i < opened.size(); ++i) {
        korvaneLocalRegisters* window = opened[i].data();
        if (!window) continue;
        ++looks;
        if (window->Values().Greyed()) {
          ++grey;
          continue;
        }
        bool isNumber = false;
        const int read = window->ValueText(1).trimmed().toInt(&isNumber);
        if (!isNumber) continue;
        const double age = static_cast<double>((now - read) & 0xFFFF) / 10.0;
        oldestOf[i] = std::max(oldestOf[i], age);
      }
    }
    const std::vector<Frame> sent = requests.Take();
    std::vector<double> holds;
    for (const auto& [page, polls] : LongestHolds(sent)) holds.push_back(polls);
    std::map<int, long> pollsOf;
    for (const Frame& frame : sent)
      if (const int page = PageAsked(frame)) ++pollsOf[page];
    long most = 0;
    for (const auto& [page, polls] : pollsOf) most = std::max(most, polls);
    round.push_back(most > 0 ? SampleMs() / 1000.0 / static_cast<double>(most) : 0);
    std::sort(oldestOf.begin(), oldestOf.end());
    std::sort(holds.begin(), holds.end());
    oldest.push_back(oldestOf.back());
    medianOldest.push_back(oldestOf[oldestOf.size() / 2]);
    greyShare.push_back(looks > 0 ? 100.0 * static_cast<double>(grey) / static_cast<double>(looks) : 0);
    hold.push_back(holds.empty() ? 0 : holds.back());
    medianHold.push_back(holds.empty() ? 0 : holds[holds.size() / 2]);
    state.SetIterationTime(SampleMs() / 1000.0);
  }
  for (const auto& window : opened) delete window.data();
  ReportSpread(state, oldest, "oldest_black_s");
  ReportSpread(state, medianOldest, "median_oldest_black_s");
  ReportSpread(state, greyShare, "grey_percent");
  ReportSpread(state, hold, "longest_hold_polls");
  ReportSpread(state, medianHold, "median_longest_hold_polls");
  ReportSpread(state, round, "round_s");
  ReportPlatform(state);
}

// Without a display, the run starts again under xvfb-run where one is found.
void RunUnderAnXServer(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
      !qEnvironmentVariableIsEmpty("K32_BENCH_UNDER_XVFB"))
    return;
  setenv("K32_BENCH_UNDER_XVFB", "1", 1);
  std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                          const_cast<char*>("-screen 0 1600x1000x24")};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());  // returns only when there is none
}

}  // namespace

BENCHMARK(BM_LiveWindows)
    // The sets go from three windows to four (a module page added).
    ->Args({3, 0})
    ->Args({3, 1})
    ->Args({4, 0})
    ->Args({4, 1})
    ->ArgNames({"windows", "moving"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveWindowsOnASlowLine)->ArgName("baud")->Arg(9600)->Arg(2400)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyWindowsStopAndGo)
    ->ArgName("windows")
    ->Arg(20)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyWindows)
    ->ArgNames({"windows", "baud"})
    ->Args({16, 0})
    ->Args({20, 0})
    ->Args({30, 0})
    ->Args({16, 2400})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyWindowsAges)
    ->ArgNames({"windows", "baud"})
    ->Args({16, 0})
    ->Args({16, 2400})
    ->Args({20, 2400})
    ->Args({30, 2400})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilentRtu)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--minimal-poller") == 0) MinimalPoller(std::atoi(argv[2]), argv[3]);
  RunUnderAnXServer(argc, argv);
  // With a display the program runs on it; otherwise TheProgram() chooses offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  if (theWindows) theWindows->rtu.reset();  // its simulated RTU ends with the run
  benchmark::Shutdown();
  return 0;
}
