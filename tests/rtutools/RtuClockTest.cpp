// Setting the RTU clock: the entry's check and normalisation as a table,
// and the command's dialog loop, request and messages against the
// simulated RTU.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>

#include "CommandFixture.h"
#include "comms/CommsStatusGadgetNotifier.h"
#include "rtutools/RtuClockCommand.h"

using namespace Korvane32;
using rtutoolstest::CommandFixture;

namespace {

// The calendar conversion works in local time: the tests fix it to UTC.
class UtcZone : public testing::Environment {
 public:
  // Google Test runs this before the first test. tzset() makes the C library take up the changed
  // TZ; without it a conversion could keep using the machine's own zone.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};
// Google Test takes ownership of the environment and deletes it, so nothing here may. Initialising
// a namespace-scope variable registers it before main() starts the tests.
const auto* const utc = testing::AddGlobalTestEnvironment(new UtcZone);

// An empty `expected` marks an entry that must be refused; only then is `refusal` compared.
struct EntryCase {
  const char* date;
  const char* time;
  std::optional<ClockSetting> expected;  // year, month, day, hour, minute, second, weekday
  std::string refusal = {};               // after "Incorrect format entered.\n"
};

class ClockEntry : public testing::TestWithParam<EntryCase> {};

// Compares all seven fields, so a right date with a wrong weekday still fails. The test applies it
// inside EXPECT_TRUE, where this operator is in scope.
bool operator==(const ClockSetting& a, const ClockSetting& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.weekday == b.weekday;
}

TEST_P(ClockEntry, IsTheDateAndTimeTypedOrRefusedNamingThePart) {
  const EntryCase& c = GetParam();
  const auto entry = CheckClockEntry(c.date, c.time);
  // Stops the case when only one side has a setting. Past this line both have one or neither has,
  // so dereferencing `c.expected` below is sound.
  ASSERT_EQ(entry.setting.has_value(), c.expected.has_value()) << c.date << " " << c.time << ": " << entry.refusal;
  if (entry.setting) {
    EXPECT_TRUE(*entry.setting == *c.expected)
        << entry.setting->year << "-" << entry.setting->month << "-" << entry.setting->day << " wd "
        << entry.setting->weekday;
  } else {
    EXPECT_EQ(entry.refusal, "Incorrect format entered.\n" + c.refusal) << c.date << " " << c.time;
  }
}

// Left open at the end because the last day depends on the month and year: rows append 28, 30 or
// 31.
const std::string kDays = "Day: Out of range. Enter a number from 1 to ";
const std::string kNoHours = "Hours: Not a number. Enter a number from 0 to 23.";
const std::string kNoMinutes = "Minutes: Not a number. Enter a number from 0 to 59.";
// Ends at 30 because the rows that use it are all in June. Even a day that is no number is refused
// with the range of the month entered, so a row for another month needs another text.
const std::string kNoDay = "Day: Not a number. Enter a number from 1 to 30.";
const std::string kNoYear = "Year: Not a number. Enter a number from 1970 to 2100.";
const std::string kYears = "Year: Out of range. Enter a number from 1970 to 2100.";
const std::string kDateForm = "Enter the date as DD/MM/YYYY.";
const std::string kTimeForm = "Enter the time as HH:MM:SS.";

// Weekdays count from Sunday as 1 to Saturday as 7: 30 April 2023, a Sunday, gives 1 and 15 June
// 2024, a Saturday, gives 7. Blanks around a number are accepted, blanks inside it are not. When
// several parts are bad the first is named, so "12:ab:cd" complains of the minutes. A wrong count
// of parts gets the form text instead: "12" does, while "10::" has three parts and fails on its
// empty minutes.
INSTANTIATE_TEST_SUITE_P(
    Entries, ClockEntry,
    testing::Values(
        // 29 February 2024 is a Thursday; 2023 has no such day.
        EntryCase{"29/02/2024", "10:00:00", ClockSetting{2024, 2, 29, 10, 0, 0, 5}},
        EntryCase{"29/02/2023", "10:00:00", std::nullopt, kDays + "28."},
        EntryCase{"31/04/2023", "08:15:30", std::nullopt, kDays + "30."},
        EntryCase{"30/04/2023", "08:15:30", ClockSetting{2023, 4, 30, 8, 15, 30, 1}},
        EntryCase{"31/12/2100", "23:59:59", ClockSetting{2100, 12, 31, 23, 59, 59, 6}},
        EntryCase{"15/6/2024", "10:00:00pm", std::nullopt,
                  "Seconds: Not a number. Enter a number from 0 to 59."},  // a number followed by text is none
        EntryCase{"15/6/2024", " 10 : 0 : 00 ", ClockSetting{2024, 6, 15, 10, 0, 0, 7}},
        EntryCase{"15/6/2024", "12:ab:cd", std::nullopt, kNoMinutes},
        EntryCase{"15/6/2024", "zz:30:00", std::nullopt, kNoHours},
        EntryCase{"15/6/2024", "10::", std::nullopt, kNoMinutes},  // an empty part is no number
        EntryCase{"15/6/2024", "1,5:00:00", std::nullopt, "Hours: Not a number. Enter a number from 0 to 23."},
        EntryCase{"15/6/2024x", "10:00:00", std::nullopt, kNoYear},
        EntryCase{"15/6/2024/1", "10:00:00", std::nullopt, kDateForm},
        EntryCase{"1,5/6/2024", "10:00:00", std::nullopt, kNoDay},
        EntryCase{"abc/6/2024", "10:00:00", std::nullopt, kNoDay},
        EntryCase{"15/6/2024", "10:30.5:00", std::nullopt, kNoMinutes},
        EntryCase{"15/6/20 24", "10:00:00", std::nullopt, kNoYear},
        EntryCase{" 1/01/1970", "00:00:00", ClockSetting{1970, 1, 1, 0, 0, 0, 5}},
        EntryCase{"1/1/1969", "12:00:00", std::nullopt, kYears},
        EntryCase{"1/1/2101", "12:00:00", std::nullopt, kYears},
        EntryCase{"01012024", "12:00:00", std::nullopt, kDateForm},
        EntryCase{"1/1", "12:00:00", std::nullopt, kDateForm},
        EntryCase{"0/1/2024", "12:00:00", std::nullopt, kDays + "31."},
        EntryCase{"1/0/2024", "12:00:00", std::nullopt, "Month: Out of range. Enter a number from 1 to 12."},
        EntryCase{"1/13/2024", "12:00:00", std::nullopt, "Month: Out of range. Enter a number from 1 to 12."},
        EntryCase{"1/1/2024", "24:00:00", std::nullopt, "Hours: Out of range. Enter a number from 0 to 23."},
        EntryCase{"1/1/2024", "-1:00:00", std::nullopt, "Hours: Out of range. Enter a number from 0 to 23."},
        EntryCase{"1/1/2024", "12:60:00", std::nullopt, "Minutes: Out of range. Enter a number from 0 to 59."},
        EntryCase{"1/1/2024", "12:00:60", std::nullopt, "Seconds: Out of range. Enter a number from 0 to 59."},
        EntryCase{"1/1/2024", "23:59:59", ClockSetting{2024, 1, 1, 23, 59, 59, 2}},
        EntryCase{"1/1/2024", "12", std::nullopt, kTimeForm},
        EntryCase{"", "12:00:00", std::nullopt, kDateForm}));

// Answers the dialog from a queue of entries (nothing: Cancel) and records
// what it showed each time.
struct ScriptedClockDialog : IRtClockDialog {
  bool Execute(RtClockTransfer& transfer) override {
    // Recorded before the transfer is overwritten, so `shown` holds what the command offered, not
    // what the script typed. A cancelled showing is counted as well.
    shown.push_back(transfer);
    // Running out of entries acts as Cancel. That ends the command's loop after a refused last
    // entry, and keeps front() from being called on an empty queue.
    if (entries.empty()) return false;
    transfer = entries.front();
    entries.pop_front();
    return true;
  }
  std::deque<RtClockTransfer> entries;
  std::vector<RtClockTransfer> shown;
};

class ClockCommand : public CommandFixture, public testing::Test {
 protected:
  ClockCommand() {
    // std::tm counts years from 1900 and months from 0, so 124, 1 and 3 mean 3 February 2024,
    // which the dialog shows as 03/02/2024.
    pcTime.tm_year = 124;
    pcTime.tm_mon = 1;
    pcTime.tm_mday = 3;
    pcTime.tm_hour = 4;
    pcTime.tm_min = 5;
    pcTime.tm_sec = 6;
  }
  std::tm pcTime{};
  ScriptedClockDialog dialog;
};

}  // namespace

TEST_F(ClockCommand, RefusedEntriesAreShownAgainThenTheRtuIsSet) {
  commstest::LogCapture log;
  // The first entry is refused for its year, the second accepted, so one call of the command
  // passes through the dialog twice.
  dialog.entries = {{"1/1/1969", "12:00:00"}, {"01/03/2023", "10:00:00"}};
  CmRTClock(*link.link, dialog, pcTime);

  ASSERT_EQ(dialog.shown.size(), 2u);
  EXPECT_EQ(dialog.shown[0].date, "03/02/2024");  // the PC's date and time first
  EXPECT_EQ(dialog.shown[0].time, "04:05:06");
  EXPECT_EQ(dialog.shown[1].date, "1/1/1969");    // then the refused entry as typed
  // This line carries the PC's time offered at the start, not the time finally sent to the RTU.
  EXPECT_TRUE(log.Contains("INFO", "Set RTC: 03/02/2024 : 04:05:06"));
  // The log has the refusal on one line, with a space where the message box has a line break.
  EXPECT_TRUE(log.Contains("WARN", "Incorrect format entered. Year: Out of range. Enter a number from 1970 to 2100."));

  const auto requests = Sent(36);
  ASSERT_EQ(requests.size(), 1u);
  // Byte 4 is taken from the request itself and so is not checked. Byte 1 is 16, two more than the
  // 14 bytes compared. The data starts at index 6: 123 is 2023 less 1900, then month 3, day 1, the
  // time 10, 0, 0, and weekday 4, as 1 March 2023 was a Wednesday.
  EXPECT_EQ(requests[0], (rtusim::Bytes{0, 16, 254, 0, requests[0][4], 36, 123, 3, 1, 10, 0, 0, 4, 0}));
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[0].text,
            "Incorrect format entered.\nYear: Out of range. Enter a number from 1970 to 2100.");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Exclamation);
  EXPECT_EQ(prompter.Questions()[1].text, "The clock has been set.");
  EXPECT_EQ(prompter.Questions()[1].icon, platform::Icon::Information);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Real Time Clock", "Real Time Clock"}));
  // Looks at what the simulated RTU stored, so the request is proved to be understood and not
  // merely well formed.
  link.sim.WithState([](rtusim::RtuState& s) {
    EXPECT_EQ(s.clock[0], 123);
    EXPECT_EQ(s.control.weekday, 4);
  });
  EXPECT_TRUE(Sent(34).empty());  // no link check
}

// Typed time -> the hour, minute and second the RTU's clock received, or
// the message and nothing sent.
TEST_F(ClockCommand, TheRtuGetsTheTimeTypedOrNothing) {
  const struct {
    const char* time;
    std::optional<std::array<int, 3>> received;
    std::string message;
  } cases[] = {
      {"12:ab:cd", std::nullopt, "Minutes: Not a number. Enter a number from 0 to 59."},
      {"abc", std::nullopt, "Enter the time as HH:MM:SS."},
      {"12abc:00:00", std::nullopt, "Hours: Not a number. Enter a number from 0 to 23."},
      {"1,5:00:00", std::nullopt, "Hours: Not a number. Enter a number from 0 to 23."},
      {"", std::nullopt, "Enter the time as HH:MM:SS."},
      {"24:00:00", std::nullopt, "Hours: Out of range. Enter a number from 0 to 23."},
      {"00:00:60", std::nullopt, "Seconds: Out of range. Enter a number from 0 to 59."},
      {" 7:00:00", std::array{7, 0, 0}, {}},
      {"00:00:00", std::array{0, 0, 0}, {}},
      {"23:59:59", std::array{23, 59, 59}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    // Link, simulator and prompter live through the whole table, so requests and messages pile up.
    // Each case is judged by the growth since these counts.
    const std::size_t sentBefore = Sent(36).size();
    const std::size_t toldBefore = prompter.Messages().size();
    dialog.entries = {{"01/06/2024", c.time}};
    CmRTClock(*link.link, dialog, pcTime);
    const auto messages = prompter.Messages();
    // One message per case holds for refusals too: the refused entry was the only one queued, so
    // the second showing is cancelled without a further message.
    ASSERT_EQ(messages.size(), toldBefore + 1);
    if (!c.received) {
      EXPECT_EQ(messages.back(), "Incorrect format entered.\n" + c.message);
      EXPECT_EQ(Sent(36).size(), sentBefore);
      continue;
    }
    EXPECT_EQ(messages.back(), "The clock has been set.");
    ASSERT_EQ(Sent(36).size(), sentBefore + 1);
    const rtusim::Bytes request = Sent(36).back();
    // Indexes 6 to 11 hold year, month, day, hour, minute and second; the weekday at index 12 is
    // left out. For 01/06/2024 the first three are 124, 6, 1.
    EXPECT_EQ(rtusim::Bytes(request.begin() + 6, request.begin() + 12),
              (rtusim::Bytes{124, 6, 1, static_cast<std::uint8_t>((*c.received)[0]),
                             static_cast<std::uint8_t>((*c.received)[1]), static_cast<std::uint8_t>((*c.received)[2])}));
  }
}

TEST_F(ClockCommand, CancelSendsNothing) {
  dialog.entries = {{"1/1/1969", "12:00:00"}};
  CmRTClock(*link.link, dialog, pcTime);
  // Once for the refused entry and once more for the Cancel that the empty queue gives.
  EXPECT_EQ(dialog.shown.size(), 2u);
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Incorrect format entered.\nYear: Out of range. Enter a number from 1970 to 2100."});
}

TEST_F(ClockCommand, TheRtusRefusalAndSilenceHaveTheirTexts) {
  // One plan for each command is enough, because setting the clock makes no link check that would
  // use up a plan.
  link.sim.QueuePlans({{{rtusim::Step::kNegativeAck}}, rtusim::kSilence});
  // Each command takes one entry. A failure at the RTU ends the command rather than asking again,
  // so the second entry is still there for the second call.
  dialog.entries = {{"01/06/2024", "12:00:00"}, {"01/06/2024", "12:00:00"}};
  CmRTClock(*link.link, dialog, pcTime);
  CmRTClock(*link.link, dialog, pcTime);
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Unknown acknowledgement from RTU.", "Unable to communicate with RTU."}));
  const std::vector<int> pictures = link.pictures.States();
  // Guards the index below: with fewer than two pictures, size() - 2 would wrap round, being
  // unsigned.
  ASSERT_GE(pictures.size(), 2u);
  EXPECT_EQ(pictures[pictures.size() - 2], kGadgetNoReply);
  EXPECT_EQ(pictures.back(), kGadgetIdle);
}
