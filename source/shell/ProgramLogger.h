#pragma once
// The program's one logger, "Korvane32", configured on first use: an optional
// Log4cxxConfig.xml beside the executable, and in every case a file appender
// on korvane32.log in the data folder at threshold DEBUG.
#include <log4cxx/logger.h>

#include <filesystem>
#include <string>

class ProgramLogger {
 public:
  static ProgramLogger* Instance();
  const log4cxx::LoggerPtr& GetLogger() const { return logger; }
  const std::filesystem::path& LogFilePath() const { return logFilePath; }

  static constexpr const char* kLayout = "%d %-5p %C{2} (%L) - %m%n";

 private:
  explicit ProgramLogger(std::string name);
  void InitLogging();

  std::string name;
  std::filesystem::path logFilePath;
  log4cxx::LoggerPtr logger;
};

// Each statement tests its level before it builds any text; `message` may be
// a stream expression ("Read " << n << " bytes").
#define KLOG_TRACE(message) LOG4CXX_TRACE(::ProgramLogger::Instance()->GetLogger(), message)
#define KLOG_DEBUG(message) LOG4CXX_DEBUG(::ProgramLogger::Instance()->GetLogger(), message)
#define KLOG_INFO(message) LOG4CXX_INFO(::ProgramLogger::Instance()->GetLogger(), message)
#define KLOG_WARN(message) LOG4CXX_WARN(::ProgramLogger::Instance()->GetLogger(), message)
#define KLOG_ERROR(message) LOG4CXX_ERROR(::ProgramLogger::Instance()->GetLogger(), message)
#define KLOG_FATAL(message) LOG4CXX_FATAL(::ProgramLogger::Instance()->GetLogger(), message)
