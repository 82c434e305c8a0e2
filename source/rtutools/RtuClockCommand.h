#pragma once
// Setting the RTU's real-time clock: the clock dialog's date and time texts,
// their check, and the Set Real Time Clock request.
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

// A checked clock entry: the date and time as typed, with their weekday.
struct ClockSetting {
  int year = 0;   // four digits
  int month = 0;  // 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 1-7, 1 = Sunday
};

// The entry: "DD/MM/YYYY" and "HH:MM:SS", each part the whole text between
// its separators (blanks around it allowed) and in its range: a day of that
// month (no date is moved to another), months 1-12, years 1970-2100, hours
// 0-23, minutes and seconds 0-59. Otherwise nothing, and `heading` over
// the line that names the first part refused and its range.
inline constexpr const char* kClockEntryHeading = "Incorrect format entered.";
struct ClockEntry {
  std::optional<ClockSetting> setting;
  std::string refusal = {};
};
ClockEntry CheckClockEntry(const std::string& date, const std::string& time,
                           const char* heading = kClockEntryHeading);

// The Set RTC command: the dialog filled from `pcTime`, repeated until the
// entry passes or the user cancels, then the request and its outcome.
void CmRTClock(korvaneV2Comms& comms, IRtClockDialog& dialog, const std::tm& pcTime);

}  // namespace Korvane32
