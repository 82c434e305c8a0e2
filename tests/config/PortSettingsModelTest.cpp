// The line, modem and radio settings dialogs of a port.
#include <gtest/gtest.h>

#include <cstring>

#include "ModelTestSupport.h"
#include "config/PortSettingsModels.h"

using namespace Korvane32;
using namespace configtest;

namespace {

// A record whose port field holds kSideRecordUnused counts as free, and the dialog models then
// open on their own defaults instead of the stored values. Tests that need a loaded record put a
// port number in that field themselves.
PortModemConfig FreeModem() {
  PortModemConfig entry;
  entry.port = kSideRecordUnused;
  return entry;
}

// The defaults 2 and 45 exist only in the dialog until Ok, which writes them into the record even
// though nothing was typed. Retries land in value1 and the hang-up time in value4.
TEST(PstnSettings, FreeRecordOpensWithDialDefaultsAndTheModemString) {
  PortModemConfig entry = FreeModem();
  PstnCfgModel model(entry, 5);
  EXPECT_EQ(model.Caption(), "PSTN Configuration");
  EXPECT_EQ(model.Text(PstnCfgModel::kRetries), "2");
  EXPECT_EQ(model.Text(PstnCfgModel::kTimeout), "45");
  EXPECT_EQ(model.Text(PstnCfgModel::kInactivity), "45");
  EXPECT_EQ(model.Text(PstnCfgModel::kHangUp), "45");
  EXPECT_EQ(model.Text(PstnCfgModel::kInitString), "AT&FTE0V0S0=2&W");
  EXPECT_TRUE(model.Visible(PstnCfgModel::kInitString));
  // Ok returns an optional refusal, so a false result means that the input was accepted and the
  // record written.
  ASSERT_FALSE(model.Ok());
  EXPECT_EQ(entry.value1, 2u);
  EXPECT_EQ(entry.value4, 45u);
  EXPECT_STREQ(entry.initString, "AT&FTE0V0S0=2&W");
}

// The second constructor argument picks the variant of the dialog: 18 and 20 open the two GPRS
// forms, while the other tests pass 5 for PSTN. Port 4 marks the record as used and it holds
// "ATZ", so a string that was simply loaded from the record would show up here.
TEST(PstnSettings, GprsHidesAndEmptiesTheInitString) {
  const struct {
    int position;
    const char* caption;
  } cases[] = {{18, "GPRS Configuration"}, {20, "GPRS2 Configuration"}};
  for (const auto& c : cases) {
    PortModemConfig entry = FreeModem();
    entry.port = 4;
    std::strcpy(entry.initString, "ATZ");
    PstnCfgModel model(entry, c.position);
    EXPECT_EQ(model.Caption(), c.caption);
    EXPECT_EQ(model.Text(PstnCfgModel::kInitString), "");
    for (int id : {PstnCfgModel::kInitString, PstnCfgModel::kInitLabel, PstnCfgModel::kDefaultLabel,
                   PstnCfgModel::kExternalModem, PstnCfgModel::kM34Board, PstnCfgModel::kM22Board,
                   PstnCfgModel::kFalcomGsm, PstnCfgModel::kStringGroup})
      EXPECT_FALSE(model.Visible(id)) << id;
    // A hidden button's command can still reach the model. If it were handled, the M22 string
    // would enter the hidden field and the following Ok would store it.
    model.Command(PstnCfgModel::kM22Board);  // ignored
    ASSERT_FALSE(model.Ok());
    EXPECT_STREQ(entry.initString, "");
  }
}

TEST(PstnSettings, DefaultStringButtonsKeepTheTypedNumbers) {
  const struct {
    int button;
    const char* text;
  } cases[] = {{PstnCfgModel::kExternalModem, "AT&FTE0V0S0=2&W"},
               {PstnCfgModel::kM34Board, "AT&FTE0V0S0=2&W"},
               {PstnCfgModel::kM22Board, "AT&FTE0V0S0=2&C1&W"},
               {PstnCfgModel::kFalcomGsm, "AT@|+CICB=0|+CBST=7|+DS=0|&W"}};
  for (const auto& c : cases) {
    PortModemConfig entry = FreeModem();
    PstnCfgModel model(entry, 5);
    // 5 differs from the default of 2 retries, so a button that reloaded the whole dialog would
    // fail the retries check. "ATX" shows that a typed string is replaced, not extended.
    Type(model, {{PstnCfgModel::kRetries, "5"}, {PstnCfgModel::kInitString, "ATX"}});
    model.Command(c.button);
    EXPECT_EQ(model.Text(PstnCfgModel::kInitString), c.text);
    EXPECT_EQ(model.Text(PstnCfgModel::kRetries), "5");
  }
}

TEST(PstnSettings, UsedRecordLoadsItsValuesAndNegativeNumbersAreRefused) {
  // The initializer runs in the order port, value1 to value4, init string: 7 retries, 60 dial
  // timeout, 90 inactivity, 120 hang-up. Port 2 marks the record as used, so these values are
  // shown and not the defaults.
  PortModemConfig entry{2, 7, 60, 90, 120, "ATDT"};
  PstnCfgModel model(entry, 5);
  EXPECT_EQ(model.Text(PstnCfgModel::kRetries), "7");
  EXPECT_EQ(model.Text(PstnCfgModel::kHangUp), "120");
  EXPECT_EQ(model.Text(PstnCfgModel::kInitString), "ATDT");
  Type(model, {{PstnCfgModel::kTimeout, "-3"}});
  EXPECT_EQ(Describe(model.Ok()), Refused("Dial Timeout must be a number from 0 to 65535.",
                                          "PSTN Configuration", PstnCfgModel::kTimeout));
  // The refused "-3" must leave the stored timeout at 60; input reaches the record only once it
  // has been accepted.
  EXPECT_EQ(entry.value2, 60u);
}

// A level past 0-15 is refused, never kept as 15.
TEST(PLineSettings, AttenuationIsKeptFrom0To15AndRefusedPastThem) {
  const std::string refused = Refused("Attenuation Level (dB) must be a number from 0 to 15.",
                                      "Radio / Private Line Configuration", PLineCfgModel::kAttenuation);
  // The record starts with value1 at 1, so a stored 1 beside a refusal means the record was left
  // alone. 4294967311 is 2^32 + 15: cut to 32 bits it would become 15 and pass the range check, so
  // the overflow has to be noticed while the text is read.
  const struct {
    const char* typed;
    std::string result;
    std::uint32_t stored;
  } cases[] = {{"15", "accepted", 15}, {"0", "accepted", 0}, {"7", "accepted", 7},     {"", "accepted", 0},
               {"x", refused, 1},      {"12abc", refused, 1}, {"1,5", refused, 1},
               {"16", refused, 1},     {"-1", refused, 1},   {"999", refused, 1},      {"4294967311", refused, 1}};
  for (const auto& c : cases) {
    PortModemConfig entry{3, 1, 2, 3, 4, "AT"};
    PLineCfgModel model(entry);
    EXPECT_EQ(model.Caption(), "Radio / Private Line Configuration");
    EXPECT_EQ(model.Text(PLineCfgModel::kAttenuation), "1");
    Type(model, {{PLineCfgModel::kAttenuation, c.typed}});
    EXPECT_EQ(Describe(model.Ok()), c.result) << c.typed;
    EXPECT_EQ(entry.value1, c.stored) << c.typed;
    // An accepted Ok keeps the attenuation in value1 and clears the rest of the record. Refused
    // rows still hold 2, 3, 4 and "AT", so the checks below would fail for them.
    if (c.result != "accepted") continue;
    EXPECT_EQ(entry.value2 + entry.value3 + entry.value4, 0u);
    EXPECT_EQ(entry.initString[0], '\0');
  }
  // A free record opens at attenuation 0.
  PortModemConfig free = FreeModem();
  EXPECT_EQ(PLineCfgModel(free).Text(PLineCfgModel::kAttenuation), "0");
}

// A channel is the frequency less 130000000, divided by 6250 with the remainder dropped. 450000000
// gives 320000000 / 6250 = 51200, and 379999999 gives 39999 because the last step is not quite
// reached. The top of the range, 539593750, gives exactly 65535.
TEST(ZnRadioSettings, FrequenciesAreStoredAsChannelsWithTheLowBandBit) {
  const struct {
    const char *rx, *tx;
    std::uint32_t rxChannel, txChannel;
    bool lowBand;
  } cases[] = {
      {"450000000", "450000000", 51200, 51200, false},
      {"450000000", "370000000", 51200, 38400, true},
      {"400000000", "400000000", 43200, 43200, false},
      {"379999999", "400000000", 39999, 43200, true},
      {"130000000", "539593750", 0, 65535, true},  // the last channel a word holds
  };
  for (const auto& c : cases) {
    PortModemConfig entry = FreeModem();
    Y2RadioCfgModel model(entry);
    Type(model, {{Y2RadioCfgModel::kRxFrequency, c.rx}, {Y2RadioCfgModel::kTxFrequency, c.tx}});
    ASSERT_EQ(Describe(model.Ok()), "accepted") << c.rx;
    EXPECT_EQ(entry.value3, c.rxChannel) << c.rx;
    EXPECT_EQ(entry.value2, c.txChannel) << c.tx;
    // Bit 0x8000 of value4 is shared by both directions: one low frequency is enough to set it, as
    // 450000000 with 370000000 shows. The other bits of value4 hold the list choices, so the bit
    // is masked out here.
    EXPECT_EQ((entry.value4 & 0x8000) != 0, c.lowBand) << c.rx << " " << c.tx;
  }
}

TEST(ZnRadioSettings, ReloadShowsTheChannelsFrequencyAndTheLists) {
  PortModemConfig entry = FreeModem();
  Y2RadioCfgModel fresh(entry);
  EXPECT_EQ(fresh.Text(Y2RadioCfgModel::kDetectLevel), "120");
  // 450003000 lies 3000 Hz above a channel and so falls between two channels, which are 6250 Hz
  // apart. It is stored as channel 51200, the same as the receive frequency.
  Type(fresh, {{Y2RadioCfgModel::kRxFrequency, "450000000"}, {Y2RadioCfgModel::kTxFrequency, "450003000"},
               {Y2RadioCfgModel::kDetectLevel, "110"}});
  Choose(fresh, Y2RadioCfgModel::kBandwidth, "Wide (25 kHz)");
  Choose(fresh, Y2RadioCfgModel::kRadioMode, "Sync Mode (253bpp)");
  ASSERT_FALSE(fresh.Ok());
  // Each list choice contributes a 2, one of them shifted up by four bits, which makes 34. Bit
  // 0x8000 stays clear because both frequencies are in the upper band.
  EXPECT_EQ(entry.value4, 2u * 16 + 2);
  EXPECT_EQ(entry.value1, 110u);
  // With a port number in the record the next model reads the stored channels and choices back;
  // left unused, it would open on defaults.
  entry.port = 2;
  Y2RadioCfgModel again(entry);
  EXPECT_EQ(again.Text(Y2RadioCfgModel::kRxFrequency), "450000000");
  EXPECT_EQ(again.Text(Y2RadioCfgModel::kTxFrequency), "450000000");  // the channel's frequency below
  EXPECT_EQ(again.SelectedItem(Y2RadioCfgModel::kBandwidth), "Wide (25 kHz)");
  EXPECT_EQ(again.SelectedItem(Y2RadioCfgModel::kRadioMode), "Sync Mode (253bpp)");
}

TEST(ZnRadioSettings, FrequenciesOutsideTheChannelRangeAreRefused) {
  const struct {
    Typed fields;
    std::string result;
  } cases[] = {
      {{{Y2RadioCfgModel::kRxFrequency, "0"}, {Y2RadioCfgModel::kTxFrequency, "450000000"}},
       Refused("Rx Frequency (Hz) must be a number from 130000000 to 539593750.", "ZN-31 Radio Port Configuration",
               Y2RadioCfgModel::kRxFrequency)},
      {{{Y2RadioCfgModel::kRxFrequency, "450000000"}, {Y2RadioCfgModel::kTxFrequency, "4294967296"}},
       Refused("Tx Frequency (Hz) must be a number from 130000000 to 539593750.", "ZN-31 Radio Port Configuration",
               Y2RadioCfgModel::kTxFrequency)},
      // One hertz past the last channel would wrap into channel 0.
      {{{Y2RadioCfgModel::kRxFrequency, "539593751"}, {Y2RadioCfgModel::kTxFrequency, "450000000"}},
       Refused("Rx Frequency (Hz) must be a number from 130000000 to 539593750.", "ZN-31 Radio Port Configuration",
               Y2RadioCfgModel::kRxFrequency)},
  };
  for (const auto& c : cases) {
    PortModemConfig entry = FreeModem();
    Y2RadioCfgModel model(entry);
    Type(model, c.fields);
    EXPECT_EQ(Describe(model.Ok()), c.result);
    // In the row with the bad transmit frequency the receive frequency is valid and would be
    // channel 51200. That value3 is still 0 shows that nothing is stored until both fields have
    // passed.
    EXPECT_EQ(entry.value3, 0u);
  }
}

TEST(SsRadioSettings, ChecksVendorThenDestinationThenHopping) {
  constexpr const char* kVendor = "Invalid Vendor Id.\nMust specify a number in the range 16 - 32767.";
  constexpr const char* kDestination = "Invalid Destination Address.\nMust specify a number in the range 0 - 65535.";
  constexpr const char* kHopping = "Invalid Hopping Pattern.\nMust specify a number in the range 0 - 6.";
  using M = SSRadioCfgModel;
  // The rows sit on both sides of each limit: 15 and 16, 32767 and 32768 for the vendor, 65535 and
  // 65536 for the destination, 6 and 7 for hopping. The row with three bad fields expects the
  // vendor message alone, which pins the order of the checks.
  const struct {
    const char *vendor, *destination, *hopping;
    std::string result;
  } cases[] = {
      {"15", "0", "0", Refused(kVendor, "SS Radio Config", M::kVendorId)},
      {"32768", "0", "0", Refused(kVendor, "SS Radio Config", M::kVendorId)},
      {"-16", "0", "0", Refused(kVendor, "SS Radio Config", M::kVendorId)},
      {"16", "65536", "0", Refused(kDestination, "SS Radio Config", M::kDestination)},
      {"32767", "65535", "7", Refused(kHopping, "SS Radio Config", M::kHopping)},
      {"15", "65536", "7", Refused(kVendor, "SS Radio Config", M::kVendorId)},
      {"16", "0", "6", "accepted"},
      {"32767", "65535", "0", "accepted"},
  };
  for (const auto& c : cases) {
    PortModemConfig entry = FreeModem();
    M model(entry);
    Type(model, {{M::kVendorId, c.vendor}, {M::kDestination, c.destination}, {M::kHopping, c.hopping}});
    const Refusal refusal = model.Ok();
    EXPECT_EQ(Describe(refusal), c.result) << c.vendor << " " << c.destination << " " << c.hopping;
    // An accepted row returns no refusal, so the icon may be read only inside this test.
    if (refusal) {
      EXPECT_EQ(refusal->icon, platform::MB_ICONEXCLAMATION);
    }
  }
}

// The string field is disabled and changes only through the four buttons. Each button first runs
// the same checks as Ok, so its command can return a refusal too.
TEST(SsRadioSettings, DefaultsButtonsAfterAGoodCheckOnly) {
  using M = SSRadioCfgModel;
  PortModemConfig entry = FreeModem();
  M model(entry);
  EXPECT_EQ(model.Text(M::kVendorId), "13106");
  EXPECT_EQ(model.Text(M::kDestination), "65535");
  EXPECT_EQ(model.Text(M::kHopping), "0");
  EXPECT_FALSE(model.Enabled(M::kDefaultString));
  const struct {
    int button;
    const char* text;
  } cases[] = {{M::kPointToPoint, "ATBR0,MT0,"}, {M::kPointToMultipoint, "ATBR0,MT2,"},
               {M::kInternational, "AT"},        {M::kRadioDefaults, ""}};
  for (const auto& c : cases) {
    EXPECT_FALSE(model.Command(c.button));
    EXPECT_EQ(model.Text(M::kDefaultString), c.text);
  }
  // This puts a known string back in the field, so that the refused button press below can be seen
  // to leave it unchanged.
  model.Command(M::kPointToPoint);
  Type(model, {{M::kVendorId, "5"}});
  EXPECT_EQ(Describe(model.Command(M::kInternational)),
            Refused("Invalid Vendor Id.\nMust specify a number in the range 16 - 32767.", "SS Radio Config",
                    M::kVendorId));
  EXPECT_EQ(model.Text(M::kDefaultString), "ATBR0,MT0,");
  Type(model, {{M::kVendorId, "200"}, {M::kDestination, "77"}, {M::kHopping, "3"}});
  ASSERT_FALSE(model.Ok());
  // The vendor, destination and hopping pattern go to value2, value3 and value4, while value1
  // stays 0. The string set by the last successful button is stored with them.
  EXPECT_EQ(entry.value2, 200u);
  EXPECT_EQ(entry.value3, 77u);
  EXPECT_EQ(entry.value4, 3u);
  EXPECT_EQ(entry.value1, 0u);
  EXPECT_STREQ(entry.initString, "ATBR0,MT0,");
  entry.port = 3;
  M again(entry);
  EXPECT_EQ(again.Text(M::kDefaultString), "ATBR0,MT0,");
  EXPECT_EQ(again.Text(M::kVendorId), "200");
}

// The record itself holds zeros; the 30s come from the dialog because the port field marks it as
// free.
TEST(TmrSettings, FreeRecordOpensWith30And30AndStoresTheTypedValues) {
  TmrPortConfig entry{kSideRecordUnused, 0, 0};
  TmrCfgModel model(entry);
  EXPECT_EQ(model.Caption(), "TMR Configuration");
  EXPECT_EQ(model.Text(TmrCfgModel::kInactivity), "30");
  EXPECT_EQ(model.Text(TmrCfgModel::kHangUp), "30");
  Type(model, {{TmrCfgModel::kInactivity, "120"}, {TmrCfgModel::kHangUp, "abc"}});
  // The valid 120 in the other field does not help: one bad field refuses the whole dialog. The
  // same model stays usable, so the entry can be corrected and Ok tried again.
  ASSERT_TRUE(model.Ok()) << "a text that is no number is refused";
  Type(model, {{TmrCfgModel::kHangUp, ""}});
  ASSERT_FALSE(model.Ok());
  EXPECT_EQ(entry.inactivity, 120);
  EXPECT_EQ(entry.hangUp, 0);
  // Once the record counts as used, a new model shows the stored 120 instead of the default 30.
  entry.port = 1;
  EXPECT_EQ(TmrCfgModel(entry).Text(TmrCfgModel::kInactivity), "120");
}

// The model refers to the caller's record, so typed text must stay in the dialog until Ok. The
// inner scope destroys the model before the checks, which also covers a write made while closing.
TEST(SettingsModels, CancelLeavesTheRecordAsItWas) {
  PortModemConfig entry{5, 1, 2, 3, 4, "ATQ"};
  const PortModemConfig before = entry;
  {
    PstnCfgModel model(entry, 5);
    Type(model, {{PstnCfgModel::kRetries, "9"}, {PstnCfgModel::kInitString, "ATZ"}});
  }  // closed without OK
  EXPECT_EQ(entry.value1, before.value1);
  EXPECT_STREQ(entry.initString, before.initString);
}

}  // namespace
