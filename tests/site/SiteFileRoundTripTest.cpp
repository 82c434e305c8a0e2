// The site file's round trip as a property: whatever a file holds, reading it
// and writing it gives a file that reads and writes again byte for byte the
// same. Checked over a small committed seed corpus (corpus/*.sdb, each an
// awkward file in its own way), filled sites, and many mutations of them.
// Messages go to the silent default prompter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FullSite.h"
#include "TempFolder.h"
#include "shell/NumberText.h"
#include "site/KorvaneSiteDocument.h"

namespace {

// A fresh document on each call, so nothing from one reading can reach the next; the defaults fill
// in what the text leaves out.
std::string ReadAndWrite(std::string_view text) {
  korvaneSiteDocument doc;
  doc.SetNewSiteDefaults();
  doc.LoadSite_IniFormat(text);
  return doc.FormatSite_INIFormat();
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(K32_SITE_CORPUS)) files.push_back(entry.path());
  // A directory is listed in no fixed order, and what the mutator draws for a seed depends on the
  // seeds before it, so the files are sorted to get the same inputs on each run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) seeds.push_back(testsupport::ReadFileBytes(file));
  for (const int rows : {1, 3, 1000}) {
    korvaneSiteDocument doc;
    FillSite(doc, rows);
    seeds.push_back(doc.FormatSite_INIFormat());
  }
  return seeds;
}

// Each line keeps its line end, and a last line without one is taken as it is, so joining the
// lines gives the text back byte for byte.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Changes a seed the way damaged, hand-edited and hostile files differ from
// what the writer writes: lines lost, repeated and moved, sections repeated,
// fields replaced with names and numbers of every kind, bytes changed.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random(seed) {}

  std::string Mutate(const std::string& seed, const std::vector<std::string>& allLines) {
    std::vector<std::string> lines = Lines(seed);
    for (int n = Pick(1, 4); n > 0; --n) Step(lines, allLines);
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }

 private:
  // Both ends are included. The standard does not fix how a distribution uses the generator, so
  // another standard library may give other mutations for the same seed.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  template <typename T>
  const T& Any(const std::vector<T>& items) {
    // The list must not be empty, or the upper end would be -1. ReplaceNumber checks its list for
    // this; the one in ReplaceField starts out with an item.
    return items[static_cast<std::size_t>(Pick(0, static_cast<int>(items.size()) - 1))];
  }

  void Step(std::vector<std::string>& lines, const std::vector<std::string>& allLines) {
    // Earlier steps of the same mutation can erase the last line, and at() below would then have
    // no index to pick.
    if (lines.empty()) {
      lines.push_back(Any(allLines));
      return;
    }
    const auto at = [&] { return static_cast<std::size_t>(Pick(0, static_cast<int>(lines.size()) - 1)); };
    switch (Pick(0, 7)) {
      case 0:
        lines.erase(lines.begin() + static_cast<long>(at()));
        break;
      case 1:
        lines.insert(lines.begin() + static_cast<long>(at()), lines[at()]);
        break;
      case 2:
        std::swap(lines[at()], lines[at()]);
        break;
      case 3: {  // a section repeated elsewhere
        std::size_t first = at();
        while (first > 0 && !lines[first].starts_with('[')) --first;
        std::size_t last = first + 1;
        while (last < lines.size() && !lines[last].starts_with('[')) ++last;
        const std::vector<std::string> section(lines.begin() + static_cast<long>(first),
                                               lines.begin() + static_cast<long>(last));
        lines.insert(lines.begin() + static_cast<long>(at()), section.begin(), section.end());
        break;
      }
      case 4:  // a line of another file
        lines.insert(lines.begin() + static_cast<long>(at()), Any(allLines));
        break;
      case 5:
        ReplaceField(lines[at()]);
        break;
      case 6:
        ReplaceNumber(lines[at()]);
        break;
      default: {
        std::string& line = lines[at()];
        // The byte may be the line's LF, which joins it to the next line, or may become one, which
        // splits it. Replacing a field can have left the line empty, hence the test.
        if (!line.empty()) line[static_cast<std::size_t>(Pick(0, static_cast<int>(line.size()) - 1))] =
            kAlphabet[static_cast<std::size_t>(Pick(0, static_cast<int>(kAlphabet.size()) - 1))];
        break;
      }
    }
  }

  // One TAB-separated field (or a key's value) becomes a token of the file's vocabulary.
  void ReplaceField(std::string& line) {
    // For "KEY = 1", a TAB and "2", the starts are 0, 8 and 6. Picking 6 replaces the 1, picking 0
    // everything up to the TAB. The line end stays, since a field stops at a TAB, CR or LF.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] == '\t') starts.push_back(i + 1);
    if (const std::size_t eq = line.find(" = "); eq != std::string::npos) starts.push_back(eq + 3);
    const std::size_t start = Any(starts);
    std::size_t end = line.find_first_of("\t\r\n", start);
    if (end == std::string::npos) end = line.size();
    line.replace(start, end - start, Any(kTokens));
  }

  void ReplaceNumber(std::string& line) {
    // Only the first digit of a run is noted, so 16#12 gives 0 and 3, and a number is replaced
    // whole.
    std::vector<std::size_t> runs;
    for (std::size_t i = 0; i < line.size(); ++i)
      if (Korvane32::IsDigit(line[i]) && (i == 0 || !Korvane32::IsDigit(line[i - 1])))
        runs.push_back(i);
    if (runs.empty()) return;
    const std::size_t start = Any(runs);
    std::size_t end = start;
    while (end < line.size() && Korvane32::IsDigit(line[end])) ++end;
    line.replace(start, end - start, Any(kNumbers));
  }

  inline static const std::string kAlphabet = "[]\t\r\n0123456789#R.=,- YNAEFxDPORTLIST";
  // Neighbours on both sides of the 8, 16 and 32-bit limits, and a few such as 1FF and AE that are
  // not plain decimal.
  inline static const std::vector<std::string> kNumbers = {
      "0",     "1",     "15",    "16",         "17",         "127",        "128",         "249",
      "250",   "255",   "256",   "600",        "601",        "4095",       "32767",       "32768",
      "65535", "65536", "-1",    "2147483647", "2147483648", "2147479552", "4294967295",  "4294967296",
      "99999999999", "1FF", "AE", "FFFF", "10000"};
  inline static const std::vector<std::string> kTokens = {
      "",        "0",        "1",           "-1",         "65536",          "NONE",       "NONE   ",
      "ETHER",   "PSTN",     "TMR",         "RADIO",      "RS232",          "GPRS",       "BOGUS",
      "VK-x P1", "VK-x P2",  "other",       "VK-42",      "Vela 2",         "DNP-3 Master", "User-Defined 8E2",
      "QD-40",   "QA-40",    "QA-34",       "FY-4x",      "FailSafe",       "Range=5V,LiveZero",
      "#R12",    "#R0",      "16#12",       "UDP\\IP",    "Direct,  port 3", "Indirect, via 300",
      "1.2.3.4", "Ports counted from 0",    "[PORT LIST]", "[PORT LIST - PSTN CONFIG]", "Y",  "N"};

  std::mt19937 random;
};

struct Breach {
  std::string input;
  std::string first;
  std::string second;
};

TEST(SiteFileRoundTrip, WritingWhatWasReadIsStable) {
  const std::vector<std::string> seeds = Seeds();
  // Three seeds are made by Seeds itself, so this also fails when fewer than seven corpus files
  // are found.
  ASSERT_GE(seeds.size(), 10u);
  std::vector<std::string> allLines;
  for (const std::string& seed : seeds)
    for (std::string& line : Lines(seed)) allLines.push_back(std::move(line));

  std::vector<std::string> inputs = seeds;
  Mutator mutator(20261214);
  for (const std::string& seed : seeds)
    for (int i = 0; i < 200; ++i) inputs.push_back(mutator.Mutate(seed, allLines));

  std::vector<Breach> breaches;
  for (const std::string& input : inputs) {
    // The input is not compared with the first writing, as the two may differ for an odd file;
    // only what was written once has to come back unchanged.
    const std::string first = ReadAndWrite(input);
    const std::string second = ReadAndWrite(first);
    if (second != first) breaches.push_back({input, first, second});
  }
  // The message is put together only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(breaches.empty()) << breaches.size() << " of " << inputs.size() << " inputs break the round trip; the first:\n"
                                << breaches.front().input << "\n---- written as ----\n"
                                << breaches.front().first << "\n---- then as ----\n"
                                << breaches.front().second;
}

}  // namespace
