// The configuration commands without their windows: what each hands to its
// dialog, what it takes back on OK, and the system parameter conversions.
#include <gtest/gtest.h>

#include <string>

#include "CommsTestSupport.h"
#include "ScriptedPrompter.h"
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/ConfigCommands.h"

using namespace Korvane32;

namespace {

class ConfigCommand : public testing::Test {
 protected:
  // The address, name and description are values the tests can recognise later, so a field that a
  // command should leave alone shows up when it changes.
  ConfigCommand() {
    site.SetNewSiteDefaults();
    site.siteAddress = 12;
    CopyField(site.siteName, "PUMP");
    CopyField(site.description, "north tank");
  }
  korvaneSiteDocument site;
};

TEST(SysParameterText, BlockMasks) {
  // Words are matched by their start, in any case and after blanks, so " a" means all and "N"
  // none. The prefix 16# marks hexadecimal digits, which may be padded with blanks; without it the
  // text is decimal.
  const struct {
    const char* text;
    int mask;
  } cases[] = {{"all", 0xFFFF}, {"ALL", 0xFFFF}, {"16#00FF", 0x00FF}, {"16#  FF", 0xFF}, {"255", 255},
               {"none", 0},     {"N", 0},        {"", 0},             {" a", 0xFFFF},     {"16#abcd", 0xABCD}};
  for (const auto& c : cases) EXPECT_EQ(ParseBlockMask(c.text), c.mask) << '"' << c.text << '"';
  // The parser returns an int so that a bad text can give a value outside 0 to 0xFFFF. A caller
  // has to check that range before storing the mask, since 0 is itself a valid mask.
  for (const char* text : {"x12", "12abc", "16#xy"})
    EXPECT_FALSE(ParseBlockMask(text) >= 0 && ParseBlockMask(text) <= 0xFFFF) << "no mask, never 0: " << text;
  EXPECT_EQ(FormatBlockMask(0), "NONE");
  EXPECT_EQ(FormatBlockMask(0xFFFF), "ALL");
  EXPECT_EQ(FormatBlockMask(0xFF), "16#  FF");
  EXPECT_EQ(FormatBlockMask(0x1234), "16#1234");
  // Formatting and parsing must undo each other at the special values too: 0xFF becomes "16#  FF",
  // padded to four places, and reads back as 0xFF, while 0 passes through "NONE".
  for (int mask : {0, 1, 0xFF, 0x8000, 0xFFFE, 0xFFFF}) EXPECT_EQ(ParseBlockMask(FormatBlockMask(mask)), mask);
}

TEST(SysParameterText, Registers) {
  // A register is stored as its number plus 4095, so #R1 is 4096 and #R2048 is 6143. The value 0
  // stands for no register and is shown as an empty text.
  EXPECT_EQ(ParseRegister("#R1"), 4096);
  EXPECT_EQ(ParseRegister("#R2048"), 2048 + 4095);
  EXPECT_EQ(ParseRegister(""), 0);
  EXPECT_EQ(FormatRegister(0), "");
  EXPECT_EQ(FormatRegister(4096), "#R1");
  EXPECT_EQ(FormatRegister(4095 + 300), "#R300");
}

TEST_F(ConfigCommand, SystemParametersGoOutAsTextsAndComeBackConverted) {
  site.rtuType = 9;
  site.systemId = 0xAE;
  site.updateRegBlocks = 0xFFFF;
  site.updateHwBlocks = 0;
  site.statusRegister = 4096;
  const SysParameterFields in = SysParametersIn(site);
  // The item is a position in the dialog's list, not the RTU type: type 9 is item 2, and item 7
  // chosen below comes back as type 1.
  EXPECT_EQ(in.rtuTypeItem, 2);  // "VK-42"
  EXPECT_EQ(in.systemId, "AE");
  EXPECT_EQ(in.commsRetries, "5");
  EXPECT_EQ(in.ioScanInterval, "100");
  EXPECT_EQ(in.updateRegBlocks, "ALL");
  EXPECT_EQ(in.updateHwBlocks, "NONE");
  EXPECT_EQ(in.statusRegister, "#R1");
  EXPECT_EQ(in.dnp3BaseRegister, "");

  commstest::LogCapture log;
  // The callback stands in for the dialog: it edits the texts it is handed, and its return value
  // is OK or Cancel. Conversion back into the site happens after it returns true.
  const bool accepted = RunSysParameters(site, [](SysParameterFields& fields) {
    fields.rtuTypeItem = 7;  // "RW-31"
    fields.systemId = "";
    fields.commsPriority = "2";
    fields.quietBeforeTx = " 40 ";
    fields.commsTimeout = "";
    fields.powerInterval = "600";
    fields.updateRegBlocks = "all";
    fields.updateHwBlocks = "16#00FF";  // forced to 0 by "all"
    fields.statusRegister = "";
    fields.dnp3BaseRegister = "#R10";
    return true;
  });
  ASSERT_TRUE(accepted);
  EXPECT_EQ(site.rtuType, 1);
  // Emptied number fields are stored as 0, here the system ID and the timeout, and the blanks
  // around 40 are dropped.
  EXPECT_EQ(site.systemId, 0);
  EXPECT_EQ(site.commsPriority, 2);
  EXPECT_EQ(site.quietBeforeTx, 40);
  EXPECT_EQ(site.commsTimeout, 0);
  EXPECT_EQ(site.powerSaving[0], 600u);
  EXPECT_EQ(site.updateRegBlocks, 0xFFFF);
  EXPECT_EQ(site.updateHwBlocks, 0);
  EXPECT_EQ(site.statusRegister, 0);
  // #R10 is stored as 10 + 4095 = 4105, the same number that the log line reports.
  EXPECT_EQ(site.dnp3BaseRegister, 4105);
  EXPECT_TRUE(site.IsModified());
  EXPECT_TRUE(log.Contains("INFO", "Comms Parameters: RTU type: 1"));
  EXPECT_TRUE(log.Contains("DEBUG", "  Reg blocks: 65535, Hardware block: 0, Status register: 0, DNP3 base register: 4105"));
}

TEST_F(ConfigCommand, HardwareMaskIsKeptUnlessEveryRegisterBlockIsUpdated) {
  RunSysParameters(site, [](SysParameterFields& fields) {
    fields.systemId = "AE";
    fields.updateRegBlocks = "255";
    fields.updateHwBlocks = "16#00FF";
    return true;
  });
  // The system ID is read as hexadecimal without any prefix, so "AE" is 0xAE. The register mask
  // 255 is short of 0xFFFF, which is why the hardware mask typed beside it survives.
  EXPECT_EQ(site.systemId, 0xAE);
  EXPECT_EQ(site.updateRegBlocks, 255);
  EXPECT_EQ(site.updateHwBlocks, 0xFF);
}

TEST_F(ConfigCommand, SiteAddressAbove249ReopensTheDialogWithWhatWasTyped) {
  commstest::LogCapture log;
  std::vector<std::string> shown;
  const bool accepted = RunSiteAddress(site, [&](SiteAddressFields& fields) {
    shown.push_back(fields.address);
    // The text shown is recorded before this line, so the size is 1 in the first run. That run
    // types 300, which is refused, and the second run finds 300 in the field and replaces it with
    // 249.
    fields.address = shown.size() == 1 ? "300" : "249";
    fields.description = "south tank";
    return true;
  });
  ASSERT_TRUE(accepted);
  EXPECT_EQ(shown, (std::vector<std::string>{"12", "300"}));
  EXPECT_EQ(site.siteAddress, 249);
  EXPECT_STREQ(site.description, "south tank");
  EXPECT_STREQ(site.siteName, "PUMP");
  EXPECT_TRUE(site.IsModified());
  EXPECT_TRUE(log.Contains("INFO", "Site address: 249, name: PUMP"));
  EXPECT_EQ(SiteStatusText(site), "Site 249: PUMP");
}

TEST_F(ConfigCommand, SiteAddressCancelChangesNothingEvenAfterAReopen) {
  int runs = 0;
  EXPECT_FALSE(RunSiteAddress(site, [&](SiteAddressFields& fields) {
    fields.address = "999";
    // 999 is refused in runs 1 and 2, which reopens the dialog; run 3 returns false. Cancel must
    // then leave the address at 12, with nothing kept from the refused attempts.
    return ++runs < 3;
  }));
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(site.siteAddress, 12);
  EXPECT_FALSE(site.IsModified());
}

// The address is the whole number typed, blanks around it aside; only an
// empty text is 0. A number past 0-249 in any form, one followed by anything
// else or a text that is no number is refused with the reason and the range,
// and the dialog comes back; never kept as 0, as the number it begins with
// or without its sign.
TEST_F(ConfigCommand, SiteAddressIsTheWholeNumberTypedOrRefusedWithTheReason) {
  const std::string notANumber = "Invalid site address.\nNot a number. Enter a number from 0 to 249.";
  const std::string outOfRange = "Invalid site address.\nOut of range. Enter a number from 0 to 249.";
  // Refused rows store 249 because the second showing of the dialog types that value. Texts such
  // as 1e999, too large for a number type, count as out of range rather than as no number, and
  // 2.5e2 is judged by its value, 250.
  const struct {
    const char* typed;
    int stored;
    std::string refusal;  // empty: taken at once
  } cases[] = {{"12", 12, {}},          {" 12 ", 12, {}},         {"", 0, {}},
               {"0", 0, {}},            {"+249", 249, {}},        {"x5", 249, notANumber},
               {"abc", 249, notANumber}, {"7x", 249, notANumber},  {"1,5", 249, notANumber},
               {"3 4", 249, notANumber}, {"250", 249, outOfRange}, {"-1", 249, outOfRange},
               {"1e999", 249, outOfRange}, {"-1e999", 249, outOfRange}, {"2.5e2", 249, outOfRange},
               {"99999999999999999999", 249, outOfRange}};
  for (const auto& c : cases) {
    // Each case gets its own prompter, so the messages compared below belong to this text alone.
    testsupport::ScriptedPrompter prompter;
    platform::ScopedPrompter installed(prompter);
    std::vector<std::string> shown;
    RunSiteAddress(site, [&](SiteAddressFields& fields) {
      shown.push_back(fields.address);
      fields.address = shown.size() == 1 ? c.typed : "249";
      return true;
    });
    EXPECT_EQ(site.siteAddress, c.stored) << c.typed;
    const std::vector<std::string> told = c.refusal.empty() ? std::vector<std::string>{} : std::vector{c.refusal};
    EXPECT_EQ(prompter.Messages(), told) << c.typed;
    if (!c.refusal.empty()) {
      // The size is asserted before shown[1] is read, since a text taken by mistake would leave
      // one entry.
      ASSERT_EQ(shown.size(), 2u) << c.typed;
      EXPECT_EQ(shown[1], c.typed) << "asked again showing what was typed";
      EXPECT_EQ(prompter.Questions()[0].caption, "Site Address And Description");
    } else {
      EXPECT_EQ(shown.size(), 1u) << c.typed;
    }
  }
}

TEST_F(ConfigCommand, ProjectSiteRecordGivesAddressNameAndDescription) {
  TakeProjectSite(site, 40, "WELL", "bore 3");
  EXPECT_EQ(site.siteAddress, 40);
  EXPECT_STREQ(site.siteName, "WELL");
  EXPECT_STREQ(site.description, "bore 3");
  EXPECT_TRUE(site.IsModified());
}

TEST_F(ConfigCommand, PortListCopiesAllFourTablesBackOnOkOnly) {
  // The TMR record starts out in use, so that the edit which sets it to unused makes a visible
  // change.
  site.tmrPortConfigs[1].port = 1;
  // One edit touches each of the four work tables and serves both runs, so Cancel and OK are
  // compared on the same changes.
  auto edit = [](PortWorkTables& work) {
    work.ports[2].portType = 1;
    work.ports[2].moduleCode = 123;
    work.modem[2].port = 2;
    work.tmr[1].port = kSideRecordUnused;
    work.ethernet[3].port = 3;
  };
  EXPECT_FALSE(RunPortList(site, [&](PortWorkTables& work) {
    edit(work);
    return false;
  }));
  EXPECT_EQ(site.ports[2].portType, kPortUnused);
  EXPECT_EQ(site.tmrPortConfigs[1].port, 1);
  EXPECT_FALSE(site.IsModified());

  EXPECT_TRUE(RunPortList(site, [&](PortWorkTables& work) {
    // The tables handed in are a fresh copy of the site: the TMR port is 1 again although the
    // cancelled run had changed its copy.
    EXPECT_EQ(work.ports[0].moduleCode, 30);  // handed in
    EXPECT_EQ(work.tmr[1].port, 1);
    edit(work);
    return true;
  }));
  EXPECT_EQ(site.ports[2].moduleCode, 123);
  EXPECT_EQ(site.portModemConfigs[2].port, 2);
  EXPECT_EQ(site.tmrPortConfigs[1].port, kSideRecordUnused);
  EXPECT_EQ(site.ethernetConfigs[3].port, 3);
  EXPECT_TRUE(site.IsModified());
}

TEST_F(ConfigCommand, TableCommandsCopyBackWholeOnOkOnly) {
  commstest::LogCapture log;
  auto netEdit = [](NetworkLinks& links) { links[255].targetRtu = 9; };
  // The comma operator runs the edit first and then returns the value after it, so the Cancel run
  // really does change its working copy before it is dropped.
  EXPECT_FALSE(RunNetList(site, [&](NetworkLinks& links) { return netEdit(links), false; }));
  EXPECT_EQ(site.networkLinks[255].targetRtu, 0);
  EXPECT_TRUE(RunNetList(site, [&](NetworkLinks& links) { return netEdit(links), true; }));
  EXPECT_EQ(site.networkLinks[255].targetRtu, 9);
  EXPECT_TRUE(log.Contains("INFO", "Configure net list."));

  EXPECT_TRUE(RunInactMonList(site, [](InactivityMonitors& monitors) {
    monitors[3] = InactivityMonitorEntry{4, 30, 1};
    return true;
  }));
  EXPECT_EQ(site.inactivityMonitors[3].time, 30u);
  EXPECT_TRUE(log.Contains("INFO", "Configure monitor list."));

  EXPECT_TRUE(RunTmrDirectory(site, [](TmrDirectoryWork& work) {
    EXPECT_EQ(work.siteAddress, 12);
    work.entries[29].rtu = 5;
    return true;
  }));
  EXPECT_EQ(site.tmrDirectory[29].rtu, 5);

  EXPECT_TRUE(RunPhoneDirectory(site, [&](PhoneDirectoryWork& work) {
    EXPECT_EQ(work.entries, site.phoneDirectory);
    EXPECT_EQ(work.siteAddress, 12);
    return true;
  }));

  // The commands above have already marked the site as modified; without this reset the last check
  // would pass even if the memory command did not mark it.
  site.modified = 0;
  EXPECT_TRUE(RunMemoryConfig(site, [](MemoryConfig& memory) {
    memory.logicSize = 64;
    return true;
  }));
  EXPECT_EQ(site.memoryConfig.logicSize, 64);
  EXPECT_TRUE(site.IsModified());
}

TEST_F(ConfigCommand, PagerCommandMarksTheSiteOnlyOnOk) {
  // The pager callback gets the site document itself, not a working copy, so what OK decides in
  // this command is the modified mark.
  EXPECT_FALSE(RunPagerConfig(site, [](korvaneSiteDocument&) { return false; }));
  EXPECT_FALSE(site.IsModified());
  EXPECT_TRUE(RunPagerConfig(site, [](korvaneSiteDocument&) { return true; }));
  EXPECT_TRUE(site.IsModified());
}

}  // namespace
