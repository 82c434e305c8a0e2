#pragma once
// What the x86 and Hitachi test programs share: a site with one ladder file
// to compile, and a fragment of generated code laid out as the driver lays
// out a compiled file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "LadderProgramBuilder.h"
#include "compiler/CompiledLogicFile.h"
#include "compiler/LadderCompilerBase.h"

namespace compilertest {

// Writes the site "plant.sdb" and its only ladder file "plant.LL" (holding
// `pages`) into `folder`; the file list a compiler takes.
std::vector<std::string> WriteSiteWithLadder(const std::filesystem::path& folder, const std::vector<Page>& pages);
// The compiled file of that site.
std::string CompiledSitePath(const std::filesystem::path& folder);

struct FragmentFile {
  std::vector<std::uint8_t> bytes;
  std::size_t codeEnd = 0;
  std::size_t dataStart = 0;
};
// The compiler's code, two bytes for checksum B, zeros to the paragraph and
// its data, with the data pointer stored at `slot` (in the code buffer) in
// `form`.
FragmentFile LayOutFragment(const LadderCompilerBase& compiler, const std::uint8_t* slot,
                            CompiledLogicFile::DataPointerForm form);

}  // namespace compilertest
