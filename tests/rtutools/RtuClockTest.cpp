// Setting the RTU clock: the entry's check and normalisation as a table,
// and the command's dialog loop, request and messages against the
// simulated RTU.
#include <gtest/gtest.h>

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
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};
const auto* const utc = testing::AddGlobalTestEnvironment(new UtcZone);

struct EntryCase {
  const char* date;
  const char* time;
  std::optional<ClockSetting> expected;  // year, month, day, hour, minute, second, weekday
};

class ClockEntry : public testing::TestWithParam<EntryCase> {};

bool operator==(const ClockSetting& a, const ClockSetting& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.weekday == b.weekday;
}

TEST_P(ClockEntry, IsCheckedAndNormalisedAsTheCalendarDoes) {
  const EntryCase& c = GetParam();
  const auto setting = CheckClockEntry(c.date, c.time, 0);
  ASSERT_EQ(setting.has_value(), c.expected.has_value()) << c.date << " " << c.time;
  if (setting) {
    EXPECT_TRUE(*setting == *c.expected) << setting->year << "-" << setting->month << "-" << setting->day << " wd " << setting->weekday;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ClockEntry,
    testing::Values(
        // 29 February 2023 is 1 March, a Wednesday.
        EntryCase{"29/02/2023", "10:00:00", ClockSetting{2023, 3, 1, 10, 0, 0, 4}},
        EntryCase{"31/04/2023", "08:15:30", ClockSetting{2023, 5, 1, 8, 15, 30, 2}},
        EntryCase{"31/12/2100", "23:59:59", ClockSetting{2100, 12, 31, 23, 59, 59, 6}},
        EntryCase{"15/6/2024", "10:00:00pm", std::nullopt},  // a number followed by text is none
        EntryCase{"15/6/2024", " 10 : 0 : 00 ", ClockSetting{2024, 6, 15, 10, 0, 0, 7}},
        EntryCase{"15/6/2024", "10::", ClockSetting{2024, 6, 15, 10, 0, 0, 7}},  // empty parts are 0
        EntryCase{"15/6/2024x", "10:00:00", std::nullopt},
        EntryCase{"15/6/2024/1", "10:00:00", std::nullopt},
        EntryCase{"1,5/6/2024", "10:00:00", std::nullopt},
        EntryCase{"15/6/2024", "10:30.5:00", std::nullopt},
        EntryCase{"15/6/20 24", "10:00:00", std::nullopt},
        EntryCase{" 1/01/1970", "00:00:00", ClockSetting{1970, 1, 1, 0, 0, 0, 5}},
        EntryCase{"1/1/1969", "12:00:00", std::nullopt},    // before 1970
        EntryCase{"01012024", "12:00:00", std::nullopt},    // day 1012024
        EntryCase{"1/1", "12:00:00", std::nullopt},         // no year: 0
        EntryCase{"0/1/2024", "12:00:00", std::nullopt},
        EntryCase{"1/13/2024", "12:00:00", std::nullopt},
        EntryCase{"1/1/2101", "12:00:00", std::nullopt},
        EntryCase{"1/1/2024", "24:00:00", std::nullopt},
        EntryCase{"1/1/2024", "12:60:00", std::nullopt},
        EntryCase{"1/1/2024", "12:00:60", std::nullopt},
        EntryCase{"1/1/2024", "12", ClockSetting{2024, 1, 1, 12, 0, 0, 2}}));

// Answers the dialog from a queue of entries (nothing: Cancel) and records
// what it showed each time.
struct ScriptedClockDialog : IRtClockDialog {
  bool Execute(RtClockTransfer& transfer) override {
    shown.push_back(transfer);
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
  dialog.entries = {{"1/1/1969", "12:00:00"}, {"29/02/2023", "10:00:00"}};
  CmRTClock(*link.link, dialog, pcTime);

  ASSERT_EQ(dialog.shown.size(), 2u);
  EXPECT_EQ(dialog.shown[0].date, "03/02/2024");  // the PC's date and time first
  EXPECT_EQ(dialog.shown[0].time, "04:05:06");
  EXPECT_EQ(dialog.shown[1].date, "1/1/1969");    // then the refused entry as typed
  EXPECT_TRUE(log.Contains("INFO", "Set RTC: 03/02/2024 : 04:05:06"));
  EXPECT_TRUE(log.Contains("WARN", "Incorrect format entered."));

  const auto requests = Sent(36);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (rtusim::Bytes{0, 16, 254, 0, requests[0][4], 36, 123, 3, 1, 10, 0, 0, 4, 0}));
  ASSERT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.Questions()[0].text, "Incorrect format entered.");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Exclamation);
  EXPECT_EQ(prompter.Questions()[1].text, "The clock has been set.");
  EXPECT_EQ(prompter.Questions()[1].icon, platform::Icon::Information);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Real Time Clock", "Real Time Clock"}));
  link.sim.WithState([](rtusim::RtuState& s) {
    EXPECT_EQ(s.clock[0], 123);
    EXPECT_EQ(s.control.weekday, 4);
  });
  EXPECT_TRUE(Sent(34).empty());  // no link check
}

TEST_F(ClockCommand, CancelSendsNothing) {
  dialog.entries = {{"1/1/1969", "12:00:00"}};
  CmRTClock(*link.link, dialog, pcTime);
  EXPECT_EQ(dialog.shown.size(), 2u);
  EXPECT_TRUE(link.sim.Received().empty());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Incorrect format entered."});
}

TEST_F(ClockCommand, TheRtusRefusalAndSilenceHaveTheirTexts) {
  link.sim.QueuePlans({{{rtusim::Step::kNegativeAck}}, rtusim::kSilence});
  dialog.entries = {{"01/06/2024", "12:00:00"}, {"01/06/2024", "12:00:00"}};
  CmRTClock(*link.link, dialog, pcTime);
  CmRTClock(*link.link, dialog, pcTime);
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Unknown acknowledgement from RTU.", "Unable to communicate with RTU."}));
  const std::vector<int> pictures = link.pictures.States();
  ASSERT_GE(pictures.size(), 2u);
  EXPECT_EQ(pictures[pictures.size() - 2], kGadgetNoReply);
  EXPECT_EQ(pictures.back(), kGadgetIdle);
}
