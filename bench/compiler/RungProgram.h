/*
 * Builds the ladder program cell by cell as a byte stream and shares one scratch folder among the
 * benchmarks that compile it. WriteFiles must run before a compile, and KeepCompiledFile after it,
 * since that copies the BIG.LLO found there. The folder appears on first use and goes at normal
 * program exit.
 */
#pragma once
// The benchmarks' 2,000-rung ladder program (two contacts in series and a
// coil per rung) in a scratch folder: "BIG.LL" and its site file "BIG.sdb".
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ladder/ElementCodes.h"
#include "ladder/ElementStream.h"

namespace rungbench {

constexpr int kRungs = 2000;
constexpr int kRowsPerPage = 7;
constexpr int kColumns = 6;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "k32bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the path is taken from the pattern only after the
    // call.
    if (mkdtemp(pattern.data())) path_ = pattern;
    setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
  }
  ~Scratch() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline const Scratch& Folder() {
  static Scratch scratch;
  return scratch;
}

// Rung 70 gets contacts on register 6, bits 6 and 7, and its coil on register 106, bit 11; coil
// registers (100 to 163) never overlap contact registers (0 to 63).
inline FUNCTYPE Cell(int rung, int column) {
  FUNCTYPE cell;
  erase_func(&cell);
  cell.code = column == kColumns - 1 ? 49 : column < 2 ? 18 : 17;
  if (column < 2 || column == kColumns - 1) {
    cell.param[0].kind = kParamRegisterBit;
    cell.param[0].value = column == kColumns - 1 ? 100 + rung % 64 : rung % 64;
    cell.param[0].sub1 = static_cast<std::uint8_t>((rung + column) % 16);
  }
  return cell;
}

inline void WriteFiles() {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>((kRungs + kRowsPerPage - 1) / kRowsPerPage)};
  for (int rung = 0; rung < kRungs; ++rung) {
    for (int column = 0; column < kColumns; ++column) put_llfunc(bytes, Cell(rung, column));
    bytes.push_back(kRowEnd);
    // The second test closes the last page, which holds only five rungs.
    if (rung % kRowsPerPage == kRowsPerPage - 1 || rung == kRungs - 1) bytes.push_back(kPageEnd);
  }
  bytes.push_back(kStreamEnd);
  std::ofstream(Folder() / "BIG.LL", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::ofstream(Folder() / "BIG.sdb", std::ios::binary) << "[SYSTEM PARAMETERS]\r\n";
}

// With K32_CORPUS_DIR set (scripts/compile-corpus.sh), a copy of the
// compiled file as `name` in its "bench" folder.
inline void KeepCompiledFile(const std::string& name) {
  const char* corpus = std::getenv("K32_CORPUS_DIR");
  if (!corpus || !*corpus) return;
  const std::filesystem::path folder = std::filesystem::path(corpus) / "bench";
  // Errors are dropped, so a failed copy leaves the benchmark's result alone.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::copy_file(Folder() / "BIG.LLO", folder / name, std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace rungbench
