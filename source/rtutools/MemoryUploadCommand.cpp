#include "rtutools/MemoryUploadCommand.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "comms/CommsStatusGadgetNotifier.h"
#include "platform/Prompter.h"
#include "rtutools/DirectCommand.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

constexpr const char* kCaption = "Upload memory";
constexpr std::size_t kEntryLimit = 511;

std::optional<std::string> Ask(const char* prompt) {
  return platform::CurrentPrompter().InputText({kCaption, prompt, std::string(), kEntryLimit});
}

}  // namespace

void CmUploadMemory(korvaneV2Comms& comms, const std::string& dataFolder) {
  const auto startText = Ask("Enter Start Address (in hex): ");
  if (!startText) return;
  const auto sizeText = Ask("Enter memory size (in Kbytes): ");
  if (!sizeText) return;
  const auto name = Ask("Enter Filename: ");
  if (!name) return;
  if (name->find_first_of("/\\") != std::string::npos) {
    Tell("The file name must not name a folder:\nthe dump files are kept in the data folder.", kCaption,
         platform::MB_ICONEXCLAMATION);
    KLOG_WARN("Upload memory: file name with a folder refused.");
    return;
  }
  const auto start = static_cast<std::uint32_t>(std::strtoul(startText->c_str(), nullptr, 16));
  const unsigned long size = std::strtoul(sizeText->c_str(), nullptr, 10);
  const int sizeKb = static_cast<int>(std::min<unsigned long>(size, INT_MAX));
  const std::string path = dataFolder + "/" + *name;
  KLOG_INFO("Upload memory: start=" << start << " size=" << sizeKb << " file=" << path);
  comms.UploadMemoryFile(path, start, sizeKb);
  ShowPicture(comms, kGadgetIdle);
}

}  // namespace Korvane32
