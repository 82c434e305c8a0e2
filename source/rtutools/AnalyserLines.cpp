#include "rtutools/AnalyserLines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "comms/FunctionCode.h"
#include "rtutools/FrameDecoders.h"

namespace Korvane32 {

SecretRange UnlockCredentialBytes(const std::uint8_t* bytes, int count) {
  // Unlock Port Access: data 0, the access level, the user name and the
  // credential, each ending in a zero byte; then the CRC.
  constexpr int kUserName = 9;
  const int dataEnd = count - 2;
  if (!bytes || count <= kUserName || bytes[6] != UnlockPortAccess::kCode) return {};
  int i = kUserName;
  while (i < dataEnd && bytes[i] != 0) ++i;
  const int first = i + 1;
  int last = first;
  while (last < dataEnd && bytes[last] != 0) ++last;
  return first < last ? SecretRange{first, last} : SecretRange{};
}

LocalTime NowLocal() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>(ms)};
}

std::string LogFileName(const LocalTime& t) {
  char name[48];
  std::snprintf(name, sizeof name, "analyser%02d%02d%02d_%02d%02d%02d.txt", (t.year - 2000) % 100,
                t.month, t.day, t.hour, t.minute, t.second);
  return name;
}

AnalyserLogFile::AnalyserLogFile(std::string folder, std::function<LocalTime()> clock)
    : folder(std::move(folder)), clock(std::move(clock)) {}

std::string AnalyserLogFile::FreeName() const {
  const std::string name = LogFileName(clock());
  const std::string stem = name.substr(0, name.size() - 4);
  std::string candidate = folder + "/" + name;
  std::error_code ignored;
  for (int n = 1; std::filesystem::exists(candidate, ignored) && n < 10000; ++n) {
    candidate = folder + "/" + stem + "_" + std::to_string(n) + ".txt";
  }
  return candidate;
}

bool AnalyserLogFile::Open() {
  Close();
  path = FreeName();
  file.open(path, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) path.clear();
  return file.is_open();
}

void AnalyserLogFile::Write(const std::string& line) {
  if (!file.is_open()) return;
  if (file.tellp() > kRotateAfter && !Open()) return;
  file << line << "\r\n";
  file.flush();
}

void AnalyserLogFile::Close() {
  if (file.is_open()) file.close();
}

AnalyserLineFormatter::AnalyserLineFormatter(bool parser, AnalyserLogFile* log, LineSink sink,
                                             std::function<LocalTime()> clock)
    : parser(parser), log(log), sink(std::move(sink)), clock(std::move(clock)) {}

void AnalyserLineFormatter::FormatLine(const std::uint8_t* bytes, int count,
                                       FrameDirection direction) {
  if (count < 0 || (count > 0 && !bytes)) return;
  const LocalTime t = clock();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d: %s: ", t.hour, t.minute, t.second,
                t.millisecond, direction == FrameDirection::kSent ? "Tx" : "Rx");
  line = stamp;
  if (parser) line += DecodeFrameHeader(bytes, count);
  const SecretRange secret = UnlockCredentialBytes(bytes, count);
  for (int i = 0; i < count; ++i) AppendHexByte(bytes[i], i >= secret.first && i < secret.last);
  FlushLine();
}

void AnalyserLineFormatter::AppendHexByte(std::uint8_t byte, bool masked) {
  if (line.size() > kLongLine) FlushLine();
  static const char kDigits[] = "0123456789ABCDEF";
  line += masked ? '*' : kDigits[byte >> 4];
  line += masked ? '*' : kDigits[byte & 0x0F];
  line += ' ';
}

void AnalyserLineFormatter::FlushLine() {
  line += "\r\n";
  if (log) log->Write(line);
  if (sink) sink(line);
  line.clear();
}

AnalyserLineList::AnalyserLineList(int limit) : limit(std::clamp(limit, 10, 2000)) {}

bool AnalyserLineList::AddLine(std::string line) {
  if (paused) return false;
  while (static_cast<int>(lines.size()) >= limit) lines.pop_front();
  lines.push_back(std::move(line));
  return true;
}

std::string AnalyserLineList::Caption(const std::string& caption) const {
  return paused ? caption + "   *****************PAUSED***************************" : caption;
}

}  // namespace Korvane32
