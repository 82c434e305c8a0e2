#include "shell/ProgramLogger.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/xml/domconfigurator.h>

#include <fstream>
#include <mutex>

#include "shell/Folders.h"

namespace {
ProgramLogger* instance = nullptr;
std::once_flag created;

// A log line that cannot be written (a full disk) is dropped: the file
// appender reports it by throwing, which would end whatever was logging.
class ForgivingFileAppender : public log4cxx::FileAppender {
 public:
  using log4cxx::FileAppender::FileAppender;

 protected:
  void subAppend(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool) override {
    try {
      log4cxx::FileAppender::subAppend(event, pool);
    } catch (const std::exception&) {
    }
  }
};
}  // namespace

ProgramLogger* ProgramLogger::Instance() {
  std::call_once(created, [] {
    instance = new ProgramLogger("Korvane32");  // lives until the process ends
    instance->InitLogging();
  });
  return instance;
}

ProgramLogger::ProgramLogger(std::string name) : name(std::move(name)) {}

void ProgramLogger::InitLogging() {
  const std::filesystem::path config = std::filesystem::path(GetExeFolder()) / "Log4cxxConfig.xml";
  if (std::ifstream(config).good()) log4cxx::xml::DOMConfigurator::configure(config.string());

  logger = log4cxx::Logger::getLogger(name);

  // Never the file-system root: without a data folder the log goes to the
  // temporary folder, and the first line says so.
  std::string folder = GetLocalAppDataPath();
  const bool fellBack = folder.empty();
  if (fellBack) folder = GetTempFolder();
  logFilePath = std::filesystem::path(folder) / "korvane32.log";

  auto layout = std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%d %-5p %C{2} (%L) - %m%n"));
  auto appender = std::make_shared<ForgivingFileAppender>(layout, logFilePath.string(), true);
  appender->setThreshold(log4cxx::Level::getDebug());
  logger->addAppender(appender);

  if (fellBack)
    LOG4CXX_WARN(logger, "The data folder could not be created; logging to " << logFilePath.string());
}
