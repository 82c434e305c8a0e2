#pragma once
// Which message number each live window's poll goes under, and whose turn
// it is where the numbers do not go round; every wait kept by the clock.
// Every step of a window's poll (its request) holds a number of its own
// (UnansweredRequests::Hold) while it polls that request, up to the numbers
// of its kind for as long as the window is open, beyond them for its turn
// (below); a window that polls another request (another page) lets the old
// number go and takes one for the new request at once.
//
// A number taken may still bring something like the poll's reply for a
// while (a transfer of its kind went under it, another page of the window):
// the poll waits for the copy watch under it (UnansweredRequests::
// MustWaitFor), which counts attempts sent. Where the line has nothing else
// to send meanwhile, status requests pass it (kPass): a bounded run, at most
// the copy watch's length, once per number taken.
//
// The polls of one kind (replies that could look alike) hold at most
// UnansweredRequests::kMostHeldByKind numbers. Beyond that they take turns:
// a poll that finds its kind full waits in a line, first come first served
// (one behind takes a number that came free where the kind has one for
// each poll ahead of it as well). While others of its kind wait, a holder
// lets its number go once it has held it for kTurnPeriods of its periods
// and polled under it as many times, or once it stopped asking (a page
// window no longer in front); where more holders than that are due to let
// go, the one that has held its number longest goes first, so no holder
// keeps one round after round while others take turns. A number let go
// rests for kRest by the clock, so that copies of its last holder's
// replies that a network delivers late are rare, and then goes to the
// first in line, whatever the line's speed. No more numbers of a kind rest
// at once than the kind has polls beyond its numbers, and at most
// kMostResting, so the others carry the polls meanwhile: the rests, not the
// turn's own length, set how long a number stays with its holder where few
// polls are beyond the numbers (LongestHold).
//
// A number whose RTU keeps answering a poll's requests under it with
// replies that are not theirs (an RTU that repeats its last reply there:
// the status request that clears it takes a block, or the poll's block
// request the status reply) fails the poll kMostFailures times in a row:
// the poll lets it go and takes another at its next ask, and the number is
// set aside for the polls of its kind for kSetAside. A silence is no such
// failure: a window keeps its number through it; but the status request
// that makes a number the poll's own unanswered while the RTU answers the
// other requests is one.
//
// Used by the link's poller, with the link held.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "comms/UnansweredRequests.h"

namespace Korvane32 {

class PollTurns {
 public:
  using Holder = UnansweredRequests::Holder;
  using Time = std::chrono::steady_clock::time_point;
  using Period = std::chrono::milliseconds;
  // A turn beyond the numbers lasts so many of the holder's periods and of
  // its polls: on a line too slow for every window's period, so many rounds
  // of the line, so that the status request clearing a number for its next
  // holder costs the line no more there than on a fast one.
  static constexpr int kTurnPeriods = 8;
  // A number let go between two holders rests so long; then copies of its
  // last holder's replies are no longer looked for under it.
  static constexpr Period kRest{2000};
  // Numbers of one kind resting between two holders at once.
  static constexpr int kMostResting = 4;
  // Polls in a row a number fails before its holder takes another.
  static constexpr int kMostFailures = 2;
  // A number that failed a poll is left alone by the polls of its kind so long.
  static constexpr Period kSetAside{10000};

  // How a poll's step goes.
  struct Turn {
    enum class Kind {
      kGo,    // under `number`; the status request first where `clearFirst`
      kWait,  // its turn has not come: nothing is sent
      kPass,  // a status request under `number` passes the copy watch, then it is asked again
    };
    Kind kind = Kind::kWait;
    int number = 0;
    bool clearFirst = false;
  };

  // The longest a poll of a kind that `pollsOfKind` polls share, each every
  // `period`, waits for its number on a healthy RTU (0 up to the numbers of
  // a kind): the others ahead of it in line, their numbers let go at most
  // MostResting at once, each turn kTurnPeriods long and each rest kRest.
  // On a line too slow for every window's period, a round of the line
  // stands for `period`, and each hand-over may also wait for a round.
  static Period LongestWait(int pollsOfKind, Period period);
  // How many hand-overs of numbers that wait spans (0 up to the numbers).
  static int HandOvers(int pollsOfKind);
  // The longest a poll of such a kind holds its number while others of its
  // kind wait, each polling every `period` on a healthy RTU (0 up to the
  // numbers: it keeps it): its turn of kTurnPeriods, or the hand-overs of
  // the holders that took theirs before it, MostResting at a time, each
  // after a rest and a period, whichever is longer, and the period in which
  // a poll asks and finds its turn over. On a line too slow for every
  // window's period, a round of the line stands for `period`.
  static Period LongestHold(int pollsOfKind, Period period);
  // Numbers of a kind that `pollsOfKind` polls share resting at once, at most.
  static int MostResting(int pollsOfKind);

  // The name of step `step` of `owner`'s polls.
  Holder HolderFor(const void* owner, int step);
  // The turn of `holder`, about to poll `request` (frame bytes 1 onward,
  // `len` of them) now, every `period`.
  Turn Next(Holder holder, const std::uint8_t* request, int len, Period period, Time now,
            UnansweredRequests& numbers);
  // What a holder's request under its number brought.
  enum class Heard {
    kAnswer,
    kSilence,
    kOtherReply,  // replies under the number that are not the request's, or a number not settled
  };
  // The holder's poll went under its number (`ownRequest`), or a status
  // request passed the number's copy watch for it, and brought `heard`.
  void Polled(Holder holder, Heard heard, Time now, UnansweredRequests& numbers, bool ownRequest = true);
  // `owner`'s poll went through its steps before `steps`: any step after
  // them it held a number for is over.
  void PolledSteps(const void* owner, int steps, UnansweredRequests& numbers);
  // The number step `step` of `owner`'s polls holds now; 0 for none.
  int HeldNumber(const void* owner, int step, const UnansweredRequests& numbers) const;
  // The owner (a window) closed: its numbers go.
  void Forget(const void* owner, UnansweredRequests& numbers);

 private:
  using Bytes = std::vector<std::uint8_t>;
  struct Poll {
    const void* owner;
    int step;
    Holder holder;
    Bytes request;  // its number zero
    Period period{0};
    int turnPolls = 0;  // polls under its number since it took it
    int failures = 0;   // polls in a row its number failed
    Time heldSince{};   // when it took its number
    Time askedAt{};     // when it last asked
    std::uint64_t askNumber = 0;  // the polls' asks, its last one
    // Polls with requests whose replies may look like its own, itself
    // included; kept as requests change, so no ask counts them afresh.
    int ofKind = 0;
  };
  // A number let go at the end of a turn: whose request it carried, and until when it rests.
  struct Resting {
    int number;
    Bytes request;
    Time until;
  };
  Poll* Find(Holder holder);
  const Poll* Find(Holder holder) const;
  bool InLine(Holder holder) const;
  // Polls of `request`'s kind wait in line (not `holder`).
  bool OthersWaiting(const Bytes& request, Holder holder) const;
  // Polls of its kind ahead of `holder` in line.
  int AheadOfKind(const Bytes& request, Holder holder) const;
  int RestingOfKind(const Bytes& request) const;
  // Holders of a kind others wait for, whose turn is over or who stopped
  // asking, let go: the longest holder first.
  void EndTurns(Time now, UnansweredRequests& numbers);
  // Its kind has more polls than numbers: its polls take turns.
  static bool Crowded(const Poll& poll) { return poll.ofKind > UnansweredRequests::kMostHeldByKind; }
  // It polls `request` now: the counts of its kind follow.
  void SetRequest(Poll& poll, Bytes request);
  // It stopped asking: neither its time nor its place in the rounds is kept.
  bool Absent(const Poll& poll, Time now) const;
  // Its own turn is over (or it stopped asking), others waiting or not.
  bool OwnTurnOver(const Poll& poll, Time now) const;
  // It may let its number go now: others of its kind wait and a rest is free.
  bool MayLetGo(const Poll& poll) const;
  void LetGo(Poll& poll, Time now, UnansweredRequests& numbers);
  Turn Go(const Poll& poll, int number, UnansweredRequests& numbers) const;
  void Drop(Holder holder, UnansweredRequests& numbers);
  // Bit n set for each number n set aside for polls like `request`.
  std::uint32_t SetAsideFor(const Bytes& request) const;

  // By holder, as they came.
  std::map<Holder, Poll> polls;
  std::deque<Holder> line;
  std::vector<Resting> resting;
  // Numbers that failed a poll, left alone by polls like `request` until `until`.
  std::vector<Resting> setAside;
  Holder lastHolder = 0;
  std::uint64_t asks = 0;  // Next() calls so far
};

}  // namespace Korvane32
