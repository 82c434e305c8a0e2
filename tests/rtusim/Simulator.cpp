/*
 * Runs the simulated RTU on a thread of its own, reachable over a loopback TCP port and a
 * pseudo-terminal. Run polls the descriptors, ReadFrom turns bytes into frames, Answer decides
 * which requests are due, Respond gets the handler's reply and picks a plan, and Perform writes
 * what the plan says. Other threads steer and watch it through the remaining methods; one mutex
 * guards the shared state, and frameArrived tells waiters that something changed. Replies are
 * written and delays slept with the mutex released. A new descriptor needs a byte in the wake
 * pipe, since a running poll holds the old set.
 */
#include "Simulator.h"

#include "FirmwareHandlers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace rtusim {

// Port 0 in the zeroed address makes bind choose a free port, which getsockname reads back.
// Nothing reserves the number once the socket is closed.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}


Simulator::Simulator(RtuState initial) : state(initial) {
  // The pipe has to exist before the thread, which polls it from its first round. Non-blocking
  // ends let Run empty it without getting stuck.
  if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
  thread = std::thread([this] { Run(); });
}

Simulator::~Simulator() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  // The thread may be waiting in a kHold step or in poll, so both the condition and the pipe are
  // signalled. The descriptors are closed only after join, as the thread uses them until then.
  frameArrived.notify_all();
  const char wake = 1;
  (void)!write(wakeFds[1], &wake, 1);
  thread.join();
  for (int fd : {listenFd, client.fd, pty.fd, ptySlaveFd, wakeFds[0], wakeFds[1]})
    if (fd >= 0) close(fd);
}

void Simulator::Release() {
  std::lock_guard lock(mutex);
  // Counted rather than flagged, so a release that comes before its hold still lets that hold
  // through.
  ++releases;
  frameArrived.notify_all();
}

void Simulator::SetLineSpeed(int baud) {
  std::lock_guard lock(mutex);
  lineBaud = baud;
}

void Simulator::RepeatLastReplyEvery(int every) {
  std::lock_guard lock(mutex);
  repeatEvery = every;
}

void Simulator::LoseReplyEvery(int every) {
  std::lock_guard lock(mutex);
  loseEvery = every;
}

void Simulator::CopyAheadEvery(int every) {
  std::lock_guard lock(mutex);
  copyAheadEvery = every;
}

void Simulator::LateCopyEvery(int every) {
  std::lock_guard lock(mutex);
  lateCopyEvery = every;
}

int Simulator::LineSpeed() const {
  std::lock_guard lock(mutex);
  return lineBaud;
}

// Keeps the given number of coming frames unanswered; the frame after them lets all go, oldest
// first, unless FallBehind holds some back. With 2, the third frame brings three replies. Requests
// already held are dropped for good.
void Simulator::StallFor(int requests) {
  std::lock_guard lock(mutex);
  stallLeft = requests;
  heldFrames.clear();
}

// The depth is how many of the newest requests stay unanswered, and it grows by one at each
// every-th arrival. With 3, request 2 brings the answer to 1, request 3 brings none as the depth
// becomes 2, and request 4 brings the answer to 2.
void Simulator::FallBehind(int every) {
  std::lock_guard lock(mutex);
  lagEvery = every;
  lagArrivals = 0;
  lagDepth = 1;
}

bool Simulator::Holding() const {
  std::lock_guard lock(mutex);
  return holding;
}

int Simulator::ListenTcp(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  {
    std::lock_guard lock(mutex);
    listenFd = fd;
  }
  // poll is still waiting on the old set of descriptors; the byte makes Run build it again with
  // the listener.
  const char wake = 1;
  (void)!write(wakeFds[1], &wake, 1);
  return ntohs(address.sin_port);
}

std::string Simulator::OpenPty() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, name, sizeof name) != 0)
    throw std::runtime_error("cannot make a pseudo-terminal");
  // Writes that find the line full wait in WriteAll, which gives up when the RTU ends.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // The RTU keeps the slave side open itself, so the line survives the PC closing it and its
  // settings can be read.
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  tcgetattr(slave, &raw);
  // Without raw mode the terminal would echo the replies back to the RTU and translate bytes.
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  {
    std::lock_guard lock(mutex);
    pty.fd = master;
    pty.serial = true;
    pty.collector = FrameCollector(state.systemId);
    ptySlaveFd = slave;
  }
  const char wake = 1;
  (void)!write(wakeFds[1], &wake, 1);
  return name;
}

// Run closes the descriptors, since it polls and reads them without the lock. The call returns
// once that is done, so it must not be made from the RTU's own thread.
void Simulator::HangUpPty() {
  std::unique_lock lock(mutex);
  hangUpPty = true;
  const char wake = 1;
  (void)!write(wakeFds[1], &wake, 1);
  frameArrived.wait(lock, [&] { return !hangUpPty; });
}

void Simulator::SetHandler(std::uint8_t functionCode, Handler handler) {
  std::lock_guard lock(mutex);
  handlers[functionCode] = std::move(handler);
}

void Simulator::QueuePlans(std::vector<Plan> more) {
  std::lock_guard lock(mutex);
  for (auto& plan : more) plans.push_back(std::move(plan));
}

// The change is made under the lock, so a handler never sees half of it. It notifies nobody; a
// waiting WaitForState sees it at the next notification or at its timeout.
void Simulator::WithState(const std::function<void(RtuState&)>& change) {
  std::lock_guard lock(mutex);
  change(state);
}

void Simulator::SendRaw(const Bytes& bytes, bool serial) {
  int fd;
  {
    std::lock_guard lock(mutex);
    fd = serial ? pty.fd : client.fd;
  }
  // Outside the lock, because WriteAll takes it when the line is full. A descriptor of -1, as
  // after CloseClient, writes nothing.
  WriteAll(fd, bytes);
}

std::vector<ReceivedFrame> Simulator::Received() const {
  std::lock_guard lock(mutex);
  return received;
}

bool Simulator::WaitForFrames(std::size_t count, int ms) const {
  std::unique_lock lock(mutex);
  return frameArrived.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return received.size() >= count; });
}

bool Simulator::WaitForState(const std::function<bool(const RtuState&)>& condition, int ms) const {
  std::unique_lock lock(mutex);
  return frameArrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return condition(state); });
}

RtuState Simulator::State() const {
  std::lock_guard lock(mutex);
  return state;
}

std::size_t Simulator::SkippedBytes() const {
  std::lock_guard lock(mutex);
  return skippedBefore + client.collector.SkippedBytes() + pty.collector.SkippedBytes();
}

int Simulator::Connections() const {
  std::lock_guard lock(mutex);
  return connections;
}

bool Simulator::WaitForConnections(int count, int ms) const {
  std::unique_lock lock(mutex);
  return frameArrived.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return connections >= count; });
}

termios Simulator::PtySettings() const {
  termios settings{};
  std::lock_guard lock(mutex);
  if (ptySlaveFd >= 0) tcgetattr(ptySlaveFd, &settings);
  return settings;
}

int Simulator::NoiseReads() const {
  std::lock_guard lock(mutex);
  return noiseReads;
}

bool Simulator::Idle() const {
  std::lock_guard lock(mutex);
  return IdleNow();
}

// The caller holds the lock. The idle flag is set before Run polls and cleared only after it
// wakes, so input may be waiting while the flag still says idle; the poll with a timeout of 0
// catches that. Descriptors of -1 are ignored by poll.
bool Simulator::IdleNow() const {
  if (!idle) return false;
  // Bytes, a connection or a request of the test that came while it waited.
  pollfd fds[4] = {{wakeFds[0], POLLIN, 0}, {listenFd, POLLIN, 0}, {client.fd, POLLIN, 0}, {pty.fd, POLLIN, 0}};
  return poll(fds, 4, 0) == 0;
}

bool Simulator::WaitUntilIdle(int ms) const {
  std::unique_lock lock(mutex);
  return frameArrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return IdleNow(); });
}

// The call runs on the RTU's thread before each wait. A thread already waiting does not call it
// until something wakes it.
void Simulator::OnIdle(std::function<void()> call) {
  std::lock_guard lock(mutex);
  onIdle = std::move(call);
}

void Simulator::Run() {
  for (;;) {
    pollfd fds[4];
    std::function<void()> idleCall;
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      if (hangUpPty) {
        for (int* fd : {&pty.fd, &ptySlaveFd})
          if (*fd >= 0) close(std::exchange(*fd, -1));
        hangUpPty = false;
        frameArrived.notify_all();
      }
      fds[0] = {wakeFds[0], POLLIN, 0};
      fds[1] = {listenFd, POLLIN, 0};
      fds[2] = {client.fd, POLLIN, 0};
      fds[3] = {pty.fd, POLLIN, 0};
      idle = true;
      idleCall = onIdle;
      frameArrived.notify_all();
    }
    // Called without the lock, on a copy, so that it can use the methods that take the lock.
    if (idleCall) idleCall();
    const int ready = poll(fds, 4, -1);
    {
      std::lock_guard lock(mutex);
      idle = false;
    }
    // After a failed poll, such as one interrupted by a signal, revents mean nothing.
    if (ready < 0) continue;
    if (fds[0].revents) {
      char scrap[64];
      while (read(wakeFds[0], scrap, sizeof scrap) > 0) {
      }
      continue;  // the set of channels may have changed
    }
    if (fds[1].revents & POLLIN) Accept();
    if (fds[2].revents) ReadFrom(client);
    if (fds[3].revents) ReadFrom(pty);
  }
}

void Simulator::Accept() {
  const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  const int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  // One client at a time: a new connection ends the one before. This comes before the lock, which
  // CloseClient takes itself.
  CloseClient();
  std::lock_guard lock(mutex);
  client.fd = fd;
  client.collector = FrameCollector(state.systemId);
  ++connections;
  frameArrived.notify_all();
}

void Simulator::CloseClient() {
  std::lock_guard lock(mutex);
  if (client.fd < 0) return;
  close(client.fd);
  client.fd = -1;
  // Requests of the connection that ended: an answer has nowhere to go.
  std::erase_if(heldFrames, [](const HeldFrame& frame) { return !frame.serial; });
  // The count has to be saved before the collector is replaced, or SkippedBytes would lose what
  // the ended connection skipped.
  skippedBefore += client.collector.SkippedBytes();
  client.collector = FrameCollector(state.systemId);
}

// Each stage may use up the bytes and end the chain: wrong line speed first, then the ROM
// monitor's dialogue, then the transfer monitor. Only what is left goes to the frame collector.
void Simulator::ReadFrom(Channel& channel) {
  std::uint8_t buffer[4096];
  const ssize_t n = read(channel.fd, buffer, sizeof buffer);
  if (n <= 0) {
    // A read of 0 is the peer's close. The pseudo-terminal stays open whatever the read says.
    if (!channel.serial && (n == 0 || errno != EAGAIN)) CloseClient();
    return;
  }
  if (channel.serial && !HeardAtLineSpeed()) return;
  if (channel.serial && RomMonitorDialogue(channel, buffer, static_cast<std::size_t>(n))) return;
  if (KeptByMonitor(channel, buffer, static_cast<std::size_t>(n))) return;
  {
    std::lock_guard lock(mutex);
    channel.collector.Add(buffer, static_cast<std::size_t>(n));
  }
  // Answer runs between two calls of NextFrame and may close the channel; NextFrame then ends the
  // loop.
  Bytes frame;
  while (NextFrame(channel, frame)) Answer(channel, frame);
}

bool Simulator::NextFrame(Channel& channel, Bytes& frame) {
  std::lock_guard lock(mutex);
  return channel.fd >= 0 && channel.collector.Next(frame);
}

namespace {

std::uint32_t BaudOf(speed_t speed) {
  switch (speed) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

}  // namespace

// Decides whether the bytes just read count or are noise, in which case ReadFrom drops the whole
// read. An expected speed of 0 accepts any.
bool Simulator::HeardAtLineSpeed() {
  std::lock_guard lock(mutex);
  const FirmwareState& f = state.firmware;
  const std::uint32_t expected = f.monitor.active ? f.monitor.baudRate : f.baudRate;
  if (ptySlaveFd < 0) return true;
  termios line{};
  tcgetattr(ptySlaveFd, &line);
  // A pseudo-terminal has no line timing: bytes sent just before the PC
  // changed speed are read after it, so the speed seen at the last read
  // counts too.
  const std::uint32_t now = BaudOf(cfgetospeed(&line));
  // With 9600 expected, the first read after the PC goes to 19200 still passes, as before is 9600;
  // the second finds 19200 in both and is noise.
  const std::uint32_t before = std::exchange(lastPtyBaud, now);
  if (expected == 0 || now == expected || before == expected) return true;
  ++noiseReads;
  frameArrived.notify_all();
  return false;
}

bool Simulator::RomMonitorDialogue(Channel& channel, const std::uint8_t* bytes, std::size_t count) {
  Bytes answer;
  int delayMs = 0;
  {
    std::lock_guard lock(mutex);
    RomMonitor& m = state.firmware.monitor;
    if (!m.active) {
      // The keyword comes unframed at the line's speed; the frame reader skips it.
      bool entered = false;
      for (std::size_t i = 0; i < count; ++i) {
        // The tail outlives the call, so a keyword split over two reads is found. Testing after
        // each byte also finds one in the middle of a read; the bytes after it are dropped.
        channel.rawTail.push_back(static_cast<char>(bytes[i]));
        if (channel.rawTail.size() > 16) channel.rawTail.erase(0, channel.rawTail.size() - 16);
        if (m.enterable && EndsWithMonitorKeyword(channel.rawTail)) entered = true;
      }
      if (!entered) return false;
      m.active = true;
      channel.rawTail.clear();
      channel.collector = FrameCollector(state.systemId);
      frameArrived.notify_all();
      return true;
    }
    answer = MonitorInput(state, bytes, count);
    // The delay holds for one answer only, and is slept after the lock is released.
    delayMs = std::exchange(m.answerDelayMs, 0);
    frameArrived.notify_all();
  }
  if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  WriteAll(channel.fd, answer);
  return true;
}

bool Simulator::KeptByMonitor(Channel& channel, const std::uint8_t* bytes, std::size_t count) {
  bool speak = false;
  {
    std::lock_guard lock(mutex);
    TransferState& t = state.transfers;
    if (!t.romMonitor) return false;
    t.monitorBytes.insert(t.monitorBytes.end(), bytes, bytes + count);
    if (t.speakAfterBytes >= 0 && static_cast<long>(t.monitorBytes.size()) >= t.speakAfterBytes) {
      // Each limit makes the RTU speak once. With a limit of 10, two reads of 6 bytes bring the
      // single '?' after the second.
      t.speakAfterBytes = -1;
      speak = true;
    }
    frameArrived.notify_all();
  }
  if (speak) {
    WriteAll(channel.fd, Bytes{'?'});
    std::lock_guard lock(mutex);
    // Set after the write, so a waiter never wakes on it too early.
    state.transfers.monitorSpoke = true;
    frameArrived.notify_all();
  }
  return true;
}

void Simulator::Answer(Channel& channel, const Bytes& request) {
  std::vector<HeldFrame> due;
  {
    std::lock_guard lock(mutex);
    // Recorded before the checks in Respond, so corrupted frames and those for other RTUs are in
    // the list too.
    received.push_back({request, FrameCrcOk(request), channel.serial});
    frameArrived.notify_all();
    heldFrames.push_back({request, channel.serial});
    // How many of the frames received stay unanswered for now.
    std::size_t kept = 0;
    if (stallLeft > 0) {
      --stallLeft;
      kept = heldFrames.size();
    } else if (lagEvery > 0) {
      if (++lagArrivals % lagEvery == 0) ++lagDepth;
      kept = std::min(lagDepth, heldFrames.size());
    }
    while (heldFrames.size() > kept) {
      due.push_back(std::move(heldFrames.front()));
      heldFrames.pop_front();
    }
  }
  // Respond takes the lock and may sleep, so it runs outside it. A due request can come from the
  // other channel, so each goes back by its own flag.
  for (const HeldFrame& frame : due) Respond(frame.serial ? pty : client, frame.request);
}

namespace {
// What a lost reply leaves on the line: its start, never a whole frame.
constexpr int kLostReplyKept = 4;

// Counts one more request while `every` is set; true at each `every`-th.
bool EveryNth(int every, std::uint64_t& counted) {
  // The counter stands still while every is 0. With 3 it is true at counts 3, 6 and 9.
  return every > 0 && ++counted % static_cast<std::uint64_t>(every) == 0;
}
}  // namespace

void Simulator::Respond(Channel& channel, const Bytes& request) {
  Reply reply;
  Plan plan{{Step::kReply}};
  {
    std::lock_guard lock(mutex);
    if (!FrameCrcOk(request)) return;  // an RTU ignores a corrupted frame
    if (!AddressedToIt(request[1])) return;  // nor does it answer for another RTU
    const auto handler = handlers.find(request[6]);
    if (handler == handlers.end()) {
      reply = Reply{kNegativeAck, {}};
    } else {
      auto answer = handler->second(request, state);
      if (!answer) return;  // frames without an answer take no plan
      reply = std::move(*answer);
    }
    // A queued plan takes the place of the periodic faults, whose counters then do not move.
    if (!plans.empty()) {
      plan = std::move(plans.front());
      plans.pop_front();
    } else {
      // Counted first, so it advances whichever branch follows. The lose counter skips a request
      // on which the repeat strikes.
      const bool copyAhead = EveryNth(copyAheadEvery, copyAheadCounted);
      if (EveryNth(repeatEvery, repeatCounted)) {
        plan = {{Step::kCopyOfEarlier}};
      } else if (EveryNth(loseEvery, loseCounted)) {
        plan = {{Step::kCutShort, kLostReplyKept}};
      }
      if (copyAhead) plan.insert(plan.begin(), Action{Step::kCopyOfOtherRequest});
      if (EveryNth(lateCopyEvery, lateCopyCounted)) {
        // 1 to 60 replies back, in steps that reach every distance.
        constexpr int kFurthestBack = 60;
        // From 53 the steps go 60, 7, 14; from 56 they go 63 - 60 = 3, then 10. As 7 and 60 share
        // no factor, all 60 distances come up before one returns.
        lateCopyBack = lateCopyBack % kFurthestBack + 7;
        if (lateCopyBack > kFurthestBack) lateCopyBack -= kFurthestBack;
        plan.insert(plan.begin(), Action{Step::kCopyOfReplyBefore, lateCopyBack});
      }
    }
  }
  if (reply.cutConnection) {
    if (!channel.serial) CloseClient();
    return;
  }
  Perform(channel, plan, request, reply);
  {
    std::lock_guard lock(mutex);
    constexpr std::size_t kRemembered = 32;
    // Stored after Perform, so a kQueuedReplies step sends only replies to earlier requests.
    earlierReplies.push_back(reply);
    if (earlierReplies.size() > kRemembered) earlierReplies.pop_front();
  }
  if (!reply.followUp.empty()) WriteAll(channel.fd, reply.followUp);
  ReportToAnalyser(channel, request, reply);
}

// Its own address, 0 (the RTU at the other end of the PC's own link) and the
// network RTUs it stands for.
bool Simulator::AddressedToIt(std::uint8_t destination) const {
  return destination == state.address || destination == 0 || state.networkRtus.contains(destination);
}

void Simulator::Perform(Channel& channel, const Plan& plan, const Bytes& request,
                        const Reply& reply) {
  std::uint8_t systemId, address;
  {
    std::lock_guard lock(mutex);
    systemId = state.systemId;
    // A network RTU's reply carries its own address.
    address = state.networkRtus.contains(request[1]) ? request[1] : state.address;
  }
  const std::uint8_t own = request[5] & 0x0F;
  const auto frameFor = [&](std::uint8_t code, const Bytes& data, std::uint8_t answered) {
    // The request's source becomes the destination. Request number 5 with an own number of 2 gives
    // 0x52 in byte 5.
    return BuildFrame(systemId, request[3], address, request[4],
                      static_cast<std::uint8_t>(answered << 4 | (reply.ownNumber & 0x0F)), code, data);
  };
  const Bytes good = frameFor(reply.functionCode, reply.data, own);
  constexpr std::size_t kRepliesKept = 64;
  // Requests of as many kinds can share a number with their last replies
  // still remembered: the polls of several windows at once.
  constexpr std::size_t kKindsKept = 8;
  // What tells requests apart: all but the message number and the CRC that
  // follows from it.
  Bytes kind(request.begin(), request.end() - 2);
  kind[5] = 0;
  // Ten bit times for each byte of request and reply: 9 + 9 bytes at 9600 baud sleep 18750
  // microseconds.
  if (const int baud = LineSpeed(); baud > 0)
    std::this_thread::sleep_for(std::chrono::microseconds((request.size() + good.size()) * 10 * 1000000 / baud));
  for (const Action& action : plan) {
    Bytes out;
    switch (action.step) {
      case Step::kShortData: {
        const auto kept = std::min<std::size_t>(static_cast<std::size_t>(action.value), reply.data.size());
        // BuildFrame makes a fresh length and CRC, so only the data is short and the frame itself
        // is valid.
        out = frameFor(reply.functionCode, Bytes(reply.data.begin(), reply.data.begin() + static_cast<long>(kept)), own);
        break;
      }
      case Step::kFromRtu:
        out = BuildFrame(systemId, request[3], static_cast<std::uint8_t>(action.value), request[4], good[5],
                         reply.functionCode, reply.data);
        break;
      case Step::kQueuedReplies:
        for (const Bytes& frame : QueuedReplies(action.value, systemId, request, address)) WriteAll(channel.fd, frame);
        continue;
      case Step::kReply:
        out = good;
        // Only a plain reply enters the three memories, so copies and damaged frames are never
        // copied in turn.
        lastReplyTo[own] = good;
        repliesSent.push_back(good);
        if (repliesSent.size() > kRepliesKept) repliesSent.pop_front();
        {
          auto& kinds = repliesByKind[own];
          std::erase_if(kinds, [&](const ReplyToKind& earlier) { return earlier.request == kind; });
          kinds.push_front({kind, good});
          if (kinds.size() > kKindsKept) kinds.pop_back();
        }
        break;
      case Step::kCopyOfOtherRequest: {
        const auto& kinds = repliesByKind[own];
        // The newest reply to a different request that bore the same number; with none, the step
        // sends nothing.
        const auto other = std::find_if(kinds.begin(), kinds.end(),
                                        [&](const ReplyToKind& earlier) { return earlier.request != kind; });
        if (other == kinds.end()) continue;
        out = other->reply;
        break;
      }
      case Step::kCopyOfReplyBefore:
        // 1 is the last reply sent. A distance beyond the replies kept is skipped.
        if (action.value <= 0 || static_cast<std::size_t>(action.value) > repliesSent.size()) continue;
        out = repliesSent[repliesSent.size() - static_cast<std::size_t>(action.value)];
        break;
      case Step::kCopyOfEarlier:
        out = lastReplyTo[own];
        break;
      // Gives another number from 1 to 15, never the request's own: 5 becomes 6, 15 becomes 1.
      case Step::kStale: out = frameFor(reply.functionCode, reply.data, own % 15 + 1); break;
      case Step::kBadCrc: out = good; out.back() ^= 0xFF; break;
      case Step::kNegativeAck: out = frameFor(kNegativeAck, {}, own); break;
      case Step::kNoAccess: out = frameFor(kNoAccess, {}, own); break;
      case Step::kOk:
        out = BuildFrame(systemId, request[3], 'O', 'K', static_cast<std::uint8_t>(own << 4),
                         kSimpleAck, {});
        break;
      // The CRC starts at byte 1, so it still matches.
      case Step::kOtherStart: out = good; out[0] = static_cast<std::uint8_t>(action.value); break;
      case Step::kGarbage: out.assign(static_cast<std::size_t>(action.value), 0x55); break;
      case Step::kCutShort:
      case Step::kClose:
        out.assign(good.begin(), good.begin() + std::min<long>(action.value, static_cast<long>(good.size())));
        break;
      case Step::kDelay:
        std::this_thread::sleep_for(std::chrono::milliseconds(action.value));
        continue;
      case Step::kHold: {
        std::unique_lock lock(mutex);
        holding = true;
        frameArrived.notify_all();
        // The wait lets go of the lock, so the test can call Holding and Release. The stopping
        // flag ends it for the destructor.
        frameArrived.wait(lock, [this] { return releases > 0 || stopping; });
        if (releases > 0) --releases;
        holding = false;
        continue;
      }
    }
    WriteAll(channel.fd, out);
    if (action.step == Step::kClose && !channel.serial) {
      CloseClient();
      return;
    }
  }
}

// With fewer replies remembered than count asks for, they are sent round again; with none, the
// list is empty. Answered numbers run from 1 to 15 and start over: i = 14 gives 0xF0, i = 15 gives
// 0x10.
std::vector<Bytes> Simulator::QueuedReplies(int count, std::uint8_t systemId, const Bytes& request,
                                            std::uint8_t address) const {
  std::vector<Reply> earlier;
  {
    std::lock_guard lock(mutex);
    earlier.assign(earlierReplies.begin(), earlierReplies.end());
  }
  std::vector<Bytes> frames;
  for (int i = 0; i < count && !earlier.empty(); ++i) {
    const Reply& old = earlier[static_cast<std::size_t>(i) % earlier.size()];
    frames.push_back(BuildFrame(systemId, request[3], address, request[4], static_cast<std::uint8_t>((i % 15 + 1) << 4),
                                old.functionCode, old.data));
  }
  return frames;
}

// Returns when all bytes are written, the link fails or the RTU stops, and reports no error. It
// takes the lock when the line is full, so callers must not hold it.
void Simulator::WriteAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    // A link that went away while replies were still queued for it must not
    // end the RTU: a socket write gives EPIPE instead of the signal.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    // The pseudo-terminal is no socket, so send fails with ENOTSOCK and write takes over.
    if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // A peer that stopped reading never takes the rest; the RTU must still end.
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
      }
      pollfd entry{fd, POLLOUT, 0};
      // The time limit brings the loop back to look at stopping about every 100 ms.
      poll(&entry, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

}  // namespace rtusim
