#include "rtutools/RtuClockCommand.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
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

// The three numbers of "a<sep>b<sep>c", each the whole text between its
// separators (blanks around it allowed); a missing separator leaves the
// numbers after it 0, and a part that is no number (a third separator
// among it) is none.
void ReadThree(const std::string& text, char separator, std::optional<std::int64_t> (&parts)[3]) {
  std::optional<std::string_view> rest = text;
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (!rest) {
      parts[i] = 0;
      continue;
    }
    const std::size_t end = i + 1 < std::size(parts) ? rest->find(separator) : std::string_view::npos;
    parts[i] = ReadTypedIntegerOrZero(rest->substr(0, end));
    rest = end == std::string_view::npos ? std::nullopt : std::optional(rest->substr(end + 1));
  }
}

bool InRange(const std::optional<std::int64_t>& value, int low, int high) {
  return value && *value >= low && *value <= high;
}

}  // namespace

RtClockTransfer& SharedClockTransfer() {
  static RtClockTransfer transfer;
  return transfer;
}

std::optional<ClockSetting> CheckClockEntry(const std::string& date, const std::string& time, int isDst) {
  std::optional<std::int64_t> dates[3];  // day, month, year
  std::optional<std::int64_t> times[3];  // hour, minute, second
  ReadThree(date, '/', dates);
  ReadThree(time, ':', times);
  if (!InRange(dates[0], 1, 31) || !InRange(dates[1], 1, 12) || !InRange(dates[2], 1900, 2100) ||
      !InRange(times[0], 0, 23) || !InRange(times[1], 0, 59) || !InRange(times[2], 0, 59))
    return std::nullopt;
  std::tm calendar{};
  calendar.tm_mday = static_cast<int>(*dates[0]);
  calendar.tm_mon = static_cast<int>(*dates[1]) - 1;
  calendar.tm_year = static_cast<int>(*dates[2]) - 1900;
  calendar.tm_hour = static_cast<int>(*times[0]);
  calendar.tm_min = static_cast<int>(*times[1]);
  calendar.tm_sec = static_cast<int>(*times[2]);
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
