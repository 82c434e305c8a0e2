#pragma once
// Compiled x86 programs for the tests: whole compiles of ladder programs
// written with the program builder, and fragments made of emitter calls
// between the prologue and the epilogue, laid out as the driver lays out a
// compiled file, ready for the test machine and the disassembler.
#include <functional>
#include <string>
#include <vector>

#include "CompiledFileReader.h"
#include "LadderProgramBuilder.h"
#include "Ndisasm.h"
#include "RefusedCell.h"
#include "TempFolder.h"
#include "X86Machine.h"
#include "compiler/x86/LadderX86Compiler.h"

namespace x86test {

inline constexpr int kCodeBase16 = 0x4100;
inline constexpr int kLatestFirmware = 0x143A;
// The RTU type whose code is 32-bit.
inline constexpr int kFlat32RtuType = 3;

struct X86Target {
  bool bits32 = false;
  int firmware = kLatestFirmware;
  int type = 0;  // the RTU type when not the model's usual one (1, or 3 for 32-bit)
  int rtuType() const { return type != 0 ? type : bits32 ? 3 : 1; }
  int codeBase() const { return bits32 ? 0 : kCodeBase16; }
};

// The two models with the newest firmware, for tables run in both.
std::vector<X86Target> BothModels();
std::string ModelName(const X86Target& target);

struct X86Program {
  int result = -1;
  std::vector<std::string> lines;
  compilertest::CompiledFile file;
  std::vector<LadderX86Compiler::CodeDataRange> dataInCode;
  bool Compiled() const { return result == 0; }
};

// Compiles `pages` as the only ladder file of a site in `folder`. `setUp`
// may adjust the compiler before the compile.
X86Program CompileLadder(const testsupport::TempFolder& folder, const std::vector<compilertest::Page>& pages,
                         const X86Target& target,
                         const std::function<void(LadderX86Compiler&)>& setUp = nullptr);

// Whole compiles for `target`, each in a folder of its own, with a refused
// case's firmware and RTU type in place of the target's (ExpectEachRefused).
compilertest::CaseCompile CellCompile(const X86Target& target);

// CompileLadder, then a machine of the target's model with the program
// loaded; nullptr, after a failed expectation showing the compile's lines,
// when it does not compile.
std::unique_ptr<X86Machine> CompileAndLoad(const testsupport::TempFolder& folder,
                                           const std::vector<compilertest::Page>& pages, const X86Target& target);

// A program of emitter calls: prologue, `body`, epilogue. The compiler's
// target fields are set from `target`; `body` uses its emitters.
struct Fragment {
  std::vector<std::uint8_t> file;
  std::size_t dataStart = 0;
  std::size_t bodyStart = 0;  // file offsets of the body's code
  std::size_t bodyEnd = 0;
  std::vector<std::uint8_t> data;
  std::vector<std::string> lines;
  std::vector<LadderX86Compiler::CodeDataRange> dataInCode;
  bool built = false;
  // The body's code bytes.
  std::vector<std::uint8_t> Body() const {
    return {file.begin() + static_cast<long>(bodyStart), file.begin() + static_cast<long>(bodyEnd)};
  }
};
// `fileNames` as a compilation of a site is given them (entry 0 the site).
Fragment BuildFragment(const X86Target& target, const std::function<bool(LadderX86Compiler&)>& body,
                       const std::vector<std::string>& fileNames = {});

// The generator's code for `cell` alone (in row 0), between a prologue and
// an epilogue.
std::vector<std::uint8_t> GeneratedBytes(bool bits32, const FUNCTYPE& cell);

// What the generator made of cells compiled in turn through the dispatch as
// one fragment: its code and data as hex text, and what the cells asked of
// the firmware.
struct Generated {
  std::string code;
  std::string data;
  int dataOffset = 0;
  int minFirmware = 0;
  std::string minFeature;
  int maxFirmware = 0;
  std::string maxFeature;
  int featureFlags = 0;
  int featureFlags2 = 0;
  int featureFlags3 = 0;
  std::vector<std::uint8_t> eventLogTable;  // the whole table
  std::vector<std::string> lines;
};

Generated Generate(const X86Target& target, const std::vector<FUNCTYPE>& cells,
                   const std::vector<std::string>& fileNames = {});
inline Generated Generate(bool bits32, const std::vector<FUNCTYPE>& cells,
                          const std::vector<std::string>& fileNames = {}) {
  return Generate(X86Target{bits32, kLatestFirmware}, cells, fileNames);
}

// The code that hands a record to a firmware service, as hex text: the push
// of the record's address and the call of `service` (a hex byte), in 16-bit
// and in 32-bit code.
inline const std::string kPushRecord16 = "C4 5E F8 06 B8 00 00 50";
inline const std::string kPushRecord32 = "8B 5D F8 81 C3 00 00 00 00 53";
inline std::string CallService16(const char* service) { return std::string("C4 5E 06 26 FF 5F ") + service + " 59 59"; }
inline std::string CallService32(const char* service) { return std::string("8B 5D 08 FF 53 ") + service + " 59"; }

// A machine of the target's model with the program loaded; fails the
// calling test (ADD_FAILURE) when it does not load.
std::unique_ptr<X86Machine> LoadMachine(const X86Target& target, const std::vector<std::uint8_t>& file,
                                        std::size_t dataStart);

// The data-in-code ranges of the first chunk plus the header, for
// Disassemble over a whole compiled file's code.
std::vector<SkipRange> SkipRanges(const X86Program& program, const X86Target& target);

}  // namespace x86test
