#pragma once
// The simulated RTU: a peer for the link's tests, served over TCP on
// 127.0.0.1 (an ephemeral port) and over a pseudo-terminal pair (the serial
// road). It keeps an RTU state, answers each request through its handler
// table (Handlers.h) and logs every frame it receives.
//
// Misbehaviour is scripted per request: QueuePlans() gives the plan of each
// coming request in turn (what to send back, in order); when the queue is
// empty the RTU answers normally. An empty plan is silence.
#include <poll.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

#include "Handlers.h"
#include "RtuState.h"
#include "SimFrame.h"

namespace rtusim {

// A loopback TCP port that was free a moment ago: nothing listens there.
int FreeLoopbackPort();

enum class Step {
  kReply,        // the handler's reply
  kStale,        // the reply with another message number
  kBadCrc,       // the reply with its CRC spoiled
  kNegativeAck,  // Negative Ack instead of the reply
  kNoAccess,     // No access instead of the reply
  kGarbage,      // `value` bytes that are not a start byte
  kCutShort,     // only the first `value` bytes of the reply
  kClose,        // TCP: the first `value` bytes of the reply, then the connection closes
  kDelay,        // wait `value` milliseconds
  kOk,           // a Simple Ack whose source and via bytes read "OK"
  kHold,         // wait until the test calls Release() (or the simulator ends)
  kOtherStart,   // the reply with start byte `value` instead of the RTU's system id
  kShortData,    // the reply with only its first `value` data bytes, length byte and CRC to match
  kFromRtu,      // the reply with source address `value` instead of the RTU's own
  // `value` replies this RTU gave to earlier requests, queued as if it had
  // stopped and now answers them all: the i-th answers message number
  // i % 15 + 1, so every number comes, the waiting request's too
  kQueuedReplies,
  // a copy of the last reply it sent to a request with this one's message
  // number, as a network that delivers a frame twice (nothing when none)
  kCopyOfEarlier,
  // a copy of the reply it sent `value` replies before this request's, as a
  // network that delivers a frame twice, the second time later (nothing
  // when there is none)
  kCopyOfReplyBefore,
  // a copy of the last reply it sent under this request's message number to
  // another request (one whose bytes, the message number aside, differ),
  // however old, as a network that delivers a stale frame of another
  // exchange (nothing when there is none)
  kCopyOfOtherRequest,
};

struct Action {
  Step step;
  int value = 0;
};
using Plan = std::vector<Action>;

inline const Plan kSilence{};

struct ReceivedFrame {
  Bytes bytes;
  bool crcOk = false;
  bool serial = false;  // came over the pseudo-terminal
};

class Simulator {
 public:
  explicit Simulator(RtuState state = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Listens on 127.0.0.1 (`port` 0: any free port); returns the port. One
  // connection is served at a time; a new one replaces the old.
  int ListenTcp(int port = 0);
  // Makes a pseudo-terminal pair; returns the path of the end the link opens.
  std::string OpenPty();
  // Closes the simulator's ends of the pair, as a cable pulled out or a USB
  // adapter unplugged: the link's end hangs up for good. OpenPty makes a new pair.
  void HangUpPty();

  void SetHandler(std::uint8_t functionCode, Handler handler);
  void QueuePlans(std::vector<Plan> plans);
  // Lets one held plan (Step::kHold) go on.
  void Release();
  // A plan is held at Step::kHold now.
  bool Holding() const;
  // The RTU stops, as one halted for a while: the next `requests` frames it
  // is sent get no answer yet (each is received, so WaitForFrames counts
  // it). The frame after them resumes it: it answers every frame it held,
  // in order, then that one, as an RTU that went on with its queued input.
  // Frames held from a TCP connection that has ended are never answered.
  void StallFor(int requests);
  // The RTU answers every request late, as one slower than the link waits:
  // only once the next request has come, and it falls one request further
  // behind every `every` requests. 0 ends it: the next frame gets every
  // answer still owed first, then its own.
  void FallBehind(int every);
  // Runs `change` on the state under the simulator's lock.
  void WithState(const std::function<void(RtuState&)>& change);

  // Sends bytes of the RTU's own accord: to the TCP client, or over the
  // pseudo-terminal when `serial`.
  void SendRaw(const Bytes& bytes, bool serial = false);

  std::vector<ReceivedFrame> Received() const;
  // Waits until at least `count` frames have been received or `ms` passed.
  bool WaitForFrames(std::size_t count, int ms) const;
  // Waits until `condition` holds for the state (checked whenever a frame or
  // raw bytes arrive) or `ms` passed.
  bool WaitForState(const std::function<bool(const RtuState&)>& condition, int ms) const;
  // A copy of the state, taken under the simulator's lock.
  RtuState State() const;
  std::size_t SkippedBytes() const;
  int Connections() const;
  // Waits until `count` TCP connections have been accepted or `ms` passed.
  bool WaitForConnections(int count, int ms) const;
  // The line settings of the pseudo-terminal as the link left them.
  termios PtySettings() const;
  // Reads from the pseudo-terminal dropped because the line ran at the wrong speed.
  int NoiseReads() const;

  // True while the RTU waits with nothing left to do: every byte it was sent
  // has been read and answered as its plan says, so nothing more will come
  // from it until it hears from the link again. A link on simulated time
  // lets its deadline pass then, instead of waiting on the wall clock.
  bool Idle() const;
  // Waits until the RTU is idle or `ms` passed.
  bool WaitUntilIdle(int ms) const;
  // Called on the simulator's thread each time it falls idle.
  void OnIdle(std::function<void()> call);
  // Each answer takes the time its request and reply need on a line of
  // `baud` (10 bits a byte) before it is sent; 0: at once.
  void SetLineSpeed(int baud);
  int LineSpeed() const;
  // Every `every`-th request it answers with no plan queued gets the last
  // reply it gave under that request's message number, however old,
  // instead of its own (a plan of Step::kCopyOfEarlier alone); 0: never.
  void RepeatLastReplyEvery(int every);
  // Every `every`-th request it answers with no plan queued gets only the
  // first bytes of its reply, as a line that loses the rest (a plan of
  // Step::kCutShort alone); 0: never.
  void LoseReplyEvery(int every);
  // Every `every`-th request it answers with no plan queued first gets, ahead
  // of whatever it is sent otherwise, a copy of the last reply it gave under
  // that request's message number to another request (Step::kCopyOfOtherRequest);
  // 0: never. Counted apart from the two above, so it adds to them.
  void CopyAheadEvery(int every);
  // Every `every`-th request it answers with no plan queued first gets,
  // ahead of whatever it is sent otherwise, a copy of the reply it sent
  // `back` replies before (1 to 60, turning through them), as a network that
  // delivers a frame again later (Step::kCopyOfReplyBefore); 0: never.
  // Counted apart from the others.
  void LateCopyEvery(int every);

 private:
  struct Channel {
    int fd = -1;
    bool serial = false;
    FrameCollector collector{0xAE};  // under the lock
    std::string rawTail;  // the last unframed bytes, watched for the monitor keyword
  };
  void Run();
  void Accept();
  void ReadFrom(Channel& channel);
  // The next whole frame the channel's collector holds; false when none is
  // complete yet or the channel has closed. The collector counts the bytes
  // it skips, which SkippedBytes reads from another thread: both under the lock.
  bool NextFrame(Channel& channel, Bytes& frame);
  // False (the bytes dropped as noise) when the pseudo-terminal runs at
  // another speed than the RTU's port or its monitor listens at.
  bool HeardAtLineSpeed();
  // The keyword into the ROM monitor and the monitor's dialogue; true when
  // the bytes were the monitor's.
  bool RomMonitorDialogue(Channel& channel, const std::uint8_t* bytes, std::size_t count);
  // In ROM monitor mode the bytes are kept raw; true when they were.
  bool KeptByMonitor(Channel& channel, const std::uint8_t* bytes, std::size_t count);
  // Receives a frame; answers it, or holds it while the RTU is stalled.
  void Answer(Channel& channel, const Bytes& request);
  void Respond(Channel& channel, const Bytes& request);
  // In analyser mode: the request and its reply as captures (AnalyserMode.h).
  void ReportToAnalyser(Channel& channel, const Bytes& request, const Reply& reply);
  bool AddressedToIt(std::uint8_t destination) const;  // under the lock
  bool IdleNow() const;                                 // under the lock
  void Perform(Channel& channel, const Plan& plan, const Bytes& request, const Reply& reply);
  // Frames of the replies it gave before, the i-th answering number i % 15 + 1.
  std::vector<Bytes> QueuedReplies(int count, std::uint8_t systemId, const Bytes& request,
                                   std::uint8_t address) const;
  void WriteAll(int fd, const Bytes& bytes);
  void CloseClient();

  mutable std::mutex mutex;
  mutable std::condition_variable frameArrived;
  RtuState state;
  HandlerTable handlers = DefaultHandlers();
  std::deque<Plan> plans;
  std::deque<Reply> earlierReplies;  // the last replies given, oldest first
  std::vector<ReceivedFrame> received;
  std::size_t skippedBefore = 0;
  int connections = 0;
  int noiseReads = 0;
  std::uint32_t lastPtyBaud = 0;  // the line's speed at the last read from the pseudo-terminal

  int listenFd = -1;
  Channel client;
  Channel pty;
  int ptySlaveFd = -1;  // held open so the pair never hangs up between the link's opens
  int wakeFds[2] = {-1, -1};
  bool stopping = false;
  int releases = 0;  // Release() calls not yet taken by a held plan
  bool holding = false;
  int stallLeft = 0;  // StallFor: how many more frames the stall holds
  int lagEvery = 0;   // FallBehind
  int lagArrivals = 0;
  std::size_t lagDepth = 1;  // answers owed while falling behind
  struct HeldFrame {
    Bytes request;
    bool serial;
  };
  std::deque<HeldFrame> heldFrames;  // received, not yet answered (StallFor, FallBehind)
  std::array<Bytes, 16> lastReplyTo;  // by the number answered; the simulator's thread alone
  std::deque<Bytes> repliesSent;      // the last replies sent, oldest first; the simulator's thread alone
  struct ReplyToKind {
    Bytes request;  // the request without its message number and CRC
    Bytes reply;    // the frame sent
  };
  // By the number answered: the last reply to each of the last few kinds of
  // request, newest first; the simulator's thread alone.
  std::array<std::deque<ReplyToKind>, 16> repliesByKind;
  bool idle = false;  // the thread waits in poll
  std::function<void()> onIdle;
  bool hangUpPty = false;  // asked of the simulator's thread, which owns the pair's reads
  int lineBaud = 0;        // SetLineSpeed
  int repeatEvery = 0;     // RepeatLastReplyEvery
  int loseEvery = 0;       // LoseReplyEvery
  int copyAheadEvery = 0;  // CopyAheadEvery
  int lateCopyEvery = 0;   // LateCopyEvery
  int lateCopyBack = 0;    // how far back the last late copy reached
  // Requests with a reply and no plan queued, counted while each is set.
  std::uint64_t repeatCounted = 0;
  std::uint64_t loseCounted = 0;
  std::uint64_t copyAheadCounted = 0;
  std::uint64_t lateCopyCounted = 0;
  std::thread thread;
};

}  // namespace rtusim
