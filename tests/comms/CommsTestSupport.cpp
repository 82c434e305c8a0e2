#include "CommsTestSupport.h"

#include "Simulator.h"

#include <gtest/gtest.h>
#include <log4cxx/level.h>
#include <log4cxx/spi/loggingevent.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "TempFolder.h"
#include "shell/ProgramLogger.h"

namespace commstest {

namespace {

// The program's log file goes to a folder of the test's own, never the user's.
struct LogFolder {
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

[[maybe_unused]] const auto* const logFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new LogFolderEnvironment);

}  // namespace
}  // namespace commstest
