#include "rtutools/MemoryUploadCommand.h"

#include <algorithm>
#include <climits>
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

// The start address in hex as strtoul reads it, "0x" allowed, but without a
// sign and capped at 32 bits rather than wrapped.
std::uint32_t HexAddress(std::string_view text) {
  text = SkipWhiteSpace(text);
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  return static_cast<std::uint32_t>(ReadDigits(text, UINT32_MAX, 16).value);
}

}  // namespace

void CmUploadMemory(korvaneV2Comms& comms, const std::string& dataFolder) {
  const auto startText = Ask("Enter Start Address (in hex): ");
  if (!startText) return;
  const auto sizeText = Ask("Enter memory size (in Kbytes): ");
  if (!sizeText) return;
  const std::optional<std::int64_t> typedSize = ReadTypedIntegerOrZero(*sizeText);
  if (!typedSize) {
    Tell("Invalid memory size.", kCaption, platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Upload memory: a size that is no number refused.");
    return;
  }
  const auto name = Ask("Enter Filename: ");
  if (!name) return;
  if (name->find_first_of("/\\") != std::string::npos) {
    Tell("The file name must not name a folder:\nthe dump files are kept in the data folder.", kCaption,
         platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Upload memory: file name with a folder refused.");
    return;
  }
  const std::uint32_t start = HexAddress(*startText);
  // A negative size uploads nothing; it never wraps into the largest one.
  const int sizeKb = static_cast<int>(std::clamp<std::int64_t>(*typedSize, INT_MIN, INT_MAX));
  const std::string path = dataFolder + "/" + *name;
  KLOG_INFO("Upload memory: start=" << start << " size=" << sizeKb << " file=" << path);
  comms.UploadMemoryFile(path, start, sizeKb);
  ShowPicture(comms, kGadgetIdle);
}

}  // namespace Korvane32
