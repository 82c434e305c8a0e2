/*
 * Supports the comms tests with log capture, a port that never answers and a clock the tests
 * steer. Logger access goes through one function-local static, which ties the program's log to a
 * temporary folder before the logger is handed out. A simulated wait registers an eventfd, then
 * looks at the peer, the wire and the time in turn, and blocks on real descriptors in between.
 * Moving time or calling Wake writes to the registered eventfds, which sends those waits round
 * again.
 */
#include "CommsTestSupport.h"

#include "Simulator.h"

#include <gtest/gtest.h>
#include <log4cxx/level.h>
#include <log4cxx/spi/loggingevent.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "TempFolder.h"
#include "shell/ProgramLogger.h"

namespace commstest {

namespace {

// The program's log file goes to a folder of the test's own, never the user's.
struct LogFolder {
  // The folder member is built before this body runs, so its path can go into the variable ahead
  // of the Instance call.
  LogFolder() {
    testsupport::ScopedEnv env("XDG_DATA_HOME", folder.path().string());
    ProgramLogger::Instance();
  }
  testsupport::TempFolder folder;
};

log4cxx::LoggerPtr Logger() {
  static LogFolder logFolder;
  return ProgramLogger::Instance()->GetLogger();
}

}  // namespace

int FreeTcpPort() { return rtusim::FreeLoopbackPort(); }

UnansweredTcpPort::UnansweredTcpPort() {
  listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  // sin_port stays 0, so bind picks a free port and getsockname writes it back for the connect
  // below.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // A backlog of 0 holds one connection.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 0) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("unanswered port: no listener");
  port = ntohs(address.sin_port);
  queued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (queued < 0 || connect(queued, reinterpret_cast<sockaddr*>(&address), length) != 0)
    throw std::runtime_error("unanswered port: the queue cannot be filled");
  // The queue is full once the listener has the connection to accept.
  pollfd ready{listener, POLLIN, 0};
  if (poll(&ready, 1, 10'000) != 1) throw std::runtime_error("unanswered port: the queue stays empty");
}

UnansweredTcpPort::~UnansweredTcpPort() {
  if (queued >= 0) close(queued);
  if (listener >= 0) close(listener);
}

class LogCapture::Appender : public log4cxx::AppenderSkeleton {
 public:
  void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
    std::string level, message;
    log4cxx::helpers::Transcoder::encode(event->getLevel()->toString(), level);
    log4cxx::helpers::Transcoder::encode(event->getRenderedMessage(), message);
    std::lock_guard lock(mutex);
    lines.push_back({level, message});
  }
  void close() override {}
  bool requiresLayout() const override { return false; }

  mutable std::mutex mutex;
  std::vector<LogLine> lines;
};

LogCapture::LogCapture() : appender(std::make_shared<Appender>()) {
  auto logger = Logger();
  // -1 stands for a logger with no level of its own; the destructor then sets null, so that it
  // inherits its level again.
  oldLevel = logger->getLevel() ? logger->getLevel()->toInt() : -1;
  logger->setLevel(log4cxx::Level::getTrace());
  logger->addAppender(appender);
}

LogCapture::~LogCapture() {
  auto logger = Logger();
  logger->removeAppender(appender);
  logger->setLevel(oldLevel < 0 ? nullptr : log4cxx::Level::toLevel(oldLevel));
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(appender->mutex);
  return appender->lines;
}

std::vector<std::string> LogCapture::Messages(const std::string& level) const {
  std::vector<std::string> out;
  for (const auto& line : Lines())
    if (line.level == level) out.push_back(line.message);
  return out;
}

bool LogCapture::Contains(const std::string& level, const std::string& message) const {
  const auto lines = Messages(level);
  return std::find(lines.begin(), lines.end(), message) != lines.end();
}

}  // namespace commstest

namespace commstest {
namespace {

// Before the first test: whatever a test logs lands in the temporary folder.
class LogFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { Logger(); }
};

// The variable exists for its initialiser, which registers the environment before main runs.
// GoogleTest owns the object and deletes it.
[[maybe_unused]] const auto* const logFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogFolderEnvironment);

// Whether `fd` (-1: none) could be read now.
bool Readable(int fd) {
  if (fd < 0) return false;
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

}  // namespace
SimulatedLinkTime::SimulatedLinkTime(std::function<bool()> peerIdle) : peerIdle(std::move(peerIdle)) {}

Korvane32::Deadline SimulatedLinkTime::Now() {
  std::lock_guard lock(mutex);
  return now;
}

void SimulatedLinkTime::Reach(Korvane32::Deadline deadline) {
  std::lock_guard lock(mutex);
  // Time never runs backwards: at 500 ms, reaching 300 ms leaves 500. Waiters are still woken to
  // compare their own deadlines.
  now = std::max(now, deadline);
  for (int fd : waiters) (void)!eventfd_write(fd, 1);
}

int SimulatedLinkTime::WaitForFd(int fd, short events, Korvane32::Deadline deadline, int wakeFd) {
  // Registered before the first look at the peer, so a Wake that falls between that look and the
  // blocking poll leaves this descriptor readable and is not lost.
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  {
    std::lock_guard lock(mutex);
    waiters.insert(wake);
    waitBegun.notify_all();
  }
  int result = 0;
  for (;;) {
    pollfd ready{fd, events, 0};
    // Looked at after the peer: bytes it sent before falling idle are seen.
    const bool idle = peerIdle();
    const int seen = ::poll(&ready, 1, 0);
    if (seen > 0 || (seen < 0 && errno != EINTR)) {
      result = seen > 0 ? ready.revents : -1;
      break;
    }
    // Comes after the wire, so data wins over a passed deadline or a cancel; both of these return
    // 0.
    if (Now() >= deadline || Readable(wakeFd)) break;
    if (idle) {
      Reach(deadline);
      break;
    }
    // poll skips negative descriptors, so a sleep (fd -1) or a wait without a wakeFd needs no case
    // of its own.
    pollfd all[3] = {{fd, events, 0}, {wake, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int woken = ::poll(all, 3, static_cast<int>(kStallLimit.count() * 1000));
    if (woken == 0) {
      {
        std::lock_guard lock(mutex);
        ++stalls;
      }
      Reach(deadline);
      break;
    }
    // Resets the counter to 0; otherwise the next blocking poll would return at once and the loop
    // would spin.
    eventfd_t scrap;
    (void)!eventfd_read(wake, &scrap);
  }
  {
    std::lock_guard lock(mutex);
    // Removed under the lock before the close, so Reach and Wake cannot write to a closed or
    // reused descriptor.
    waiters.erase(wake);
  }
  ::close(wake);
  return result;
}

void SimulatedLinkTime::SleepUntil(Korvane32::Deadline deadline, int wakeFd) {
  // As on the wall clock, the peer deals with what it was sent meanwhile.
  (void)WaitForFd(-1, 0, deadline, wakeFd);
}

void SimulatedLinkTime::Wake() {
  std::lock_guard lock(mutex);
  for (int fd : waiters) (void)!eventfd_write(fd, 1);
}

void SimulatedLinkTime::Pass(std::chrono::milliseconds elapsed) { Reach(Now() + elapsed); }

// The limit is wall time, not simulated time. A wait already under way satisfies the predicate at
// once, so an earlier notification is not missed.
bool SimulatedLinkTime::WaitUntilWaitedOn(std::chrono::seconds limit) {
  std::unique_lock lock(mutex);
  return waitBegun.wait_for(lock, limit, [this] { return !waiters.empty(); });
}

int SimulatedLinkTime::Stalls() const {
  std::lock_guard lock(mutex);
  return stalls;
}

}  // namespace commstest
