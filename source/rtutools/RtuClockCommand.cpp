#include "rtutools/RtuClockCommand.h"

#include <cstdio>
#include <cstdlib>

#include "comms/CommsStatusGadgetNotifier.h"
#include "comms/FunctionCode.h"
#include "rtutools/DirectCommand.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr const char* kCaption = "Real Time Clock";

// The three numbers of "a<sep>b<sep>c" as atoi reads them; a missing
// separator leaves the numbers after it 0.
void ReadThree(const std::string& text, char separator, int& a, int& b, int& c) {
  const std::size_t first = text.find(separator);
  const std::size_t second = first == std::string::npos ? std::string::npos : text.find(separator, first + 1);
  a = ReadInt32(text);
  b = first == std::string::npos ? 0 : ReadInt32(std::string_view(text).substr(first + 1));
  c = second == std::string::npos ? 0 : ReadInt32(std::string_view(text).substr(second + 1));
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

RtClockTransfer& SharedClockTransfer() {
  static RtClockTransfer transfer;
  return transfer;
}

std::optional<ClockSetting> CheckClockEntry(const std::string& date, const std::string& time, int isDst) {
  int day, month, year, hour, minute, second;
  ReadThree(date, '/', day, month, year);
  ReadThree(time, ':', hour, minute, second);
  if (!InRange(day, 1, 31) || !InRange(month, 1, 12) || !InRange(year, 1900, 2100) || !InRange(hour, 0, 23) ||
      !InRange(minute, 0, 59) || !InRange(second, 0, 59))
    return std::nullopt;
  std::tm calendar{};
  calendar.tm_mday = day;
  calendar.tm_mon = month - 1;
  calendar.tm_year = year - 1900;
  calendar.tm_hour = hour;
  calendar.tm_min = minute;
  calendar.tm_sec = second;
  calendar.tm_isdst = isDst;
  // The conversion refuses times before the start of 1970.
  const std::time_t converted = std::mktime(&calendar);
  if (converted < 0) return std::nullopt;
  return ClockSetting{calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday, calendar.tm_hour,
                      calendar.tm_min,         calendar.tm_sec,     calendar.tm_wday + 1};
}

void CmRTClock(korvaneV2Comms& comms, IRtClockDialog& dialog, const std::tm& pcTime) {
  RtClockTransfer& transfer = SharedClockTransfer();
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", pcTime.tm_mday, pcTime.tm_mon + 1, pcTime.tm_year + 1900);
  transfer.date = text;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", pcTime.tm_hour, pcTime.tm_min, pcTime.tm_sec);
  transfer.time = text;
  KLOG_INFO("Set RTC: " << transfer.date << " : " << transfer.time);

  std::optional<ClockSetting> setting;
  for (;;) {
    if (!dialog.Execute(transfer)) return;
    setting = CheckClockEntry(transfer.date, transfer.time, pcTime.tm_isdst);
    if (setting) break;
    Tell("Incorrect format entered.", kCaption, platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Incorrect format entered.");
  }

  RtuRequest request = DirectRequest(comms, SetRealTimeClock::kCode);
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
  ShowPicture(comms, kGadgetIdle);
}

}  // namespace Korvane32
