#pragma once
// The comms analyser's lines: one per frame with the time, the direction,
// an optional decoded header and the bytes in hexadecimal, cut into further
// lines past 507 characters; each finished line goes to the log file and is
// handed on by value (the window may live on another thread). Also the
// window's own list of lines with its limit and pause.
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <string>

namespace Korvane32 {

struct LocalTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};
LocalTime NowLocal();

enum class FrameDirection { kReceived = 0, kSent = 1 };

// Frame bytes [first, last) that hold a secret: the credential of an
// Unlock Port Access request, shown as "**" in every line and log.
struct SecretRange {
  int first = 0;
  int last = 0;
};
SecretRange UnlockCredentialBytes(const std::uint8_t* bytes, int count);

// The analyser log's name for that moment: "analyserYYMMDD_HHMMSS.txt".
std::string LogFileName(const LocalTime& time);

// One log file after another in the data folder: a file grown past
// 1,048,576 bytes is closed before the next line, which opens a new one.
// A name already taken gets "_1", "_2", ... so no earlier file is emptied.
class AnalyserLogFile {
 public:
  static constexpr std::streamoff kRotateAfter = 1048576;

  AnalyserLogFile(std::string folder, std::function<LocalTime()> clock = NowLocal);
  // Opens the first file; false (and no file) when it cannot be made.
  bool Open();
  bool IsOpen() const { return file.is_open(); }
  // The line (ending in CR LF) and a further CR LF.
  void Write(const std::string& line);
  const std::string& Path() const { return path; }
  void Close();

 private:
  std::string FreeName() const;

  std::string folder;
  std::function<LocalTime()> clock;
  std::ofstream file;
  std::string path;
};

class AnalyserLineFormatter {
 public:
  static constexpr std::size_t kLongLine = 507;
  using LineSink = std::function<void(std::string line)>;

  AnalyserLineFormatter(bool parser, AnalyserLogFile* log, LineSink sink,
                        std::function<LocalTime()> clock = NowLocal);

  // A negative count gives no line; no bytes a line with time and direction.
  void FormatLine(const std::uint8_t* bytes, int count, FrameDirection direction);

 private:
  void AppendHexByte(std::uint8_t byte, bool masked);
  void FlushLine();

  bool parser;
  AnalyserLogFile* log;
  LineSink sink;
  std::function<LocalTime()> clock;
  std::string line;
};

// What the window shows: at most `limit` lines (held between 10 and 2000),
// the oldest dropped first; nothing is added while paused.
class AnalyserLineList {
 public:
  explicit AnalyserLineList(int limit);
  // False when paused (the line is dropped).
  bool AddLine(std::string line);
  void TogglePause() { paused = !paused; }
  bool Paused() const { return paused; }
  int Limit() const { return limit; }
  const std::deque<std::string>& Lines() const { return lines; }
  // The window's caption, with the pause marker while paused.
  std::string Caption(const std::string& caption) const;

 private:
  int limit;
  bool paused = false;
  std::deque<std::string> lines;
};

}  // namespace Korvane32
