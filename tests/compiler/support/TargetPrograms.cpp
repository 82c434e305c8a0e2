/*
 * Writes the one-ladder site that the target tests compile, and builds a file image straight from
 * a compiler's buffers. The image is the code, two bytes, zero padding to a multiple of 16, then
 * the data; the data pointer is stored last because it needs the final layout.
 */
#include "TargetPrograms.h"

#include "TempFolder.h"

namespace compilertest {

std::vector<std::string> WriteSiteWithLadder(const std::filesystem::path& folder, const std::vector<Page>& pages) {
  const std::string site = (folder / "plant.sdb").string();
  const std::string ladder = (folder / "plant.LL").string();
  testsupport::WriteFileBytes(site, "[SYSTEM PARAMETERS]\r\n");
  WriteProgram(ladder, pages);
  return {site, ladder};
}

std::string CompiledSitePath(const std::filesystem::path& folder) { return (folder / "plant.LLO").string(); }

FragmentFile LayOutFragment(const LadderCompilerBase& compiler, const std::uint8_t* slot,
                            CompiledLogicFile::DataPointerForm form) {
  FragmentFile fragment;
  std::vector<std::uint8_t>& file = fragment.bytes;
  const std::span<const std::uint8_t> code = compiler.Code();
  file.assign(code.begin(), code.end());
  fragment.codeEnd = file.size();
  // The outer remainder avoids a whole extra paragraph: 14 code bytes plus 2 make 16 and get no
  // padding, while 15 plus 2 make 17 and are padded to 32.
  file.resize(fragment.codeEnd + 2 + (16 - (fragment.codeEnd + 2) % 16) % 16, 0);
  fragment.dataStart = file.size();
  file.insert(file.end(), compiler.Data().begin(), compiler.Data().end());
  const CompiledLogicFile::Layout layout{fragment.codeEnd, fragment.dataStart, file.size()};
  // The slot points into the compiler's own buffer, so its distance from the start of that buffer
  // is what carries over to the copy.
  CompiledLogicFile::StoreDataPointer(file, static_cast<std::size_t>(slot - code.data()), form, layout);
  return fragment;
}

}  // namespace compilertest
