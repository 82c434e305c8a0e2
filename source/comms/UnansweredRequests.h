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
// most a few refused replies. A reply that may be a copy of an earlier one
// tells nothing of the order: it takes only its own attempt off the list.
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
// old. So a live window's poll holds a number of its own for as long as the
// window is open (Hold): no other request whose reply could look like its
// own (ReplyMatch: RepliesMayMatch) goes under it, and nothing moves it off
// (a silence, a stall, drops, a transfer, a reconnect), so whatever comes
// under it is at worst the poll's own older answer. A poll takes a number
// only where nothing like its reply may still come: no such request listed
// under it or left within the horizon; where the RTU's last reply under it
// may be such a one's, the poll's first exchange sends a status request under
// it first (NeedsClearing), whose reply no poll of another kind takes. The
// windows of one kind hold at most kMostHeldByKind numbers, so one is always
// left for the other requests of that kind; which poll holds a number beyond
// that is the poller's to decide (PollTurns). Polls of the identical request
// share one number: their replies are interchangeable. Any other request
// takes the least recently used number that no listed attempt carries and
// no poll of its kind holds: with nothing listed and no polls, 1 to 15 in
// turn. While live windows are open, a request leaves the highest
// kKeptForWindows of such numbers alone (keeping at least one to go round),
// so that windows opened or turned to another page after a transfer find
// numbers that bring nothing like their replies.
//
// A transfer's read or a single read is no poll's, yet its reply may tell
// nothing of what it asked either (a register block, a configuration
// block): it goes only under a number where nothing like its reply but its
// own may still come as an answer (NextTurn): no such attempt listed under
// it, and the RTU's last reply there no such one, or made so first by one
// status request under it. A read takes the least recently used number it
// may, so on a healthy line it costs that one short request at most and
// waits for nothing; a copy that a network delivers once its number has
// come round to another such read (one round of the numbers the read may
// take: two requests each) is not refused. Where every number it may take
// carries an unanswered attempt like it, status requests pass it first, at
// most kMostPasses for a read; one the RTU leaves unanswered fails the read.
//
// A number a poll takes may still bring something like its reply for a
// while (a transfer of its kind went under it): the poll waits until the
// copy watch under it has passed (MustWaitFor), counted in attempts sent,
// and the poller sends requests to pass it where the line has nothing else
// to send. When the link opens, what the RTU last answered under each number
// is not known (LinkOpened): every number is cleared before a poll under it.
//
// What a number remembers of the requests that left it is bounded: past a
// few distinct requests of one function to one RTU, it remembers the
// function alone (as if every request of it had gone), so a transfer of
// thousands of blocks costs no more than a few.
//
// One exchange at a time: Choose (or a poll's held number) and Begin; per
// attempt HasRoom (if not, resynchronise and Clear), then Sent once it is on
// the wire; Take for each whole frame that comes until one is kCurrent or
// the exchange gives up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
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
  // Status requests that may pass the copy watch before one request goes,
  // a window's poll or a transfer's read: the watch and one clearing more.
  static constexpr int kMostPasses = static_cast<int>(kCopyHorizon) + 2;
  static constexpr int kNumbers = 15;
  // Numbers the polls of one kind may hold: one is left for the rest.
  static constexpr int kMostHeldByKind = kNumbers - 1;
  // While windows are open, numbers the other requests of a kind leave
  // alone for windows to come (fewer where the kind has fewer free).
  static constexpr int kKeptForWindows = 4;

  // A poll that holds a number, as its poller names it (never 0).
  using Holder = std::uint64_t;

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

  // Why a poll holds no number.
  enum class NoHold {
    kKindFull,   // its kind holds kMostHeldByKind numbers already
    kNoneYet,    // something like its reply may still come under every number it could take, for a while
    kNoneClean,  // and not only for a while: status requests passing the time would not help
  };
  struct HoldResult {
    int number = 0;  // 0: none, for `why`
    NoHold why = NoHold::kNoneClean;
  };

  // The number a request that is no poll's takes. `request`: frame bytes 1
  // onward, `len` of them (CRC excluded, at least up to the function code).
  // `avoid`: a number it must not take (0: none).
  int Choose(const std::uint8_t* request, int len, int avoid = 0) const;

  // How a request that is no poll's goes. One whose reply tells nothing of
  // what it asked (RepliesTellNothingApart: a block read, a file read) goes
  // only where nothing like its reply may still come but its own: no such
  // attempt listed or left within the copy watch under the number, and the
  // RTU's last reply there no such one (or made so first by the status
  // request under it, kClearFirst). Where every number it may take is still
  // within such a watch, a status request passes it (kPass, under
  // `number`), preferably one that clears a number for a later read, and
  // the request asks again. Any other request goes as Choose says.
  struct Turn {
    enum class Kind { kGo, kClearFirst, kPass };
    Kind kind = Kind::kGo;
    int number = 0;
  };
  Turn NextTurn(const std::uint8_t* request, int len) const;

  // Some poll holds `number`.
  bool Held(int number) const { return !At(number).held.empty(); }
  // The number `holder` holds, 0 for none.
  int HeldBy(Holder holder) const;
  // The request `holder` polls under its number (frame bytes 1 onward, its
  // number zero); empty when it holds none.
  const std::vector<std::uint8_t>& HeldFor(Holder holder) const;
  // Gives `holder`, polling `request` (as Choose's), a number of its own,
  // none whose bit is set in `avoid` (bit n for number n). The number may
  // still bring something like the poll's reply for a while (MustWaitFor):
  // it is the poll's all the same, and nothing else of its kind goes under it.
  HoldResult Hold(Holder holder, const std::uint8_t* request, int len, std::uint32_t avoid = 0);
  // The holder's window closed, or polls another request now.
  void Release(Holder holder);
  // How many numbers polls whose replies could look like `request`'s hold.
  int HeldByKind(const std::uint8_t* request, int len) const;
  // The RTU's last reply under `number` may be another request's whose
  // reply looks like `request`'s: ClearingRequest goes under it first.
  // `polledBefore`: the poll went under it since it took it, so a reply to
  // its identical request is its own. Before that, the identical request's
  // reply (another's, a transfer's) may have been a repeat of an older reply
  // the RTU gave under it: the number is cleared all the same.
  bool NeedsClearing(int number, const std::uint8_t* request, int len, bool polledBefore = false) const;
  // Something like `request`'s reply may still come under `number`, or the
  // status request that clears it could not be told from an earlier one:
  // the poll under it waits until more attempts have gone.
  bool MustWaitFor(int number, const std::uint8_t* request, int len, bool polledBefore = false) const;
  // Where the status requests that pass the copy watch for `number` go: under
  // it, unless an earlier status request may still be answered under it (a
  // new one would then prove nothing of the RTU's last reply there).
  int PassingNumber(int number, const std::uint8_t* request, int len) const;
  // The link opened: what the RTU last answered under each number is not known.
  void LinkOpened();
  // A number let go by a poll of `request` (its number zero) at the end of
  // a turn rests: nothing goes under it, and no poll of its kind takes it.
  void Rest(int number, const std::vector<std::uint8_t>& request);
  // It has rested by the clock: replies like its last holder's that went
  // under it before are no longer looked for as copies (a late answer to a
  // listed attempt is still refused as late, and the RTU's last reply under
  // it is still cleared before a poll).
  void Rested(int number);

  // A new exchange of `request` under `number` (from Choose, or the number
  // its poll holds; `holder` 0 for a request that is no poll's): stamps the
  // number into it. `transferWatch`: for a transfer's read (NextTurn) or
  // the status request clearing its number, the read's TransferWatch.
  void Begin(std::uint8_t* request, int len, int number, Holder holder = 0,
             std::optional<std::uint64_t> transferWatch = std::nullopt);
  // How many attempts the copy watch of a transfer's read of `request`
  // (as Choose's) lasts: one round of the numbers it may take, less one.
  std::uint64_t TransferWatch(const std::uint8_t* request, int len) const {
    return TransferWatch(Unnumbered(request, len));
  }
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
  // has answered or dropped. Under a poll's number, the answer to an earlier
  // attempt of the poll is the poll's own (kCurrent).
  Placement Take(const std::uint8_t* frame);
  // No reply to a listed attempt can come any more (a new TCP connection, a
  // serial line drained until quiet): the list starts again, empty.
  void Clear();
  std::size_t Size() const { return listed.size(); }

  // `request` (frame bytes 1 onward, `len` of them) as the numbers keep it: its number zero.
  static std::vector<std::uint8_t> Unnumbered(const std::uint8_t* request, int len);

  // Tests only: makes `number` the least recently used (the others follow in turn).
  void SetNextNumber(int number);
  // Tests only: how many requests the numbers remember in all.
  std::size_t RecordSize() const;

 private:
  using Bytes = std::vector<std::uint8_t>;
  using FirstAt = std::array<std::size_t, kNumbers + 1>;
  struct Attempt {
    std::uint64_t exchange;
    int number;
    Bytes request;  // without its number
    Holder holder;
    bool rested = false;  // its number rested since: no copy of its reply is looked for
    std::uint64_t sentAt = 0;  // attempts sent before it
    // A transfer's read or its clearing: the attempts its copy watch lasts.
    std::optional<std::uint64_t> transferWatch = std::nullopt;
  };
  // Requests whose replies may still come under a number, bounded (above).
  class Remembered {
   public:
    // `request` (its number zero), first sent when `since` attempts had
    // been sent, until `until` attempts were sent; its reply last seen when
    // `seen` were.
    void Add(const Bytes& request, std::uint64_t until = 0, std::uint64_t since = 0, std::uint64_t seen = 0);
    // One remembered, sent before `before` attempts, may be answered by a
    // frame that also answers `request`; `exceptSame`: `request` itself does
    // not count.
    // Only those whose reply was last seen at or after `leftFrom` attempts count.
    bool AnyAlike(const Bytes& request, bool exceptSame, std::uint64_t before = ~std::uint64_t{0},
                  std::uint64_t leftFrom = 0) const;
    void ForgetBefore(std::uint64_t sent);
    // Those like `request` are no longer remembered.
    void ForgetAlike(const Bytes& request);
    // Adds those `frame` answers to `answered`.
    void Answered(const std::uint8_t* frame, std::vector<Bytes>& answered) const;
    void Clear() { entries.clear(); }
    std::size_t Size() const { return entries.size(); }

   private:
    // Distinct requests of one function to one RTU kept before the function stands for them.
    static constexpr int kMostOfAFunction = 4;
    struct Entry {
      Bytes request;
      bool anyOfFunction;  // stands for every request of its function to its RTU
      std::uint64_t until;  // the watch of its latest send ends
      std::uint64_t since;  // its latest send
      std::uint64_t seen;   // its reply last seen
      // Its first send whose watch has not passed, and when that ends. The
      // sends between it and the latest are taken for the latest's.
      std::uint64_t firstUntil;
      std::uint64_t firstSince;
      // A send of the same request (or one it stands for), and when its reply was last seen.
      void Merge(std::uint64_t otherUntil, std::uint64_t otherSince, std::uint64_t otherSeen);
      // Everything another entry it stands for remembers.
      void Merge(const Entry& other) {
        Merge(other.until, other.since, other.seen);
        Merge(other.firstUntil, other.firstSince, other.seen);
      }
    };
    static bool SameFunction(const Bytes& a, const Bytes& b);
    std::vector<Entry> entries;
  };
  struct HeldPoll {
    Holder holder;
    Bytes request;
    std::uint64_t takenAt;  // attempts sent when it took the number
  };
  // What may still come under a number besides replies to listed attempts,
  // and the polls that hold it.
  struct Number {
    // The requests the RTU's last reply under it may answer: the one last
    // answered under it and those sent under it since, answered or not.
    Remembered lastReply;
    // Requests that left the list within the copy horizon.
    Remembered left;
    std::vector<HeldPoll> held;
    // Since the link opened, nothing was answered under it for certain: the
    // RTU's last reply under it may be any request's but the clearing one's.
    bool unknown = false;
    // Resting between two windows that poll requests like this one: empty when not.
    Bytes restingFor;
  };

  // The status request that clears a number for `request`, as the numbers keep it.
  static Bytes ClearingOf(const Bytes& request);
  // Each number's first place in the list; kMostListed when it is not listed.
  FirstAt FirstListed() const;
  // Whether `request` (number zero) may take `number` as its own: no poll
  // of its kind holds it and nothing like its reply may come under it but
  // the RTU's last reply (which clearing settles).
  bool CleanFor(const Bytes& request, int number) const;
  bool HeldByAlike(const Bytes& request, int number) const;
  // The RTU's last reply under `number` may answer a request like `request`.
  // `exceptSame`: a reply to `request` itself does not count.
  bool LastReplyAlike(const Bytes& request, int number, bool exceptSame = true) const;
  // A poll of the identical request holds `number`, none in `avoid`.
  int HeldForSame(const Bytes& request, std::uint32_t avoid) const;
  // A request that is no poll's may take `number` (Choose's rule).
  bool MayTakeFree(const Bytes& request, int number, int avoid) const;
  // A request that is no poll's may go under `number` at all: no poll of
  // its kind holds it and it does not rest.
  bool MayCarry(const Bytes& request, int number) const;
  // Requests of `request`'s kind that are no poll's leave `number` alone.
  bool KeptForWindows(const Bytes& request, int number) const;
  // A reply to a request like `request` (itself included) may still come
  // under `number`: listed before `listedEnd` or left within the horizon.
  // Only those sent before `before` attempts count.
  // Of those that left the list, only those that left at or after
  // `leftFrom` attempts count.
  bool MayCome(const Bytes& request, int number, std::deque<Attempt>::const_iterator listedEnd,
               bool exceptSame, std::uint64_t before = ~std::uint64_t{0}, std::uint64_t leftFrom = 0) const;
  // An answer to the status request that clears `number` for `request`
  // could be a copy of one from before a poll took the number (`leftFrom`
  // as for MayCome).
  bool ClearingMayCome(const Bytes& request, int number, std::deque<Attempt>::const_iterator listedEnd,
                       std::uint64_t leftFrom = 0) const;
  std::uint64_t TransferWatch(const Bytes& request) const;
  // From which attempt on the requests that left the list count for
  // `attempt`: a transfer's watch, or a poll's or another request's whole one.
  std::uint64_t WatchFrom(const Attempt& attempt) const {
    return attempt.transferWatch ? sent - std::min(sent, *attempt.transferWatch) : 0;
  }
  // The attempts before `end` leave the list; `answered`, the last of them,
  // was answered.
  void Retire(std::deque<Attempt>::iterator end, bool answered);
  void Leave(const Attempt& attempt);
  // `frame`, refused under `number` during a transfer's read, is an old
  // reply seen again (a repeat or a copy): it may come once more, so the
  // watch of the requests it answers starts anew.
  void SeenAgain(int number, const std::uint8_t* frame);
  // The least recently used number that `among` admits and no listed
  // attempt carries, with how many in front of it are listed; 0 for none.
  template <typename Among>
  int LeastRecentFree(const FirstAt& firstAt, int& skipped, Among among) const;
  void MakeLatest(int number);
  Number& At(int number) { return numbers[static_cast<std::size_t>(number)]; }
  const Number& At(int number) const { return numbers[static_cast<std::size_t>(number)]; }

  std::deque<Attempt> listed;
  bool lost = false;
  std::uint64_t exchanges = 0;  // names each exchange
  std::uint64_t sent = 0;       // attempts sent
  Attempt current{0, 0, Bytes(kRequestDataAt), 0};  // the exchange under way (before the first: a header of zeros)
  std::array<int, kNumbers> order{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // least recently used first
  std::array<Number, kNumbers + 1> numbers;
};

}  // namespace Korvane32
