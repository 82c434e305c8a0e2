#pragma once
// Setting the RTU's real-time clock: the clock dialog's date and time texts,
// their check (the standard library's calendar conversion normalises the
// date and works out the weekday), and the Set Real Time Clock request.
#include <ctime>
#include <optional>
#include <string>

#include "comms/KorvaneV2Comms.h"

namespace Korvane32 {

// The clock dialog's texts, shared by every run of the dialog.
struct RtClockTransfer {
  std::string date;  // DD/MM/YYYY
  std::string time;  // HH:MM:SS
};
RtClockTransfer& SharedClockTransfer();
inline constexpr std::size_t kClockTextLimit = 254;

// The clock dialog (korvaneRTClock): shows the transfer's texts, leaves the
// edited texts there; false on Cancel.
class IRtClockDialog {
 public:
  virtual ~IRtClockDialog() = default;
  virtual bool Execute(RtClockTransfer& transfer) = 0;
};

// A checked clock entry, normalised as the calendar conversion leaves it.
struct ClockSetting {
  int year = 0;   // four digits
  int month = 0;  // 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 1-7, 1 = Sunday
};

// The entry read as the dialog's check reads it: numbers from the text's
// start and after each separator, checked against their ranges and then
// converted as local calendar time with the PC's daylight-saving flag
// `isDst`; nothing when any check fails (dates before 1970 included).
std::optional<ClockSetting> CheckClockEntry(const std::string& date, const std::string& time, int isDst);

// The Set RTC command: the dialog filled from `pcTime`, repeated until the
// entry passes or the user cancels, then the request and its outcome.
void CmRTClock(korvaneV2Comms& comms, IRtClockDialog& dialog, const std::tm& pcTime);

}  // namespace Korvane32
