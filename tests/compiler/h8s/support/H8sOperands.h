#pragma once
// Register operands of the maths and logic tests: set before a scan and read
// after it by their kind (word, long, float), and one-rung programs that
// run an output cell on every scan.
#include <cstdint>
#include <string>
#include <vector>

#include "H8sPrograms.h"
#include "ParameterBuilders.h"

namespace h8stest {

// A value an operand holds: words as signed 16-bit, longs as signed 32-bit.
void SetOperand(H8sMachine& machine, const PARAMETER& p, double value);
double OperandValue(const H8sMachine& machine, const PARAMETER& p);

// A program whose only rung runs `output` unconditionally, compiled for
// the Hitachi RTU; the machine is null when the compile failed.
struct OutputPlant {
  explicit OutputPlant(const FUNCTYPE& output);
  explicit OutputPlant(const std::vector<compilertest::Page>& pages);
  std::string Lines() const;
  testsupport::TempFolder folder;
  H8sProgram program;
  std::unique_ptr<H8sMachine> machine;
};

// The decoder's and objdump's listings of the program's whole code agree.
void ExpectCodeDisassemblesAlike(const H8sProgram& program);

// Hexadecimal bytes, blank-separated ("6F 20 00 14").
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace h8stest
