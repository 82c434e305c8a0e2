/*
 * Sets the RTU's clock from a date and time the user confirms. The command fills a shared record
 * with the PC's time, shows the dialog until the entry passes its checks or the user cancels, then
 * packs the checked setting into one request and reports the outcome by the code that comes back.
 * Nothing is sent before the whole entry is valid. The record outlives the command, but its date
 * and time are overwritten at each start.
 */
#include "rtutools/RtuClockCommand.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "rtutools/DirectCommand.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

constexpr const char* kCaption = "Real Time Clock";
constexpr int kFirstYear = 1970;  // the RTU's clock starts with 1970
constexpr int kLastYear = 2100;

using Year = std::chrono::year;
using Month = std::chrono::month;
using Day = std::chrono::day;

// The three parts of "a<sep>b<sep>c"; nothing when there are more or fewer.
std::optional<std::array<std::string_view, 3>> ThreeParts(std::string_view text, char separator) {
  std::array<std::string_view, 3> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t end = text.find(separator);
    // A separator must be found after the first two parts and must be missing after the third.
    // "1/2" fails at the second part, "1/2/3/4" at the third; "//" passes as three empty parts,
    // which are left to ReadPart. The parts are views into the caller's text.
    if ((end == std::string_view::npos) != (i + 1 == parts.size())) return std::nullopt;
    parts[i] = text.substr(0, end);
    if (end != std::string_view::npos) text.remove_prefix(end + 1);
  }
  return parts;
}

// One part of the entry, whole and in its range, or the refusal naming it.
struct ClockPart {
  const char* name;
  std::int64_t lowest;
  std::int64_t highest;
};

std::optional<int> ReadPart(std::string_view text, const ClockPart& part, const char* heading,
                            std::string& refusal) {
  const TypedEntry typed = ReadTypedEntry(text, part.lowest, part.highest);
  // `refusal` is touched only on failure, so one string can serve a whole row of parts.
  if (!typed.value) refusal = std::string(heading) + '\n' + part.name + ": " + typed.refusal;
  return typed.value ? std::optional<int>(static_cast<int>(*typed.value)) : std::nullopt;
}

unsigned DaysIn(int year, int month) {
  using namespace std::chrono;
  // Leap years come from the calendar: February gives 29 in 2024 but 28 in 2023 and 2100.
  return static_cast<unsigned>((year_month_day_last{Year(year), month_day_last{Month(month)}}).day());
}

}  // namespace

RtClockTransfer& SharedClockTransfer() {
  static RtClockTransfer transfer;
  return transfer;
}

// Both separators are checked before any number, and the first part that fails ends the check, so
// the user sees one refusal at a time. On return either `setting` is filled or `refusal` says why
// not.
ClockEntry CheckClockEntry(const std::string& date, const std::string& time, const char* heading) {
  const auto dates = ThreeParts(date, '/');
  if (!dates) return {std::nullopt, std::string(heading) + "\nEnter the date as DD/MM/YYYY."};
  const auto times = ThreeParts(time, ':');
  if (!times) return {std::nullopt, std::string(heading) + "\nEnter the time as HH:MM:SS."};
  ClockEntry entry;
  // The month and year first: they give the day its range.
  const auto year = ReadPart((*dates)[2], {"Year", kFirstYear, kLastYear}, heading, entry.refusal);
  if (!year) return entry;
  const auto month = ReadPart((*dates)[1], {"Month", 1, 12}, heading, entry.refusal);
  if (!month) return entry;
  // With 29/02/2023 the range is 1 to 28, so the day is refused here and no impossible date
  // reaches the weekday calculation.
  const auto day = ReadPart((*dates)[0], {"Day", 1, DaysIn(*year, *month)}, heading, entry.refusal);
  if (!day) return entry;
  const auto hour = ReadPart((*times)[0], {"Hours", 0, 23}, heading, entry.refusal);
  if (!hour) return entry;
  const auto minute = ReadPart((*times)[1], {"Minutes", 0, 59}, heading, entry.refusal);
  if (!minute) return entry;
  const auto second = ReadPart((*times)[2], {"Seconds", 0, 59}, heading, entry.refusal);
  if (!second) return entry;
  using namespace std::chrono;
  const weekday weekday{sys_days{Year(*year) / Month(*month) / Day(*day)}};
  // c_encoding counts from Sunday as 0, so the setting holds 1 for Sunday to 7 for Saturday; 1
  // January 1970, a Thursday, gives 5.
  entry.setting = ClockSetting{*year, *month, *day, *hour, *minute, *second, static_cast<int>(weekday.c_encoding()) + 1};
  return entry;
}

void CmRTClock(korvaneV2Comms& comms, IRtClockDialog& dialog, const std::tm& pcTime) {
  RtClockTransfer& transfer = SharedClockTransfer();
  char text[32];
  // std::tm counts months from 0 and years from 1900: month 0 and year 124 print as 01 and 2024.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", pcTime.tm_mday, pcTime.tm_mon + 1, pcTime.tm_year + 1900);
  transfer.date = text;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", pcTime.tm_hour, pcTime.tm_min, pcTime.tm_sec);
  transfer.time = text;
  KLOG_INFO("Set RTC: " << transfer.date << " : " << transfer.time);

  std::optional<ClockSetting> setting;
  for (;;) {
    // Cancelling leaves before any request is built. After a refusal the same record goes back to
    // the dialog, so the user corrects the entry instead of starting again.
    if (!dialog.Execute(transfer)) return;
    const ClockEntry entry = CheckClockEntry(transfer.date, transfer.time);
    setting = entry.setting;
    if (setting) break;
    Tell(entry.refusal, kCaption, platform::MB_ICONEXCLAMATION);
    std::string line = entry.refusal;
    // The refusal has a line break after its heading; the log gets it as one line.
    std::replace(line.begin(), line.end(), '\n', ' ');
    KLOG_WARN(line);
  }

  RtuRequest request = DirectRequest(comms, SetRealTimeClock::kCode);
  // The order of this list is the order of the bytes in the request. The year goes as years since
  // 1900, so 1970 to 2100 becomes 70 to 200 and fits in 8 bits.
  for (const int value : {setting->year - 1900, setting->month, setting->day, setting->hour, setting->minute,
                          setting->second, setting->weekday, 0})
    request.Add8(static_cast<std::uint32_t>(value));
  const auto code = Exchange(comms, request, kAcceptNak | kAcceptNoAccess);
  if (!code) {
    ShowPicture(comms, kGadgetNoReply);
    Tell("Unable to communicate with RTU.", kCaption, platform::MB_ICONSTOP);
    KLOG_DEBUG("Unable to communicate with RTU.");
  } else if (*code == SimpleAck::kCode) {
    Tell("The clock has been set.", kCaption, platform::MB_ICONINFORMATION);
  } else {
    Tell("Unknown acknowledgement from RTU.", kCaption, platform::MB_ICONSTOP);
    KLOG_DEBUG("Unknown acknowledgement from RTU.");
  }
  // Reached after all three outcomes, so the no-reply picture does not outlast the command.
  ShowPicture(comms, kGadgetIdle);
}

}  // namespace Korvane32
