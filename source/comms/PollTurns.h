#pragma once
// Which message number each live window's poll goes under, and whose turn
// it is where the numbers do not go round. Every step of a window's poll
// (its request) holds a number of its own (UnansweredRequests::Hold) for as
// long as the window is open and polls that request; a window that polls
// another request (another page) lets the old number go and takes one for
// the new request.
//
// The polls of one kind (replies that could look alike) hold at most
// UnansweredRequests::kMostHeldByKind numbers. Beyond that they take turns:
// a poll that finds its kind full waits in a line, first come first served;
// a holder that has had kTurnPolls polls while others of its kind wait lets
// its number go and joins the end of the line. A number let go rests until
// nothing of its last holder's can come under it any more (the link's copy
// watch), and then goes to the first in line; at most kMostResting numbers of
// a kind rest at once, so the others carry the polls meanwhile.
//
// Where a poll's kind has room but every number it could take may still
// bring a reply like its own (a transfer of the same kind just went under
// them), time is passed: status requests go until one is clean.
//
// Used by the link's poller, with the link held.
#include <cstdint>
#include <deque>
#include <vector>

#include "comms/UnansweredRequests.h"

namespace Korvane32 {

class PollTurns {
 public:
  using Holder = UnansweredRequests::Holder;
  // Polls a holder makes under its number while others of its kind wait.
  static constexpr int kTurnPolls = 32;
  // Numbers of one kind resting between two holders at once.
  static constexpr int kMostResting = 4;

  // How a poll's step goes.
  struct Turn {
    enum class Kind {
      kGo,        // under `number`; the status request first where `clearFirst`
      kWait,      // its turn has not come: nothing is sent
      kPassTime,  // a status request goes first, then it is asked again
    };
    Kind kind = Kind::kWait;
    int number = 0;
    bool clearFirst = false;
  };

  // The name of step `step` of `owner`'s polls.
  Holder HolderFor(const void* owner, int step);
  // The turn of `holder`, about to poll `request` (frame bytes 1 onward,
  // `len` of them).
  Turn Next(Holder holder, const std::uint8_t* request, int len, UnansweredRequests& numbers);
  // The holder's poll went under its number.
  void Polled(Holder holder);
  // `owner`'s poll went through its steps before `steps`: any step after
  // them it held a number for is over.
  void PolledSteps(const void* owner, int steps, UnansweredRequests& numbers);
  // The owner (a window) closed: its numbers go.
  void Forget(const void* owner, UnansweredRequests& numbers);
  // About how many of its periods one of `owner`'s polls may wait for its
  // turn at most, once the turns go round: 0 where each of its polls holds a
  // number for good.
  int WaitPeriods(const void* owner) const;

 private:
  using Bytes = std::vector<std::uint8_t>;
  struct Poll {
    const void* owner;
    int step;
    Holder holder;
    Bytes request;            // its number zero
    int turnPolls = 0;        // polls under its number since it took it
    std::uint64_t askedAt = 0;  // attempts sent when it last asked
  };
  // A number let go: whose request its copies may answer, and until when.
  struct Resting {
    Bytes request;  // its last holder's
    std::uint64_t until;
  };
  Poll* Find(Holder holder);
  bool InLine(Holder holder) const;
  // Polls of `request`'s kind wait in line (not `holder`).
  bool OthersWaiting(const Bytes& request, Holder holder) const;
  // Another poll of its kind is ahead of `holder` in line.
  bool OthersAhead(const Bytes& request, Holder holder) const;
  int RestingOfKind(const Bytes& request, std::uint64_t sent) const;
  Turn Go(int number, const Bytes& request, UnansweredRequests& numbers) const;
  void Drop(Holder holder, UnansweredRequests& numbers);

  std::vector<Poll> polls;
  std::deque<Holder> line;
  std::vector<Resting> resting;
  Holder lastHolder = 0;
};

}  // namespace Korvane32
