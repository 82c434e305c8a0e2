#pragma once
// Which of the link's requests a frame could answer, and the message number
// each request carries. Every way of waiting for a reply goes through it.
//
// An RTU that stops for a while (busy, halted) keeps the requests that come
// meanwhile and, when it goes on, answers them all in order; one slower than
// the time-out answers each request after its exchange gave up, and falls
// further behind. Message numbers run 1 to 15, so such a late reply can carry
// the number of the request now waiting, and the same function, echo and
// length: two register pages, or the module list and a register page, differ
// only in words the reply does not echo. So every attempt sent and not yet
// answered is listed, oldest first; since the RTU answers in order, a frame
// that answers one of the earlier ones is that request's late reply, not the
// waiting one's, even when it would answer both.
//
// A request the RTU dropped stays listed until a later one is answered (the
// RTU answered in order, so the dropped one will never be); a new request's
// number avoids the listed ones where it can, so a dropped request costs at
// most a few refused replies.
//
// The list holds kMostListed attempts. An attempt it cannot hold would leave
// it unable to tell which request a frame answers, so before one goes out
// without room the link resynchronises (no reply to a listed attempt can come
// any more) and clears the list. An attempt listed without room anyway loses
// track: from then on no frame is placed until Clear().
//
// Numbers: a reply names its request by the number alone, a network may
// deliver a reply twice, the copy up to kCopyHorizon attempts later, and an
// RTU that stopped may repeat the last reply it gave under a number, however
// old. Every request takes its number by one rule, Choose(). A request sent
// again and again unchanged (a window's poll) takes a value only under a
// number of its own: one under which no other request whose reply could
// look like its own (ReplyMatch: RepliesMayMatch) is listed, may have had
// the RTU's last reply, or left the list within the last kCopyHorizon
// attempts. Of those it takes the free one it carried most recently, else
// the least recently used free one, else the one first listed latest (its
// own unanswered attempts under it: a reply there is its own).
// Where it has none, the number is made its own first (kClearFirst): a
// number whose only other claim is the RTU's last reply under it carries a
// status request before the poll (a reply no poll can take for its own),
// and once that is answered the poll goes under it. A number another poll
// of its kind used within the horizon cannot be made its own: the poll then
// waits its turn (kWaitTurn, nothing is sent) in a line of such polls, and
// a poll that has had kTurnPolls polls under its number while others wait
// leaves it to the first of them, once the horizon has passed (at most
// kMostResting numbers rest so at once). Should every poll wait (no poll
// went out since one in line last asked), that one sends a status request
// instead, so that the horizon passes. So windows of one kind beyond the
// numbers take the numbers in turns, and a copy of a reply, however late,
// and an RTU's repeat of its last reply are only ever the window's own.
// Any other request takes the least recently used number that no listed
// attempt carries: with nothing listed and no polls, 1 to 15 in turn.
//
// One exchange at a time: Choose and Begin (a request that waits its turn:
// Wait); per attempt HasRoom (if not, resynchronise and Clear), then Sent
// once it is on the wire; Take for each whole frame that comes until one is
// kCurrent or the exchange gives up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "comms/RtuFrame.h"

namespace Korvane32 {

class UnansweredRequests {
 public:
  // Far more than a stalled RTU keeps: over a quarter of an hour of attempts
  // at a one-second time-out.
  static constexpr std::size_t kMostListed = 1024;
  // How many attempts after its request left the list a copy of a reply is
  // still looked for: four rounds of the numbers and more.
  static constexpr std::uint64_t kCopyHorizon = 64;
  // A poll's turn under a number while others of its kind wait for one.
  static constexpr int kTurnPolls = 8;
  // At most so many numbers rest between the turns of two polls at once.
  static constexpr int kMostResting = 4;

  // What a frame is to the exchange under way.
  enum class Placement {
    kCurrent,        // its reply (to one of its attempts)
    kEarlier,        // the late reply to an earlier exchange's request
    kStaleNumber,    // answers another number than the exchange's
    kBadCrc,         // the exchange's number, its CRC wrong
    kForeignSource,  // the exchange's number, from another RTU than the one asked
    kNotThisReply,   // the exchange's number, the function, echo or length of another request
    kUnplaced,       // the list lost track: nothing is placed until Clear()
  };

  // The number a request takes, and how.
  struct Choice {
    enum class Kind {
      kTake,        // it goes under `number`
      kClearFirst,  // ClearingRequest() goes under `number` first, then the request is chosen for again
      kWaitTurn,    // a poll whose turn has not come: nothing is sent
    };
    Kind kind = Kind::kTake;
    int number = 0;   // 0 with kWaitTurn
    int yielded = 0;  // a number the poll leaves to the others waiting, else 0
  };

  // The one rule for every request's number. `request`: frame bytes 1
  // onward, `len` of them (CRC excluded, at least up to the function code;
  // read only when `repeated`, the request sent again and again unchanged).
  Choice Choose(const std::uint8_t* request, int len, bool repeated) const;
  // A new exchange of `request` as Choose chose (kTake, or the clearing
  // request of a kClearFirst under its number): stamps the number into it.
  void Begin(std::uint8_t* request, int len, bool repeated, const Choice& choice);
  // A poll told kWaitTurn: it joins the line.
  void Wait(const std::uint8_t* request, int len, const Choice& choice);
  // A status request to the RTU `request` goes to, which makes a number a
  // poll's own: its reply is no poll's of another kind.
  static std::vector<std::uint8_t> ClearingRequest(const std::uint8_t* request);
  // Whether one more attempt can be listed.
  bool HasRoom() const { return !lost && listed.size() < kMostListed; }
  // An attempt of the exchange went out.
  void Sent();
  // Whose reply `frame` is: a whole frame from byte 0 (at least
  // kMinFrameSize bytes, as many as its length byte says), CRC unchecked.
  // A frame that answers a listed attempt (the oldest one it answers) takes
  // that attempt and every one sent before it off the list, which the RTU
  // has answered or dropped.
  Placement Take(const std::uint8_t* frame);
  // No reply to a listed attempt can come any more (a new TCP connection, a
  // serial line drained until quiet): the list starts again, empty.
  void Clear();
  std::size_t Size() const { return listed.size(); }

  // Tests only: makes `number` the least recently used (the others follow in turn).
  void SetNextNumber(int number);

 private:
  static constexpr int kNumbers = 15;
  // A poll in line that has not asked again within so many attempts has gone.
  static constexpr std::uint64_t kForgetInLine = 4 * kCopyHorizon;
  using Bytes = std::vector<std::uint8_t>;
  using FirstAt = std::array<std::size_t, kNumbers + 1>;
  struct Attempt {
    std::uint64_t exchange;
    int number;
    Bytes request;  // without its number
  };
  // A request that left the list, and until how many attempts sent a copy
  // of its reply is still looked for.
  struct Left {
    Bytes request;
    std::uint64_t until;
  };
  // What may still come under a number besides replies to listed attempts,
  // and whose turn it is.
  struct Number {
    // The requests the RTU's last reply under it may answer: the one last
    // answered under it and those sent under it since, answered or not.
    std::vector<Bytes> lastReplyMayAnswer;
    std::vector<Left> left;
    Bytes holder;        // the poll that took it last
    int holderPolls = 0;  // its polls under it since
    bool resting = false;  // its holder left it to the polls waiting
  };
  // A poll waiting for a number of its own; when it last asked, in attempts
  // and in polls sent.
  struct InLine {
    Bytes request;
    std::uint64_t askedAt;
    std::uint64_t pollsAt;
  };
  // The request Choose is asked about, its number zero.
  struct Asking {
    const Bytes& request;
    bool Alike(const Bytes& other) const;
  };

  // Each number's first place in the list; kMostListed when it is not listed.
  FirstAt FirstListed() const;
  Choice ChooseForPoll(const Asking& poll, const FirstAt& firstAt) const;
  // No request but `poll`'s whose reply could look like its own may come under `number`.
  bool OwnKind(const Asking& poll, int number, const FirstAt& firstAt) const;
  // Another poll of its kind is listed under `number` or left it within the horizon.
  bool Claimed(const Asking& poll, int number, const FirstAt& firstAt) const;
  // `poll` rests `number` for the others in line: it does not take it now.
  bool Resting(const Asking& poll, int number) const;
  // `poll` has had its turn under `number` and others wait for one.
  bool TurnIsUp(const Asking& poll, int number) const;
  bool OthersInLine(const Bytes& request) const;
  // A reply to `request` (itself, or one whose reply could look like its
  // own) may still come under `number`: listed before `listedEnd`, or left
  // within the horizon.
  bool MayCome(const Bytes& request, int number, std::deque<Attempt>::const_iterator listedEnd) const;
  // The attempts before `end` leave the list; `answered`, the last of them,
  // was answered.
  void Retire(std::deque<Attempt>::iterator end, bool answered);
  // The exchange just ended unanswered, its reply (or a copy) taken for an
  // earlier attempt of its own request under its number: the RTU may have
  // dropped those attempts, and kept under the one number they would take
  // each reply from the attempt after them, for good. Whatever still comes
  // under it is that request's own answer.
  void ForgetOwnAttempts();
  // The least recently used number not listed that `among` admits, with
  // how many in front of it are listed; 0 when there is none.
  int LeastRecentFree(const FirstAt& firstAt, int& skipped,
                      const std::function<bool(int)>& among = [](int) { return true; }) const;
  // The one first listed latest, so that a reply refused for a dropped
  // request clears the most of the list: of the numbers `among` admits
  // (every one by default), 0 when it admits none.
  int FirstListedLatest(const FirstAt& firstAt, const std::function<bool(int)>& among = [](int) { return true; }) const;
  void MakeLatest(int number);
  Number& At(int number) { return numbers[static_cast<std::size_t>(number)]; }
  const Number& At(int number) const { return numbers[static_cast<std::size_t>(number)]; }

  std::deque<Attempt> listed;
  bool lost = false;
  std::uint64_t exchanges = 0;  // names each exchange
  std::uint64_t sent = 0;       // attempts sent
  Attempt current{0, 0, Bytes(kRequestDataAt)};  // the exchange under way (before the first: a header of zeros)
  bool repeated = false;                       // its request is sent again and again
  bool answered = false;                       // its reply came
  bool ownEarlier = false;                     // a reply came for an earlier attempt of its request under its number
  std::array<int, kNumbers> order{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // least recently used first
  std::array<Number, kNumbers + 1> numbers;
  std::deque<InLine> line;  // polls waiting for a number, first come first
  std::uint64_t pollsSent = 0;  // attempts of polls sent: none since a poll in line last asked, and every poll waits
};

}  // namespace Korvane32
