#include "CompileCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace testsupport {

namespace {

std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-tests";
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// Files a test compiled without reading them back are kept as its folder goes.
const bool kHooked = (SetBeforeFolderRemoved(&KeepCompiledFilesIn), true);

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Compiled logic files and event-log indexes; the program's own log shares
// the extension of the latter but is no compiler output.
bool IsCompiledFile(const std::filesystem::path& path) {
  const std::string extension = Upper(path.extension().string());
  if (extension == ".LLO") return true;
  return extension == ".LOG" && Upper(path.filename().string()) != "KORVANE32.LOG";
}

}  // namespace

void KeepCompiledFile(const std::filesystem::path& file) {
  const char* corpus = std::getenv("K32_CORPUS_DIR");
  std::error_code ec;
  if (!corpus || !*corpus || !std::filesystem::is_regular_file(file, ec)) return;
  // Tests that compile on several threads keep files at once: each copy
  // takes its own order number under the lock.
  static std::mutex lock;
  static std::map<std::string, int> kept;
  const std::lock_guard<std::mutex> hold(lock);
  const std::string test = TestName();
  const std::filesystem::path folder = std::filesystem::path(corpus) / test;
  std::filesystem::create_directories(folder, ec);
  char order[16];
  std::snprintf(order, sizeof order, "%04d-", kept[test]++);
  std::filesystem::copy_file(file, folder / (order + file.filename().string()),
                             std::filesystem::copy_options::overwrite_existing, ec);
}

void KeepCompiledFilesIn(const std::filesystem::path& folder) {
  if (!std::getenv("K32_CORPUS_DIR")) return;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->is_regular_file(ec) && IsCompiledFile(it->path())) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) KeepCompiledFile(file);
}

}  // namespace testsupport
