// What opening a site loads, held to a record made when the readers were
// first written: every site and variables fixture we keep, and large
// variables files in and out of address order, with repeats, past the table's
// size. A reader rewritten for speed or plainness must load the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FullSite.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

namespace {

namespace fs = std::filesystem;

// Every message shown, the site as written again, every variable's bytes as
// stored (type numbers outside 0..3 included) and the label index.
std::string OpenedDump(const fs::path& site) {
  testsupport::ScriptedPrompter prompter;
  platform::ScopedPrompter installed(prompter);
  korvaneSiteDocument doc;
  doc.Open(site);
  std::string dump;
  for (const std::string& message : prompter.Messages()) dump += "message " + message + "\n";
  dump += doc.FormatSite_INIFormat();
  for (int i = 0; i < doc.variableCount; ++i) {
    const VariableRecord& record = doc.variables[i];
    dump += std::string(FieldText(record.label)) + "\t" + std::to_string(record.type) + "\t" +
            std::string(FieldText(record.address)) + "\t" + std::string(FieldText(record.description)) + "\n";
  }
  for (int i = 0; i < doc.variableCount; ++i) dump += std::to_string(doc.labelIndex[i]) + " ";
  dump += doc.IsModified() ? "\nmodified\n" : "\nunmodified\n";
  return dump;
}

std::string Digest(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string Line(const std::string& label, const char* type, const std::string& address, int n) {
  return label + "\t" + type + "\t" + address + "\tVariable number " + std::to_string(n) + "\r\n";
}

// Large variables files: a written table as it is, its lines shuffled, with
// repeated labels and addresses, with plant-style labels sharing long
// beginnings, and with more distinct lines than the table holds.
std::map<std::string, std::string> LargeVariablesFiles() {
  std::map<std::string, std::string> files;
  korvaneSiteDocument full;
  FillVariables(full, kMaxVariables);
  const std::string written = full.FormatVariablesFile();
  files["written-3000"] = written;

  std::vector<std::string> lines;
  for (std::size_t start = 0; start < written.size();) {
    const std::size_t end = written.find('\n', start) + 1;
    lines.push_back(written.substr(start, end - start));
    start = end;
  }
  std::mt19937 random(70);
  std::shuffle(lines.begin(), lines.end(), random);
  std::string shuffled;
  for (const std::string& line : lines) shuffled += line;
  files["shuffled-3000"] = shuffled;

  static const char* const kTypes[] = {"BIT", "INT", "LINT", "REAL", "7", "WORD", "LIN"};
  static const char* const kPrefixes[] = {"#R", "#r", "#A", "#D", "#F", "#L", "#T", "#Y", "#NA", "#ND", "#NR", "R"};
  for (const bool inOrder : {true, false}) {
    std::string text;
    for (int i = 0; i < kMaxVariables + 400; ++i) {
      // About one line in eight repeats an earlier label or address.
      const int labelNumber = random() % 8 == 0 ? static_cast<int>(random() % (i + 1)) : i;
      const int addressNumber = inOrder ? i / 3 : static_cast<int>(random() % 2500);
      std::string address = std::string(kPrefixes[inOrder ? i % 3 : random() % 12]) + std::to_string(addressNumber);
      if (random() % 5 == 0) address += "." + std::to_string(random() % 20);
      text += Line("V" + std::to_string(labelNumber), kTypes[random() % 7], address, i);
    }
    files[inOrder ? "repeats-in-order" : "repeats-out-of-order"] = text;
  }

  static const char* const kThings[] = {"PUMP", "TANK", "VALVE", "CHLORINE_DOSE", "INLET_SCREEN", "RESERVOIR"};
  static const char* const kSignals[] = {"RUN", "LVL", "FAULT", "RUNHOURS", "STATUS", "HIHI"};
  std::string plant;
  for (int i = 0; i < kMaxVariables + 5; ++i) {
    std::string label = std::string(kThings[random() % 6]) + std::to_string(random() % 60) + "_" + kSignals[random() % 6];
    label.resize(std::min<std::size_t>(label.size(), 17));
    plant += Line(label, "INT", "#R" + std::to_string(random() % 4000), i);
  }
  files["plant-labels"] = plant;

  std::string past;
  for (int i = 0; i < kMaxVariables + 5; ++i) past += Line("P" + std::to_string(i), "REAL", "#D" + std::to_string(i), i);
  files["past-the-table"] = past;
  return files;
}

std::map<std::string, std::string> RecordedDigests() {
  std::map<std::string, std::string> digests;
  std::ifstream in(fs::path(K32_SITE_GOLDEN) / "opened-digests.txt");
  for (std::string name, digest; in >> name >> digest;) digests[name] = digest;
  return digests;
}

TEST(SiteOpen, LoadsWhatTheRecordSays) {
  testsupport::TempFolder folder;
  std::map<std::string, std::string> dumps;
  // Site files alone (no variables file beside them).
  for (const char* corpus : {K32_SITE_CORPUS, K32_SITE_DATA, K32_SITE_GOLDEN, K32_FUZZ_CORPUS "/site_ini",
                             K32_FUZZ_CORPUS "/site_old"})
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
      if (entry.path().extension() == ".txt") continue;
      const fs::path site = folder / "SITE.SDB";
      fs::copy_file(entry.path(), site, fs::copy_options::overwrite_existing);
      dumps["site:" + fs::path(corpus).filename().string() + "/" + entry.path().filename().string()] =
          OpenedDump(site);
      fs::remove(site);
    }
  // Variables files beside a full site file.
  korvaneSiteDocument full;
  FillSite(full, 1000);
  const std::string siteText = full.FormatSite_INIFormat();
  std::map<std::string, std::string> variables = LargeVariablesFiles();
  for (const fs::directory_entry& entry : fs::directory_iterator(K32_FUZZ_CORPUS "/variables"))
    variables["corpus/" + entry.path().filename().string()] = testsupport::ReadFileBytes(entry.path());
  for (const auto& [name, text] : variables) {
    testsupport::WriteFileBytes(folder / "FULL.SDB", siteText);
    testsupport::WriteFileBytes(folder / "FULL.VAR", text);
    dumps["variables:" + name] = OpenedDump(folder / "FULL.SDB");
  }

  // The record names the fixtures it was made from; a fixture added since
  // is not held to it.
  const std::map<std::string, std::string> recorded = RecordedDigests();
  std::string record;
  for (const auto& [name, dump] : dumps) record += name + " " + Digest(dump) + "\n";
  if (recorded.empty()) {
    std::printf("Loaded now:\n%s", record.c_str());
    FAIL() << "no record";
  }
  for (const auto& [name, digest] : recorded) {
    const auto found = dumps.find(name);
    ASSERT_NE(found, dumps.end()) << "the fixture " << name << " is gone";
    EXPECT_EQ(Digest(found->second), digest) << name << " loads otherwise:\n" << found->second.substr(0, 4000);
  }
  if (HasFailure()) std::printf("Loaded now:\n%s", record.c_str());
}

}  // namespace
