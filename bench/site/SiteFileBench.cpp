// Load and save of a site with every table full and 3000 variables, beside
// plain file reads and writes of the same bytes. Target: within 5 times the
// plain I/O.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "FullSite.h"
#include "Ratios.h"
#include "shell/SafeFile.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"

namespace {

struct BenchFolder {
  BenchFolder() {
    path = std::filesystem::temp_directory_path() / ("k32-bench-site-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    // The program's log goes here too, not to the user's data folder.
    setenv("XDG_DATA_HOME", path.c_str(), 1);
    ProgramLogger::Instance();
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

korvaneSiteDocument& FullSite() {
  static korvaneSiteDocument* doc = [] {
    auto* site = new korvaneSiteDocument;
    FillSite(*site, 1000);
    FillVariables(*site, kMaxVariables);
    site->SetDocPath(Folder().path / "FULL.SDB");
    return site;
  }();
  return *doc;
}

void WritePlain(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadPlain(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

void BM_SaveSite(benchmark::State& state) {
  korvaneSiteDocument& doc = FullSite();
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveAs(doc.GetDocPath()));
}
BENCHMARK(BM_SaveSite)->Unit(benchmark::kMicrosecond);

// The same site whose files have other hard links (a shared folder): a save
// writes both in place, keeping their old contents until the new are in.
void BM_SaveHardLinkedSite(benchmark::State& state) {
  korvaneSiteDocument& doc = FullSite();
  const std::filesystem::path linked = Folder().path / "LINKED.SDB";
  doc.SaveAs(linked);
  std::filesystem::create_directories(Folder().path / "other");
  std::error_code ignored;
  std::filesystem::create_hard_link(linked, Folder().path / "other/LINKED.SDB", ignored);
  std::filesystem::create_hard_link(Folder().path / "LINKED.VAR", Folder().path / "other/LINKED.VAR", ignored);
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveAs(linked));
  if (std::filesystem::hard_link_count(linked) != 2) state.SkipWithError("the site's other name was split off");
  doc.SetDocPath(Folder().path / "FULL.SDB");
}
BENCHMARK(BM_SaveHardLinkedSite)->Unit(benchmark::kMicrosecond);

void BM_LoadSite(benchmark::State& state) {
  korvaneSiteDocument& source = FullSite();
  source.SaveAs(source.GetDocPath());
  korvaneSiteDocument doc;
  for (auto _ : state) {
    doc.Open(source.GetDocPath());
    benchmark::DoNotOptimize(doc.variableCount);
  }
  if (doc.variableCount != kMaxVariables || doc.ioModuleCount != kIoModuleCapacity)
    state.SkipWithError("the site did not read back whole");
}
BENCHMARK(BM_LoadSite)->Unit(benchmark::kMicrosecond);

void BM_PlainWriteSameBytes(benchmark::State& state) {
  korvaneSiteDocument& doc = FullSite();
  const std::string site = doc.FormatSite_INIFormat();
  const std::string variables = doc.FormatVariablesFile();
  for (auto _ : state) {
    WritePlain(Folder().path / "PLAIN.SDB", site);
    WritePlain(Folder().path / "PLAIN.VAR", variables);
  }
}
BENCHMARK(BM_PlainWriteSameBytes)->Unit(benchmark::kMicrosecond);

void BM_PlainReadSameBytes(benchmark::State& state) {
  korvaneSiteDocument& doc = FullSite();
  WritePlain(Folder().path / "PLAIN.SDB", doc.FormatSite_INIFormat());
  WritePlain(Folder().path / "PLAIN.VAR", doc.FormatVariablesFile());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadPlain(Folder().path / "PLAIN.SDB"));
    benchmark::DoNotOptimize(ReadPlain(Folder().path / "PLAIN.VAR"));
  }
}
BENCHMARK(BM_PlainReadSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
void BM_LoadSiteFileOnly(benchmark::State& state) {
  korvaneSiteDocument& source = FullSite();
  source.SaveAs(source.GetDocPath());
  korvaneSiteDocument doc;
  doc.SetDocPath(source.GetDocPath());
  for (auto _ : state) doc.LoadSiteConfig();
}
BENCHMARK(BM_LoadSiteFileOnly)->Unit(benchmark::kMicrosecond);
// The site file's text read from memory: the reader without the file read,
// the new site's defaults and the load's other log lines. The module list is
// emptied each time, as a new site's is: its rows are added, not overwritten.
void BM_ReadSiteTextOnly(benchmark::State& state) {
  const std::string text = FullSite().FormatSite_INIFormat();
  korvaneSiteDocument doc;
  for (auto _ : state) {
    doc.ioModuleCount = 0;
    doc.LoadSite_IniFormat(std::string_view(text));
    benchmark::DoNotOptimize(doc.ioModuleCount);
  }
  if (doc.ioModuleCount != kIoModuleCapacity) state.SkipWithError("the site did not read back whole");
}
BENCHMARK(BM_ReadSiteTextOnly)->Unit(benchmark::kMicrosecond);
void BM_LoadVariablesOnly(benchmark::State& state) {
  korvaneSiteDocument& source = FullSite();
  source.SaveAs(source.GetDocPath());
  korvaneSiteDocument doc;
  doc.SetDocPath(source.GetDocPath());
  for (auto _ : state) doc.LoadVariablesFile();
}
BENCHMARK(BM_LoadVariablesOnly)->Unit(benchmark::kMicrosecond);
}

namespace {

// The figures against their anchors, sample by sample in the same run: a site
// opened as File > Open opens it, into a new document each time, against a
// plain read of its two files (whole-process CPU time: neither waits); and a
// load and save against that read plus a safe write of the same bytes (wall
// time: both wait for the disk).
void BM_OpenAgainstPlainRead(benchmark::State& state) {
  korvaneSiteDocument& source = FullSite();
  source.SaveAs(source.GetDocPath());
  const std::filesystem::path variables = source.VariablesFilePath();
  bench::Ratios ratios;
  int loaded = 0;
  for (auto _ : state) {
    const double anchor = bench::ProcessCpuSecondsOf([&] {
      benchmark::DoNotOptimize(bench::ReadSized(source.GetDocPath()));
      benchmark::DoNotOptimize(bench::ReadSized(variables));
    });
    std::unique_ptr<korvaneSiteDocument> doc;
    const double open = bench::ProcessCpuSecondsOf([&] {
      doc = std::make_unique<korvaneSiteDocument>();
      doc->Open(source.GetDocPath());
    });
    loaded = doc->variableCount;
    ratios.Add(open, anchor);
    state.SetIterationTime(open);
  }
  if (loaded != kMaxVariables) state.SkipWithError("the site did not read back whole");
  ratios.Report(state);
}
BENCHMARK(BM_OpenAgainstPlainRead)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LoadSaveAgainstReadAndSafeWrite(benchmark::State& state) {
  korvaneSiteDocument& source = FullSite();
  source.SaveAs(source.GetDocPath());
  const std::filesystem::path path = source.GetDocPath();
  const std::filesystem::path variables = source.VariablesFilePath();
  const std::filesystem::path plain = Folder().path / "PLAIN.SDB";
  const std::filesystem::path plainVariables = Folder().path / "PLAIN.VAR";
  korvaneSiteDocument doc;
  bench::Ratios ratios;
  for (auto _ : state) {
    const double anchor = bench::SecondsOf([&] {
      const std::string site = bench::ReadSized(path);
      const std::string vars = bench::ReadSized(variables);
      const SafeFileContent files[] = {{plain, site}, {plainVariables, vars}};
      if (WriteFilesSafely(files) != 0) std::abort();
    });
    const double loadSave = bench::SecondsOf([&] {
      doc.Open(path);
      if (doc.SaveAs(path) != 0) std::abort();
    });
    ratios.Add(loadSave, anchor);
    state.SetIterationTime(loadSave);
  }
  ratios.Report(state);
}
BENCHMARK(BM_LoadSaveAgainstReadAndSafeWrite)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Labels as plant names come: a thing, its number and a signal ("PUMP3_RUN",
// "TANK12_LVL"), many sharing their first eight bytes and some cut at 17
// characters, in no relation to the address order.
korvaneSiteDocument& VariedLabelSite() {
  static korvaneSiteDocument* doc = [] {
    static const char* const kThings[] = {
        "PUMP",     "TANK",   "VALVE",  "MOTOR", "FLOW",    "LEVEL",     "PRESS",     "TEMP",     "BLOWER",
        "SUMP",     "GEN",    "CHLORINE_DOSE",   "INLET_SCREEN",         "RESERVOIR", "BOREHOLE", "FT",
        "LT",       "PT",     "MCC",    "UPS",   "DOOR",    "INTRUDER",  "SITE",      "COMMS",    "BATTERY"};
    static const char* const kSignals[] = {"RUN",  "LVL",    "FAULT",    "SP",     "HI",   "LO",   "HIHI",
                                           "AUTO", "MAN",    "START",    "STOP",   "CMD",  "STATUS", "RUNHOURS",
                                           "STARTS", "TRIP", "AVAIL",    "OPEN",   "CLOSED", "PV", "DUTY"};
    std::mt19937 random(52);
    std::vector<std::string> labels;
    std::set<std::string> taken;
    while (static_cast<int>(labels.size()) < kMaxVariables) {
      std::string label = std::string(kThings[random() % std::size(kThings)]) + std::to_string(1 + random() % 40) +
                          "_" + kSignals[random() % std::size(kSignals)];
      label.resize(std::min<std::size_t>(label.size(), 17));
      if (taken.insert(label).second) labels.push_back(label);
    }
    std::shuffle(labels.begin(), labels.end(), random);
    auto* site = new korvaneSiteDocument;
    for (int i = 0; i < kMaxVariables; ++i)
      site->AddVariable(labels[i], kVarInt, "#R" + std::to_string(i + 1), "Variable number " + std::to_string(i));
    site->SetDocPath(Folder().path / "VARIED.SDB");
    site->SaveAs(site->GetDocPath());
    return site;
  }();
  return *doc;
}

void BM_LoadVariablesVariedLabels(benchmark::State& state) {
  korvaneSiteDocument& source = VariedLabelSite();
  korvaneSiteDocument doc;
  doc.SetDocPath(source.GetDocPath());
  for (auto _ : state) doc.LoadVariablesFile();
  if (doc.variableCount != kMaxVariables) state.SkipWithError("the variables did not read back whole");
}
BENCHMARK(BM_LoadVariablesVariedLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
