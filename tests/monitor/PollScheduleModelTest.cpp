// The live windows' scheduler as the program runs it: the link's poller,
// on the tests' event loop and the link's simulated time, sending through a
// real link over loopback TCP to a model of an RTU and a line. 1 to 30
// windows of two kinds (register pages, whose replies tell no page from
// another, and RTU status) open, close and turn pages at random while
// transfers of every form go between their polls, over lines from 1200 Bd
// to TCP, with an RTU that drops replies, repeats its last reply under a
// number, stalls, and a network that brings copies of replies of any age.
// Each window is the program's own polling base (PollingWindow, re-armed
// form) with its timer in the poller's schedule (PollerTimer): its tick,
// its place in the link's line, its re-arming and its greying are the
// window's own code; all windows of a run poll at the link's period, as in
// the program. Everything else (the order of the windows due, numbers,
// turns, the copy watch and the status requests that pass it) is the
// poller's own.
//
// It holds:
//  - no window shows another window's values while its kind has no more
//    windows than numbers;
//  - a due window whose kind has room never finds the link free and sends
//    nothing;
//  - no window goes 60 of its periods without a value while the RTU answers
//    (no drops or stalls);
//  - on a healthy RTU every window takes a value within two of its periods
//    and a round of the line, beyond its wait for a turn
//    (PollTurns::LongestWait) where its kind takes turns; beyond the numbers
//    but for a rare page turned just after a transfer of its kind with no
//    number kept free, which waits out the copy watch;
//  - a poll on a healthy RTU sends at most LinkPoller::kMostPassed status
//    requests to pass a number's copy watch, and the one that clears it;
//  - beyond the numbers on a healthy RTU, status requests go only where a
//    number changes hands, once in a turn's polls, on a slow line as well;
//  - beyond the numbers on a healthy TCP line, every window lets its number
//    go in turn, none holds one longer than PollTurns::LongestHold, and
//    none shows a value live older than three periods.
//
// K32_SCHEDULE_POLLS: polls per run, for a long run by hand (figures printed);
// K32_SCHEDULE_REPEATS: the RTU repeats its last reply one request in 2 to 15.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CommsTestSupport.h"
#include "FakeEventLoop.h"
#include "ModelRtu.h"
#include "SimFrame.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/LinkPoller.h"
#include "comms/PollTurns.h"
#include "comms/RtuFrame.h"
#include "comms/TransferGuard.h"
#include "comms/UnansweredRequests.h"
#include "monitor/PollTimer.h"
#include "monitor/PollerTimer.h"
#include "monitor/PollingWindow.h"

namespace poll_schedule_model {

using Korvane32::LinkPoller;
using Korvane32::PollingWindow;
using Tick = PollingWindow::TickResult;
using Korvane32::PollStep;
using Korvane32::PollTurns;
using Korvane32::UnansweredRequests;
using Ms = std::chrono::milliseconds;
using Time = PollTurns::Time;

using Bytes = std::vector<std::uint8_t>;

constexpr int kPages = 40;
constexpr std::uint8_t kPageCode = commstest::kModelPageCode;
constexpr std::uint8_t kStatusCode = commstest::kModelStatusCode;
constexpr std::uint8_t kStartByte = 0xAE;
// A page reply's first word, the page it answers (frame from byte 0).
constexpr std::size_t kPageWordAt = 7 + 4;

// Frame bytes 1 onward, without the CRC the link appends.
Bytes PageRequest(int page) { return {1, 11, 254, 0, 0, kPageCode, 1, 0, static_cast<std::uint8_t>(63 + page)}; }
Bytes StatusRequest() { return {1, 8, 254, 0, 0, kStatusCode}; }

using commstest::Faults;
using commstest::ModelRtu;

struct Line {
  const char* name;
  int baud;  // 0: TCP
};
const Line kLines[] = {{"1200Bd", 1200}, {"2400Bd", 2400}, {"9600Bd", 9600}, {"38400Bd", 38400}, {"Tcp", 0}};

// The time a request and its reply take on `line`.
Ms Duration(const Line& line, const Bytes& request) {
  if (line.baud == 0) return Ms(2);
  const int bytes = static_cast<int>(request.size()) + 3 + (request[5] == kPageCode ? 140 : 35);
  return Ms(10 + bytes * 11 * 1000 / line.baud);
}

// The RTU's end of the link's TCP connection: it answers what the link has
// sent whenever the link waits on the wire, and lets the line's time pass
// for each request. All on the test's thread.
class ModelPeer {
 public:
  ModelPeer(std::uint32_t seed, Faults faults, Line line) : rtu(seed, faults), line(line) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      ADD_FAILURE() << "no loopback listener";
    port = ntohs(at.sin_port);
  }
  ~ModelPeer() {
    if (connection >= 0) ::close(connection);
    ::close(listener);
  }
  ModelPeer(const ModelPeer&) = delete;
  ModelPeer& operator=(const ModelPeer&) = delete;

  int Port() const { return port; }
  void UseTime(commstest::SimulatedLinkTime& linkTime) { time = &linkTime; }
  // Requests of the status code the RTU has received.
  long StatusRequests() const { return statusRequests; }
  long Requests() const { return requests; }

  // Answers everything sent so far; true when it had nothing to answer.
  bool Serve() {
    if (connection < 0) {
      connection = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (connection < 0) return true;
      // A reply must be readable as soon as it is written: no wait for the
      // link's acknowledgement of the last one.
      const int on = 1;
      ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    std::array<std::uint8_t, 4096> bytes{};
    for (;;) {
      const auto got = ::recv(connection, bytes.data(), bytes.size(), MSG_DONTWAIT);
      if (got == 0) {
        // The link closed the connection: the next is accepted anew.
        ::close(connection);
        connection = -1;
        frames.Reset();
        return true;
      }
      if (got < 0) break;
      frames.Add(bytes.data(), static_cast<std::size_t>(got));
    }
    bool wrote = false;
    rtusim::Bytes frame;
    while (frames.Next(frame)) {
      const Bytes request(frame.begin() + 1, frame.end());
      ++requests;
      if (request[5] == kStatusCode) ++statusRequests;
      if (time) time->Pass(Duration(line, request));
      for (const auto& reply : rtu.Receive(request)) {
        if (::write(connection, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
          ADD_FAILURE() << "a reply was not written whole";
        wrote = true;
      }
    }
    return !wrote;
  }

 private:
  ModelRtu rtu;
  Line line;
  int listener = -1;
  int connection = -1;
  int port = 0;
  rtusim::FrameCollector frames{kStartByte};
  commstest::SimulatedLinkTime* time = nullptr;
  long requests = 0;
  long statusRequests = 0;
};

struct Figures {
  long polls = 0;
  long values = 0;
  long waited = 0;
  long wrongWithinCount = 0;
  long wrongBeyondCount = 0;
  long idleWhileDue = 0;    // a due window of a kind with room sent nothing, the link free
  long longestPassRun = 0;  // status requests one page window's poll sent before its own on a healthy RTU
  long lateValues = 0;      // a healthy RTU: a value later than the window's bound
  Ms longestGap{0};         // a healthy RTU: the longest a window went without a value
  Ms elapsed{0};            // the time the run took on the line
  long fewest = 0;          // the values of the open window that took the fewest
  long handed = 0;          // polls the windows handed to the poller
  long statusRequests = 0;  // status requests the RTU received
  long withoutValue = 0;    // windows that took no value in their last 60 periods while the RTU answered
  Ms longestOverBound{0};
  // Beyond the numbers on a healthy RTU:
  Ms longestHold{0};        // the longest a window held a number
  long neverRotated = 0;    // open windows that never let one go
  Ms oldestLiveOver{0};     // the most a value shown live was older than its bound
};

class Schedule {
 public:
  // `steady`: `mostWindows` page windows open at once, each every 500 ms,
  // and nothing else happens.
  Schedule(std::uint32_t seed, Line line, Faults faults, int mostWindows, bool steady = false)
      : peer(seed, faults, line),
        random(seed * 2654435761u),
        line(line),
        faults(faults),
        mostWindows(mostWindows),
        steady(steady) {
    peer.UseTime(time);
    link.SetIpAddress("127.0.0.1");
    link.SetTcpPort(peer.Port());
    link.SetPcAddress(254);
    link.SetRtuAddress(1);
    // A time-out longer than a block takes on the line, as a user sets it.
    link.SetTimeoutSeconds(line.baud != 0 && line.baud < 4800 ? 2 : 1);
    link.UseTime(time);
    // Every window of a link polls at the link's period.
    link.SetRepeatMs(steady ? 500 : std::array{250, 500, 1000, 2000}[seed % 4]);
    poller.SetClock([this] { return Now(); });  // the loop's time
    EXPECT_EQ(link.Open(), 0);
    crowded[false] = crowded[true] = Now() - std::chrono::hours(1);
    started = Now();
  }
  ~Schedule() {
    stopping = true;
    poller.Stop();
    windows.clear();
  }
  Schedule(const Schedule&) = delete;
  Schedule& operator=(const Schedule&) = delete;

  Figures Run(long polls) {
    while (figures.polls < polls) {
      if (!poller.PollOut()) {
        if (windows.empty()) Events();
        // As a program without a loop would, the test's thread readies the
        // link itself: the model's RTU answers on this thread alone.
        if (!link.ReadyForPolls()) link.MakeReadyForPolls();
      }
      // A poll's reply or deadline, or the next window due.
      if (!loop.RunOne()) {
        ADD_FAILURE() << "windows open and nothing to wait for";
        break;
      }
      CloseWindows();
      WatchHolds();
      WatchLive();
    }
    CountWithoutValue();
    for (const auto& w : windows) {
      if (w->held != 0) w->longestHold = std::max(w->longestHold, std::chrono::duration_cast<Ms>(Now() - w->heldSince));
      figures.longestHold = std::max(figures.longestHold, w->longestHold);
      if (w->holds == 0) ++figures.neverRotated;
    }
    figures.statusRequests = peer.StatusRequests();
    figures.elapsed = std::chrono::duration_cast<Ms>(Now() - started);
    figures.fewest = windows.empty() ? 0 : (*std::min_element(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
                                             return a->values < b->values;
                                           }))->values;
    return figures;
  }

 private:
  struct Window;
  // The program's own polling base of a re-armed live window: its tick,
  // its place in the link's line and its re-arming are PollingWindow's;
  // the model says what it polls and watches what it draws.
  class Probe : public PollingWindow {
   public:
    Probe(Window& w, LinkPoller& poller, Korvane32::IPollTimer& timer)
        : PollingWindow(poller, timer, Korvane32::kPollTimer, Form::kReArmed), w(w) {}
   protected:
    Korvane32::PollJob StartPoll() override { return w.schedule.StartPoll(w); }

   private:
    Window& w;
  };
  // A window as the program makes it: its timer in the poller's schedule.
  struct Window {
    Window(Schedule& schedule, int id, bool status, int page, Time now)
        : schedule(schedule), id(id), status(status), page(page), since(now),
          timer(schedule.poller, Korvane32::kPollTimer, [this](int timerId) { window.EvTimer(timerId); }),
          window(*this, schedule.poller, timer) {
      window.SetClock([&schedule] { return schedule.Now(); });
      window.SetPollListener([this](Tick result) { this->schedule.PollEnded(*this, result); });
    }

    Schedule& schedule;
    int id;
    bool status;  // an RTU status window, else a register page
    int page;
    Time since;  // its last value, or when it opened or turned
    int mostOfKind = 0;  // windows of its kind at most, since its last value
    long values = 0;
    bool polling = false;  // a poll of it is out
    long requestsBefore = 0;
    long statusBefore = 0;
    Bytes request;
    std::array<std::uint8_t, Korvane32::kMaxFrameSize> reply{};
    // The number it holds, since when, and its longest hold beyond the numbers.
    int held = 0;
    int heldAtValue = 0;  // the number it held at its last value
    Time heldSince{};
    Ms longestHold{0};
    int holds = 0;  // holds it ended
    Korvane32::PollerTimer timer;
    Probe window;
  };

  Time Now() const { return time.Now(); }
  Ms Period() const { return Ms(link.RepeatMs()); }
  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random) == 1; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  static Bytes Request(const Window& w) { return w.status ? StatusRequest() : PageRequest(w.page); }
  int OfKind(bool status) const {
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [&](const auto& w) { return w->status == status; }));
  }
  bool Room(bool status) const {
    return OfKind(status) <= UnansweredRequests::kMostHeldByKind && time.Now() - crowded.at(status) > PollTurns::kRest;
  }

  // The window's poll, as it hands it to the poller.
  Korvane32::PollJob StartPoll(Window& w) {
    const int ofKind = OfKind(w.status);
    w.mostOfKind = std::max(w.mostOfKind, ofKind);
    // Numbers let go at the end of turns rest a while after the kind has room again.
    if (ofKind > UnansweredRequests::kMostHeldByKind) crowded[w.status] = Now();
    w.request = Request(w);
    w.polling = true;
    w.requestsBefore = peer.Requests();
    w.statusBefore = peer.StatusRequests();
    Korvane32::PollJob job;
    job.steps = [&w](int done, bool) -> std::optional<PollStep> {
      if (done > 0) return std::nullopt;
      return PollStep::Request(w.request.data(), static_cast<int>(w.request.size()), w.reply.data());
    };
    job.show = [this, &w](bool answered) {
      if (answered) Shown(w);
      return true;
    };
    return job;
  }

  // The window heard how its poll ended (or its values went stale).
  void PollEnded(Window& w, Tick result) {
    if (result == Tick::kWentStale || !w.polling) return;
    w.polling = false;
    ++figures.handed;
    const long sent = peer.Requests() - w.requestsBefore;
    if (sent > 0) ++figures.polls;
    if (result == Tick::kWaiting || result == Tick::kSkipped) {
      ++figures.waited;
      if (sent == 0 && Room(w.status) && !OthersDueOrWaiting(w)) ++figures.idleWhileDue;
    } else if (faults.Healthy() && !w.status) {
      figures.longestPassRun = std::max(figures.longestPassRun, peer.StatusRequests() - w.statusBefore);
    }
    // The user acts between one poll and the next, however busy the line.
    if (!stopping) Events();
  }

  // It drew an answered poll.
  void Shown(Window& w) {
    const std::uint8_t code = Korvane32::FrameCode(w.reply.data());
    if (code != (w.status ? kStatusCode + 1 : kPageCode + 1)) return;
    ++figures.values;
    if (!w.status && w.reply[kPageWordAt] != w.page)
      ++(Room(w.status) ? figures.wrongWithinCount : figures.wrongBeyondCount);
    if (faults.Healthy()) {
      const auto gap = std::chrono::duration_cast<Ms>(Now() - w.since);
      if (!w.status && w.held != 0 && w.held == w.heldAtValue) roundSeen = std::max(roundSeen, gap);
      figures.longestGap = std::max(figures.longestGap, gap);
      if (gap > Bound(w)) {
        ++figures.lateValues;
        figures.longestOverBound = std::max(figures.longestOverBound, gap - Bound(w));
      }
    }
    w.since = Now();
    w.heldAtValue = w.held;
    ++w.values;
    w.mostOfKind = OfKind(w.status);
  }

  // Which number each window holds, after every event: its holds beyond the numbers.
  void WatchHolds() {
    const bool crowdedNow = OfKind(false) > UnansweredRequests::kMostHeldByKind;
    for (const auto& w : windows) {
      const int number = w->window.HeldNumber();
      if (number == w->held) continue;
      if (w->held != 0 && crowdedNow) {
        w->longestHold = std::max(w->longestHold, std::chrono::duration_cast<Ms>(Now() - w->heldSince));
        ++w->holds;
      }
      w->held = number;
      w->heldSince = Now();
    }
  }

  // Beyond the numbers on a healthy RTU, no window shows a value live that
  // is older than three periods or a round of the line, whichever is
  // longer, and a period more (a window looks at its age as it ticks). A
  // round of the line: the longest a window holding its number went from
  // one value to the next.
  void WatchLive() {
    if (!faults.Healthy() || OfKind(false) <= UnansweredRequests::kMostHeldByKind || roundSeen == Ms(0)) return;
    const Ms bound = std::max(3 * Period(), roundSeen) + Period();
    for (const auto& w : windows) {
      if (w->status || w->values == 0 || w->window.Stale()) continue;
      const auto age = std::chrono::duration_cast<Ms>(Now() - w->since);
      figures.oldestLiveOver = std::max(figures.oldestLiveOver, age - bound);
    }
  }

  bool OthersDueOrWaiting(const Window& w) const {
    return std::any_of(windows.begin(), windows.end(), [&](const auto& o) {
      return o.get() != &w && ((o->timer.IsRunning() && o->timer.Due() <= time.Now()) || o->window.WaitingForTurn());
    });
  }

  // The bound of a healthy RTU: two periods and a round of the line, and
  // where its kind takes turns, the wait for a turn and a round of the line
  // for each hand-over before it; on a line too slow for the window's
  // period, turns count rounds of the line instead.
  Ms Bound(const Window& w) const {
    Ms round{0};
    for (const auto& o : windows) round += 2 * Duration(line, Request(*o));
    const int handovers = PollTurns::HandOvers(w.mostOfKind);
    return 2 * Period() + (1 + handovers) * round +
           std::chrono::duration_cast<Ms>(PollTurns::LongestWait(w.mostOfKind, std::max(Period(), round)));
  }

  // Windows long without a value on an RTU that answers all but a few.
  void CountWithoutValue() {
    if (faults.dropOneIn != 0 || faults.stallOneIn != 0) return;
    for (const auto& w : windows)
      if (Now() - w->since > 60 * Period() + Bound(*w)) ++figures.withoutValue;
  }

  void OpenWindow() {
    const bool status = Chance(6);
    windows.push_back(std::make_unique<Window>(*this, ++lastId, status, Between(1, kPages), Now()));
    windows.back()->mostOfKind = OfKind(status);
    windows.back()->window.StartTimer(0);  // its first tick at once, as an opener starts it
  }

  // The user closes a window: it may be the one whose poll just ended, so
  // it goes once the loop comes round and no poll of it is out.
  void Close(std::size_t at) { closing.push_back(windows[at]->id); }
  void CloseWindows() {
    std::erase_if(closing, [&](int id) {
      const auto at = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w->id == id; });
      if (at == windows.end()) return true;
      if ((*at)->polling) return false;
      windows.erase(at);
      return true;
    });
  }

  void Transfer() {
    const int blocks = Between(1, 60);
    const int form = Between(0, 2);
    const auto start = Now();
    {
      Korvane32::TransferGuard guard(link);
      for (int block = 0; block < blocks; ++block) {
        Bytes request = form == 0   ? PageRequest(Between(1, kPages))  // single reads, a register file upload
                        : form == 1 ? Bytes{1, 11, 254, 0, 0, 22, static_cast<std::uint8_t>(block), 0, 0}  // a download
                                    : StatusRequest();                 // commands that ask the status
        std::copy(request.begin(), request.end(), link.txFrame);
        link.ConverseWait(link.txFrame, static_cast<int>(request.size()), link.rxFrame, 0);
      }
    }
    // Polling is suspended meanwhile: the windows' time does not run against them.
    for (auto& w : windows) w->since += Now() - start;
  }

  void Events() {
    if (steady) {
      while (static_cast<int>(windows.size()) < mostWindows) {
        const int id = ++lastId;
        windows.push_back(std::make_unique<Window>(*this, id, false, id, Now()));
        windows.back()->mostOfKind = mostWindows;
        windows.back()->window.StartTimer(0);
      }
      return;
    }
    if (windows.empty() || (static_cast<int>(windows.size()) < mostWindows && Chance(40))) OpenWindow();
    if (windows.size() > 1 && Chance(400)) Close(static_cast<std::size_t>(Between(0, static_cast<int>(windows.size()) - 1)));
    if (Chance(100)) {
      Window& w = *windows[static_cast<std::size_t>(Between(0, static_cast<int>(windows.size()) - 1))];
      if (!w.status) {
        w.page = w.page % kPages + 1;
        w.since = Now();
      }
    }
    if (Chance(150)) Transfer();
  }

  ModelPeer peer;
  mutable commstest::SimulatedLinkTime time{[this] { return peer.Serve(); }};
  korvaneV2Comms link{std::make_shared<commstest::FakePorts>(std::vector<std::string>{})};
  commstest::FakeEventLoop loop{time};
  LinkPoller poller{link, &loop};
  std::mt19937 random;
  Line line;
  Faults faults;
  int mostWindows;
  bool steady;
  bool stopping = false;
  int lastId = 0;
  std::map<bool, Time> crowded;  // by kind: when it last had more windows than numbers
  std::vector<std::unique_ptr<Window>> windows;
  std::vector<int> closing;  // windows the user closed, gone once the loop comes round
  Figures figures;
  Ms roundSeen{0};  // WatchLive
  Time started;
};

long PollsPerRun(long usual) {
  const char* asked = std::getenv("K32_SCHEDULE_POLLS");
  return asked ? std::atol(asked) : usual;
}

struct FaultCase {
  std::string name;
  Faults faults;
};
const FaultCase kFaults[] = {
    {"Healthy", {}},
    {"Drops", {9, 0, 0, 0}},
    {"Repeats", {0, 7, 0, 0}},
    {"CopiesOfAnyAge", {0, 0, 200, 0}},
    {"Stalls", {0, 0, 0, 300}},
    {"Everything", {20, 20, 200, 300}},
};

// K32_SCHEDULE_REPEATS, for a run by hand: an RTU that repeats its last
// reply under a number one request in 2, 3, ... 15, instead of the cases above.
std::vector<FaultCase> FaultCases() {
  if (!std::getenv("K32_SCHEDULE_REPEATS")) return {std::begin(kFaults), std::end(kFaults)};
  std::vector<FaultCase> repeats;
  for (int oneIn = 2; oneIn <= 15; ++oneIn) repeats.push_back({"Repeats1In" + std::to_string(oneIn), {0, oneIn, 0, 0}});
  return repeats;
}

void Report(const std::string& what, const Figures& f) {
  std::cout << what << ": " << f.polls << " polls, " << f.values << " values, " << f.waited << " waited, "
            << f.wrongWithinCount << " of another window (up to the numbers), " << f.wrongBeyondCount
            << " (beyond), " << f.idleWhileDue << " idle while due, " << f.withoutValue
            << " without a value, longest pass run " << f.longestPassRun << ", " << f.lateValues
            << " late values (longest " << f.longestOverBound.count() << " ms over)\n";
}

TEST(PollSchedule, RandomWindowsTransfersAndFaultsOnEveryLine) {
  const long polls = PollsPerRun(600);
  const bool longRun = std::getenv("K32_SCHEDULE_POLLS") != nullptr;
  long total = 0;
  for (const Line& line : kLines)
    for (const FaultCase& fault : FaultCases())
      for (const int most : {1, 6, 14, 20, 30})
        for (std::uint32_t seed = 1; seed <= 3u; ++seed) {
          const std::string what = std::string(line.name) + " " + fault.name + " up to " + std::to_string(most) +
                                   " windows, seed " + std::to_string(seed);
          const Figures f = Schedule(seed * 7919 + static_cast<std::uint32_t>(most * 31 + line.baud), line,
                                     fault.faults, most)
                                .Run(polls);
          total += f.polls;
          // A copy of a reply of any age, under a number another page once
          // went under, is the one thing the numbers cannot tell: rare.
          if (fault.faults.copyOneIn == 0) {
            EXPECT_EQ(f.wrongWithinCount, 0) << what;
          } else {
            EXPECT_LE(f.wrongWithinCount, std::max(1L, f.values / 1000)) << what;
          }
          EXPECT_EQ(f.idleWhileDue, 0) << what;
          EXPECT_EQ(f.withoutValue, 0) << what;
          // Passes, and the status request that clears the number.
          EXPECT_LE(f.longestPassRun, LinkPoller::kMostPassed + 1) << what;
          // Late only where a page turns just after a transfer of its kind
          // and its kind has no number kept free (13 windows of a kind and
          // more): it waits out the copy watch of the status requests that
          // cleared the transfer's numbers.
          if (fault.faults.Healthy()) {
            EXPECT_LE(f.lateValues, std::max(2L, f.values / 2000))
                << what << ": longest " << f.longestOverBound.count() << " ms over";
          }
          EXPECT_GT(f.values, 0) << what;
          if (longRun) Report(what, f);
        }
  if (longRun) std::cout << total << " polls in all\n";
}

// An RTU that repeats its last reply under a number every other request,
// with more windows of a kind than numbers: fresh numbers fail now and
// then, and the numbers that come free meanwhile go to the windows in line
// at once, so none waits for a round of the line per number.
TEST(PollSchedule, AnRtuRepeatingEveryOtherReplyLeavesNoWindowWithoutAValueBeyondTheNumbers) {
  for (const Line& line : {kLines[3], kLines[4]})
    for (const int most : {20, 30})
      for (std::uint32_t seed = 1; seed <= 2u; ++seed) {
        const std::string what =
            std::string(line.name) + " up to " + std::to_string(most) + " windows, seed " + std::to_string(seed);
        const Figures f =
            Schedule(seed * 7919 + static_cast<std::uint32_t>(most * 31 + line.baud), line, {0, 2, 0, 0}, most)
                .Run(1000);
        // A window in line after a transfer of its kind may wait out the
        // copy watch of the status requests that cleared the transfer's
        // numbers, each failing every other time: one such, at most.
        EXPECT_LE(f.withoutValue, 1) << what;
        EXPECT_EQ(f.idleWhileDue, 0) << what;
        EXPECT_EQ(f.wrongWithinCount, 0) << what;
      }
}

// Beyond the numbers on a healthy RTU, page windows that only poll, on a
// line fast enough for their periods and on one far too slow for them: a
// number changes hands at the end of a turn, which lasts some polls of its
// holder however slow the line, and each hand-over costs the one status
// request that clears the number for its next holder; each number is
// cleared once after the link opened as well.
TEST(PollSchedule, BeyondTheNumbersStatusRequestsGoOnlyWhereANumberChangesHands) {
  const long polls = PollsPerRun(2000);
  const bool longRun = std::getenv("K32_SCHEDULE_POLLS") != nullptr;
  for (const Line& line : {kLines[1], kLines[4]})
    for (const int count : {15, 16, 20, 30}) {
      const std::string what = std::string(line.name) + " " + std::to_string(count) + " windows";
      const Figures f = Schedule(static_cast<std::uint32_t>(count), line, {}, count, true).Run(polls);
      EXPECT_LE(f.statusRequests, f.polls / PollTurns::kTurnPeriods + UnansweredRequests::kNumbers) << what;
      EXPECT_EQ(f.wrongWithinCount + f.wrongBeyondCount, 0) << what;
      EXPECT_EQ(f.idleWhileDue, 0) << what;
      EXPECT_EQ(f.withoutValue, 0) << what;
      EXPECT_EQ(f.lateValues, 0) << what << ": longest " << f.longestOverBound.count() << " ms over";
      EXPECT_LE(f.oldestLiveOver, Ms(0)) << what << ": a value shown live past its bound";
      if (longRun)
        std::cout << what << ": " << f.handed << " polls, " << f.polls << " sent, " << f.values << " values ("
                  << 100 * f.values / std::max(1L, f.handed) << " % of polls), "
                  << 100 * f.statusRequests / std::max(1L, f.polls) << " status requests per 100 sent, longest "
                  << f.longestGap.count() << " ms without a value, "
                  << 60000.0 * static_cast<double>(f.values) / count / static_cast<double>(std::max(1L, static_cast<long>(f.elapsed.count())))
                  << " values per window a minute, fewest " << f.fewest << "\n";
    }
}

// Beyond the numbers on a healthy TCP line, page windows that only poll:
// every window lets its number go in turn, none holds one longer than
// PollTurns::LongestHold, and none keeps one while the others rotate.
TEST(PollSchedule, BeyondTheNumbersEveryWindowTakesItsTurnAndLetsItGo) {
  for (const int count : {16, 20, 30}) {
    const std::string what = std::to_string(count) + " windows";
    const Figures f = Schedule(static_cast<std::uint32_t>(count), kLines[4], {}, count, true).Run(4000);
    EXPECT_GT(f.elapsed, std::chrono::seconds(100)) << what;
    EXPECT_EQ(f.neverRotated, 0) << what;
    EXPECT_LE(f.longestHold, PollTurns::LongestHold(count, Ms(500))) << what;
    EXPECT_LE(f.oldestLiveOver, Ms(0)) << what << ": a value shown live past its bound";
    EXPECT_EQ(f.withoutValue, 0) << what;
  }
}

}  // namespace poll_schedule_model
