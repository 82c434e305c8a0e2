#pragma once
// A code generator for tests of the framework: it emits the target's
// prologue and epilogue and nothing for the rungs, walks every logic block,
// and can be told to emit filler code and data, to flush chunks, or to leave
// a function block open.
#include <string>
#include <vector>

#include "compiler/CompilerRegistry.h"
#include "compiler/LadderCompilerBase.h"

namespace compilertest {

class PrologueOnlyCompiler : public LadderCompilerBase {
 public:
  PrologueOnlyCompiler(CompilerTarget target, std::vector<std::string> fileNames, CompileMessageCallback callback);

  // Filler emitted by compile_file for each file: code bytes (0xA5 ...) and
  // data bytes (1, 2, 3 ...); a flush after the filler when asked.
  std::size_t fillerCode = 0;
  std::size_t fillerData = 0;
  bool flushAfterFiller = false;
  bool leaveFunctionBlockOpen = false;
  // Phase 2 gives every numbered event log its index entry, as the x86
  // event-log generator does, so that the ".LOG" is written.
  bool indexEventLogs = false;
  // Blocks seen by compile_file, in order: page and row of each first row.
  std::vector<std::pair<int, int>> blocks;

  CompilerTarget Target() const override { return target; }
  bool precompile_file() override { return true; }
  bool compile_file() override;
  bool link_program() override;
  bool compile_input(int, int, bool* inputcond) override;
  bool compile_chain(int, int) override { return true; }
  bool compile_branch(int, int) override { return true; }
  // It generates no element: every output it is asked for is no valid one.
  const GeneratorTable& Generators() const override;
  bool compile_input_cell(int, int, bool* inputcond) override { return compile_input(0, 0, inputcond); }
  bool emit_write_bit(bool, PARAMETER*) override { return true; }
  bool emit_load_float(PARAMETER*) override { return true; }
  bool emit_store_float(PARAMETER*) override { return true; }
  void emit_prologue(std::uint8_t** dataPointerSlot) override;
  void emit_epilogue() override;
  void emit_service_call(int) override {}
  // Its phases emit no jumps.
  CompilerJumpForm JumpForm() const override { return {}; }
  bool EmitJumpToNextChunk() override { return true; }
  JumpRefBytes LinkedJumpRef(const JumpRef&, const UserJumpLocation&) const override { return {}; }

 private:
  CompilerTarget target;
};

// Registers PrologueOnlyCompiler for both targets.
void RegisterPrologueOnlyCompilers();

// The entry and epilogue bytes this generator emits.
std::vector<std::uint8_t> HitachiEpilogue();
std::vector<std::uint8_t> X86Epilogue();

}  // namespace compilertest
