/*
 * Moves test values between doubles and the machine's registers, compiles and loads ladder
 * programs for the output tests, and compares the two disassemblies of a compiled program. The
 * operand's kind picks the width and conversion both when setting and when reading, so a value
 * goes in and comes out by the same rule.
 */
#include "H8sOperands.h"

#include "HexText.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace h8stest {

void SetOperand(H8sMachine& machine, const PARAMETER& p, double value) {
  const std::uint32_t at = machine.Register(p.value);
  switch (p.kind) {
    case kParamRegister: machine.SetWord(at, static_cast<std::uint16_t>(static_cast<std::int32_t>(value))); break;
    // Going through a 64-bit integer lets -1 and 4294967295 both store FFFFFFFF; converting a
    // negative double straight to an unsigned type is undefined.
    case kParamLongRegister: machine.SetValue32(at, static_cast<std::uint32_t>(static_cast<std::int64_t>(value))); break;
    case kParamFloatRegister: machine.SetFloat(at, static_cast<float>(value)); break;
    default: ADD_FAILURE() << "no register operand of kind " << int(p.kind);
  }
}

double OperandValue(const H8sMachine& machine, const PARAMETER& p) {
  const std::uint32_t at = machine.Register(p.value);
  switch (p.kind) {
    // The signed cast restores negatives: 65535 in the register reads as -1, and a stored 40000
    // comes back as -25536.
    case kParamRegister: return static_cast<std::int16_t>(machine.Word(at));
    case kParamLongRegister: return static_cast<std::int32_t>(machine.Value32(at));
    case kParamFloatRegister: return machine.Float(at);
    default: ADD_FAILURE() << "no register operand of kind " << int(p.kind); return 0;
  }
}

OutputPlant::OutputPlant(const FUNCTYPE& output) : OutputPlant(std::vector<compilertest::Page>{{compilertest::RungRow({}, output)}}) {}

// The folder member is declared before the program, so it exists when CompileLadder writes the
// site into it; keep that order.
OutputPlant::OutputPlant(const std::vector<compilertest::Page>& pages) : program(CompileLadder(folder, pages)) {
  if (program.Compiled()) machine = LoadMachine(program);
}

std::string OutputPlant::Lines() const {
  std::string all;
  for (const std::string& line : program.lines) all += line + "\n";
  return all;
}

void ExpectCodeDisassemblesAlike(const H8sProgram& program) {
  const Listings listings = Disassemble(program.file.bytes, LadderHitachiCompiler::kEntryOffset, program.file.codeEnd);
  // Without this check, a disassembler that could not be run would only show up as a confusing
  // first difference.
  ASSERT_FALSE(listings.objdump.empty());
  // The first line that differs, for a short message on a long program.
  std::size_t i = 0;
  while (i < listings.decoder.size() && i < listings.objdump.size() && listings.decoder[i] == listings.objdump[i]) ++i;
  EXPECT_EQ(i < listings.decoder.size() ? listings.decoder[i] : "(end)",
            i < listings.objdump.size() ? listings.objdump[i] : "(end)");
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) { return testsupport::Hex(bytes); }

}  // namespace h8stest
