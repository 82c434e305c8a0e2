#pragma once
// One exchange on the link as a state the link steps through: the request
// goes out, whatever comes is read and judged frame by frame, and an attempt
// that has no reply by its deadline is followed by the next. There is one
// way to judge and two ways to wait: ConverseWait steps it on its caller's
// thread, waiting on the line; a caller that must never wait (a live
// window's poll on the GUI thread's event loop) steps it when the line is
// readable and when a deadline has passed (korvaneV2Comms::StartExchange).
// A listening exchange sends nothing: it takes up to a count of bytes the
// RTU sends of its own accord within its time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "comms/FdWait.h"
#include "comms/RtuFrame.h"

class korvaneV2Comms;

namespace Korvane32 {

class LinkExchange {
 public:
  // As ConverseWait takes them: `request` holds frame bytes 1 onward (`len`
  // bytes) and two spare bytes for the CRC; the reply frame lands in `reply`.
  LinkExchange(std::uint8_t* request, int len, std::uint8_t* reply, unsigned flags,
               int replyCapacity = kMaxFrameSize)
      : request(request), len(len), reply(reply), flags(flags), replyCapacity(replyCapacity) {}
  // A listen: up to `count` bytes into `buffer` within `within`, nothing sent.
  struct Listen {
    std::uint8_t* buffer;
    int count;
    std::chrono::milliseconds within;
  };
  explicit LinkExchange(Listen listen)
      : request(nullptr), len(0), reply(listen.buffer), flags(0), replyCapacity(listen.count), listening(true),
        within(listen.within) {}
  LinkExchange(const LinkExchange&) = delete;
  LinkExchange& operator=(const LinkExchange&) = delete;

  // Any thread: once it has ended, the exchange is no longer stepped and
  // everything below may be read without the link.
  bool Ended() const { return ended.load(std::memory_order_acquire); }
  // Once ended: the reply came and the flags accept it (ConverseWait's
  // result); for a listen, every byte asked for came.
  bool Answered() const { return answered; }
  // Once ended: the link's exchanges were cancelled (the program ends).
  bool Cancelled() const { return cancelled; }
  // Once ended unanswered: the RTU answered under its number with replies
  // that are not the request's (such as a repeat of an older one), or the
  // status request that makes the number a poll's own did not settle the
  // RTU's last reply there. A silence is no such failure.
  bool NumberFailed() const { return !answered && !cancelled && (otherReplies > 0 || unsettled); }
  // Once ended: it ended before its request went, the status request that
  // makes its number the poll's own unanswered.
  bool EndedClearing() const { return makingOwn; }
  // The bytes a listen took.
  int Received() const { return count; }
  // When the attempt under way gives up, on the link's clock.
  Deadline Until() const { return deadline; }

  // A live window's poll: it goes under `number`, which `holder` holds
  // (UnansweredRequests::Hold), after the status request that makes the
  // number its own where `clearFirst`. Set before it starts.
  // `answering`: the RTU answered the request before.
  void UnderHeldNumber(int heldNumber, std::uint64_t pollHolder, bool clearingFirst, bool answering = false) {
    number = heldNumber;
    holder = pollHolder;
    clearFirst = clearingFirst;
    rtuAnswering = answering;
  }

  // A request that is no poll's, under `givenNumber` (the poller's requests
  // that pass a number's copy watch). Set before it starts.
  void UnderNumber(int givenNumber) { given = givenNumber; }

  // For an exchange stepped by an event loop: called, with the link held,
  // when another conversation waited for this exchange by stepping it to its
  // end itself. Any thread.
  std::function<void()> settled;

 private:
  friend class ::korvaneV2Comms;

  // Out of attempts, a poll's request goes once more, straight on, where the RTU
  // answered under its number with another request's reply (an RTU that
  // repeats its last reply under a number every so many requests): the next
  // request the RTU takes is not the repeated one. So does the status
  // request that makes the number the poll's own where the RTU did not
  // answer it at all while it answers the other requests. Once a request.
  bool OnceMore() {
    if (holder == 0 || askedOnceMore) return false;
    const bool answeredOther = otherReplies > 0 || repeatUnderNumber || (makingOwn && rtuAnswering);
    if (!answeredOther) return false;
    askedOnceMore = true;
    ++attempts;
    return true;
  }

  void End(bool result) {
    answered = result;
    ended.store(true, std::memory_order_release);
  }

  std::uint8_t* request;
  int len;
  std::uint8_t* reply;
  unsigned flags;
  int replyCapacity;
  bool listening = false;
  std::chrono::milliseconds within{0};  // a listen's time
  // Stepped by an event loop: it never waits, so a connection that breaks
  // under it is not made again within it (the link is left closed).
  bool stepped = false;

  std::atomic<bool> ended{false};
  bool answered = false;
  bool cancelled = false;
  int number = 0;            // a held number, else 0: the link chooses one
  int given = 0;             // a number given for a request that is no poll's, else 0
  std::uint64_t holder = 0;  // the poll holding it
  bool clearFirst = false;
  // The attempts on the wire carry the status request that makes the
  // request's number its own; the request goes once it is answered.
  bool makingOwn = false;
  int passes = 0;  // status requests that passed the copy watch, or cleared unsurely, before it went
  // A transfer's read: how many attempts its copy watch lasts.
  std::optional<std::uint64_t> transferWatch;
  int otherReplies = 0;    // frames under its number answering another request
  // A frame under its number answered an earlier request of the number's.
  bool repeatUnderNumber = false;
  bool askedOnceMore = false;
  bool rtuAnswering = false;  // the RTU answered the request before this one
  bool unsettled = false;  // the status request was answered, yet the number is not the poll's own
  std::uint8_t clearing[kMinFrameSize] = {};
  int attempt = 0;
  int attempts = 0;
  bool unsent = false;  // the attempt could not be listed among the unanswered: it was not sent
  LinkClock::time_point start{};
  Deadline deadline{};
  std::uint8_t sent[kMaxFrameSize] = {};  // the framed request (or the clearing one), `sentLength` bytes
  int sentLength = 0;
  // The frame coming in (a listen's bytes go to `reply`), `count` bytes of it so far.
  std::uint8_t incoming[kMaxFrameSize] = {};
  int count = 0;
};

}  // namespace Korvane32
