/*
 * Exercises the reading and writing of site files from both ends. Most tests hand INI text to
 * Load, which fills a default site in memory and collects the messages shown. The others go
 * through Open and the save methods on real files in a temporary folder. Written text is compared
 * byte for byte, usually by formatting, reading back and formatting again. Tests about numbers
 * that do not fit, or about suppressed messages, also count entries in the program's log, which is
 * shared by all tests in the process, so they compare against counts that depend on what was
 * logged before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "FullSite.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "config/tables/PortTables.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteProject.h"
#include "shell/ProgramLogger.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScriptedPrompter;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// A system section with a known RTU type, so that the text a test appends is the only possible
// source of messages. It ends in a blank line that does not close the section: a test may go
// straight on with another system key, as LargestNumbersThatFitAreKept does with STATUS_REGISTER.
constexpr const char* kHeader =
    "[SYSTEM PARAMETERS]\r\nNAME = T\r\nRTU_TYPE = VK-31\r\n\r\n";

// Reads `text` into a fresh site (defaults first, as opening does) and keeps
// every message shown.
struct Loaded {
  korvaneSiteDocument doc;
  // Texts only, in the order shown; Load has already checked the caption and the box type of each.
  std::vector<std::string> messages;
};

// Calls the INI reader directly and so bypasses the choice of format that Open makes from the
// file's content. That is why text with junk ahead of its first section can be tested here. The
// text travels with its length, so NUL characters inside it reach the reader too.
std::unique_ptr<Loaded> Load(const std::string& text) {
  auto loaded = std::make_unique<Loaded>();
  ScriptedPrompter prompter;
  // Declared after the prompter it refers to, so it is destroyed first and the prompter outlives
  // its use.
  platform::ScopedPrompter scope(prompter);
  // The defaults have to be in place before reading, because keys that are absent or rejected
  // leave their fields untouched. Many checks below rely on this, such as commsRetries staying 5.
  loaded->doc.SetNewSiteDefaults();
  loaded->doc.LoadSite_IniFormat(std::string_view(text));
  for (const auto& question : prompter.Questions()) {
    EXPECT_EQ(question.caption, "Open Configuration File");
    EXPECT_EQ(question.type, platform::MB_OK | platform::MB_ICONSTOP | platform::MB_TASKMODAL);
    loaded->messages.push_back(question.text);
  }
  return loaded;
}

// Compares raw bytes, so line ends and number padding count as well as the values. The golden
// folder is a string literal supplied as a macro and joined to the file name at compile time. The
// site name comes from the file name without its extension.
TEST(SiteFile, NewSiteIsByteExactToTheGoldenFile) {
  TempFolder folder;
  korvaneSiteDocument doc;
  doc.Open(folder / "PUMP.SDB");  // no file yet: a new site named after it
  EXPECT_STREQ(doc.siteName, "PUMP");
  ASSERT_EQ(doc.SaveSite_INIFormat(), 0);
  EXPECT_EQ(ReadFileBytes(folder / "PUMP.SDB"), ReadFileBytes(K32_SITE_GOLDEN "/NewSite.sdb"));
}

TEST(SiteFile, NewSiteReadsBackWithItsTypeOther) {
  TempFolder folder;
  korvaneSiteDocument doc;
  doc.Open(folder / "PUMP.SDB");
  ASSERT_EQ(doc.rtuType, kRtuTypeOther);
  ASSERT_EQ(doc.SaveAs(folder / "PUMP.SDB"), 0);

  // Installed only now, so what it records belongs to the second Open alone. An empty list shows
  // that the type name written for a new site is one the reader knows.
  ScriptedPrompter prompter;
  platform::ScopedPrompter scope(prompter);
  korvaneSiteDocument copy;
  copy.Open(folder / "PUMP.SDB");
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(copy.rtuType, kRtuTypeOther);
  // Comparing the formatted text covers every field that reaches the file without listing them
  // here.
  EXPECT_EQ(copy.FormatSite_INIFormat(), doc.FormatSite_INIFormat());
}

// The address is clamped, unlike most other numbers, which keep their old value when they do not
// fit. So 250 becomes 249, -5 becomes 0, and 99999999999, too large for 32 bits, still ends at 249
// instead of leaving the default. None of this shows a message.
TEST(SiteFileReader, AddressIsBroughtIntoZeroTo249WithItsSign) {
  const std::pair<const char*, int> cases[] = {
      {"ADDRESS = -5", 0}, {"ADDRESS = -0005", 0}, {"ADDRESS = 007", 7},
      {"ADDRESS = 249", 249}, {"ADDRESS = 250", 249}, {"ADDRESS = 99999999999", 249},
  };
  for (const auto& [line, address] : cases) {
    auto loaded = Load(std::string("[SYSTEM PARAMETERS]\r\n") + line + "\r\n");
    EXPECT_EQ(loaded->doc.siteAddress, address) << line;
    EXPECT_TRUE(loaded->messages.empty()) << line;
  }
}

// A site file that is a FIFO (no writer: opening it for reading would wait
// for ever) or a file far beyond any real site is refused before it is
// read: the site keeps its defaults and the user is told why.
TEST(SiteFile, FileThatIsNoRegularFileOrTooLargeIsRefusedWithAMessage) {
  TempFolder folder;
  const std::filesystem::path fifo = folder / "FIFO.SDB";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path huge = folder / "HUGE.SDB";
  // Starts as a valid site with address 12. If the size check came after the reading, siteAddress
  // would be 12 and not the default 0 checked below.
  WriteFileBytes(huge, "[SYSTEM PARAMETERS]\r\nADDRESS = 12\r\n");
  // The wide type is needed because 4 << 30 is 4294967296, beyond a 32-bit int. Its low 32 bits
  // are all zero, so a size cut to 32 bits would look like an empty file and pass the limit.
  std::filesystem::resize_file(huge, std::uintmax_t{4} << 30);  // sparse: costs no disk
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {fifo, "It is not a regular file."},
      {huge, "It is larger than 16 MB, more than a file of this kind can hold."},
  };
  for (const auto& [path, reason] : cases) {
    ScriptedPrompter prompter;
    platform::ScopedPrompter scope(prompter);
    korvaneSiteDocument doc;
    doc.Open(path);
    EXPECT_EQ(doc.siteAddress, 0) << path;
    // Asserted, not expected, because the lines below index the first question.
    ASSERT_EQ(prompter.Questions().size(), 1u) << path;
    EXPECT_EQ(prompter.Questions()[0].text, "Cannot open " + path.string() + ".\n" + reason);
    EXPECT_EQ(prompter.Questions()[0].caption, "Open Configuration File");
    EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Stop);
  }
}

TEST(SiteFile, FullSiteWritesReadsAndWritesAgainByteIdentical) {
  korvaneSiteDocument doc;
  FillSite(doc, 1000);
  const std::string first = doc.FormatSite_INIFormat();
  auto loaded = Load(first);
  // The streamed part is evaluated only when the check fails, and then the list has a first
  // element. In a passing run front() is not called on the empty vector.
  EXPECT_TRUE(loaded->messages.empty()) << loaded->messages.front();
  EXPECT_EQ(loaded->doc.FormatSite_INIFormat(), first);
  EXPECT_EQ(loaded->doc.ioModuleCount, kIoModuleCapacity);
  EXPECT_EQ(loaded->doc.networkLinks[255].targetRtu, doc.networkLinks[255].targetRtu);
  EXPECT_STREQ(loaded->doc.pagerConfig.sequences[0][2].group, "");
  EXPECT_STREQ(loaded->doc.pagerConfig.sequences[4][0].group, "10,11,12");
  // One field holds both the size and a flag. The file carries them as two lines,
  // NETWORK_REGISTERS_SIZE = 48 and NETWORK_REGS_OPTIMIZE_SPEED = Y, which the reader has to join
  // again.
  EXPECT_EQ(loaded->doc.memoryConfig.networkSize, 48 | MemoryConfig::kFlagBit);
  // Equal text does not prove equal codes, since a code can be written under a name that reads
  // back as a different one, as module type 29 does in ModuleParameterTexts. The codes are
  // therefore compared directly.
  for (int i = 0; i < kPortCount; ++i) {
    const PortRecord& a = doc.ports[i];
    const PortRecord& b = loaded->doc.ports[i];
    EXPECT_EQ(a.moduleCode, b.moduleCode) << i;
    EXPECT_EQ(a.portType, b.portType) << i;
    EXPECT_EQ(a.protocol, b.protocol) << i;
    EXPECT_EQ(a.securityLevel, b.securityLevel) << i;
  }
  // The order of this array is the order required in the file. The Ethernet header is written with
  // a blank where the others have their opening bracket, and the reader accepts both forms. The
  // closing bracket in [PORT LIST] keeps it from matching the longer headers that begin with the
  // same words.
  const std::string sections[] = {"[SYSTEM PARAMETERS]", "[COMMS PARAMETERS]",
                                  "[POWERSAVING PARAMETERS]", "[MEMORY CONFIG]", "[PORT LIST]",
                                  "\r\n PORT LIST - ETHERNET CONFIG]", "[PORT LIST - PSTN CONFIG]",
                                  "[PORT LIST - TMR CONFIG]", "[NETWORK LIST]", "[I/O MODULES]",
                                  "[PHONE DIRECTORY]", "[TMR DIRECTORY]", "[INACTIVITY MONITORS]",
                                  "[PAGER CONFIG]", "[PAGER SEQUENCES]"};
  std::size_t at = 0;
  for (const std::string& section : sections) {
    // Each search starts where the previous section was found, so a section that exists but comes
    // too early counts as missing.
    const std::size_t found = first.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
}

TEST(SiteFile, WrittenLinesOfFilledSections) {
  korvaneSiteDocument doc;
  FillSite(doc, 2);
  const std::string text = doc.FormatSite_INIFormat();
  // Fragments that must occur somewhere in the text; their order in this array is not checked.
  // They pin the fixed formats: the address padded to three digits (042), the update blocks as 16#
  // with four hex digits, registers as #R numbers. Where a fragment starts or ends with a blank
  // line or the next header, it also fixes where a table begins or stops.
  const char* lines[] = {
      "NAME = RESERVR\r\nADDRESS = 042\r\nDESCRIPTION = Reservoir outlet, north bank\r\n"
      "RTU_TYPE = ZN-31\r\nIO_SCAN_INTERVAL = 250\r\nSYSTEM_ID = 5A\r\n"
      "STATUS_REGISTER = #R12\r\nDNP3_BASE_REGISTER = #R2048\r\n\r\n",
      "UPDATE_REG_BLOCKS = 16#00F0\r\nUPDATE_H/W_BLOCKS = 16#0A0B\r\n",
      "EVENTLOGS_IN_ZN31/32/33_EXP_MEM = Y\r\n",
      "NETWORK_REGISTERS_SIZE = 48\r\nNETWORK_REGS_OPTIMIZE_SPEED = Y\r\n",
      "SOURCE_FILES_IN_RTU = Y\r\n",
      "1\tVK-x P2\t1\tETHER\t2400\t10\t600\tDNP-3 Limited Relay\t1\r\n",
      "3\tVK-x P4\t0\tTMR\t9600\t30\t15\tUser-Defined 8E2\t3\r\n",
      "\r\n PORT LIST - ETHERNET CONFIG]\r\nPort\tIPAddress\tGatewayIPAddr\tSubnetMask\tIPType\r\n"
      "1\t192.168.10.21\t192.168.10.1\t255.255.255.0\tUDP\\IP\r\n",
      "12\t192.168.10.32\t192.168.10.1\t255.255.255.0\tTCP\\IP\r\n\r\n",
      "[PORT LIST - TMR CONFIG]\r\nPort\tInact\tHangup\r\n3\t90\t15\r\n\r\n",
      "1\tA0\tIndirect, via 1\t0\t1000\t10.0.2.200\t0\tY\r\n",
      "2\tA1\tDirect,  port 2\t1\t1001\t10.1.2.200\t1\tN\r\n\r\n[I/O MODULES]\r\n",
      "0\t0\tQD-40-x\tSOEMask=0D00,InvertMask=271A,Filter=4134,Channels=4E,5B,68,75,82,8F,9C,"
      "LogType=A9,Mapping=3,OnStatusReg=#R256,\r\n",
      "1\t1\tQA-31/34\tScanRate=1,\r\n",
      "PAGER_TYPE = GSM SMS\r\nPAGER_PASSWORD = tide-gate\r\nPAGER_DIRECT = 1\r\nPAGER_VIA = 12\r\n"
      "PAGER_PHONE = 0412555111\r\nPAGER_NUMBER_1 = \r\nPAGER_NUMBER_2 = 123451\r\n",
      "[PAGER SEQUENCES]\r\nGrp1\tWait1\tGrp2\tWait2\tGrp3\tWait3\r\n1,3,12\t1\t#R5\t2\t\t3\r\n",
  };
  for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(SiteFile, ModuleParameterTexts) {
  korvaneSiteDocument doc;
  doc.SetNewSiteDefaults();
  doc.rtuType = 0;
  doc.ioModuleCount = 4;
  // The first, second and fourth values are slot, type and scan priority, as the row 4, 1, QA-40
  // below shows. The byte 0x8C is 0x80 + 0x08 + 0x04, and the row sums up its eight equal copies
  // as one range and one LiveZero.
  doc.ioModules[0] = {4, 19, 0, 1, {0x8C, 0x8C, 0x8C, 0x8C, 0x8C, 0x8C, 0x8C, 0x8C}};
  doc.ioModules[1] = {5, 29, 0, 2, {0x80}};
  doc.ioModules[2] = {6, 95, 0, 0, {1, 2, 3}};
  doc.ioModules[3] = {7, 4, 0, 0, {}};
  const std::string text = doc.FormatSite_INIFormat();
  EXPECT_NE(text.find("4\t1\tQA-40\tRange=2.5V,LiveZero\r\n"), std::string::npos);
  EXPECT_NE(text.find("5\t2\tVK-31/40/R\tFailSafe\r\n"), std::string::npos);
  EXPECT_NE(text.find("6\t0\tFY-4x/5x\t1\t2\t3\t0\t"), std::string::npos);
  EXPECT_NE(text.find("7\t0\t???\t\r\n"), std::string::npos);

  auto loaded = Load(text);
  EXPECT_EQ(loaded->messages,
            std::vector<std::string>{"Unknown module found for Modules List in SDB file."});
  EXPECT_EQ(loaded->doc.ioModules[0].params[7], 0x8C);  // QA-40 bit 7 set, range 4, live zero
  EXPECT_EQ(loaded->doc.ioModules[1].moduleType, 30);   // type 29 reads back as 30
  EXPECT_EQ(loaded->doc.ioModules[1].params[0], 0x80);
  EXPECT_EQ(loaded->doc.ioModules[2].params[2], 3);
  EXPECT_EQ(loaded->doc.ioModules[3].moduleType, 0);
  EXPECT_EQ(loaded->doc.ioModuleCount, 4);
}

// One input for EdgeCases. The messages must match completely and in order, so an empty list means
// the odd input is accepted silently.
struct ReaderCase {
  const char* name;
  std::string file;
  std::vector<std::string> messages;
  std::function<void(const korvaneSiteDocument&)> check;
};

// Puts the given rows under a port list header and its line of column titles, which the reader
// passes over without a message. The caller supplies each row's line end, and may add further
// sections after the rows.
std::string PortList(const std::string& rows) {
  return std::string(kHeader) +
         "[PORT LIST]\r\nPort\tModule\tSlot\tType\tBaud\tPreTx\tPostTx\tProtocol\tAccess\r\n" + rows;
}

// A table of inputs that are irregular but must still load in a defined way. Each case names the
// behaviour it fixes, and its check looks only at the fields that the irregular part touches.
TEST(SiteFileReader, EdgeCases) {
  const std::vector<ReaderCase> cases = {
      {"older protocol names", PortList("0\tVK-x P1\t0\tRS232\t9600\t0\t0\tDNP-3 Master\t0\r\n"
                                         "1\tVK-x P2\t0\tRS232\t9600\t0\t0\tMbus master, V2\t0\r\n"
                                         "2\tVK-x P3\t0\tRS232\t9600\t0\t0\tMbus mstr&parity\t0\r\n"),
       {},
       [](const korvaneSiteDocument& d) {
         // The old names are mapped while reading to a protocol code plus options, and
         // PortProtocolName turns that pair into today's name. The suffixes V2 and &parity must
         // survive the mapping.
         EXPECT_STREQ(PortProtocolName(d.ports[0].protocol, d.ports[0].protocolOptions), "DNP-3 SCADA");
         EXPECT_STREQ(PortProtocolName(d.ports[1].protocol, d.ports[1].protocolOptions), "Mbus SCADA, V2");
         EXPECT_STREQ(PortProtocolName(d.ports[2].protocol, d.ports[2].protocolOptions), "Mbus SCADA&parity");
       }},
      {"ports counted from 1 until a row 0", PortList("1\tVK-x P1\t0\tRS485\t9600\t0\t0\tVela 2\t0\r\n"
                                                     "0\tVK-x P2\t0\tPSTN\t9600\t0\t0\tVela 2\t0\r\n"
                                                     "2\tVK-x P3\t0\tPLINE\t9600\t0\t0\tVela 2\t0\r\n"
                                                     "17\tVK-x P3\t0\tPLINE\t9600\t0\t0\tVela 2\t0\r\n"),
       {},
       [](const korvaneSiteDocument& d) {
         // Until a row 0 appears, numbers are taken as counted from 1, so row 1 lands at index 0.
         // Row 0 then overwrites it and switches the counting, after which row 2 goes to index 2.
         // The unused ports[1] proves that row 2 was not shifted. Row 17 causes no message.
         EXPECT_EQ(d.ports[0].portType, kPortTypePstn);  // row 1 went to index 0, then row 0 too
         EXPECT_EQ(d.ports[2].portType, kPortTypePline);
         EXPECT_EQ(d.ports[1].portType, kPortUnused);
       }},
      {"older file counted from 1", PortList("1\tVK-x P1\t0\tRS485\t9600\t0\t0\tVela 2\t0\r\n"
                                            "2\tVK-x P2\t0\tPSTN\t9600\t0\t0\tVela 2\t0\r\n"),
       {},
       [](const korvaneSiteDocument& d) {
         // No row 0 occurs, so both rows move down by one: 1 to index 0 and 2 to index 1.
         EXPECT_EQ(d.ports[0].portType, kPortTypeRs485);
         EXPECT_EQ(d.ports[1].portType, kPortTypePstn);
       }},
      {"unknown port names and types", PortList("0\tNONE   \t0\tNONE\t9600\t0\t0\tBogus\t0\r\n"
                                               "5\tVK-x P2\t0\tETHER\t9600\t2\t601\tVela 2\t0\r\n"),
       {"Unknown module name found for port 1 in SDB file.",
        "Unknown port type found for port 1 in SDB file.",
        "Unknown protocol found for port 1 in SDB file."},
       [](const korvaneSiteDocument& d) {
         // The messages count ports from 1, so index 0 is reported as port 1. Each unknown name
         // sets its own field to 0 or unused, and the reading goes on with the next row.
         EXPECT_EQ(d.ports[0].moduleCode, 0);
         EXPECT_EQ(d.ports[0].portType, kPortUnused);
         EXPECT_EQ(d.ports[0].protocol, 0);
         EXPECT_EQ(d.ports[0].protocolOptions[0], 0);
         EXPECT_EQ(d.ports[5].postTxMs, 601u);  // kept as it is, never cut to the range
       }},
      {"short port row ends the list",
       PortList("0\tVK-x P1\t3\tRS485\r\n1\tVK-x P2\t0\tPSTN\t9600\t0\t0\tVela 2\t0\r\n"
                " PORT LIST - ETHERNET CONFIG]\r\n"),
       {},
       [](const korvaneSiteDocument& d) {
         // The first row stops after its type. What it held is kept, but the list ends there, so
         // the complete row for port 1 is not read.
         EXPECT_EQ(d.ports[0].slot, 3);
         EXPECT_EQ(d.ports[0].portType, kPortTypeRs485);
         EXPECT_EQ(d.ports[1].portType, kPortUnused);
       }},
      {"ethernet settings inside the port list, either first character",
       PortList("0\tVK-x P1\t0\tETHER\t9600\t0\t0\tVela 2\t0\r\n"
                "1\tVK-x P2\t0\tRS232\t9600\t0\t0\tVela 2\t0\r\n\r\n"
                "[PORT LIST - ETHERNET CONFIG]\r\nPort\tIPAddress\r\n"
                "0\t10.0.0.5\t10.0.0.1\t255.0.0.0\tUDP\\IP\r\n1\t1.2.3.4\t0\t0\tTCP\\IP\r\n"),
       {},
       [](const korvaneSiteDocument& d) {
         // Side records sit at the index of their port. A record is kept only if that port has the
         // matching type, so the row for port 1, an RS232 port, leaves its entry unused.
         EXPECT_EQ(d.ethernetConfigs[0].port, 0);
         EXPECT_STREQ(d.ethernetConfigs[0].ipAddress, "10.0.0.5");
         EXPECT_EQ(d.ethernetConfigs[0].ipType, kIpTypeUdp);
         EXPECT_EQ(d.ethernetConfigs[1].port, kSideRecordUnused);  // port 1 is no Ethernet port
       }},
      {"ethernet header outside the port list is unknown",
       std::string(kHeader) + "[PORT LIST - ETHERNET CONFIG]\r\n0\t1.2.3.4\t0\t0\tUDP\\IP\r\n",
       {"Unknown header found in SDB file."},
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.ethernetConfigs[0].port, kSideRecordUnused); }},
      {"modem and TMR records only for ports that own them",
       PortList("0\tVK-x P1\t0\tPSTN\t9600\t0\t0\tVela 2\t0\r\n1\tVK-x P2\t0\tTMR\t9600\t0\t0\tVela 2\t0\r\n") +
           "\r\n[PORT LIST - PSTN CONFIG]\r\n0\t3\t60\r\n1\t1\t2\t3\t4\tATZ\r\n"
           "[PORT LIST - TMR CONFIG]\r\n0\t5\t6\r\n1\t7\t8\r\n",
       {},
       [](const korvaneSiteDocument& d) {
         // Both sections offer a row for both ports, and each port accepts only the one for its
         // own type: port 0 is PSTN, port 1 is TMR. The other two rows are dropped without a
         // message.
         EXPECT_EQ(d.portModemConfigs[0].port, 0);
         EXPECT_EQ(d.portModemConfigs[0].value2, 60u);  // short row keeps what it has
         EXPECT_EQ(d.portModemConfigs[1].port, kSideRecordUnused);
         EXPECT_EQ(d.tmrPortConfigs[0].port, kSideRecordUnused);
         EXPECT_EQ(d.tmrPortConfigs[1].port, 1);
         EXPECT_EQ(d.tmrPortConfigs[1].hangUp, 8);
       }},
      {"memory keys and flags",
       std::string(kHeader) +
           "[MEMORY CONFIG]\r\nNETWORK_REGS_OPTIMIZE_SPEED = Y\r\nNETWORK_REGISTERS_SIZE = 40\r\n"
           "SOURCE_FILES_IN_RTU = Y\r\nPICTURES_IN_ZN31/32/33_EXP_MEM = Y\r\nEVENTLOG_SIZE = 9\r\n",
       {},
       [](const korvaneSiteDocument& d) {
         // The size line assigns the whole field and thereby clears a flag set earlier. Hence 40
         // and not 40 with the flag bit, and hence the writer must put the size line ahead of the
         // flag line.
         EXPECT_EQ(d.memoryConfig.networkSize, 40);  // the flag before the size is lost
         EXPECT_EQ(d.memoryConfig.sourceSize, 1);
         EXPECT_EQ(d.memoryConfig.imageStart, 8192 | MemoryConfig::kFlagBit);
         EXPECT_EQ(d.memoryConfig.eventLogSize, 9);
       }},
      {"system parameter quirks",
       "junk before the first section\r\n[SYSTEM PARAMETERS]\nNAME = ABCDEFGHIJK\nADDRESS = 300\n"
       "DESCRIPTION = d\nRTU_TYPE = pico-34\nSYSTEM_ID = 1ff\nSTATUS_REGISTER = \n"
       "DNP3_BASE_REGISTER = #R0\nIO_SCAN_INTERVAL = -50\n"
       "[COMMS PARAMETERS]\nUPDATE_REG_BLOCKS = FF\nUPDATE_H/W_BLOCKS = 16#12\nCOMMS_RETRIES = 9\n",
       {},
       [](const korvaneSiteDocument& d) {
         // This input ends its lines with a bare line feed and has text ahead of the first
         // section; neither causes a message. The name is cut to eight characters.
         EXPECT_STREQ(d.siteName, "ABCDEFGH");
         EXPECT_EQ(d.siteAddress, 249);
         EXPECT_EQ(d.rtuType, 8);
         EXPECT_EQ(d.systemId, 0xAE);  // 1FF does not fit a byte: the default stays
         EXPECT_EQ(d.statusRegister, 0);
         // A register #Rn is stored as n + 4095, so #R0 gives 4095. An empty value, as for
         // STATUS_REGISTER above, is stored as 0, which keeps no register apart from register 0.
         EXPECT_EQ(d.dnp3BaseRegister, 4095);
         EXPECT_EQ(d.ioScanInterval, 50u);  // no minus sign is read
         EXPECT_EQ(d.updateRegBlocks, 0xFFFF);  // no "16#": unchanged
         EXPECT_EQ(d.updateHwBlocks, 0x12);
         EXPECT_EQ(d.commsRetries, 9);
       }},
      {"older IP keys stay only on an Ethernet port 1",
       "[SYSTEM PARAMETERS]\r\nRTU_TYPE = VK-40\r\nIP_ADDRESS = 10.1.1.9 x\r\n"
       "GATEWAY_IP_ADDRESS = 10.1.1.1\r\nSUBNET_MASK = 255.255.0.0\r\n",
       {},
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.ethernetConfigs[1].port, kSideRecordUnused); }},
      {"older IP keys on an Ethernet port 1",
       "[SYSTEM PARAMETERS]\r\nRTU_TYPE = VK-40\r\nIP_ADDRESS = 10.1.1.9 x\r\n"
       "GATEWAY_IP_ADDRESS = 10.1.1.1\r\nSUBNET_MASK = 255.255.0.0\r\n[PORT LIST]\r\n"
       "0\tVK-x P1\t0\tRS232\t9600\t0\t0\tVela 2\t0\r\n1\tVK-x P2\t0\tETHER\t9600\t0\t0\tVela 2\t0\r\n",
       {},
       [](const korvaneSiteDocument& d) {
         // The old keys stand in the system section, before the port list has told what port 1 is.
         // Their values go to port 1 and survive only because that port turns out to be Ethernet;
         // the case before this one has no port list and loses them. The address stops at the
         // blank, so the trailing x is dropped.
         EXPECT_EQ(d.ethernetConfigs[1].port, 1);
         EXPECT_STREQ(d.ethernetConfigs[1].ipAddress, "10.1.1.9");
         EXPECT_STREQ(d.ethernetConfigs[1].gateway, "10.1.1.1");
         EXPECT_STREQ(d.ethernetConfigs[1].subnetMask, "255.255.0.0");
       }},
      {"unknown header skips its lines",
       std::string(kHeader) + "[SOMETHING]\r\nCOMMS_RETRIES = 1\r\n[COMMS PARAMETERS]\r\nCOMMS_TIMEOUT = 7\r\n",
       {"Unknown header found in SDB file."},
       [](const korvaneSiteDocument& d) {
         // The retries line sits under the unknown header and is skipped, so the default 5 stays.
         // Reading resumes at the next known header.
         EXPECT_EQ(d.commsRetries, 5);
         EXPECT_EQ(d.commsTimeout, 7);
       }},
      {"unknown RTU and pager types",
       "[SYSTEM PARAMETERS]\r\nRTU_TYPE = VK-99\r\n[PAGER CONFIG]\r\nPAGER_TYPE = Carrier pigeon\r\n"
       "PAGER_PHONE = 04 12 555\r\nPAGER_NUMBER_3\t= 12 34\r\nPAGER_NUMBER_13 = 9\r\n"
       "PAGER_NUMBER_ = 1\r\nPAGER_VIA = 4\r\n",
       {"Unknown RTU type found in SDB file.", "Unknown pager type found in SDB file."},
       [](const korvaneSiteDocument& d) {
         // Both unknown types fall back to 0, each with its message. PAGER_NUMBER_3 goes to index
         // 2, a tab ahead of its equals sign is accepted, and PAGER_NUMBER_13 raises no message.
         EXPECT_EQ(d.rtuType, 0);
         EXPECT_EQ(d.pagerConfig.pagerType, 0);
         EXPECT_STREQ(d.pagerConfig.phone, "0412555");
         EXPECT_STREQ(d.pagerConfig.numbers[2], "1234");
         EXPECT_EQ(d.pagerConfig.via, 1);  // after the line without a number: section ended
       }},
      {"tables are bounded",
       std::string(kHeader) + "[NETWORK LIST]\r\n" + [] {
         // Builds more rows than each table takes. The sections follow each other, so the check of
         // a later table also shows that the surplus rows of an earlier one were passed over
         // without ending the load.
         std::string rows;
         for (int i = 0; i < 300; ++i) rows += std::to_string(i % 250 + 1) + "\tAE\tDirect,  port 1\t1\t1\t1.2.3.4\t0\tN\r\n";
         rows += "[I/O MODULES]\r\n";
         for (int i = 0; i < 70; ++i) rows += std::to_string(i) + "\t0\tQO-32\t\r\n";
         rows += "[INACTIVITY MONITORS]\r\n";
         for (int i = 0; i < 9; ++i) rows += "1\t2\t3\r\n";
         rows += "[TMR DIRECTORY]\r\n";
         for (int i = 0; i < 40; ++i) rows += "1\t2\t3\r\n";
         rows += "[PHONE DIRECTORY]\r\n";
         for (int i = 0; i < 300; ++i) rows += "1\t0 7\t08\r\n";
         return rows;
       }(),
       {},
       [](const korvaneSiteDocument& d) {
         // Row 255 carries 255 % 250 + 1 = 6. Had the surplus rows overwritten this entry, the
         // last one, row 299, would have left 50.
         EXPECT_EQ(d.networkLinks[255].targetRtu, 6);
         EXPECT_EQ(d.ioModuleCount, 64);
         EXPECT_EQ(d.ioModules[63].slot, 63);
         EXPECT_EQ(d.inactivityMonitors[3].units, 3);
         EXPECT_EQ(d.tmrDirectory[29].identity, 3);
         EXPECT_STREQ(d.phoneDirectory[255].primary, "07");
       }},
      {"phone numbers lose their blanks before they are cut to their field",
       std::string(kHeader) + "[PHONE DIRECTORY]\r\n3\t" + std::string(40, ' ') + "1 2\t" + "12345 67890 12345 67890 12345 67890\r\n",
       {},
       [](const korvaneSiteDocument& d) {
         EXPECT_EQ(d.phoneDirectory[0].rtu, 3);
         // Forty blanks come before the digits. Cutting the field first would keep blanks only and
         // lose the number.
         EXPECT_STREQ(d.phoneDirectory[0].primary, "12");
         // Thirty digits are given and 29 remain, the most this field holds ahead of its
         // terminator.
         EXPECT_STREQ(d.phoneDirectory[0].secondary, "12345678901234567890123456789");
       }},
      {"short rows end their sections",
       std::string(kHeader) + "[NETWORK LIST]\r\n5\tAE\tIndirect, via 9\r\n6\tAE\tDirect,  port 1\t1\t1\t1.2.3.4\t0\tN\r\n"
       "[I/O MODULES]\r\n3\t1\r\n4\t0\tQO-32\t\r\n",
       {},
       [](const korvaneSiteDocument& d) {
         // The two tables treat a short row differently. The link row ends after its route and
         // keeps what it read, while the module row, which ends before its type, is not counted at
         // all. In both the following complete row is lost, because the section has ended.
         EXPECT_EQ(d.networkLinks[0].targetRtu, 5);
         EXPECT_EQ(d.networkLinks[0].portOrVia, 9);
         EXPECT_EQ(d.networkLinks[0].direct, 0);
         EXPECT_EQ(d.networkLinks[1].targetRtu, 0);
         EXPECT_EQ(d.ioModuleCount, 0);
       }},
      {"lines longer than 254 characters go on as the next line",
       std::string(kHeader) + "[COMMS PARAMETERS]\r\n" + std::string(254, 'x') + "COMMS_RETRIES = 8\r\n",
       {},
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.commsRetries, 8); }},
  };
  for (const ReaderCase& c : cases) {
    // The checks run inside lambdas, whose failure lines would not say which case was being
    // loaded.
    SCOPED_TRACE(c.name);
    auto loaded = Load(c.file);
    EXPECT_EQ(loaded->messages, c.messages);
    c.check(loaded->doc);
  }
}

TEST(SiteFileReader, RowsWithSignsBlanksAndGapsAndALastLineWithoutItsEnd) {
  auto loaded = Load(std::string(kHeader) +
                     "[I/O MODULES]\r\n3\t 1\tFY-4x/5x\t7\t 0\t+9\tx\t5\r\n"
                     "[NETWORK LIST]\r\n7\t1f\tDirect, port 3\t +2\t-40\t 1. 2..9x\t 3\tY\r\n"
                     "8\tAE\tIndirect, via 4\t1\t1\t10.0.2");
  EXPECT_TRUE(loaded->messages.empty());
  const korvaneSiteDocument& d = loaded->doc;
  // Asserted so that the checks below look at a module that was really read.
  ASSERT_EQ(d.ioModuleCount, 1);
  EXPECT_EQ(d.ioModules[0].slot, 3);
  EXPECT_EQ(d.ioModules[0].scanPriority, 1);
  // The parameters end at the first field without a digit.
  EXPECT_EQ(d.ioModules[0].params[0], 7);
  EXPECT_EQ(d.ioModules[0].params[1], 0);
  EXPECT_EQ(d.ioModules[0].params[2], 9);
  EXPECT_EQ(d.ioModules[0].params[3], 0);
  const NetworkLinkEntry& first = d.networkLinks[0];
  EXPECT_EQ(first.targetRtu, 7);
  // The system id is hexadecimal, in either letter case and without a prefix.
  EXPECT_EQ(first.systemId, 0x1F);
  EXPECT_EQ(first.direct, 1);
  EXPECT_EQ(first.portOrVia, 3);
  EXPECT_EQ(first.retries, 2);
  // The timeout is signed and keeps -40. Compare preTxMs, an unsigned field, where -1 counts as a
  // number that does not fit.
  EXPECT_EQ(first.timeoutMs, -40);
  // An empty part of the address counts as 0 and text after the last digits is ignored, so 1.
  // 2..9x gives 1, 2, 0, 9.
  EXPECT_EQ(std::vector<int>(first.ipAddress, first.ipAddress + 4), (std::vector<int>{1, 2, 0, 9}));
  // The tone number and the Y of the last column share one field: 3 with the wake-up bit added.
  EXPECT_EQ(first.ctcss, 3 | kCtcssWakeUp);
  // The last row stops after its address: what it read stays.
  const NetworkLinkEntry& second = d.networkLinks[1];
  EXPECT_EQ(second.targetRtu, 8);
  EXPECT_EQ(second.systemId, 0xAE);
  EXPECT_EQ(second.direct, 0);
  EXPECT_EQ(second.portOrVia, 4);
  // Only three parts are present and the text ends without a line end. The fourth part stays 0.
  EXPECT_EQ(std::vector<int>(second.ipAddress, second.ipAddress + 4), (std::vector<int>{10, 0, 2, 0}));
}

TEST(SiteFileReader, OddSystemIdRouteAndPhoneFieldsReadAsBefore) {
  struct Link {
    const char* fields;  // system id and route
    int systemId;
    int direct;
    int portOrVia;
    int retries;
  };
  // Each entry is a system id and a route. A capital D at the start makes the link direct, a
  // lower-case d does not, and the number is the first run of digits: D12x3 gives 12. An id that
  // does not start with a hex digit reads as 0. Long runs of leading zeros do not count as
  // overflow.
  const std::vector<Link> links = {
      {"\t", 0, 0, 0, 1},
      {"x1\tvia", 0, 0, 0, 1},
      {"0a\tD12x3", 0x0A, 1, 12, 1},
      {"Ff\t port 7", 0xFF, 0, 7, 1},
      {"1\td 5", 1, 0, 5, 1},
      {"2\tD", 2, 1, 0, 1},  // the route's number is never taken from the next field
      {"000000000000000003\tIndirect, via 000000000000000004", 3, 0, 4, 1},
  };
  std::string file = std::string(kHeader) + "[NETWORK LIST]\r\n";
  // Every row gets the same target and the same tail. The retries of 1 checked below prove that
  // the odd route consumed exactly its own field and left the next one in place.
  for (const Link& link : links) file += "6\t" + std::string(link.fields) + "\t1\t1\t1.2.3.4\t0\tN\r\n";
  // Must be the last link, because a row this short ends the list.
  file += "7\tAE\tDirect 3\r\n";
  // The first row has a secondary number made of blanks, which becomes empty. In the second, 29
  // digits already fill the field, so the 9 after the blank is cut off.
  file += "[PHONE DIRECTORY]\r\n1\t 0 7 \t \r\n2\t" + std::string(29, '8') + " 9\t1 \r\n";
  // The length has to be given, since construction from a plain literal would stop at the NUL. It
  // counts ten characters and the literal's own terminator. The blank after \0 keeps the digits 34
  // out of the octal escape. A NUL ends the text of a field but not the row, so the primary number
  // is 12 and the secondary 5. The final row 4 has no number and no line end.
  file += std::string("3\t12\0 34\t5", 11) + "\r\n4\t";
  auto loaded = Load(file);
  EXPECT_TRUE(loaded->messages.empty());
  const korvaneSiteDocument& d = loaded->doc;
  for (std::size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(links[i].fields);
    EXPECT_EQ(d.networkLinks[i].targetRtu, 6);
    EXPECT_EQ(d.networkLinks[i].systemId, links[i].systemId);
    EXPECT_EQ(d.networkLinks[i].direct, links[i].direct);
    EXPECT_EQ(d.networkLinks[i].portOrVia, links[i].portOrVia);
    EXPECT_EQ(d.networkLinks[i].retries, links[i].retries);
  }
  // A row that ends after its route keeps what it read and ends the list.
  const NetworkLinkEntry& last = d.networkLinks[links.size()];
  EXPECT_EQ(last.systemId, 0xAE);
  EXPECT_EQ(last.direct, 1);
  EXPECT_EQ(last.portOrVia, 3);
  EXPECT_STREQ(d.phoneDirectory[0].primary, "07");
  EXPECT_STREQ(d.phoneDirectory[0].secondary, "");
  EXPECT_STREQ(d.phoneDirectory[1].primary, std::string(29, '8').c_str());
  EXPECT_STREQ(d.phoneDirectory[1].secondary, "1");
  EXPECT_STREQ(d.phoneDirectory[2].primary, "12");
  EXPECT_STREQ(d.phoneDirectory[2].secondary, "5");
  EXPECT_EQ(d.phoneDirectory[3].rtu, 4);
  EXPECT_STREQ(d.phoneDirectory[3].primary, "");
}

// How often the program's log holds `text` (the log of this test program).
std::size_t TimesLogged(const std::string& text) {
  // Reads the log afresh on every call, so entries made by other tests count too. Callers that
  // want only their own entries take a count beforehand and compare.
  const std::string log = ReadFileBytes(ProgramLogger::Instance()->LogFilePath());
  std::size_t count = 0;
  // Moves on by one character after a match, so overlapping matches would be counted as well.
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

// Each case holds a number just or far beyond its field. The field keeps what it had, the user
// sees no message, and the log gets one entry quoting the line. For example 2147483648 is one more
// than a signed 32-bit timeout holds, and #R2147479553 becomes 2147483648 once 4095 is added.
TEST(SiteFileReader, NumberThatDoesNotFitItsFieldKeepsTheValueAndIsLoggedOnce) {
  struct Case {
    std::string section;
    std::string line;  // the one line holding the number
    std::function<void(const korvaneSiteDocument&)> check;
  };
  const std::string ports = "[PORT LIST]\r\n";
  const std::vector<Case> cases = {
      {"[COMMS PARAMETERS]", "COMMS_RETRIES = 99999999999",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.commsRetries, 5); }},
      {"[COMMS PARAMETERS]", "COMMS_TIMEOUT = 2147483648",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.commsTimeout, 0); }},
      {"[COMMS PARAMETERS]", "UPDATE_H/W_BLOCKS = 16#10000",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.updateHwBlocks, 0); }},
      {"[SYSTEM PARAMETERS]", "SYSTEM_ID = 1FF", [](const korvaneSiteDocument& d) { EXPECT_EQ(d.systemId, 0xAE); }},
      {"[SYSTEM PARAMETERS]", "IO_SCAN_INTERVAL = 4294967296",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.ioScanInterval, 100u); }},
      {"[SYSTEM PARAMETERS]", "STATUS_REGISTER = #R2147483647",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.statusRegister, 0); }},
      {"[SYSTEM PARAMETERS]", "DNP3_BASE_REGISTER = #R2147479553",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.dnp3BaseRegister, 0); }},
      {"[MEMORY CONFIG]", "FIRMWARE_DRIVERS_SIZE = 45011013",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.memoryConfig.driversSize, 0); }},
      {"[MEMORY CONFIG]", "EVENTLOG_SIZE = 99999999",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.memoryConfig.eventLogSize, 0); }},
      {"[MEMORY CONFIG]", "COMPILED_LOGIC_SIZE = 40000000",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.memoryConfig.logicSize, 32); }},
      {"[MEMORY CONFIG]", "PICTURE_BUFFER_SIZE = 2147483647",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.memoryConfig.imageSize, 0); }},
      {"[MEMORY CONFIG]", "NETWORK_REGISTERS_SIZE = 32768",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.memoryConfig.networkSize, 32); }},
      {"[PORT LIST]", "0\tVK-x P1\t0\tRS232\t4294967296\t0\t0\tVela 2\t0",
       [](const korvaneSiteDocument& d) { EXPECT_EQ(d.ports[0].baudRate, 9600u); }},
      {"[PORT LIST]", "0\tVK-x P1\t256\tRS232\t9600\t-1\t0\tVela 2\t0",  // two misfits, one line
       [](const korvaneSiteDocument& d) {
         // Slot 256 exceeds a byte and -1 cannot go into an unsigned time. The line is still
         // logged once, not once per number.
         EXPECT_EQ(d.ports[0].slot, 0);
         EXPECT_EQ(d.ports[0].preTxMs, 0u);
       }},
      {"[NETWORK LIST]", "5\t1AE\tDirect,  port 1\t1\t1\t1.2.3.300\t256\tY",
       [](const korvaneSiteDocument& d) {
         // A misfit does not reject the row. The id 1AE, the address part 300 and the tone 256 are
         // each left at 0, while the target and the Y flag beside them are taken.
         EXPECT_EQ(d.networkLinks[0].targetRtu, 5);
         EXPECT_EQ(d.networkLinks[0].systemId, 0);
         EXPECT_EQ(d.networkLinks[0].ipAddress[3], 0);
         EXPECT_EQ(d.networkLinks[0].ctcss, kCtcssWakeUp);
       }},
      {"[I/O MODULES]", "300\t1\tQD-40\tSOEMask=1FFFF,Mapping=16,BaseReg=#R1,OnStatusReg=#R65536,",
       [](const korvaneSiteDocument& d) {
         // Slot 300 does not fit, yet the module is counted and its slot stays 0. The parameter
         // bytes listed keep their zeros as well.
         ASSERT_EQ(d.ioModuleCount, 1);
         EXPECT_EQ(d.ioModules[0].slot, 0);
         for (int i : {0, 1, 14, 15, 16, 17}) EXPECT_EQ(d.ioModules[0].params[i], 0) << i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Counts the bare line, whereas the check after loading counts the full message. The two
    // differ by exactly one as long as the line gets into the log only through that message.
    const std::size_t before = TimesLogged(c.line);
    // For the system cases this opens the section a second time, since the header text already
    // contains it. The reader simply continues in it.
    auto loaded = Load(std::string(kHeader) + c.section + "\r\n" + c.line + "\r\n");
    EXPECT_TRUE(loaded->messages.empty());
    c.check(loaded->doc);
    EXPECT_EQ(TimesLogged("Number out of range in SDB file: " + c.line), before + 1);
    // Whatever was kept is written and read back unchanged.
    const std::string written = loaded->doc.FormatSite_INIFormat();
    EXPECT_EQ(Load(written)->doc.FormatSite_INIFormat(), written);
  }
}

// The counterpart of the test before: the values at the very edge. #R2147479552 plus 4095 is
// 2147483647, the largest int, so one register more would no longer fit. Writing has to take the
// 4095 off again to give back the same text.
TEST(SiteFileReader, LargestNumbersThatFitAreKept) {
  auto loaded = Load(std::string(kHeader) +
                     "STATUS_REGISTER = #R2147479552\r\nIO_SCAN_INTERVAL = 4294967295\r\n"
                     "[COMMS PARAMETERS]\r\nCOMMS_TIMEOUT = 2147483647\r\n"
                     "[MEMORY CONFIG]\r\nPICTURE_BUFFER_SIZE = 65535\r\nNETWORK_REGISTERS_SIZE = 32767\r\n");
  const korvaneSiteDocument& d = loaded->doc;
  EXPECT_EQ(d.statusRegister, std::numeric_limits<int>::max());
  EXPECT_EQ(d.ioScanInterval, 4294967295u);
  EXPECT_EQ(d.commsTimeout, std::numeric_limits<int>::max());
  EXPECT_EQ(d.memoryConfig.imageSize, 65535);
  EXPECT_EQ(d.memoryConfig.networkSize, 32767);
  const std::string written = d.FormatSite_INIFormat();
  EXPECT_NE(written.find("STATUS_REGISTER = #R2147479552\r\n"), std::string::npos);
  EXPECT_EQ(Load(written)->doc.FormatSite_INIFormat(), written);
}

// Messages are limited per kind, and the rest are counted. Of 200000 unknown headers five are
// shown and 199995 go into one log line. The 16 port rows each have three unknown names, and the
// port number does not make a new kind, so each kind again shows five and suppresses 11.
TEST(SiteFileReader, FloodOfMessagesShowsFiveOfEachKindAndLogsTheCount) {
  std::string file = std::string(kHeader);
  for (int i = 0; i < 200000; ++i) file += "[NO SUCH SECTION]\r\n";
  file += "[PORT LIST]\r\n";
  for (int i = 0; i < 16; ++i) file += std::to_string(i) + "\tNOPE\t0\tNOPE\t9600\t0\t0\tNOPE\t0\r\n";
  const std::size_t before = TimesLogged("199995 more messages not shown: Unknown header found in SDB file.");
  auto loaded = Load(file);
  std::map<std::string, int> shown;
  // Twenty characters are enough to tell the kinds apart and stop short of the port number.
  for (const std::string& message : loaded->messages) ++shown[message.substr(0, 20)];
  EXPECT_EQ(shown, (std::map<std::string, int>{{"Unknown header found", 5},
                                               {"Unknown module name ", 5},
                                               {"Unknown port type fo", 5},
                                               {"Unknown protocol fou", 5}}));
  // The five header messages take indexes 0 to 4. Index 5 is then the first complaint about the
  // port list, since row 0 reports its module name first.
  EXPECT_EQ(loaded->messages[5], "Unknown module name found for port 1 in SDB file.");
  EXPECT_EQ(TimesLogged("199995 more messages not shown: Unknown header found in SDB file."), before + 1);
  // No earlier count is taken here, so this holds only while nothing else in the log has
  // suppressed exactly 11 port type messages.
  EXPECT_EQ(TimesLogged("11 more messages not shown: Unknown port type found for port "), 1u);
}

TEST(SiteFile, ListWithoutPort0KeepsItsNumbering) {
  korvaneSiteDocument doc;
  doc.SetNewSiteDefaults();
  doc.rtuType = 0;
  // Without a row 0 the list looks like an older file that counts from 1, whose rows move down by
  // one. Port 3 would then come back as port 2, which the check on ports[2] below rules out.
  doc.ports[0].portType = kPortUnused;
  // Copies a whole record so that the fields not set here hold default values that can be written
  // and read back.
  doc.ports[3] = doc.ports[1];
  doc.ports[3].portType = kPortTypeRs485;
  doc.ports[3].moduleCode = 94;
  const std::string text = doc.FormatSite_INIFormat();
  auto loaded = Load(text);
  EXPECT_EQ(loaded->doc.ports[3].portType, kPortTypeRs485);
  EXPECT_EQ(loaded->doc.ports[2].portType, kPortUnused);
  // The list says port 0 is left out, so it stays unused.
  EXPECT_EQ(loaded->doc.ports[0].portType, kPortUnused);
  EXPECT_EQ(loaded->doc.FormatSite_INIFormat(), text);
}

// An open project overrules the file: number, name and description come from its selected site.
// Only SelectedSite matters here; the other methods return fixed values to complete the interface.
TEST(SiteFile, ProjectSuppliesTheIdentity) {
  struct Project : ISiteProject {
    ProjectSiteIdentity SelectedSite() const override { return {77, "LONGNAME99", "From project"}; }
    int AddVariable(std::string_view, std::uint8_t, std::uint8_t, std::string_view,
                    std::string_view) override { return 0; }
    int FindVariablePosition(std::uint8_t, std::string_view) const override { return 0; }
    int GetLabelByAddress(std::uint8_t, std::string_view, std::string&) const override { return 1; }
    void DeleteVariable(int) override {}
    int GetAddressByLabel(std::string_view, std::uint8_t&, std::string&) const override { return 1; }
  } project;
  TempFolder folder;
  WriteFileBytes(folder / "S.SDB", "[SYSTEM PARAMETERS]\r\nNAME = FILE\r\nADDRESS = 5\r\n"
                                   "DESCRIPTION = from file\r\nRTU_TYPE = VK-31\r\n");
  // The open project is global state and this one is a local object. The previous pointer is put
  // back right after Open, before any check, so no later test can reach a project that no longer
  // exists.
  ISiteProject* previous = SetOpenProject(&project);
  korvaneSiteDocument doc;
  doc.Open(folder / "S.SDB");
  SetOpenProject(previous);
  EXPECT_EQ(doc.siteAddress, 77);
  // The name from the project is cut to eight characters just like one from a file.
  EXPECT_STREQ(doc.siteName, "LONGNAME");
  EXPECT_STREQ(doc.description, "From project");
}

TEST(SiteFile, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  TempFolder folder;
  korvaneSiteDocument doc;
  // The folder "gone" does not exist, so the save cannot create its file there. The modified flag
  // must stay set, as the changes are still unsaved.
  doc.Open(folder / "gone" / "X.SDB");
  doc.modified = 1;
  EXPECT_NE(doc.SaveSite_INIFormat(), 0);
  EXPECT_EQ(doc.modified, 1);

  WriteFileBytes(folder / "Y.SDB", "old");
  doc.SetDocPath(folder / "Y.SDB");
  EXPECT_EQ(doc.SaveSite_INIFormat(), 0);
  EXPECT_EQ(doc.modified, 0);
  // 19 is the length of the header compared, so this shows that the old content was replaced from
  // the first byte.
  EXPECT_EQ(ReadFileBytes(folder / "Y.SDB").substr(0, 19), "[SYSTEM PARAMETERS]");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))  // no temporary file left
    EXPECT_TRUE(entry.path().filename() == "Y.SDB" || entry.path().filename() == "gone") << entry.path();
}

// Open picks the reader from how the file begins. Here the first character is no bracket, and the
// [PORT LIST] line further down does not turn it into an INI file. The RTU type is not given, so
// the new-site default stays.
TEST(SiteFile, FileWithoutBracketIsNotReadAsIni) {
  TempFolder folder;
  WriteFileBytes(folder / "OLD.SDB", "A 12\r\nD Pump\r\n[PORT LIST]\r\n");
  korvaneSiteDocument doc;
  EXPECT_TRUE(doc.Open(folder / "OLD.SDB"));
  // The older format's reader takes it: its A and D lines, nothing of INI.
  EXPECT_EQ(doc.siteAddress, 12);
  EXPECT_STREQ(doc.description, "Pump");
  EXPECT_EQ(doc.rtuType, kRtuTypeOther);
}

}  // namespace
