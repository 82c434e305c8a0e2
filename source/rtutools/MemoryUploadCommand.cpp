#include "rtutools/MemoryUploadCommand.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "comms/CommsStatusGadgetNotifier.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

constexpr const char* kCaption = "Upload memory";
constexpr std::size_t kEntryLimit = 511;

std::optional<std::string> Ask(const char* prompt) {
  return platform::CurrentPrompter().InputText({kCaption, prompt, std::string(), kEntryLimit});
}

// The range asked for must lie in the 4 GB a 32-bit start address names,
// at least 1 KB of it; what the RTU's memory itself holds is checked once its
// type is known.
constexpr std::int64_t kAddressSpace = std::int64_t{1} << 32;
constexpr std::int64_t kLastStart = kAddressSpace - 1024;

// A typed entry or nothing, after its refusal under the caption.
std::optional<std::int64_t> Accepted(const TypedEntry& typed, const char* what) {
  if (typed.value) return typed.value;
  Tell(typed.refusal, kCaption, platform::MB_ICONEXCLAMATION);
  KLOG_WARN("Upload memory: " << what << " refused.");
  return std::nullopt;
}

}  // namespace

void CmUploadMemory(korvaneV2Comms& comms, const std::string& dataFolder) {
  const auto startText = Ask("Enter Start Address (in hex): ");
  if (!startText) return;
  const std::optional<std::int64_t> start = Accepted(ReadTypedEntry(*startText, 0, kLastStart, 16), "start address");
  if (!start) return;
  const auto sizeText = Ask("Enter memory size (in Kbytes): ");
  if (!sizeText) return;
  const std::optional<std::int64_t> sizeKb =
      Accepted(ReadTypedEntry(*sizeText, 1, (kAddressSpace - *start) / 1024), "memory size");
  if (!sizeKb) return;
  const auto name = Ask("Enter Filename: ");
  if (!name) return;
  // An empty name would make hidden files ".BIN" and ".TXT", and one of
  // blanks files no one can tell apart: neither is a name.
  if (SkipWhiteSpace(*name).empty()) {
    Tell("No file name was entered.\nNothing was uploaded.", kCaption, platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Upload memory: no file name, nothing uploaded.");
    return;
  }
  if (name->find_first_of("/\\") != std::string::npos) {
    Tell("The file name must not name a folder:\nthe dump files are kept in the data folder.", kCaption,
         platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Upload memory: file name with a folder refused.");
    return;
  }
  const std::string path = dataFolder + "/" + *name;
  KLOG_INFO("Upload memory: start=" << *start << " size=" << *sizeKb << " file=" << path);
  comms.UploadMemoryFile(path, static_cast<std::uint32_t>(*start), static_cast<int>(*sizeKb));
  ShowPicture(comms, kGadgetIdle);
}

}  // namespace Korvane32
