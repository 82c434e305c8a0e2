/*
 * Checks the printed listing of a site: the text of its lines, their number, the table rows found
 * in them and the text file made from them. Most tests start from EmptySite or FullSite, list the
 * expected content lines, and let DoubleSpaced add the empty ones. Content line n, counted from 0,
 * thus has line index 2 * n + 1, and the index arithmetic in the tests rests on this. The expected
 * counts are 72 lines plus two for each used port, link, monitor or phone entry. The three header
 * lines of the printer form take the place of empty lines at the end.
 */
#include "siteview/SitePrintout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

namespace {

using namespace Korvane32;

const std::string kDash = " " + std::string(96, '-');

// Every content line after an empty one, then empty lines up to `lineCount`.
std::vector<std::string> DoubleSpaced(const std::vector<std::string>& content, int lineCount) {
  std::vector<std::string> lines;
  for (const std::string& line : content) {
    lines.push_back("");
    lines.push_back(line);
  }
  // The listing ends in empty lines, so the content is filled up to the full count: the 18 lines
  // of an empty site give 36 lines, and 36 empty ones follow.
  lines.resize(lineCount);
  return lines;
}

std::vector<std::string> AllLines(const korvaneSiteDocument& site, bool printing = false) {
  std::vector<std::string> lines;
  // The count takes no printing flag, so the screen and printer forms are both read over the same
  // number of lines.
  for (int i = 0; i < GetPrintoutLineCount(site); ++i) lines.push_back(PrintoutLine(site, i, printing));
  return lines;
}

std::string AsFile(const std::vector<std::string>& lines) {
  std::string text;
  // Every line ends in CR LF, the last one and the empty ones included.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A new site with nothing in any table, not even the default port.
// The texts between a line's tabs, the empty ones left out.
std::vector<std::string> TextsBetweenTabs(const std::string& line) {
  std::vector<std::string> texts;
  std::string text;
  // The added tab makes the last text end like the others. Neighbouring tabs give no entry, so a
  // field that prints nothing is missing from the result and callers have to insert an empty text
  // for it.
  for (const char c : line + "\t") {
    if (c != '\t') text += c;
    else if (!text.empty()) texts.push_back(std::exchange(text, {}));
  }
  return texts;
}

korvaneSiteDocument EmptySite() {
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  // The new-site defaults put port 0 in use. Taking it out leaves a site without a port list,
  // while the other defaults still show, such as system ID AE and 5 retries.
  site.ports[0].portType = kPortUnused;
  CopyField(site.siteName, "EMPTY");
  return site;
}

const std::vector<std::string> kEmptySiteContent = {
    " SITE NAME\t\t: EMPTY",
    " DESCRIPTION\t\t: ",
    " ADDRESS\t\t: 0",
    " SYSTEM ID\t\t: AE",
    " COMMS PRIORITY\t\t: HIGH",
    " COMMS RETRIES\t\t: 5",
    " GLOBAL TIMEOUT\t\t: 0 msec",
    " QUIET BEFORE Tx\t\t: 0 msec",
    " I/O SCAN INTERVAL\t: 100 msec",
    " UPDATE REG BLOCKS\t: ALL",
    " UPDATE H/W BLOCKS\t: NONE",
    " STATUS REGISTER\t: NONE",
    " DNP3 BASE REGISTER\t: NONE",
    kDash,
    " I/O POWER SAVING CONTROL:",
    " INTERVAL\t\t: 0 sec",
    " WARMUP TIME\t\t: 0 sec",
    " SAMPLE TIME\t\t: 0 sec",
};

const char* const kPortHeader = " Port\tModule\tSlot\tType\t\tBaud\tProtocol\t\tAccess";
const char* const kDefaultPortLine = " 1 \tVK-x P1 \t0 \tRS232\t\t9600\tVela 2\t\tUnlimited";

// One of everything: three ports, two links, two monitors, two phone entries.
korvaneSiteDocument FullSite() {
  korvaneSiteDocument site;
  site.SetNewSiteDefaults();
  CopyField(site.siteName, "PUMPSTN1");
  CopyField(site.description, "North reservoir pump station");
  site.siteAddress = 12;
  site.commsPriority = 1;
  site.commsRetries = 3;
  site.commsTimeout = 2000;
  site.quietBeforeTx = 50;
  // A mask prints in hexadecimal, padded to four places, so 0x00FF gives "16#  FF". The values 0
  // and 0xFFFF print as NONE and ALL instead.
  site.updateRegBlocks = 0x00FF;
  site.updateHwBlocks = 0xFFFF;
  // Registers print less 4095, so 4096 appears as #R1.
  site.statusRegister = 4096;
  site.powerSaving[0] = 60;
  site.powerSaving[1] = 5;
  site.powerSaving[2] = 10;

  // Ports print one higher than their index: 2 and 15 become 3 and 16. The unused ports between
  // them leave no line.
  PortRecord& pstn = site.ports[2];
  pstn.moduleCode = 94;  // VK-x P2
  pstn.slot = 1;
  pstn.portType = 4;
  pstn.baudRate = 1200;
  pstn.protocol = 63;  // "Tandberg": eight characters
  pstn.securityLevel = 2;
  PortRecord& ethernet = site.ports[15];
  ethernet.moduleCode = 158;  // VK-x P3
  ethernet.slot = 12;
  ethernet.portType = 10;
  ethernet.baudRate = 115200;
  // The two protocol names lie on either side of a tab limit: eight characters are followed by two
  // tabs, nine by one.
  ethernet.protocol = 11;  // "Microtran": nine characters

  NetworkLinkEntry& direct = site.networkLinks[0];
  direct.targetRtu = 5;
  direct.systemId = 0xAE;
  direct.direct = 1;
  direct.portOrVia = 2;
  direct.retries = 3;
  direct.timeoutMs = 1500;
  // With the direct flag left at 0, portOrVia names an RTU and not a port, so 5 prints as
  // "Indirect: RTU 5".
  NetworkLinkEntry& indirect = site.networkLinks[7];
  indirect.targetRtu = 120;
  indirect.systemId = 5;
  indirect.portOrVia = 5;
  indirect.retries = 10;
  indirect.timeoutMs = 30000;
  const std::uint8_t ip[4] = {192, 168, 1, 10};
  std::memcpy(indirect.ipAddress, ip, 4);
  // One byte-sized setting holds both the tone row and the wake-up flag, which print in separate
  // columns as 250.3 Hz and Y.
  indirect.ctcss = kCtcssWakeUp | 39;

  site.inactivityMonitors[1] = {3, 15, 1};
  site.inactivityMonitors[3] = {4, 2, 7};  // unknown unit: no text

  site.phoneDirectory[0].rtu = 5;
  CopyField(site.phoneDirectory[0].primary, "0295551234");
  // An entry far down the table follows straight after entry 0 in the listing, so unused entries
  // do not end the phone list.
  site.phoneDirectory[200].rtu = 250;
  CopyField(site.phoneDirectory[200].primary, "131300");
  CopyField(site.phoneDirectory[200].secondary, "0400111222");
  return site;
}

// These are 39 content lines: 18 fixed ones, three heading lines for each of four sections and
// nine entries. They fill 78 of the 90 lines.
const std::vector<std::string> kFullSiteContent = {
    " SITE NAME\t\t: PUMPSTN1",
    " DESCRIPTION\t\t: North reservoir pump station",
    " ADDRESS\t\t: 12",
    " SYSTEM ID\t\t: AE",
    " COMMS PRIORITY\t\t: MEDIUM",
    " COMMS RETRIES\t\t: 3",
    " GLOBAL TIMEOUT\t\t: 2000 msec",
    " QUIET BEFORE Tx\t\t: 50 msec",
    " I/O SCAN INTERVAL\t: 100 msec",
    " UPDATE REG BLOCKS\t: 16#  FF",
    " UPDATE H/W BLOCKS\t: ALL",
    " STATUS REGISTER\t: #R1",
    " DNP3 BASE REGISTER\t: NONE",
    kDash,
    " I/O POWER SAVING CONTROL:",
    " INTERVAL\t\t: 60 sec",
    " WARMUP TIME\t\t: 5 sec",
    " SAMPLE TIME\t\t: 10 sec",
    kDash,
    " PORT LIST:",
    kPortHeader,
    kDefaultPortLine,
    " 3 \tVK-x P2 \t1 \tPSTN\t\t1200\tTandberg\t\tLevel 2",
    " 16\tVK-x P3 \t12\tETHERNET\t115200\tMicrotran\tUnlimited",
    kDash,
    " NETWORK LIST:",
    " RTU\tSys ID\tNetwork Route\tRetries\tTimeout\tIP Addr\t\tCTCSS freq\tWakeUp?",
    " 5 \tAE\tDirect via Port 2 \t3 \t1500  \t0.0.0.0\t\tNot Used\t\tN",
    " 120\t5 \tIndirect: RTU 5 \t10\t30000 \t192.168.1.10\t250.3 Hz\t\tY",
    kDash,
    " INACTIVITY MONITOR LIST:",
    " Target Port\tInactivity Time\tUnits",
    " 3 \t\t15    \t\tMinutes",
    " 4 \t\t2     \t\t",
    kDash,
    " PHONE DIRECTORY:",
    " Target RTU\tPrimary Phone #\t\tSecondary Phone #",
    "  5\t\t0295551234                    \t                              ",
    " 250\t\t131300                        \t0400111222                    ",
};

TEST(SitePrintout, SiteWithNothingUsedHasFixedLinesThenEmptyOnes) {
  const korvaneSiteDocument site = EmptySite();
  ASSERT_EQ(GetPrintoutLineCount(site), 72);
  EXPECT_EQ(AllLines(site), DoubleSpaced(kEmptySiteContent, 72));
}

TEST(SitePrintout, NewSiteListsItsDefaultPort) {
  korvaneSiteDocument site = EmptySite();
  // Calling the defaults again brings port 0 back into use. The name is written after that call,
  // so the expected first line does not depend on the name the defaults leave.
  site.SetNewSiteDefaults();
  CopyField(site.siteName, "EMPTY");
  std::vector<std::string> content = kEmptySiteContent;
  content.insert(content.end(), {kDash, " PORT LIST:", kPortHeader, kDefaultPortLine});
  // Only the port itself raises the count, from 72 to 74. The dash, title and captions use lines
  // that were empty before.
  ASSERT_EQ(GetPrintoutLineCount(site), 74);
  EXPECT_EQ(AllLines(site), DoubleSpaced(content, 74));
}

TEST(SitePrintout, TwoUsedPortsTakeContentLines18To22) {
  korvaneSiteDocument site = EmptySite();
  // Module code 0 prints as NONE and level 5 as "Level 5", while level 0 in the next record prints
  // as Unlimited.
  site.ports[4] = PortRecord{0, 3, 1, 19200, 0, 0, 38, {1}, 5};
  site.ports[9] = PortRecord{222, 7, 12, 4800, 0, 0, 58, {}, 0};
  std::vector<std::string> content = kEmptySiteContent;
  content.insert(content.end(), {kDash, " PORT LIST:", kPortHeader,
                                 " 5 \tNONE    \t3 \tRS485\t\t19200\tDNP-3 SCADA\tLevel 5",
                                 " 10\tVK-x P4 \t7 \tRS232_RADIO\t4800\tDatran DT300\tUnlimited"});
  ASSERT_EQ(GetPrintoutLineCount(site), 76);
  EXPECT_EQ(AllLines(site), DoubleSpaced(content, 76));
}

// The port list as a table for a window's own columns: the captions and each
// used port's fields are the texts its lines hold between their tabs, a
// type without a text included, in the screen's and the printer's lines.
TEST(SitePrintout, PortTableHoldsTheTextsBetweenTheLinesTabsRowByRow) {
  korvaneSiteDocument site = EmptySite();
  // With no used port the table is empty and lacks even its captions, and no line belongs to it.
  EXPECT_TRUE(PrintoutTableRows(site, PrintoutTable::kPorts).empty());
  for (int i = 0; i < GetPrintoutLineCount(site); ++i) EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kPorts, i, false), -1) << i;

  site.ports[4] = PortRecord{0, 3, 1, 19200, 0, 0, 38, {1}, 5};
  site.ports[9] = PortRecord{222, 7, 12, 4800, 0, 0, 58, {}, 0};
  site.ports[11] = PortRecord{30, 2, 7, 1200, 0, 0, 0, {}, 1};  // a type that prints no text
  const std::vector<std::vector<std::string>> table = PrintoutTableRows(site, PrintoutTable::kPorts);
  EXPECT_EQ(table, (std::vector<std::vector<std::string>>{
                       {" Port", "Module", "Slot", "Type", "Baud", "Protocol", "Access"},
                       {" 5 ", "NONE    ", "3 ", "RS485", "19200", "DNP-3 SCADA", "Level 5"},
                       {" 10", "VK-x P4 ", "7 ", "RS232_RADIO", "4800", "Datran DT300", "Unlimited"},
                       {" 12", "VK-x P1 ", "2 ", "", "1200", "Vela 2", "Level 1"},
                   }));
  for (const bool printing : {false, true}) {
    const int header = 20 + (printing ? 3 : 0);  // content line of the captions
    EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kPorts, 2 * (header - 1) + 1, printing), -1) << "the title";
    for (int row = 0; row < 4; ++row) {
      const int index = 2 * (header + row) + 1;
      EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kPorts, index, printing), row);
      EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kPorts, index - 1, printing), -1) << "the empty line before";
      std::vector<std::string> between = TextsBetweenTabs(PrintoutLine(site, index, printing));
      // The type of port 12 prints nothing and is lost when the line is split at its tabs, but the
      // table keeps an empty fourth column for it.
      if (row == 3) between.insert(between.begin() + 3, "");
      EXPECT_EQ(between, table[static_cast<std::size_t>(row)]) << row;
    }
    EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kPorts, 2 * (header + 4) + 1, printing), -1) << "the next section's dash";
  }
}

// The network list as a table, below the port list or in its place.
TEST(SitePrintout, NetworkTableHoldsTheTextsBetweenTheLinesTabsRowByRow) {
  korvaneSiteDocument site = EmptySite();
  EXPECT_TRUE(PrintoutTableRows(site, PrintoutTable::kNetwork).empty());
  site.networkLinks[0] = NetworkLinkEntry{5, 1, 2, 3, 1500, 0xAE, 0, {0, 0, 0, 0}};
  // Tone 0xC8 has no name, so its column is empty, yet the wake-up flag beside it still prints Y.
  site.networkLinks[7] = NetworkLinkEntry{120, 0, 45, 10, 60000, 0x1F, 0xC8 + kCtcssWakeUp, {192, 168, 100, 200}};
  const std::vector<std::vector<std::string>> table = PrintoutTableRows(site, PrintoutTable::kNetwork);
  EXPECT_EQ(table, (std::vector<std::vector<std::string>>{
                       {" RTU", "Sys ID", "Network Route", "Retries", "Timeout", "IP Addr", "CTCSS freq", "WakeUp?"},
                       {" 5 ", "AE", "Direct via Port 2 ", "3 ", "1500  ", "0.0.0.0", "Not Used", "N"},
                       {" 120", "1F", "Indirect: RTU 45", "10", "60000 ", "192.168.100.200", "", "Y"},
                   }));
  // The case without ports has to come first, because the ports added for the second pass stay in
  // the site.
  for (const int ports : {0, 2}) {
    if (ports > 0) {
      site.ports[1] = PortRecord{30, 0, 0, 9600, 0, 0, 0, {}, 0};
      site.ports[3] = PortRecord{30, 0, 0, 9600, 0, 0, 0, {}, 0};
    }
    for (const bool printing : {false, true}) {
      // The captions' content line: below the port list's dash, title, captions and ports.
      const int header = 20 + (ports > 0 ? 3 + ports : 0) + (printing ? 3 : 0);
      EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kNetwork, 2 * (header - 1) + 1, printing), -1) << "the title";
      for (int row = 0; row < 3; ++row) {
        const int index = 2 * (header + row) + 1;
        EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kNetwork, index, printing), row) << ports << " " << printing;
        // A line belongs to one table at most, so a network row must not also count as a port row.
        EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kPorts, index, printing), -1);
        std::vector<std::string> between = TextsBetweenTabs(PrintoutLine(site, index, printing));
        // The unnamed tone is the seventh column, lost in the split in the same way as an empty
        // port type.
        if (row == 2) between.insert(between.begin() + 6, "");
        EXPECT_EQ(between, table[static_cast<std::size_t>(row)]) << row;
      }
      EXPECT_EQ(PrintoutTableRow(site, PrintoutTable::kNetwork, 2 * (header + 3) + 1, printing), -1);
    }
  }
}

TEST(SitePrintout, EverySectionInOrderWithSixEmptyContentLinesAtTheEnd) {
  const korvaneSiteDocument site = FullSite();
  // Three ports, two links, two monitors and two phone entries make nine, and 72 + 2 * 9 is 90.
  ASSERT_EQ(GetPrintoutLineCount(site), 90);
  EXPECT_EQ(AllLines(site), DoubleSpaced(kFullSiteContent, 90));
  // The last valid index is 89. An index past the end or below 0 gives an empty text.
  EXPECT_EQ(PrintoutLine(site, 90, false), "");
  EXPECT_EQ(PrintoutLine(site, -1, false), "");
}

TEST(SitePrintout, PrintingPutsThreeHeaderLinesFirstAndKeepsTheCount) {
  const korvaneSiteDocument site = FullSite();
  std::vector<std::string> content = {" TARNELL VELA II", " SITE CONFIGURATION PRINTOUT", kDash};
  // With the headers there are 42 content lines in 45 places, so three of the six empty ones
  // remain.
  content.insert(content.end(), kFullSiteContent.begin(), kFullSiteContent.end());
  EXPECT_EQ(AllLines(site, true), DoubleSpaced(content, 90));

  // With nothing used the last three fixed-line slots still hold the power saving lines.
  const korvaneSiteDocument empty = EmptySite();
  EXPECT_EQ(PrintoutLine(empty, 2 * 20 + 1, true), " SAMPLE TIME\t\t: 0 sec");
}

// One changed setting and the line it must produce. The content field is the zero-based content
// line in the screen form, and the name becomes part of the test's name.
struct FieldCase {
  const char* name;
  void (*change)(korvaneSiteDocument&);
  int content;
  const char* expected;
};

const FieldCase kFieldCases[] = {
    {"RegBlocksNone", [](korvaneSiteDocument& s) { s.updateRegBlocks = 0; }, 9,
     " UPDATE REG BLOCKS\t: NONE"},
    {"RegBlocksFourDigits", [](korvaneSiteDocument& s) { s.updateRegBlocks = 0x1A2B; }, 9,
     " UPDATE REG BLOCKS\t: 16#1A2B"},
    {"HwBlocksMask", [](korvaneSiteDocument& s) { s.updateHwBlocks = 0x0F; }, 10,
     " UPDATE H/W BLOCKS\t: 16#   F"},
    {"PriorityLow", [](korvaneSiteDocument& s) { s.commsPriority = 2; }, 4,
     " COMMS PRIORITY\t\t: LOW"},
    {"PriorityUnknownAddsNothing", [](korvaneSiteDocument& s) { s.commsPriority = 3; }, 4,
     " COMMS PRIORITY\t\t: "},
    {"Dnp3Register", [](korvaneSiteDocument& s) { s.dnp3BaseRegister = 4095 + 2048; }, 12,
     " DNP3 BASE REGISTER\t: #R2048"},
    {"SystemIdHex", [](korvaneSiteDocument& s) { s.systemId = 0x1F; }, 3, " SYSTEM ID\t\t: 1F"},
    {"UnknownPortTypeAddsNothing", [](korvaneSiteDocument& s) { s.ports[0].portType = 7; }, 21,
     " 1 \tVK-x P1 \t0 \t9600\tVela 2\t\tUnlimited"},
    {"CtcssPastTheTableHasNoName",
     [](korvaneSiteDocument& s) {
       s.networkLinks[3] = NetworkLinkEntry{9, 1, 1, 0, 0, 0xAE, 0xC8, {10, 0, 0, 1}};
     },
     25, " 9 \tAE\tDirect via Port 1 \t0 \t0     \t10.0.0.1\t\t\tN"},
};

// GoogleTest finds this overload through the namespace of FieldCase and shows the case name in
// messages instead of the raw bytes.
void PrintTo(const FieldCase& fieldCase, std::ostream* out) { *out << fieldCase.name; }

class PrintoutFields : public testing::TestWithParam<FieldCase> {};

TEST_P(PrintoutFields, FormatsTheField) {
  korvaneSiteDocument site = EmptySite();
  // This brings back the default port that EmptySite removed. One case changes that port, and
  // another counts on its line being there.
  site.SetNewSiteDefaults();
  GetParam().change(site);
  EXPECT_EQ(PrintoutLine(site, 2 * GetParam().content + 1, false), GetParam().expected);
}

// GoogleTest requires these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(SitePrintout, PrintoutFields, testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SitePrintout, GetPrintoutLineRefusesABufferTooSmall) {
  const korvaneSiteDocument site = FullSite();
  const std::string line = " SITE NAME\t\t: PUMPSTN1";
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  // The size must include the terminating zero. A size equal to the text length is refused and
  // leaves the buffer as it was, and one more byte is enough.
  EXPECT_FALSE(GetPrintoutLine(site, buffer, static_cast<unsigned>(line.size()), 1, false));
  EXPECT_EQ(buffer[0], 'x');
  ASSERT_TRUE(GetPrintoutLine(site, buffer, static_cast<unsigned>(line.size() + 1), 1, false));
  EXPECT_EQ(std::string(buffer), line);
  // One byte is enough for an empty text, as it holds only the terminator.
  ASSERT_TRUE(GetPrintoutLine(site, buffer, 1, 500, false));  // past the end: empty
  EXPECT_EQ(buffer[0], '\0');
}

TEST(SitePrintout, PrintToTextFileWritesBesideTheSiteFileAndSaysWhere) {
  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  // The scope object is declared after the prompter it refers to, so it is destroyed first.
  platform::ScopedPrompter scoped(prompter);
  korvaneSiteDocument site = FullSite();
  site.SetDocPath(folder / "pump.sdb");

  PrintSiteToTextFile(site);

  const std::string expectedPath = (folder / "pump.TXT").string();
  EXPECT_EQ(testsupport::ReadFileBytes(expectedPath), AsFile(DoubleSpaced(kFullSiteContent, 90)));
  const auto questions = prompter.Questions();
  // The count is asserted before the first question is read, since an empty list has no element 0.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "SDB printed to file\n" + expectedPath);
  EXPECT_EQ(questions[0].caption, "Print to Text File");
  EXPECT_EQ(questions[0].icon, platform::Icon::Information);
  EXPECT_EQ(questions[0].buttons, platform::Buttons::Ok);
}

TEST(SitePrintout, PrintToTextFileThatCannotBeWrittenSaysNothing) {
  testsupport::TempFolder folder;
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped(prompter);
  korvaneSiteDocument site = FullSite();
  // The folder does not exist, so the file cannot be opened. The call must neither create the
  // folder nor report a file.
  site.SetDocPath(folder / "missing" / "pump.sdb");

  PrintSiteToTextFile(site);

  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  EXPECT_TRUE(prompter.Questions().empty());
}

}  // namespace
