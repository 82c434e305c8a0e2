#include "shell/ProgramLogger.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/xml/domconfigurator.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/Codepage.h"
#include "shell/Folders.h"

namespace {
ProgramLogger* instance = nullptr;
std::once_flag created;

// The program's namespace, which names no class of it.
constexpr std::string_view kProgramNamespace = "Korvane32";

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

// The signature's pieces at the outer level: what lies inside template
// arguments (which may hold "::", blanks and parentheses) is passed over.
class SignatureScan {
 public:
  explicit SignatureScan(std::string_view text) : text(text) {}

  // The first `c` outside template arguments at or after `from`.
  std::size_t Find(char c, std::size_t from = 0) const {
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
      if (text[i] == '<') ++depth;
      else if (text[i] == '>' && depth > 0) --depth;
      else if (depth == 0 && text[i] == c) return i;
    }
    return std::string_view::npos;
  }
  // The last blank outside template arguments: the end of a return type.
  std::size_t LastBlank() const {
    std::size_t last = std::string_view::npos;
    for (std::size_t at = Find(' '); at != std::string_view::npos; at = Find(' ', at + 1)) last = at;
    return last;
  }
  // The names joined by "::", each without its template arguments.
  std::vector<std::string_view> Names() const {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    for (std::size_t at = Find(':'); at != std::string_view::npos; at = Find(':', at + 2)) {
      if (at + 1 >= text.size() || text[at + 1] != ':') break;
      names.push_back(WithoutArguments(text.substr(start, at - start)));
      start = at + 2;
    }
    names.push_back(WithoutArguments(text.substr(start)));
    return names;
  }

 private:
  static std::string_view WithoutArguments(std::string_view name) { return name.substr(0, name.find('<')); }
  std::string_view text;
};

// "ReadWholeFile" of ".../shell/ReadWholeFile.cpp".
std::string_view FileStem(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return file.substr(0, file.find('.'));
}

}  // namespace

std::string LogOwner(std::string_view function, std::string_view file) {
  // The qualified name: before the parameter list (a lambda's is that of the
  // function it is in), after the return type.
  std::string_view name = function.substr(0, std::min(function.size(), SignatureScan(function).Find('(')));
  if (const std::size_t blank = SignatureScan(name).LastBlank(); blank != std::string_view::npos)
    name.remove_prefix(blank + 1);
  std::vector<std::string_view> scope = SignatureScan(name).Names();
  scope.pop_back();  // the function itself
  std::string owner;
  for (const std::string_view part : scope) {
    if (part == kProgramNamespace || part.empty() || part.front() == '{') continue;  // {anonymous}
    if (!owner.empty()) owner += "::";
    owner += part;
  }
  return owner.empty() ? std::string(FileStem(file)) : owner;
}

std::string LogLineText(std::string_view message) {
  std::string line = platform::MixedToUtf8(message, platform::Codepage::Windows1252);
  std::string joined;
  joined.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\r' && line[i] != '\n') {
      joined += line[i];
      continue;
    }
    while (i + 1 < line.size() && (line[i + 1] == '\r' || line[i + 1] == '\n')) ++i;
    if (!joined.empty() && joined.back() != ' ') joined += ' ';
  }
  return joined;
}

LogCaller::LogCaller(const char* file, std::string_view function)
    : file(file), method(LogOwner(function, file) + "::") {
  // The function's own name after its class: log4cxx reads the class as what
  // precedes the last "::" before "(".
  std::string_view name = function.substr(0, std::min(function.size(), SignatureScan(function).Find('(')));
  method += SignatureScan(name).Names().back();
  method += "()";
}

void ProgramLogger::Write(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level, std::string_view message,
                          const LogCaller& caller, int line) {
  const log4cxx::spi::LocationInfo location(caller.File(), log4cxx::spi::LocationInfo::calcShortFileName(caller.File()),
                                            caller.Method(), line);
  // The program's log texts are UTF-8, as log4cxx's own strings here are.
  logger->forcedLogLS(level, LogLineText(message), location);
}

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

  auto appender = std::make_shared<ForgivingFileAppender>();
  appender->setLayout(std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%d %-5p %C{2} (%L) - %m%n")));
  appender->setFile(logFilePath.string());
  appender->setAppend(true);
  // UTF-8 whatever the locale: in the C locale log4cxx would write "?" for
  // every character beyond ASCII.
  appender->setEncoding(LOG4CXX_STR("UTF-8"));
  appender->setThreshold(log4cxx::Level::getDebug());
  log4cxx::helpers::Pool pool;
  appender->activateOptions(pool);
  logger->addAppender(appender);

  if (fellBack) {
    // Not through KLOG_WARN: the logger is still being made.
    static const LogCaller caller(__FILE__, __PRETTY_FUNCTION__);
    Write(logger, log4cxx::Level::getWarn(), "The data folder could not be created; logging to " + logFilePath.string(),
          caller, __LINE__);
  }
}
