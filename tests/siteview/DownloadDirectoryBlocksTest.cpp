/*
 * Tests the senders that download modem, phone directory, TMR, Ethernet and pager settings to an
 * RTU. A fixture test fills the site data and sets the firmware, RTU type or option word in the
 * context where they matter. It then calls one sender and compares the recorded requests byte for
 * byte with hand-written payloads. Prompts and log lines are checked too, since a sender can skip
 * a block and still return true. Replies and prompt answers that steer the retry paths must be
 * queued before the call. Plain tests cover the text and address helpers the senders build on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BlockTestSupport.h"
#include "config/tables/PortTables.h"
#include "site/TextField.h"
#include "siteview/DownloadDirectoryBlocks.h"

using namespace Korvane32;
using namespace blocktest;
using platform::IDABORT;
using platform::IDRETRY;

namespace {

// Shared by several blocks, so the first payload byte tells them apart: 0x04 for modem records,
// 0x05 for TMR ports, 0x0A for Ethernet.
constexpr std::uint8_t kSendPortDataDevice = 45;
// Here too the first payload byte selects the block: 0x04 for a phone entry, 0x05 for a TMR
// directory entry.
constexpr std::uint8_t kSendRtuDataDevice = 47;
constexpr std::uint8_t kSendPagerInfo = 43;
constexpr std::uint8_t kSetPhoneNumber = 61;

// The four numbers keep the record's own order. For a radio, v2, v3 and v4 become the ID, DT and
// HP settings of the text, while v1 travels only in the binary part of the record.
PortModemConfig Modem(std::uint8_t port, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                      std::uint32_t v4, const char* init) {
  PortModemConfig modem{port, v1, v2, v3, v4};
  CopyField(modem.initString, init);
  return modem;
}

// A nonzero rtu marks the entry as used, so pass 0 only to build an empty one.
PhoneDirectoryEntry Phone(std::uint8_t rtu, const char* primary, const char* secondary) {
  PhoneDirectoryEntry entry{rtu};
  CopyField(entry.primary, primary);
  CopyField(entry.secondary, secondary);
  return entry;
}

EthernetPortConfig Ethernet(std::uint8_t port, const char* ip, const char* gateway, const char* mask,
                            int ipType) {
  EthernetPortConfig config{port};
  CopyField(config.ipAddress, ip);
  CopyField(config.gateway, gateway);
  CopyField(config.subnetMask, mask);
  config.ipType = ipType;
  return config;
}

using DirectoryBlockTest = BlockTest;

// ---- PSTN and radio.

TEST(ModemString, SpreadSpectrumRadioSpellsItsSettingsInHex) {
  // 300 is 12c in hex and 10 is a, both in lower case without padding. An empty init string gives
  // a bare AT with no settings, and a PSTN port sends its text unchanged.
  EXPECT_EQ(ModemString(Modem(1, 0, 300, 10, 2, "ATS"), kPortTypeSsRadio), "ATSID12c,DTa,HP2,WR");
  EXPECT_EQ(ModemString(Modem(1, 0, 300, 10, 2, ""), kPortTypeSsRadio), "AT");
  EXPECT_EQ(ModemString(Modem(1, 0, 300, 10, 2, "ATZ"), kPortTypePstn), "ATZ");
}

// What the download appends the upload takes off exactly: the text comes
// back as written, and rounds of download and upload never grow it.
TEST(ModemString, RadioTextComesBackFromWhatTheRtuHoldsRoundAfterRound) {
  // The list includes texts that already end in the very settings the download appends. Only one
  // copy may come off per round, or those texts would shrink.
  for (const char* text : {"ATS", "", "AT", "XYZ", "ATS,ID5", "ATSID12c,DTa,HP2,WR", "ID12c,DTa,HP2,WR"}) {
    PortModemConfig modem = Modem(1, 0, 300, 10, 2, text);
    for (int round = 0; round < 3; ++round) {
      const auto back = RadioInitText(ModemString(modem, kPortTypeSsRadio), modem);
      ASSERT_TRUE(back) << text;
      EXPECT_EQ(*back, text) << round;
      // Feeding the result back in makes a small error add up over the rounds instead of staying
      // hidden.
      CopyField(modem.initString, *back);
    }
  }
  // Strings the download did not make (other radio numbers, no settings).
  EXPECT_EQ(RadioInitText("ATSID12c,DTb,HP2,WR", Modem(1, 0, 300, 10, 2, "")), std::nullopt);
  // A text without the appended settings yields nullopt, not the text itself, so a caller can tell
  // "not ours" from an empty init string.
  EXPECT_EQ(RadioInitText("ATS", Modem(1, 0, 300, 10, 2, "")), std::nullopt);
}

// Each modem record goes in its own request with a count of 1. After the port come four big-endian
// 16-bit values, then the text closed by 0xFF. Values are cut to their low 16 bits: 0x10020 is
// sent as 00 20.
TEST_F(DirectoryBlockTest, PstnAndRadioRecordsInRecordOrder) {
  site.ports[3].portType = kPortTypePstn;
  site.portModemConfigs[3] = Modem(3, 5, 60, 0x1234, 0x10020, "ATZ");
  site.ports[6].portType = kPortTypeSsRadio;
  site.portModemConfigs[6] = Modem(6, 0, 300, 10, 2, "ATS");
  ASSERT_TRUE(SendPstnSettings(context));
  const std::vector<Bytes> expected{
      ExpectedFrame(kSendPortDataDevice,
                    Concat({{0x04, 0x01, 3, 0x00, 0x05, 0x00, 0x3C, 0x12, 0x34, 0x00, 0x20}, Text("ATZ"), {0xFF}})),
      ExpectedFrame(kSendPortDataDevice,
                    Concat({{0x04, 0x01, 6, 0, 0, 0x01, 0x2C, 0, 10, 0, 2}, Text("ATSID12c,DTa,HP2,WR"), {0xFF}}))};
  EXPECT_EQ(x.requests, expected);
  // The length byte is the payload size plus 8. Here the payload is 11 fixed bytes, 3 of text and
  // the 0xFF, so 15 + 8 = 23.
  EXPECT_EQ(x.requests[0][1], 3 + 20);  // length byte L + 20
  EXPECT_EQ(log.Messages("DEBUG"), std::vector<std::string>{"Send PSTN configuration."});
}

TEST_F(DirectoryBlockTest, NoModemRecordSendsNothing) {
  ASSERT_TRUE(SendPstnSettings(context));
  EXPECT_TRUE(x.requests.empty());
  EXPECT_TRUE(log.Messages("DEBUG").empty());
}

// ---- Phone directory.

TEST(PhoneDirectory, LastEntry) {
  // Zeroed entries count as empty. The result is an index, not a count, so -1 stands for an empty
  // directory.
  PhoneDirectoryEntry directory[kPhoneDirectorySize] = {};
  EXPECT_EQ(LastPhoneEntry(directory), -1);
  directory[3].rtu = 9;
  EXPECT_EQ(LastPhoneEntry(directory), 3);
  directory[255].rtu = 1;
  EXPECT_EQ(LastPhoneEntry(directory), 255);
}

// 0x25C is the first firmware with the new form when the second argument is 2; with 9 the new form
// is used even below that.
TEST_F(DirectoryBlockTest, PhoneFormsByFirmware) {
  context.firmware = 0x25B;
  EXPECT_TRUE(UsesOldPhoneForm(context, 2));
  EXPECT_FALSE(UsesOldPhoneForm(context, 9));
  context.firmware = 0x25C;
  EXPECT_FALSE(UsesOldPhoneForm(context, 2));
}

// Entry 2 is empty, so entry 3 is not sent even though it is filled. Each payload carries the
// entry's index, and both numbers end in a zero byte, so an empty secondary still costs one byte.
TEST_F(DirectoryBlockTest, NewFormStopsAtTheFirstEmptyEntry) {
  site.phoneDirectory[0] = Phone(17, "0123", "99");
  site.phoneDirectory[1] = Phone(4, "5", "");
  site.phoneDirectory[3] = Phone(8, "7", "8");
  ASSERT_TRUE(SendPhoneDirectory(context));
  const std::vector<Bytes> expected{
      ExpectedFrame(kSendRtuDataDevice, Concat({{0x04, 0, 17}, Text("0123"), {0x00}, Text("99"), {0x00}})),
      ExpectedFrame(kSendRtuDataDevice, Concat({{0x04, 1, 4}, Text("5"), {0x00, 0x00}}))};
  EXPECT_EQ(x.requests, expected);
  EXPECT_EQ(x.requests[0][1], 4 + 2 + 13);
  EXPECT_EQ(log.Messages("DEBUG"), std::vector<std::string>{"Send phone directory configuration."});
}

// The old form has no index byte, and a gap does not end the list: entry 3 follows entry 1.
// Numbers end in 0xFF instead of zero.
TEST_F(DirectoryBlockTest, OldFormSendsEveryUsedEntry) {
  context.firmware = 0x25B;
  site.phoneDirectory[0] = Phone(17, "0123", "99");
  site.phoneDirectory[1] = Phone(4, "5", "");
  site.phoneDirectory[3] = Phone(8, "7", "8");
  ASSERT_TRUE(SendPhoneDirectory(context));
  const std::vector<Bytes> expected{
      ExpectedFrame(kSetPhoneNumber, Concat({{17}, Text("0123"), {0xFF}, Text("99"), {0xFF}})),
      ExpectedFrame(kSetPhoneNumber, Concat({{4}, Text("5"), {0xFF, 0xFF}})),
      ExpectedFrame(kSetPhoneNumber, Concat({{8}, Text("7"), {0xFF}, Text("8"), {0xFF}}))};
  EXPECT_EQ(x.requests, expected);
  EXPECT_EQ(x.requests[0][1], 4 + 2 + 11);
}

// Up to firmware 0x30E the list is cut at 30 entries with a warning, yet the send succeeds. From
// 0x30F the 31st entry goes out as well.
TEST_F(DirectoryBlockTest, OldFirmwareHoldsOnly30Entries) {
  for (int i = 0; i < 31; ++i) site.phoneDirectory[i] = Phone(static_cast<std::uint8_t>(i + 1), "1", "2");
  context.firmware = 0x30E;
  ASSERT_TRUE(SendPhoneDirectory(context));
  EXPECT_EQ(x.requests.size(), 30u);
  // Payload starts at frame byte 6, so byte 7 is the entry index. The last one sent is 29.
  EXPECT_EQ(x.requests.back()[7], 29);
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{
                "Phone List has only 30 entries in RTU.\nExtra entries in configured phone list will not be sent."});
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{": Phone List has only 30 entries in RTU."});

  // Requests pile up across calls; without this the second count would be 61.
  x.requests.clear();
  context.firmware = 0x30F;
  ASSERT_TRUE(SendPhoneDirectory(context));
  EXPECT_EQ(x.requests.size(), 31u);
}

// Reply 17 is refused here, though the old form accepts it. Retry sends the same entry again and
// abort makes the sender return false. Two prompts appear but only one warning is logged.
TEST_F(DirectoryBlockTest, NewFormNeedsASimpleAck) {
  site.phoneDirectory[0] = Phone(17, "1", "");
  x.Queue({17, 17});
  prompter.Answer(IDRETRY).Answer(IDABORT);
  EXPECT_FALSE(SendPhoneDirectory(context));
  EXPECT_EQ(x.requests.size(), 2u);
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Comms failure sending phone directory.",
                                                            "Comms failure sending phone directory."}));
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{": Comms failure sending phone directory."});
}

TEST_F(DirectoryBlockTest, OldFormTakesAnyReplyButANegativeAck) {
  context.firmware = 0x200;
  site.phoneDirectory[0] = Phone(17, "1", "");
  x.Queue({17});
  ASSERT_TRUE(SendPhoneDirectory(context));
  EXPECT_TRUE(prompter.Messages().empty());
}

// ---- TMR.

TEST_F(DirectoryBlockTest, DirectoryOnlySendsNoPortRequest) {
  site.tmrDirectory[4] = {12, 7, {}, 0x12345};
  site.tmrDirectory[29] = {3, 1, {}, 9};
  // Bit 0x4 of the first option word is what announces TMR support.
  context.optionWords[0] = 0x4;
  ASSERT_TRUE(SendTmrConfiguration(context));
  const std::vector<Bytes> expected{ExpectedFrame(kSendRtuDataDevice, {0x05, 12, 7, 0x23, 0x45}),
                                    ExpectedFrame(kSendRtuDataDevice, {0x05, 3, 1, 0x00, 0x09})};
  EXPECT_EQ(x.requests, expected);
  EXPECT_EQ(x.requests[0][1], 13);
  EXPECT_TRUE(log.Messages("DEBUG").empty());
}

// Both ports share one request: a count, then 9 bytes each (port, two 16-bit values, four zeros).
// Port 9 is dropped with a message, and the download still succeeds.
TEST_F(DirectoryBlockTest, AtMostTwoTmrPortsWithTheLimitMessage) {
  site.tmrPortConfigs[1] = {1, 300, 0x10005};
  site.tmrPortConfigs[4] = {4, 60, 30};
  site.tmrPortConfigs[9] = {9, 1, 1};
  ASSERT_TRUE(SendTmrConfiguration(context));
  EXPECT_EQ(x.requests,
            std::vector<Bytes>{ExpectedFrame(kSendPortDataDevice, {0x05, 2, 1, 0x01, 0x2C, 0x00, 0x05, 0, 0, 0, 0,
                                                                   4, 0x00, 0x3C, 0x00, 0x1E, 0, 0, 0, 0})});
  EXPECT_EQ(x.requests[0][1], 9 * 2 + 10);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Only 2 TMR ports can be configured in the RTU.\n"
                                                          "Extra TMR ports will not be downloaded."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Download Configuration");
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{": Only 2 TMR ports can be configured in the RTU."});
  EXPECT_EQ(log.Messages("DEBUG"), std::vector<std::string>{"Send TMR configuration."});
}

TEST_F(DirectoryBlockTest, FirmwareWithoutTmrGetsNoneOfIt) {
  site.tmrPortConfigs[1] = {1, 300, 5};
  site.tmrDirectory[0] = {12, 7, {}, 1};
  // Every bit but 0x4 is set, so only that bit can cause the refusal.
  context.optionWords[0] = 0xFFFB;
  ASSERT_TRUE(SendTmrConfiguration(context));
  EXPECT_TRUE(x.requests.empty());
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"RTU Firmware does not support TMR.\nTMR Configuration not downloaded."});
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{": RTU Firmware does not support TMR."});
}

// Support is questioned only when there is TMR data to send; otherwise a site without TMR would
// get a pointless message.
TEST_F(DirectoryBlockTest, NoTmrAsksNothingOfTheFirmware) {
  context.optionWords[0] = 0;
  ASSERT_TRUE(SendTmrConfiguration(context));
  EXPECT_TRUE(x.requests.empty());
  EXPECT_TRUE(prompter.Messages().empty());
}

// ---- Ethernet.

TEST_F(DirectoryBlockTest, WhichRtusTakeEthernet) {
  const struct {
    int firmware, rtuType;
    bool sends;
  } cases[] = {{0x39F, 2, true}, {0x39E, 2, false}, {0x100, 1, true}, {0x100, 6, true},
               {0x100, 9, true}, {0x500, 3, false}, {0x500, 0, false}};
  for (const auto& c : cases) {
    context.firmware = c.firmware;
    context.rtuType = c.rtuType;
    EXPECT_EQ(SendsEthernet(context), c.sends) << c.rtuType << " " << c.firmware;
  }
}

TEST(Ethernet, AddressTextsReadLeniently) {
  using A = std::array<std::uint8_t, 4>;
  EXPECT_EQ(EthernetAddressBytes("10.1.2.3"), (A{10, 1, 2, 3}));
  EXPECT_EQ(EthernetAddressBytes(""), (A{0, 0, 0, 0}));
  EXPECT_EQ(EthernetAddressBytes("192.168"), (A{192, 168, 0, 0}));
  // Each part keeps its low byte, 300 - 256 = 44, and an empty part reads as 0.
  EXPECT_EQ(EthernetAddressBytes("300.1..4"), (A{44, 1, 0, 4}));
  // A stray character ends the reading, so the 2 after it is lost too.
  EXPECT_EQ(EthernetAddressBytes("1x.2"), (A{1, 0, 0, 0}));
  // Only the second byte is checked: a number too long for an integer must not upset the parts
  // after it.
  EXPECT_EQ(EthernetAddressBytes("99999999999999999999.7")[1], 7);
}

// A record is 14 bytes: port, address, gateway, mask, then the IP type.
TEST_F(DirectoryBlockTest, EthernetRecordLayout) {
  context.rtuType = 1;
  site.ethernetConfigs[2] = Ethernet(2, "10.1.2.3", "10.1.2.254", "255.255.255.0", 1);
  ASSERT_TRUE(SendEthernetSettings(context));
  EXPECT_EQ(x.requests, std::vector<Bytes>{ExpectedFrame(kSendPortDataDevice, {0x0A, 1, 2, 10, 1, 2, 3, 10, 1, 2,
                                                                               254, 255, 255, 255, 0, 1})});
  EXPECT_EQ(x.requests[0][1], 14 + 10);
}

// A request holds at most eight records. Record 0 has port 0 and is still sent, so a zero port
// does not mean an unused record.
TEST_F(DirectoryBlockTest, TenEthernetRecordsGoAsEightAndTwo) {
  context.rtuType = 9;
  for (int i = 0; i < 10; ++i) site.ethernetConfigs[i] = Ethernet(static_cast<std::uint8_t>(i), "1.2.3.4", "", "", 0);
  ASSERT_TRUE(SendEthernetSettings(context));
  ASSERT_EQ(x.requests.size(), 2u);
  EXPECT_EQ(x.requests[0][1], 14 * 8 + 10);
  EXPECT_EQ(x.requests[0][7], 8);
  EXPECT_EQ(x.requests[1][1], 14 * 2 + 10);
  EXPECT_EQ(x.requests[1][7], 2);
  EXPECT_EQ(x.requests[1][8], 8);  // the ninth record's port byte
}

TEST_F(DirectoryBlockTest, EthernetSkippedSilentlyOnOtherRtus) {
  site.ethernetConfigs[0] = Ethernet(0, "1.2.3.4", "", "", 0);
  ASSERT_TRUE(SendEthernetSettings(context));
  EXPECT_TRUE(x.requests.empty());
  EXPECT_TRUE(prompter.Messages().empty());
}

// ---- Pager.

TEST_F(DirectoryBlockTest, PagingSupportAndForms) {
  const struct {
    int firmware, rtuType;
    std::uint16_t word1;
    bool supports, newForm;
  } cases[] = {
      {0x41D, 3, 0, true, false},      {0x41C, 3, 0, false, false},  {0x42F, 3, 0, true, true},
      {0x100, 0, 0x400, true, false},  {0x38B, 4, 0x400, true, true}, {0x41C, 6, 0x400, true, true},
      {0x41B, 6, 0x400, true, false},  {0x100, 9, 0x400, true, true}, {0x999, 5, 0x3FF, false, false},
  };
  for (const auto& c : cases) {
    context.firmware = c.firmware;
    context.rtuType = c.rtuType;
    context.optionWords[0] = c.word1;
    EXPECT_EQ(SupportsPaging(context), c.supports) << c.rtuType << " " << c.firmware;
    EXPECT_EQ(UsesNewPagerForm(context), c.newForm) << c.rtuType << " " << c.firmware;
  }
}

void FillPager(PagerConfig& pager) {
  pager.pagerType = 6;
  std::memcpy(pager.numbers[0], "123456789012345", 15);  // a field without its terminator
  CopyField(pager.numbers[11], "42");
  CopyField(pager.sequences[0][0].group, "1,3,12");
  CopyField(pager.sequences[0][1].group, "#r5");
  CopyField(pager.sequences[4][2].group, "13");
  pager.sequences[0][0].waitMinutes = 30;
  CopyField(pager.password, "pw");
}

// Expected bytes for the steps set in FillPager, three per step: a big-endian mask and the wait,
// which is 1 where none was set. Steps run row by row, so sequences[4][2] is step 4 * 3 + 2 = 14.
Bytes Sequences() {
  Bytes bytes;
  for (int step = 0; step < 15; ++step) {
    // "1,3,12" sets bits 0, 2 and 11, giving 0x0805. "#r5" gives 0x8000 plus 5 - 1, and "13" gives
    // 0xFFFF instead of a single bit.
    const std::uint16_t mask = step == 0 ? 0x0805 : step == 1 ? 0x8004 : step == 14 ? 0xFFFF : 0;
    bytes.push_back(static_cast<std::uint8_t>(mask >> 8));
    bytes.push_back(static_cast<std::uint8_t>(mask));
    bytes.push_back(step == 0 ? 30 : 1);
  }
  return bytes;
}

TEST_F(DirectoryBlockTest, PagerNewForm) {
  FillPager(site.pagerConfig);
  context.optionWords[0] = 0x400;
  context.rtuType = 9;
  ASSERT_TRUE(SendPagerSettings(context));
  // The unterminated number is cut to 14 digits to make room for its zero. The ten empty numbers
  // take one zero byte each.
  Bytes numbers = Concat({Text("12345678901234"), {0}, Bytes(10, 0), Text("42"), {0}});
  EXPECT_EQ(x.requests,
            std::vector<Bytes>{ExpectedFrame(kSendPagerInfo, Concat({{0x02, 6}, numbers, Sequences(), Text("pw"), {0}}))});
  // The sender upper-cases the group in the site data itself, so the caller's configuration
  // changes.
  EXPECT_STREQ(site.pagerConfig.sequences[0][1].group, "#R5");
  EXPECT_EQ(log.Messages("DEBUG"), std::vector<std::string>{"Send pager configuration."});
}

TEST_F(DirectoryBlockTest, PagerOldFormSendsNumbersAsValues) {
  FillPager(site.pagerConfig);
  context.optionWords[0] = 0x400;
  context.firmware = 0x38A;
  ASSERT_TRUE(SendPagerSettings(context));
  Bytes numbers;
  auto putLong = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) numbers.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  // All 15 digits are read here, but only the low 32 bits survive: 0x7048860DDF79 is sent as 86 0D
  // DF 79. Empty numbers go as 0.
  putLong(static_cast<std::uint32_t>(123456789012345ULL));
  for (int i = 1; i < 11; ++i) putLong(0);
  putLong(42);
  EXPECT_EQ(x.requests,
            std::vector<Bytes>{ExpectedFrame(kSendPagerInfo, Concat({{0x01, 6}, numbers, Sequences(), Text("pw"), {0}}))});
}

TEST_F(DirectoryBlockTest, PagerWithoutSupport) {
  context.optionWords[0] = 0;
  ASSERT_TRUE(SendPagerSettings(context));  // no pager: nothing said
  EXPECT_TRUE(prompter.Messages().empty());
  site.pagerConfig.pagerType = 1;
  ASSERT_TRUE(SendPagerSettings(context));
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"RTU Firmware does not support Paging.\nPager Configuration not downloaded."});
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{"RTU Firmware does not support Paging."});
  EXPECT_TRUE(x.requests.empty());
}

// A pager type of 0 counts as no pager only where paging is unsupported. Elsewhere the block is
// still sent.
TEST_F(DirectoryBlockTest, PagerTypeNoneIsStillSentWhereSupported) {
  context.optionWords[0] = 0x400;
  ASSERT_TRUE(SendPagerSettings(context));
  ASSERT_EQ(x.requests.size(), 1u);
  EXPECT_EQ(x.requests[0][8], 0);  // pager type
}

TEST_F(DirectoryBlockTest, PagerAbortLogsWithoutTheColon) {
  context.optionWords[0] = 0x400;
  x.Queue({downloadtest::kSilence});
  prompter.Answer(IDABORT);
  EXPECT_FALSE(SendPagerSettings(context));
  EXPECT_EQ(log.Messages("WARN"), std::vector<std::string>{"Comms failure sending pager configuration."});
}

}  // namespace
