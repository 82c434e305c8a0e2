/*
 * Keeps one factory per compiler target and builds compilers from them.
 */
#include "compiler/CompilerRegistry.h"

#include <array>

namespace {

std::array<CompilerFactory, 2>& Factories() {
  // Created on first use, so registering also works during static initialisation.
  static std::array<CompilerFactory, 2> factories;
  return factories;
}

// Any target other than X86 shares slot 1.
std::size_t Slot(CompilerTarget target) { return target == CompilerTarget::X86 ? 0 : 1; }

}  // namespace

CompilerTarget TargetForRtuType(int rtuType) {
  return (rtuType >= 0 && rtuType <= 4) || rtuType == 9 ? CompilerTarget::X86 : CompilerTarget::Hitachi;
}

void RegisterCompiler(CompilerTarget target, CompilerFactory factory) { Factories()[Slot(target)] = std::move(factory); }

bool HasCompiler(CompilerTarget target) { return static_cast<bool>(Factories()[Slot(target)]); }

std::unique_ptr<LadderCompilerBase> CreateCompiler(CompilerTarget target, std::vector<std::string> fileNames,
                                                   CompileMessageCallback messageCallback) {
  const CompilerFactory& factory = Factories()[Slot(target)];
  // Calling an empty std::function would throw, so an unregistered target returns null before the
  // call.
  if (!factory) return nullptr;
  return factory(std::move(fileNames), std::move(messageCallback));
}
