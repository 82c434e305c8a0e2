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
// Numbers: a reply names its request by the number alone, and a network
// may deliver a reply twice, the copy some requests later; an RTU that
// stopped may repeat the last reply it gave under a number. So a request
// sent again and again unchanged (a window's poll) keeps to numbers of its
// own: it takes a number only where no other request whose reply could look
// like its own (ReplyMatch: RepliesMayMatch) may still be answered under it,
// has been answered under it last, or left the list under it within the
// last kCopyHorizon attempts. It takes the one it carried itself most
// recently of those that are free, else the least recently used free one,
// else, every such number being listed, the one of them first listed
// latest (its own unanswered attempts under it: a reply there is its own).
// Only when there is none does it take the number it took last itself, else
// the least recently used free one (or, with every number listed, the one
// first listed latest), and then a
// reply that could also answer another request that left the list under
// that number within kCopyHorizon attempts is refused as kUncertain: the
// poll fails rather than show a value the link cannot place. Any other
// request takes the least recently used number that no listed attempt
// carries: with nothing listed and no repeated requests, 1 to 15 in turn,
// then 1 again.
//
// One exchange at a time: Begin; per attempt HasRoom (if not, resynchronise
// and Clear), then Sent once it is on the wire; Take for each whole frame
// that comes until one is kCurrent or the exchange gives up.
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
  // still looked for: one round of the numbers and more.
  static constexpr std::uint64_t kCopyHorizon = 16;

  // What a frame is to the exchange under way.
  enum class Placement {
    kCurrent,        // its reply (to one of its attempts)
    kEarlier,        // the late reply to an earlier exchange's request
    kStaleNumber,    // answers another number than the exchange's
    kBadCrc,         // the exchange's number, its CRC wrong
    kForeignSource,  // the exchange's number, from another RTU than the one asked
    kNotThisReply,   // the exchange's number, the function, echo or length of another request
    kUncertain,      // a repeated request's reply, or a copy of another's lately answered under its number
    kUnplaced,       // the list lost track: nothing is placed until Clear()
  };

  // A new exchange of `request`: frame bytes 1 onward, `len` of them (CRC
  // excluded, at least up to the function code). Stamps the exchange's message number into it and returns it.
  // `repeated`: the request is sent again and again unchanged.
  int Begin(std::uint8_t* request, int len, bool repeated);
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

  // Tests only: the number the next exchange of a request that is not
  // repeated carries, and making it `number` (the others follow in turn).
  int NextNumber() const;
  void SetNextNumber(int number);

 private:
  static constexpr int kNumbers = 15;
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
  // What may still come under a number besides replies to listed attempts.
  struct Number {
    // The requests whose reply may be the last the RTU gave under it: the
    // one last answered under it and those sent under it since.
    std::vector<Bytes> lastAnswered;
    std::vector<Left> left;
  };
  // Each number's first place in the list; kMostListed when it is not listed.
  FirstAt FirstListed() const;
  // The number for a repeated request.
  int RepeatedNumber(const FirstAt& firstAt) const;
  // No request but the exchange's whose reply could look like its own may
  // come under `number`.
  bool OwnKind(int number, const FirstAt& firstAt) const;
  bool Alike(const Bytes& request) const;
  // A frame the exchange's attempt answers could be a copy of the reply to
  // another request lately answered under its number.
  bool Uncertain(int number, const std::uint8_t* frame) const;
  // The attempts before `end` leave the list; `answered`, the last of them,
  // was answered.
  void Retire(std::deque<Attempt>::iterator end, bool answered);
  // The exchange just ended unanswered, its reply (or a copy) taken for an
  // earlier attempt of its own request under its number: the RTU may have
  // dropped those attempts, and kept under the one number they would take
  // each reply from the attempt after them, for good. Whatever still comes
  // under it is that request's own answer.
  void ForgetOwnAttempts();
  // The least recently used number not listed, with how many in front of it
  // are listed; 0 when every number is.
  int LeastRecentFree(const FirstAt& firstAt, int& skipped) const;
  // The one first listed latest, so that a reply refused for a dropped
  // request clears the most of the list: of the numbers `among` admits
  // (every one by default), 0 when it admits none.
  int FirstListedLatest(const FirstAt& firstAt, const std::function<bool(int)>& among = [](int) { return true; }) const;
  // The least recently used free number, else the one first listed latest.
  int FreeElseFirstListedLatest(const FirstAt& firstAt) const;
  void MakeLatest(int number);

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
};

}  // namespace Korvane32
