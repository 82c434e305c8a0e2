// What the PC setup dialog shows and accepts: the repeat rate's text, the
// checks of OK in their order, and the settings an accepted dialog gives.
#include <gtest/gtest.h>

#include "ScopedLocale.h"
#include "comms/PcSetupModel.h"

using namespace Korvane32;

namespace {

korvanePCSetupDlgXfer Fields(int port = 0) {
  korvanePCSetupDlgXfer fields =
      PcSetupFields(PCPortsInfo(port, 9600, 3, 500, 2, 254, "10.0.0.1"), BuildPortList({"/dev/ttyS0", "/dev/ttyUSB0"}));
  return fields;
}

TEST(PcSetupModel, RepeatRateText) {
  const std::pair<int, const char*> cases[] = {{500, "0.5"},  {100, "0.1"},        {250, "0.25"},
                                               {1000, "1"},   {1500, "1"},         {65000, "65"},
                                               {0, "continuous"}, {50, "continuous"}, {-20, "continuous"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(RepeatRateText(ms), text) << ms;
}

TEST(PcSetupModel, SetupSelectsTheSettingsEntries) {
  korvanePCSetupDlgXfer fields = Fields(1);
  EXPECT_EQ(fields.ports, (std::vector<std::string>{"TCP", "/dev/ttyS0", "/dev/ttyUSB0"}));
  EXPECT_EQ(fields.portIndex, 1);
  EXPECT_FALSE(fields.IsTcpSelected());
  EXPECT_EQ(fields.speeds[static_cast<std::size_t>(fields.speedIndex)], "9600");
  EXPECT_EQ(fields.repeat, "0.5");
  EXPECT_EQ(fields.timeout, "3");
  EXPECT_EQ(fields.pcAddress, "254");
  EXPECT_EQ(fields.retries, "2");
  // A speed the list does not hold, and a port it has no entry for, select nothing.
  fields = PcSetupFields(PCPortsInfo(7, 14400, 3, 500, 2, 254, ""), BuildPortList({}));
  EXPECT_EQ(fields.speedIndex, -1);
  EXPECT_EQ(fields.portIndex, -1);
}

TEST(PcSetupModel, OkChecksInOrderAndStopsAtTheFirst) {
  struct Case {
    int port;
    const char* ip;
    const char* address;
    const char* repeat;
    const char* refusal;  // null: accepted
  } cases[] = {
      {0, "10.0.0.1", "254", "0.5", nullptr},
      {0, "0.1.2.3", "250", "99", "Invalid IP address."},
      {0, "10.0.0.0", "254", "1", "Invalid IP address."},
      {0, "10.0.0", "254", "1", "Invalid IP address."},
      {1, "nonsense", "254", "1", nullptr},
      {1, "", "250", "99", "Invalid PC address."},
      {1, "", "", "1", "Invalid PC address."},
      {1, "", " +251 ", "1", nullptr},
      {1, "", " +251x", "1", "Invalid PC address."},
      {1, "", "252.0", "1", "Invalid PC address."},
      {1, "", "25 2", "1", "Invalid PC address."},
      {1, "", "255", "continuous", nullptr},
      {1, "", "255", "65", nullptr},
      {1, "", "255", "66", "Invalid repeat rate. Must be between 0 and 65."},
      {1, "", "255", "-1", "Invalid repeat rate. Must be between 0 and 65."},
      {1, "", "255", "1e9", "Invalid repeat rate. Must be between 0 and 65."},
      {1, "", "255", "nan", "Invalid repeat rate. Must be between 0 and 65."},
      // The whole text is the period: a number with anything after it is none.
      {1, "", "255", " +1.5 ", nullptr},
      {1, "", "255", ".5", nullptr},
      {1, "", "255", "65.0009", nullptr},
      {1, "", "255", "1,5", "Invalid repeat rate. Must be between 0 and 65."},
      {1, "", "255", "12abc", "Invalid repeat rate. Must be between 0 and 65."},
      {1, "", "255", "3 4", "Invalid repeat rate. Must be between 0 and 65."},
      // Empty stands for 0, as in the time-out and retries fields.
      {1, "", "255", "", nullptr},
      {1, "", "255", "  ", nullptr},
      {1, "", "255", "abc", "Invalid repeat rate. Must be between 0 and 65."},
      {1, "", "255", "continuousx", "Invalid repeat rate. Must be between 0 and 65."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ip) + " " + c.address + " " + c.repeat);
    korvanePCSetupDlgXfer fields = Fields();
    fields.portIndex = c.port;
    fields.ipAddress = c.ip;
    fields.pcAddress = c.address;
    fields.repeat = c.repeat;
    fields.timeout = "";  // stands for 0
    const auto refusal = CheckPcSetup(fields);
    if (!c.refusal) {
      EXPECT_FALSE(refusal);
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_STREQ(refusal->message, c.refusal);
    }
  }
}

// The fields pass, or are refused with `refusal` at `focus`, its text selected.
void ExpectCheck(const korvanePCSetupDlgXfer& fields, const char* refusal, PcSetupControl focus) {
  const auto result = CheckPcSetup(fields);
  if (!refusal) {
    EXPECT_FALSE(result);
    return;
  }
  ASSERT_TRUE(result);
  EXPECT_STREQ(result->message, refusal);
  EXPECT_EQ(result->focus, focus);
  EXPECT_TRUE(result->selectAll);
}

// A time-out or retries with anything after its number is no number: it
// would be stored as another one. Empty stands for 0.
TEST(PcSetupModel, TimeoutAndRetriesMustBeNumbers) {
  struct Case {
    const char* timeout;
    const char* retries;
    const char* refusal;  // null: accepted
    PcSetupControl focus;
  } cases[] = {
      {"5", "3", nullptr, {}},
      {"", "", nullptr, {}},
      {"  ", " ", nullptr, {}},
      {" 7 ", "+2", nullptr, {}},
      {"abc", "3", "Invalid comms timeout. Must be between 0 and 999.", PcSetupControl::kTimeout},
      {"12abc", "3", "Invalid comms timeout. Must be between 0 and 999.", PcSetupControl::kTimeout},
      {"1,5", "3", "Invalid comms timeout. Must be between 0 and 999.", PcSetupControl::kTimeout},
      {"5", "3 4", "Invalid number of retries. Must be between 0 and 9.", PcSetupControl::kRetries},
      {"5", "2x", "Invalid number of retries. Must be between 0 and 9.", PcSetupControl::kRetries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.timeout) + " / " + c.retries);
    korvanePCSetupDlgXfer fields = Fields(1);
    fields.timeout = c.timeout;
    fields.retries = c.retries;
    ExpectCheck(fields, c.refusal, c.focus);
  }
}

// A German desktop writes "1,5" for one and a half; the repeat field reads
// a point in every language and refuses the comma rather than keep 1.
TEST(PcSetupModel, ACommaRepeatIsRefusedUnderAGermanLocale) {
  testsupport::ScopedGermanLocale german;
  if (!german.Missing().empty()) GTEST_SKIP() << "no German locale: " << german.Missing();
  korvanePCSetupDlgXfer fields = Fields(1);
  fields.repeat = "1,5";
  const auto refusal = CheckPcSetup(fields);
  ASSERT_TRUE(refusal);
  EXPECT_STREQ(refusal->message, "Invalid repeat rate. Must be between 0 and 65.");
  EXPECT_EQ(refusal->focus, PcSetupControl::kRepeat);
  fields.repeat = "1.5";
  EXPECT_FALSE(CheckPcSetup(fields));
  EXPECT_EQ(PcSetupSettings(fields, PCPortsInfo(0, 9600, 3, 500, 2, 254, "")).GetRepeat(), 1500);
}

TEST(PcSetupModel, AcceptedFieldsBecomeSettings) {
  korvanePCSetupDlgXfer fields = Fields();
  fields.portIndex = 2;
  fields.speedIndex = 9;
  fields.timeout = "5";
  fields.pcAddress = "252";
  fields.retries = "3";
  fields.repeat = "1.5";
  const PCPortsInfo settings = PcSetupSettings(fields, PCPortsInfo(0, 9600, 3, 500, 2, 254, ""));
  EXPECT_EQ(settings.GetPort(), 2);
  EXPECT_EQ(settings.GetSpeed(), 115200);
  EXPECT_EQ(settings.GetTimeout(), 5);
  EXPECT_EQ(settings.GetAddress(), 252);
  EXPECT_EQ(settings.GetRetries(), 3);
  EXPECT_EQ(settings.GetRepeat(), 1500);
  EXPECT_EQ(settings.GetIpAddress(), "10.0.0.1");
  // Lists left without a selection keep what the settings had.
  fields.portIndex = -1;
  fields.speedIndex = -1;
  const PCPortsInfo kept = PcSetupSettings(fields, PCPortsInfo(4, 14400, 3, 500, 2, 254, ""));
  EXPECT_EQ(kept.GetPort(), 4);
  EXPECT_EQ(kept.GetSpeed(), 14400);
}

// The number fields take the whole number: one longer than the field's
// digits is refused at that field, never cut into another (2550 is not 255).
TEST(PcSetupModel, NumbersPastTheirFieldsDigitsAreRefused) {
  constexpr const char* kTimeout = "Invalid comms timeout. Must be between 0 and 999.";
  constexpr const char* kRetries = "Invalid number of retries. Must be between 0 and 9.";
  struct Case {
    const char *address, *timeout, *retries;
    const char* refusal;  // null: accepted
    PcSetupControl focus = PcSetupControl::kIpAddress;
  } cases[] = {
      {"255", "999", "9", nullptr},
      {"251", "0", "0", nullptr},
      {"2550", "3", "2", "Invalid PC address.", PcSetupControl::kPcAddress},
      {"254", "1000", "2", kTimeout, PcSetupControl::kTimeout},
      {"254", "-1", "2", kTimeout, PcSetupControl::kTimeout},
      {"254", "4294967295", "2", kTimeout, PcSetupControl::kTimeout},
      {"254", "3", "10", kRetries, PcSetupControl::kRetries},
      {"254", "3", "-1", kRetries, PcSetupControl::kRetries},
      {"254", "3", "99999999999999999999", kRetries, PcSetupControl::kRetries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " " + c.timeout + " " + c.retries);
    korvanePCSetupDlgXfer fields = Fields(1);
    fields.pcAddress = c.address;
    fields.timeout = c.timeout;
    fields.retries = c.retries;
    ExpectCheck(fields, c.refusal, c.focus);
  }
}

}  // namespace
