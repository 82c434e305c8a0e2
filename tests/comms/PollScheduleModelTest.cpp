// The live windows' scheduler (the poller's turns over the request list) on
// a simulated clock, against a model of an RTU and a line: 1 to 30 windows
// of two kinds (register pages, whose replies tell no page from another, and
// RTU status) open, close and turn pages at random while transfers of every
// form go between their polls, over lines from 1200 Bd to TCP, with an RTU
// that drops replies, repeats its last reply under a number, stalls, and a
// network that brings copies of replies of any age. The model drives the
// turns as the link's poller does: a status request passes a number's copy
// watch only while no other window is due.
//
// It holds:
//  - no window shows another window's values while its kind has no more
//    windows than numbers;
//  - a due window whose kind has room never finds the link free and sends
//    nothing;
//  - on a healthy RTU every window takes a value within two of its periods
//    and a round of the line, beyond its wait for a turn
//    (PollTurns::LongestWait) where its kind takes turns, but for a rare
//    page turned just after a transfer of its kind with no number kept free,
//    which waits out the copy watch;
//  - a number taken costs at most one run of answered status requests, of
//    at most the copy watch and two.
//
// K32_SCHEDULE_POLLS: polls per run, for a long run by hand (figures printed).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ModelRtu.h"
#include "SimFrame.h"
#include "comms/PollTurns.h"
#include "comms/RtuFrame.h"
#include "comms/UnansweredRequests.h"

using Korvane32::PollTurns;
using Korvane32::UnansweredRequests;
using Placement = Korvane32::UnansweredRequests::Placement;
using Ms = std::chrono::milliseconds;

namespace poll_schedule_model {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPages = 40;
// Answered status requests that pass a number's copy watch at most: one
// retires what was listed under it, the watch's length more pass it.
constexpr long kMostPassed = static_cast<long>(UnansweredRequests::kCopyHorizon) + 2;
constexpr std::uint8_t kPageCode = commstest::kModelPageCode;
constexpr std::uint8_t kStatusCode = commstest::kModelStatusCode;

Bytes PageRequest(int page) { return {1, 11, 254, 0, 0, kPageCode, 1, 0, static_cast<std::uint8_t>(63 + page), 0, 0}; }
Bytes StatusRequest() { return {1, 8, 254, 0, 0, kStatusCode, 0, 0}; }

using commstest::Faults;
using commstest::ModelRtu;

struct Line {
  const char* name;
  int baud;  // 0: TCP
};
const Line kLines[] = {{"1200Bd", 1200}, {"2400Bd", 2400}, {"9600Bd", 9600}, {"38400Bd", 38400}, {"Tcp", 0}};

struct Figures {
  long polls = 0;
  long values = 0;
  long waited = 0;
  long wrongWithinCount = 0;
  long wrongBeyondCount = 0;
  long idleWhileDue = 0;   // a due window of a kind with room sent nothing, the link free
  long longestPassRun = 0;  // status requests passing one number's copy watch, for one take
  long lateValues = 0;     // a healthy RTU: a value later than the window's bound
  Ms longestOverBound{0};
};

class Schedule {
 public:
  Schedule(std::uint32_t seed, Line line, Faults faults, int mostWindows)
      : rtu(seed, faults), random(seed * 2654435761u), line(line), faults(faults), mostWindows(mostWindows) {
    crowded[false] = crowded[true] = now - std::chrono::hours(1);
  }

  Figures Run(long polls) {
    while (figures.polls < polls) {
      Events();
      Window* next = Due();
      if (!next) {
        now = NextDue();
        continue;
      }
      Poll(*next);
    }
    return figures;
  }

 private:
  struct Window {
    int id;
    bool status;  // an RTU status window, else a register page
    int page;
    Ms period;
    PollTurns::Time due;
    PollTurns::Time since;  // its last value, or when it opened or turned
    int number = 0;         // the number it last polled under
    long passes = 0;        // status requests passing the number it took
    int mostOfKind = 0;     // windows of its kind at most, since its last value
  };

  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random) == 1; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  Bytes Request(const Window& w) const { return w.status ? StatusRequest() : PageRequest(w.page); }
  int OfKind(bool status) const {
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [&](const auto& w) { return w->status == status; }));
  }

  // The time a request and its reply take on the line.
  Ms Duration(const Bytes& request) const {
    if (line.baud == 0) return Ms(2);
    const int bytes = static_cast<int>(request.size()) + 1 + (request[5] == kPageCode ? 140 : 35);
    return Ms(10 + bytes * 11 * 1000 / line.baud);
  }

  // One attempt of `request` under `number` (0: the list chooses); the frame it took, if any.
  std::optional<rtusim::Bytes> Exchange(Bytes request, int number, UnansweredRequests::Holder holder) {
    const int len = static_cast<int>(request.size()) - 2;
    if (number == 0) number = list.Choose(request.data(), len);
    list.Begin(request.data(), len, number, holder);
    if (!list.HasRoom()) list.Clear();
    list.Sent();
    for (const auto& frame : rtu.Receive(request))
      if (list.Take(frame.data()) == Placement::kCurrent) {
        now += Duration(request);
        return frame;
      }
    now += Duration(request) + Ms(1000);  // the reply time-out
    return std::nullopt;
  }

  void Open() {
    const bool status = Chance(6);
    const Ms period = std::vector<Ms>{Ms(250), Ms(500), Ms(500), Ms(1000), Ms(2000)}[static_cast<std::size_t>(Between(0, 4))];
    auto w = std::make_unique<Window>(Window{++lastId, status, Between(1, kPages), period, now, now});
    w->mostOfKind = OfKind(status) + 1;
    windows.push_back(std::move(w));
  }

  void Close(std::size_t at) {
    turns.Forget(windows[at].get(), list);
    windows.erase(windows.begin() + static_cast<long>(at));
  }

  void Transfer() {
    const int blocks = Between(1, 60);
    const int form = Between(0, 2);
    const auto start = now;
    for (int block = 0; block < blocks; ++block) {
      if (form == 0)
        Exchange(PageRequest(Between(1, kPages)), 0, 0);  // single reads, a register file upload
      else if (form == 1)
        Exchange({1, 11, 254, 0, 0, 22, static_cast<std::uint8_t>(block), 0, 0, 0, 0}, 0, 0);  // a download
      else
        Exchange(StatusRequest(), 0, 0);  // commands that ask the status
    }
    // Polling is suspended meanwhile: the windows' time does not run against them.
    for (auto& w : windows) w->since += now - start;
  }

  void Events() {
    if (windows.empty() || (static_cast<int>(windows.size()) < mostWindows && Chance(40))) Open();
    if (windows.size() > 1 && Chance(400)) Close(static_cast<std::size_t>(Between(0, static_cast<int>(windows.size()) - 1)));
    if (Chance(100)) {
      Window& w = *windows[static_cast<std::size_t>(Between(0, static_cast<int>(windows.size()) - 1))];
      if (!w.status) {
        w.page = w.page % kPages + 1;
        w.since = now;
      }
    }
    if (Chance(150)) Transfer();
  }

  Window* Due() {
    Window* first = nullptr;
    for (auto& w : windows)
      if (w->due <= now && (!first || w->due < first->due)) first = w.get();
    return first;
  }
  PollTurns::Time NextDue() const {
    auto next = windows.front()->due;
    for (const auto& w : windows) next = std::min(next, w->due);
    return next;
  }
  bool OthersDue(const Window& w) const {
    return std::any_of(windows.begin(), windows.end(), [&](const auto& o) { return o.get() != &w && o->due <= now; });
  }

  // The bound of a healthy RTU: two periods and a round of the line, and
  // where its kind takes turns, the wait for a turn and a round of the line
  // for each hand-over before it.
  Ms Bound(const Window& w) const {
    Ms round{0};
    for (const auto& o : windows) round += 2 * Duration(Request(*o));
    const int ofKind = w.mostOfKind;
    const int handovers = PollTurns::HandOvers(ofKind);
    return 2 * w.period + (1 + handovers) * round +
           std::chrono::duration_cast<Ms>(PollTurns::LongestWait(ofKind, w.period));
  }

  void Poll(Window& w) {
    ++figures.polls;
    const int ofKind = OfKind(w.status);
    w.mostOfKind = std::max(w.mostOfKind, ofKind);
    // Numbers let go at the end of turns rest a while after the kind has room again.
    if (ofKind > UnansweredRequests::kMostHeldByKind) crowded[w.status] = now;
    const bool room = ofKind <= UnansweredRequests::kMostHeldByKind && now - crowded[w.status] > PollTurns::kRest;
    const auto sentBefore = list.SentCount();
    const Bytes request = Request(w);
    const int len = static_cast<int>(request.size()) - 2;
    const auto holder = turns.HolderFor(&w, 0);
    w.due = now + w.period;
    auto turn = turns.Next(holder, request.data(), len, w.period, now, list);
    if (list.HeldBy(holder) != w.number) w.number = list.HeldBy(holder), w.passes = 0;
    // A pass the RTU does not answer ends the poll; the answered ones count.
    while (turn.kind == PollTurns::Turn::Kind::kPass && !OthersDue(w) &&
           w.passes < kMostPassed) {
      if (!Exchange(UnansweredRequests::ClearingRequest(request.data()), turn.number, 0)) return;
      ++w.passes;
      figures.longestPassRun = std::max(figures.longestPassRun, w.passes);
      turn = turns.Next(holder, request.data(), len, w.period, now, list);
    }
    if (turn.kind != PollTurns::Turn::Kind::kGo) {
      ++figures.waited;
      if (room && list.SentCount() == sentBefore && !OthersDue(w)) ++figures.idleWhileDue;
      return;
    }
    if (turn.clearFirst) {
      if (!Exchange(UnansweredRequests::ClearingRequest(request.data()), turn.number, 0)) return;
      if (list.NeedsClearing(turn.number, request.data(), len)) return;
    }
    const auto frame = Exchange(request, turn.number, holder);
    turns.Polled(holder, frame ? PollTurns::Heard::kAnswer : PollTurns::Heard::kSilence, now, list);
    if (!frame) return;
    ++figures.values;
    if (!w.status && (*frame)[kPageWordAt] != w.page) ++(room ? figures.wrongWithinCount : figures.wrongBeyondCount);
    if (faults.Healthy()) {
      const auto gap = std::chrono::duration_cast<Ms>(now - w.since);
      if (gap > Bound(w)) {
        ++figures.lateValues;
        figures.longestOverBound = std::max(figures.longestOverBound, gap - Bound(w));
      }
    }
    w.since = now;
    w.mostOfKind = ofKind;
  }

  static constexpr std::size_t kPageWordAt = 7 + 4;

  UnansweredRequests list;
  PollTurns turns;
  ModelRtu rtu;
  std::mt19937 random;
  Line line;
  Faults faults;
  int mostWindows;
  int lastId = 0;
  PollTurns::Time now{};
  std::map<bool, PollTurns::Time> crowded;  // by kind: when it last had more windows than numbers
  std::vector<std::unique_ptr<Window>> windows;
  Figures figures;
};

long PollsPerRun(long usual) {
  const char* asked = std::getenv("K32_SCHEDULE_POLLS");
  return asked ? std::atol(asked) : usual;
}

struct FaultCase {
  const char* name;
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

void Report(const std::string& what, const Figures& f) {
  std::cout << what << ": " << f.polls << " polls, " << f.values << " values, " << f.waited << " waited, "
            << f.wrongWithinCount << " of another window (up to the numbers), " << f.wrongBeyondCount
            << " (beyond), " << f.idleWhileDue << " idle while due, longest pass run " << f.longestPassRun << ", "
            << f.lateValues << " late values (longest " << f.longestOverBound.count() << " ms over)\n";
}

TEST(PollSchedule, RandomWindowsTransfersAndFaultsOnEveryLine) {
  const long polls = PollsPerRun(4000);
  const bool longRun = std::getenv("K32_SCHEDULE_POLLS") != nullptr;
  long total = 0;
  for (const Line& line : kLines)
    for (const FaultCase& fault : kFaults)
      for (const int most : {1, 6, 14, 20, 30})
        for (std::uint32_t seed = 1; seed <= (longRun ? 3u : 1u); ++seed) {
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
            EXPECT_LE(f.wrongWithinCount * 1000, f.values) << what;
          }
          EXPECT_EQ(f.idleWhileDue, 0) << what;
          EXPECT_LE(f.longestPassRun, kMostPassed) << what;
          // Late only where a page turns just after a transfer of its kind
          // and its kind has no number kept free: it waits out the copy watch.
          if (fault.faults.Healthy()) {
            EXPECT_LE(f.lateValues * 2000, f.values) << what << ": longest " << f.longestOverBound.count() << " ms over";
          }
          EXPECT_GT(f.values, 0) << what;
          if (longRun) Report(what, f);
        }
  if (longRun) std::cout << total << " polls in all\n";
}

}  // namespace poll_schedule_model
