#pragma once
// Compiled Hitachi programs for the tests: whole compiles of ladder programs
// written with the program builder, fragments made of emitter calls between
// the prologue and the epilogue (laid out as the driver lays out a compiled
// file), a machine with a program loaded, and the cross-check of the
// interpreter's decoder against the binutils H8S disassembler.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CompiledFileReader.h"
#include "H8sMachine.h"
#include "LadderProgramBuilder.h"
#include "RefusedCell.h"
#include "TempFolder.h"
#include "compiler/h8s/LadderHitachiCompiler.h"

namespace h8stest {

inline constexpr int kHitachiRtuType = 5;
inline constexpr int kLatestFirmware = 0x143A;
inline constexpr int kCodeBase = 0;

struct H8sProgram {
  int result = -1;
  std::vector<std::string> lines;
  compilertest::CompiledFile file;
  bool Compiled() const { return result == 0; }
  // Whether a line of the compile holds `text`.
  bool Said(const std::string& text) const;
};

// Compiles `pages` as the only ladder file of a site in `folder`; `setUp`
// may adjust the compiler first.
H8sProgram CompileLadder(const testsupport::TempFolder& folder, const std::vector<compilertest::Page>& pages,
                         const std::function<void(LadderHitachiCompiler&)>& setUp = nullptr);

// Whole compiles, each in a folder of its own (ExpectEachRefused); the
// Hitachi cases keep the site's RTU type and the newest firmware.
compilertest::CaseCompile CellCompile();

// A program of emitter calls: prologue, `body`, epilogue.
struct Fragment {
  std::vector<std::uint8_t> file;
  std::size_t codeEnd = 0;
  std::size_t dataStart = 0;
  std::size_t bodyStart = 0;  // file offsets of the body's code
  std::size_t bodyEnd = 0;
  std::vector<std::string> lines;
  bool built = false;
  std::vector<std::uint8_t> Body() const {
    return {file.begin() + static_cast<long>(bodyStart), file.begin() + static_cast<long>(bodyEnd)};
  }
};
// `setUp` runs once the compilation is ready, before the prologue;
// `fileNames` as a compilation of a site is given them (entry 0 the site).
Fragment BuildFragment(const std::function<bool(LadderHitachiCompiler&)>& body,
                       const std::function<void(LadderHitachiCompiler&)>& setUp = nullptr,
                       const std::vector<std::string>& fileNames = {});

// A machine with the program loaded; fails the calling test when it does not fit.
std::unique_ptr<H8sMachine> LoadMachine(const std::vector<std::uint8_t>& file, std::size_t dataStart);
std::unique_ptr<H8sMachine> LoadMachine(const H8sProgram& program);

// "mnemonic operands" of every instruction of [from, to) of `file`, as the
// interpreter's decoder reads them and as h8300-hms-objdump does; both
// lists, one line per instruction with its offset, for EXPECT_EQ. Zero
// padding (nop) is left out of both.
struct Listings {
  std::vector<std::string> decoder;
  std::vector<std::string> objdump;
};
Listings Disassemble(const std::vector<std::uint8_t>& file, std::size_t from, std::size_t to);
// The mnemonics (first word of each line) of the decoder's listing.
std::vector<std::string> Mnemonics(const std::vector<std::uint8_t>& code);

// A register operand (kind 5, register n counted from 1 as the editor shows it).
PARAMETER RegisterWord(int n);
PARAMETER RegisterBit(int n, int bit);
PARAMETER FloatRegister(int n);
PARAMETER LongRegister(int n);
PARAMETER IntConstant(int value);
PARAMETER FloatConstant(float value);
PARAMETER LongConstant(std::int32_t value);
PARAMETER TimerOperand(int n);
PARAMETER OutputBit(int module, int bit);
PARAMETER InputBit(int module, int bit);
// A cell of `code` with its parameters.
FUNCTYPE Cell(std::uint8_t code, std::vector<PARAMETER> params, bool linkDown = false);

}  // namespace h8stest
