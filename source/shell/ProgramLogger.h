#pragma once
// The program's one logger, "Korvane32", configured on first use: an optional
// Log4cxxConfig.xml beside the executable, and in every case a file appender
// on korvane32.log in the data folder at threshold DEBUG.
//
// Every line is one line of UTF-8 and names the class that writes it: the
// statements below turn the program's code-page texts into UTF-8 and their
// line breaks into blanks, and name the caller's class, or for a function
// outside any class its source file.
#include <log4cxx/logger.h>

#include <filesystem>
#include <string>
#include <string_view>

class LogCaller;

class ProgramLogger {
 public:
  static ProgramLogger* Instance();
  const log4cxx::LoggerPtr& GetLogger() const { return logger; }
  const std::filesystem::path& LogFilePath() const { return logFilePath; }

  static constexpr const char* kLayout = "%d %-5p %C{2} (%L) - %m%n";

  // Hands one statement's text to the logger as a line (LogLineText).
  static void Write(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level, std::string_view message,
                    const LogCaller& caller, int line);

 private:
  explicit ProgramLogger(std::string name);
  void InitLogging();

  std::string name;
  std::filesystem::path logFilePath;
  log4cxx::LoggerPtr logger;
};

// The class a statement in `function` (as the compiler spells its signature)
// belongs to, as the log names it: the class it is a member of, without the
// program's namespace; a function outside any class is named by its source
// file (`file`), without folder and extension.
std::string LogOwner(std::string_view function, std::string_view file);

// A message as a log line: UTF-8 kept (paths are UTF-8), every other byte
// read as Windows-1252 (the program's texts), line breaks as one blank.
std::string LogLineText(std::string_view message);

// Where a statement stands, worked out once per statement: its file and a
// method name the layout derives the class from (LogOwner).
class LogCaller {
 public:
  LogCaller(const char* file, std::string_view function);
  const char* File() const { return file; }
  const char* Method() const { return method.c_str(); }

 private:
  const char* file;
  std::string method;
};

// Each statement tests its level before it builds any text; `message` may be
// a stream expression ("Read " << n << " bytes").
#define KLOG_AT(level, message)                                                                    \
  do {                                                                                             \
    const ::log4cxx::LoggerPtr& klogLogger = ::ProgramLogger::Instance()->GetLogger();            \
    if (klogLogger && klogLogger->isEnabledFor(level)) {                                           \
      static const ::LogCaller klogCaller(__FILE__, __PRETTY_FUNCTION__);                          \
      ::log4cxx::helpers::MessageBuffer klogText;                                                  \
      ::ProgramLogger::Write(klogLogger, level, klogText.str(klogText << message), klogCaller, __LINE__); \
    }                                                                                              \
  } while (0)

#define KLOG_TRACE(message) KLOG_AT(::log4cxx::Level::getTrace(), message)
#define KLOG_DEBUG(message) KLOG_AT(::log4cxx::Level::getDebug(), message)
#define KLOG_INFO(message) KLOG_AT(::log4cxx::Level::getInfo(), message)
#define KLOG_WARN(message) KLOG_AT(::log4cxx::Level::getWarn(), message)
#define KLOG_ERROR(message) KLOG_AT(::log4cxx::Level::getError(), message)
#define KLOG_FATAL(message) KLOG_AT(::log4cxx::Level::getFatal(), message)
