// Damaged and hostile site and variables files: every truncation of a filled
// file and random bytes must read without a crash and without writing past a
// table (run under AddressSanitizer with -DK32_SANITIZE=ON to see the latter).
// Messages go to the silent default prompter.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "FullSite.h"
#include "site/KorvaneSiteDocument.h"

namespace {

void ExpectSane(const korvaneSiteDocument& doc) {
  ASSERT_GE(doc.ioModuleCount, 0);
  ASSERT_LE(doc.ioModuleCount, kIoModuleCapacity);
  ASSERT_GE(doc.siteAddress, 0);
  ASSERT_LE(doc.siteAddress, 249);
  for (int i = 0; i < kPortCount; ++i) {
    const std::uint8_t owners[] = {doc.portModemConfigs[i].port, doc.tmrPortConfigs[i].port,
                                   doc.ethernetConfigs[i].port};
    for (std::uint8_t port : owners) ASSERT_TRUE(port == kSideRecordUnused || port < kPortCount);
  }
  ASSERT_EQ(doc.siteName[sizeof doc.siteName - 1], '\0');
  ASSERT_EQ(doc.description[sizeof doc.description - 1], '\0');
}

void ReadSite(korvaneSiteDocument& doc, std::string_view text) {
  doc.SetNewSiteDefaults();
  doc.LoadSite_IniFormat(text);
  ExpectSane(doc);
  // Whatever was read can be written again.
  ASSERT_FALSE(doc.FormatSite_INIFormat().empty());
}

TEST(SiteFileFuzz, EveryTruncationOfAFilledFileReads) {
  korvaneSiteDocument source;
  FillSite(source, 3);
  const std::string text = source.FormatSite_INIFormat();
  korvaneSiteDocument doc;
  for (std::size_t length = 0; length <= text.size(); ++length) {
    ReadSite(doc, std::string_view(text).substr(0, length));
    if (HasFatalFailure()) FAIL() << "at length " << length;
  }
}

TEST(SiteFileFuzz, TruncationsOfAFullFileRead) {
  korvaneSiteDocument source;
  FillSite(source, 1000);
  const std::string text = source.FormatSite_INIFormat();
  korvaneSiteDocument doc;
  for (std::size_t length = 0; length <= text.size(); length += 173) {
    // Copied, so that reading past the cut would be an overrun of its own buffer.
    const std::string cut = text.substr(0, length);
    ReadSite(doc, cut);
    if (HasFatalFailure()) FAIL() << "at length " << length;
  }
}

TEST(SiteFileFuzz, RandomBytesAndShuffledLinesRead) {
  korvaneSiteDocument source;
  FillSite(source, 300);
  const std::string text = source.FormatSite_INIFormat();
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  std::mt19937 random(20261214);
  const std::string alphabet = "[]\t\r\n0123456789#R.=,- YAEFxDPORT LIST";
  korvaneSiteDocument doc;
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const int pieces = static_cast<int>(random() % 200);
    for (int i = 0; i < pieces; ++i) {
      switch (random() % 4) {
        case 0:  // a real line, maybe cut
          input += lines[random() % lines.size()].substr(0, random() % 300);
          break;
        case 1:  // a real line with a byte changed
        {
          std::string line = lines[random() % lines.size()];
          line[random() % line.size()] = static_cast<char>(random());
          input += line;
          break;
        }
        case 2:  // bytes from the file's own alphabet
          for (int n = static_cast<int>(random() % 40); n > 0; --n) input += alphabet[random() % alphabet.size()];
          break;
        default:  // any bytes, NUL included
          for (int n = static_cast<int>(random() % 400); n > 0; --n) input += static_cast<char>(random());
          break;
      }
    }
    if (random() % 2) input = "[PORT LIST]\r\n" + input;
    ReadSite(doc, input);
    if (HasFatalFailure()) FAIL() << "in round " << round;
  }
}

TEST(VariablesFileFuzz, TruncationsAndRandomBytesRead) {
  korvaneSiteDocument source;
  FillVariables(source, 200);
  const std::string text = source.FormatVariablesFile();
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= text.size(); length += 7) {
    std::string input = text.substr(0, length);
    if (length % 3 == 0 && !input.empty()) input[random() % input.size()] = static_cast<char>(random());
    korvaneSiteDocument doc;
    std::istringstream in(input);
    doc.LoadVariables(in);
    ASSERT_LE(doc.variableCount, kMaxVariables);
    for (int i = 1; i < doc.variableCount; ++i)
      ASSERT_LT(CompareAddresses(doc.variables[i - 1].address, doc.variables[i].address), 0);
  }
  for (int round = 0; round < 50; ++round) {
    std::string input;
    for (int n = static_cast<int>(random() % 5000); n > 0; --n)
      input += "\tAB#R1.\n\r"[random() % 10];
    korvaneSiteDocument doc;
    std::istringstream in(input);
    doc.LoadVariables(in);
    ASSERT_LE(doc.variableCount, kMaxVariables);
  }
}

}  // namespace
