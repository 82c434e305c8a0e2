/*
 * Speaks to the RTU's ROM monitor one exchange at a time, then judges the answers. The stepping
 * functions send a short text or single character and receive into a local buffer, and most pass
 * the bytes that arrived to one of the pure readers further down, which hold the rules for a good
 * answer. Nothing is kept between calls, so the order of steps and the link's speed and time-out
 * are the caller's to manage.
 */
#include "rtutools/RomMonitor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string_view>

namespace Korvane32 {

namespace {

constexpr char kKeyword[] = "TN2MONITOR";
constexpr char kIdentityQuery[] = "B FF00:0 2\r";
constexpr const char* kRamClears[] = {"B 0:0 FFFF 00\r", "B 1000:0 F400 00\r"};
constexpr char kRestart[] = "G F000:FFF0\r";
constexpr char kInstalled[] = "Download Successful";
constexpr int kIdentityAnswer = 25;
constexpr int kInstalledAnswer = 28;

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

// The bytes of `buffer` that a receive of `received` put there.
std::span<const std::uint8_t> Arrived(const std::uint8_t* buffer, int received, int capacity) {
  // A negative count becomes an empty span instead of a huge size, so a failed receive simply
  // fails the readers' length checks.
  return {buffer, static_cast<std::size_t>(std::clamp(received, 0, capacity))};
}

bool SendChecked(korvaneV2Comms& comms, const char* text) {
  return comms.SendEchoChecked(Bytes(text), static_cast<int>(std::strlen(text)));
}

}  // namespace

void EnterMonitor(korvaneV2Comms& comms) {
  comms.Send(Bytes(kKeyword), static_cast<int>(std::strlen(kKeyword)));
  comms.Pause(std::chrono::milliseconds(1000));
}

void DiscardPendingInput(korvaneV2Comms& comms) {
  if (comms.PortNumber() == 0) return;
  std::uint8_t scrap[999];
  comms.ReadAvailable(scrap, 0, static_cast<int>(sizeof scrap));
}

bool MonitorPromptAnswers(korvaneV2Comms& comms) {
  const std::uint8_t cr = '\r';
  comms.Send(&cr, 1);
  std::uint8_t answer[3] = {};
  return IsMonitorPrompt(Arrived(answer, comms.Receive(answer, 3, comms.TimeoutSeconds()), 3));
}

std::optional<std::uint8_t> ClassicIdentity(korvaneV2Comms& comms) {
  if (!SendChecked(comms, kIdentityQuery)) return std::nullopt;
  std::uint8_t answer[kIdentityAnswer] = {};
  const int received = comms.Receive(answer, kIdentityAnswer, comms.TimeoutSeconds());
  return IdentityInAnswer(Arrived(answer, received, kIdentityAnswer));
}

std::optional<std::uint8_t> CompactIdentity(korvaneV2Comms& comms) {
  const std::uint8_t query = '8';
  comms.Send(&query, 1);
  std::uint8_t identity = 0;
  if (comms.Receive(&identity, 1, comms.TimeoutSeconds()) != 1) return std::nullopt;
  return identity;
}

bool ClearMonitorRam(korvaneV2Comms& comms, int which) {
  // `which` indexes the table unchecked, so the caller must keep to 0 or 1.
  if (!SendChecked(comms, kRamClears[which])) return false;
  std::uint8_t answer[2] = {};
  return IsRamClearDone(Arrived(answer, comms.Receive(answer, 2, comms.TimeoutSeconds()), 2));
}

bool ImageInstalled(korvaneV2Comms& comms, bool compact, int seconds) {
  std::uint8_t answer[kInstalledAnswer] = {};
  // Also caps the span: a compact answer must be exactly one byte long to pass SaysImageInstalled.
  const int wanted = compact ? 1 : kInstalledAnswer;
  return SaysImageInstalled(Arrived(answer, comms.Receive(answer, wanted, seconds), wanted), compact);
}

bool RestartFromMonitor(korvaneV2Comms& comms, bool compact) {
  if (compact) {
    // No echo is read back here, so true means only that the bytes were handed to the link.
    comms.Send(Bytes("RRR"), 3);
    return true;
  }
  return SendChecked(comms, kRestart);
}

void RestoreAndReopen(korvaneV2Comms& comms, std::int32_t timeoutSeconds, std::int32_t speed) {
  // Both settings are in place before Open runs.
  comms.SetTimeoutSeconds(timeoutSeconds);
  comms.SetBaudRate(static_cast<std::uint32_t>(speed));
  comms.Close();
  comms.Open();
}

bool IsMonitorPrompt(std::span<const std::uint8_t> answer) { return answer.size() == 3 && answer[2] == '.'; }

std::optional<std::uint8_t> IdentityInAnswer(std::span<const std::uint8_t> answer) {
  // This length check is what makes reading index 20 valid.
  if (answer.size() < kIdentityAnswer) return std::nullopt;
  return answer[20];
}

bool IsRamClearDone(std::span<const std::uint8_t> answer) { return answer.size() == 2 && answer[1] == '.'; }

bool SaysImageInstalled(std::span<const std::uint8_t> answer, bool compact) {
  if (compact) return answer.size() == 1 && answer[0] == 'A';
  if (answer.size() < kInstalledAnswer) return false;
  // The text is read as starting at either the 5th or the 6th byte.
  const std::string_view text(kInstalled);
  // The text is 19 characters, so the later start covers indexes 5 to 23, inside the 28 bytes
  // checked above.
  const auto at = [&](std::size_t from) { return std::equal(text.begin(), text.end(), answer.begin() + from); };
  return at(4) || at(5);
}

std::uint8_t FirmwareIdentityCharacter(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char bytes[10] = {};
  // A file shorter than 10 bytes fails the read just as one that cannot be opened does; both give
  // 0.
  if (!file.read(bytes, sizeof bytes)) return 0;
  return static_cast<std::uint8_t>(bytes[9]);
}

bool FirmwareSuitsCpu(std::uint8_t firmware, std::uint8_t cpu) {
  if (firmware == '8') return cpu == '8';
  if (firmware == 'E') return cpu != '8';
  // A 0 from FirmwareIdentityCharacter also ends here and suits every CPU, so an unreadable file
  // has to be caught before this call.
  return true;
}

}  // namespace Korvane32
