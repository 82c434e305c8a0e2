// The older letter-tagged site file: every block read into the site, the
// same site as its INI twin, and the rows and bounds of each block.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "config/tables/PortTables.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScriptedPrompter;

const std::string kData = K32_SITE_DATA;

// A site opened from `file` as the site window opens it.
std::unique_ptr<korvaneSiteDocument> Opened(const std::string& file) {
  // The path has to be set before loading, since LoadSiteConfig takes no argument.
  auto doc = std::make_unique<korvaneSiteDocument>();
  doc->SetDocPath(file);
  doc->LoadSiteConfig();
  return doc;
}

// The site after the defaults and `text` in the older format.
std::unique_ptr<korvaneSiteDocument> Read(const std::string& text, bool* complete = nullptr) {
  // The defaults go in first because the reader leaves alone what the text does not reach; Read of
  // an empty text therefore gives the default site to compare with. complete may be null for tests
  // that look only at the document.
  auto doc = std::make_unique<korvaneSiteDocument>();
  doc->SetNewSiteDefaults();
  const bool result = doc->LoadSite_OldFormat(text);
  if (complete) *complete = result;
  return doc;
}

// An opening that counts as complete although it has no S line. Letters return later with other
// meanings: this P is the priority, while the next P line opens the port rows.
constexpr const char* kHeader = "A 12\r\nD Old\r\nP 0\r\nR 1\r\nT 100\r\nQ 0\r\n";

// Both sites are compared as INI text, and that text again with the twin's own bytes. Without the
// second comparison, two sites read wrongly in the same way would still match.
TEST(SiteFileOldFormat, EveryBlockReadsIntoTheSameSiteAsItsIniTwin) {
  ScriptedPrompter prompter;
  platform::ScopedPrompter scope(prompter);
  const auto old = Opened(kData + "/Reservoir-old.sdb");
  const auto twin = Opened(kData + "/Reservoir-twin.sdb");
  EXPECT_EQ(old->FormatSite_INIFormat(), twin->FormatSite_INIFormat());
  EXPECT_EQ(old->FormatSite_INIFormat(), ReadFileBytes(kData + "/Reservoir-twin.sdb"));
  EXPECT_TRUE(prompter.Questions().empty()) << "the older format shows no messages";

  // What the INI format does not carry: the memory partition's start words
  // and the options beyond the fourth.
  const std::int32_t words[] = {4096, 64, 8192, 0, 6144, 32800, 32775, 16, 0, 8192, 8, 8192, 20, 11, 4, 8192, 10};
  // The bound is the partition's own count, not the array's, so the array needs one value for each
  // word, in the order Word numbers them.
  for (int word = 0; word < MemoryConfig::kWordCount; ++word)
    EXPECT_EQ(old->memoryConfig.Word(word), words[word]) << word;
  EXPECT_EQ(old->ports[2].protocolOptions[0], 3);
  EXPECT_EQ(old->ports[2].protocolOptions[3], 2);
}

TEST(SiteFileOldFormat, TheFirstBlocksMustAllBeThere) {
  bool complete = true;
  auto doc = Read("no tags at all\r\n", &complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(doc->FormatSite_INIFormat(), Read("")->FormatSite_INIFormat()) << "nothing beyond the defaults";

  // A file that ends after Q: complete, every table at its defaults.
  doc = Read(kHeader, &complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(doc->siteAddress, 12);
  EXPECT_EQ(doc->commsTimeout, 100);
  EXPECT_EQ(doc->ports[0].portType, kPortTypeRs232);
  EXPECT_EQ(doc->ports[1].portType, kPortUnused);

  // Ending before R: what was read stays.
  doc = Read("A 7\r\nS 10\r\nD x y\r\nP 2\r\n", &complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(doc->siteAddress, 7);
  EXPECT_EQ(doc->systemId, 10) << "decimal in this format";
  EXPECT_STREQ(doc->description, "x y");
  EXPECT_EQ(doc->commsPriority, 2);
}

TEST(SiteFileOldFormat, TagValuesAreLimited) {
  // Each number lies above its limit and comes back as the limit itself. It is neither dropped nor
  // cut to its low byte: 999 would then give 231 for the address and 300 would give 44 for the
  // system id.
  const auto doc = Read("A 999\r\nS 300\r\nD\r\nP 7\r\nR 1000\r\nT 99999\r\nQ 20000\r\n");
  EXPECT_EQ(doc->siteAddress, 249);
  EXPECT_EQ(doc->systemId, 255);
  EXPECT_STREQ(doc->description, "") << "a D line without a blank";
  EXPECT_EQ(doc->commsPriority, 2);
  EXPECT_EQ(doc->commsRetries, 255);
  EXPECT_EQ(doc->commsTimeout, 10000);
  EXPECT_EQ(doc->quietBeforeTx, 10000);
  const auto longText = Read("A 1\r\nD " + std::string(40, 'd') + "\r\n");
  EXPECT_EQ(std::string(FieldText(longText->description)), std::string(32, 'd'));
}

TEST(SiteFileOldFormat, PortRows) {
  const auto doc = Read(std::string(kHeader) +
                        "P\r\n"
                        "16 30 RS232 9600 0 0\t0 0 1 0 0\r\n"        // no port 16: skipped
                        "5 30 rs232_radio 9600 1 2\t3 57 11 9 1 2 3 4 5 6 7 8 9 10 3\r\n"
                        "6 30 WIDGET 300 0 0\t0 0 0 0\r\n"            // unknown keyword
                        "7 30 GPRS2 1200 4\r\n"                       // ends early
                        "8 30 LINE2_HOT 19200 0 0 no tab\r\n"
                        "R\r\n");
  const PortRecord& radio = doc->ports[5];
  EXPECT_EQ(radio.portType, kPortTypeRs232Radio) << "keywords match without regard to case";
  EXPECT_EQ(radio.preTxMs, 1u);
  EXPECT_EQ(radio.postTxMs, 2u);
  EXPECT_EQ(radio.slot, 3);
  EXPECT_EQ(radio.protocol, 57);
  EXPECT_EQ(radio.protocolOptions[0], 11) << "the count";
  // The row gives the count 11, then 9 1 2 3 4 5 6 7 8 9 10, then 3. Element 0 keeps the count, so
  // nine options fit behind it: 9 at index 1, then 1 to 8 at indexes 2 to 9. The last two, 9 and
  // 10, are read past without being stored, which is why the 3 still lands in securityLevel.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(radio.protocolOptions[i], i == 1 ? 9 : i - 1) << i;
  EXPECT_EQ(radio.securityLevel, 3) << "after the eleven options, the tenth and eleventh dropped";
  EXPECT_EQ(doc->ports[6].portType, kPortUnused) << "an unknown keyword leaves the type";
  EXPECT_EQ(doc->ports[6].baudRate, 300u);
  EXPECT_EQ(doc->ports[7].portType, kPortTypeGprs2);
  EXPECT_EQ(doc->ports[7].preTxMs, 4u);
  EXPECT_EQ(doc->ports[7].postTxMs, 0u);
  EXPECT_EQ(doc->ports[8].portType, kPortTypeLine2Hot);
  EXPECT_EQ(doc->ports[8].slot, 0);
}

TEST(SiteFileOldFormat, RoutesFillEntriesInOrder) {
  // A row uses up an entry only if it gets as far as its system id. Row 3 stops short, so row 4 is
  // written over it in entry 0 and row 5 takes entry 1. The system id of 300 costs row 5 that
  // value, not its entry.
  const auto doc = Read(std::string(kHeader) +
                        "P\r\nR\r\n"
                        "3 direct 1 2 300\r\n"                   // ends before its system id
                        "4 d 1 2 300 174 -5 1.2.3.4\r\n"          // overwrites it
                        "5 via 4 1 900 300 0 0.0.0.0\r\n"         // a system id beyond a byte: kept out
                        "I\r\n");
  EXPECT_EQ(doc->networkLinks[0].targetRtu, 4);
  EXPECT_EQ(doc->networkLinks[0].direct, 1);
  EXPECT_EQ(doc->networkLinks[0].systemId, 174);
  EXPECT_EQ(doc->networkLinks[0].ctcss, 5) << "no sign is read: numbers start at a digit";
  EXPECT_EQ(doc->networkLinks[0].ipAddress[3], 4);
  EXPECT_EQ(doc->networkLinks[1].targetRtu, 5);
  EXPECT_EQ(doc->networkLinks[1].direct, 0);
  EXPECT_EQ(doc->networkLinks[2].targetRtu, 0);
}

TEST(SiteFileOldFormat, ModulesMonitorsModemsAndTmrPorts) {
  // Modules and monitors take the next free entry for each row that counts, while modem and TMR
  // settings go to the entry with the port's own number, so the rows for ports 22 and 99 have
  // nowhere to go. The port rows give ports 3 and 4 the types that go with those settings.
  const auto doc = Read(std::string(kHeader) +
                        "P\r\n3 30 PSTN 1200 0 0\t0 0 0 0\r\n4 30 TMR 1200 0 0\t0 0 0 0\r\n"
                        "R\r\n"
                        "H no priority\r\n"
                        "4 9 1 2 3\r\n"
                        "7\r\n"  // no type: not counted
                        "I\r\n1 10 0\r\n2 20\r\n3 30 2\r\n4 1 1\r\n5 2 2\r\n"
                        "M\r\n\r\n3 1 2 3 4\tAT&F0 with a very long initialisation string\r\n"
                        "22 1 2 3 4\r\n4 1 2\r\n"
                        "T\r\n4 60 90\r\n99 1 1\r\n");
  ASSERT_EQ(doc->ioModuleCount, 1);
  EXPECT_EQ(doc->ioModules[0].slot, 4);
  EXPECT_EQ(doc->ioModules[0].moduleType, 9);
  EXPECT_EQ(doc->ioModules[0].scanPriority, 0) << "the ninth character of the tag line is not '/'";
  EXPECT_EQ(doc->ioModules[0].params[0], 1);
  EXPECT_EQ(doc->ioModules[0].params[2], 3);
  EXPECT_EQ(doc->ioModules[0].params[3], 0);

  EXPECT_EQ(doc->inactivityMonitors[0].port, 1);
  EXPECT_EQ(doc->inactivityMonitors[1].port, 3) << "a row of two values does not count";
  EXPECT_EQ(doc->inactivityMonitors[3].port, 5);

  const PortModemConfig& modem = doc->portModemConfigs[3];
  EXPECT_EQ(modem.port, 3);
  EXPECT_EQ(modem.value4, 4u);
  EXPECT_STREQ(modem.initString, "AT&F0 with a very long initia") << "29 characters";
  EXPECT_EQ(doc->portModemConfigs[4].port, kSideRecordUnused) << "a short row, and a TMR port";

  EXPECT_EQ(doc->tmrPortConfigs[4].port, 4);
  EXPECT_EQ(doc->tmrPortConfigs[4].hangUp, 90);
}

TEST(SiteFileOldFormat, OptionalBlocksFollowOnlyInTurn) {
  // No system values, no phone directory: the T block is the TMR directory.
  const std::string tail = std::string(kHeader) + "P\r\nR\r\nI\r\nM\r\nT\r\n";
  // Which table a letter opens depends on how far the reading has come: the T that ends tail is
  // the TMR ports, so the next T is the TMR directory and the M after it the memory partition. The
  // inserted blank turns sixteen ones into 1 and a number of fifteen digits; the first fits its
  // word, the second does not.
  auto doc = Read(tail + "T\r\n7 1 100\r\n\r\n8 2 200\r\nM\r\n" + std::string(16, '1').insert(1, " ") + "\r\n");
  EXPECT_EQ(doc->tmrDirectory[0].rtu, 7);
  EXPECT_EQ(doc->tmrDirectory[1].rtu, 8) << "empty rows take no entry";
  EXPECT_EQ(doc->memoryConfig.logicStart, 1);
  EXPECT_EQ(doc->memoryConfig.logicSize, 32) << "a number beyond its word keeps the default";

  // An I block after T: the system values; an IP address and the RTU type.
  doc = Read(tail + "Info\r\n100 0 0 0 255 0 0 0 10.0.0.9 3\r\n");
  EXPECT_EQ(doc->ioScanInterval, 100u);
  EXPECT_EQ(doc->updateRegBlocks, 255);
  EXPECT_STREQ(doc->ethernetConfigs[1].ipAddress, "10.0.0.9");
  // The 3 stands where another address could. Being none, it leaves the gateway empty and is taken
  // as the next value instead, the RTU type.
  EXPECT_STREQ(doc->ethernetConfigs[1].gateway, "") << "3 is no address";
  EXPECT_EQ(doc->rtuType, 3);
  EXPECT_EQ(doc->ethernetConfigs[1].port, kSideRecordUnused) << "port 1 is not an Ethernet port";

  // Phone rows: a separator, then two numbers of 29 characters each.
  doc = Read(tail + "Phones\r\n250 " + std::string("0411 222").append(21, ' ') + "12\r\n3\r\n");
  EXPECT_EQ(doc->phoneDirectory[0].rtu, 250);
  // Numbers are cut by position, so the blank inside this one is kept: 8 characters and 21 blanks
  // fill the first 29, the trailing blanks are dropped, and 12 starts the second number.
  EXPECT_STREQ(doc->phoneDirectory[0].primary, "0411 222");
  EXPECT_STREQ(doc->phoneDirectory[0].secondary, "12");
  EXPECT_EQ(doc->phoneDirectory[1].rtu, 3);
  EXPECT_STREQ(doc->phoneDirectory[1].primary, "");
}

TEST(SiteFileOldFormat, PagerEndingEarlyKeepsTheRestAtDefaults) {
  // Of the last two P lines, the first opens an empty phone directory, so the second is the pager.
  // Long texts are cut to their fields, 40 nines to 29 and the group to 13 characters. The text
  // stops after the first wait time, so the later steps keep their defaults.
  const auto doc = Read(std::string(kHeader) + "P\r\nR\r\nI\r\nM\r\nT\r\nP\r\nP\r\n4 0 3\r\n" +
                        std::string(40, '9') + "\r\nGroup text too long\r\n200\r\n");
  EXPECT_EQ(doc->pagerConfig.pagerType, 4);
  EXPECT_EQ(doc->pagerConfig.via, 3);
  EXPECT_EQ(std::string(doc->pagerConfig.phone), std::string(29, '9'));
  EXPECT_STREQ(doc->pagerConfig.sequences[0][0].group, "Group text to");
  EXPECT_EQ(doc->pagerConfig.sequences[0][0].waitMinutes, 200);
  EXPECT_EQ(doc->pagerConfig.sequences[0][1].waitMinutes, 1);
  EXPECT_STREQ(doc->pagerConfig.password, "");
}

TEST(SiteFileOldFormat, AnOpenProjectKeepsTheSitesIdentity) {
  struct Project : ISiteProject {
    ProjectSiteIdentity SelectedSite() const override { return {40, "PROJ", "From project"}; }
    int AddVariable(std::string_view, std::uint8_t, std::uint8_t, std::string_view, std::string_view) override {
      return 0;
    }
    int FindVariablePosition(std::uint8_t, std::string_view) const override { return 0; }
    void DeleteVariable(int) override {}
    int GetLabelByAddress(std::uint8_t, std::string_view, std::string&) const override { return 1; }
    int GetAddressByLabel(std::string_view, std::uint8_t&, std::string&) const override { return 1; }
  } project;
  ISiteProject* previous = SetOpenProject(&project);
  const auto doc = Opened(kData + "/Reservoir-old.sdb");
  // Put back before anything is checked: the open project is set as a pointer to a local object,
  // and must not stay set after this test.
  SetOpenProject(previous);
  EXPECT_EQ(doc->siteAddress, 40);
  EXPECT_STREQ(doc->description, "From project");
  EXPECT_EQ(doc->commsPriority, 1) << "the rest is read";
}

TEST(SiteFileOldFormat, DamagedFilesReadWithinTheirTables) {
  const std::string text = ReadFileBytes(kData + "/Reservoir-old.sdb");
  ASSERT_FALSE(text.empty());
  // An ASSERT that fails in here leaves only the lambda, so the callers look at HasFatalFailure
  // and stop, naming the input. Bounds are checked, not values: a side record is either unused or
  // carries the number of its own entry.
  const auto check = [](const std::string& input) {
    const auto doc = Read(input);
    ASSERT_GE(doc->ioModuleCount, 0);
    ASSERT_LE(doc->ioModuleCount, kIoModuleCapacity);
    ASSERT_LE(doc->siteAddress, 249);
    ASSERT_LE(doc->rtuType, 10);
    for (int i = 0; i < kPortCount; ++i)
      for (std::uint8_t port : {doc->portModemConfigs[i].port, doc->tmrPortConfigs[i].port, doc->ethernetConfigs[i].port})
        ASSERT_TRUE(port == kSideRecordUnused || port == i);
    ASSERT_FALSE(doc->FormatSite_INIFormat().empty());
  };
  // With a step of 3, a cut can fall inside a number or between a CR and its LF as well as between
  // rows.
  for (std::size_t length = 0; length <= text.size(); length += 3) {
    check(text.substr(0, length));
    if (HasFatalFailure()) FAIL() << "cut at " << length;
  }
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  // The fixed seed, and plain remainders instead of a library distribution, give the same inputs
  // with any standard library. An added or moved draw changes the inputs after it.
  std::mt19937 random(2103);
  for (int round = 0; round < 300; ++round) {
    std::string input;
    for (int i = static_cast<int>(random() % 120); i > 0; --i) {
      if (random() % 3 == 0) {
        static constexpr char kAlphabet[] = "APRHIMTQDS0123456789 \t\r\n.-/";
        // The minus one keeps the literal's closing NUL out of the draw.
        for (int n = static_cast<int>(random() % 300); n > 0; --n) input += kAlphabet[random() % (sizeof kAlphabet - 1)];
      } else {
        std::string line = lines[random() % lines.size()];
        if (random() % 2) line[random() % line.size()] = static_cast<char>(random());
        input += line;
      }
    }
    check(input);
    if (HasFatalFailure()) FAIL() << "round " << round;
  }
}

}  // namespace
