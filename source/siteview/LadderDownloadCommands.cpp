/*
 * Tells the RTU how much room the ladder source needs, transfers the compiled logic and keeps a
 * copy of what was sent. RunLadderDownloadCommand drives the order: the size item goes first and
 * an abort there ends the command, then comes the transfer, then the copy, then the question about
 * the source file. The source size in the site's memoryConfig links the steps, since
 * ResolveLLMemory refreshes it and the closing question depends on it.
 */
#include "siteview/LadderDownloadCommands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/RtuRequest.h"
#include "comms/TransferGuard.h"
#include "platform/MessageBox.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "shell/SideFile.h"
#include "site/KorvaneSiteDocument.h"

namespace Korvane32 {

namespace {

constexpr std::uint8_t kSourceSizeItem = 0x0E;
constexpr int kDropBufferSize = 999;

// Room in KB for the source file and the 64-byte header it is stored with.
int SourceSizeKb(const std::filesystem::path& source) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(source, error)) return 0;
  std::ifstream file(source, std::ios::binary);
  if (!file) return 0;
  const std::uintmax_t size = std::filesystem::file_size(source, error);
  if (error) return 0;
  // Adding 1087 counts the 64 header bytes and rounds up to a whole kB: 960 bytes give 1, 961 give
  // 2, and an empty file still takes 1.
  return static_cast<int>(std::min<std::uintmax_t>((size + 1087) / 1024, 0x7FFFFFFF));
}

// A negative acknowledgement counts as failure just like no answer, so both lead to the caller's
// retry prompt.
bool AcceptedByRtu(korvaneV2Comms& link, RtuRequest& request) {
  std::uint8_t reply[256] = {};
  return link.ConverseWait(request.Frame(), request.Length(), reply, 0) && FrameCode(reply) != NegativeAck::kCode;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace

std::string LadderSourcePath(const korvaneSiteDocument& site) {
  return FindSideFile(ChangeExtension(site.GetDocPath().string(), ".LL")).string();
}

std::string CompiledLogicPath(const korvaneSiteDocument& site) {
  return FindSideFile(ChangeExtension(site.GetDocPath().string(), ".LLO")).string();
}

std::string LastDownloadedLogicPath(const std::string& compiledLogic) {
  return ChangeExtension(compiledLogic, ".LLX");
}

int ResolveLLMemory(korvaneSiteDocument& site, korvaneV2Comms& link) {
  std::int32_t& sourceKb = site.memoryConfig.sourceSize;
  // Zero means that no room is set aside for the source and stays zero. If the file cannot be
  // read, a nonzero size becomes 0 in the site, which also suppresses the later source file
  // question.
  if (sourceKb != 0) sourceKb = SourceSizeKb(LadderSourcePath(site));
  // RTU type 3 counts in kB, the others in 64 units per kB: 5 kB goes out as 5 or as 320.
  const std::uint32_t value = site.rtuType == 3 ? sourceKb : sourceKb * 64u;
  RtuRequest request({site.siteAddress, 0}, link.PcAddress(), SetMultiData::kCode);
  request.Add8(1);
  request.Add8('$');
  request.Add8(kSourceSizeItem);
  request.Add16(value);
  // Drops bytes already waiting on the link, so that they are not taken for the reply to this
  // request.
  if (link.PortNumber() != 0) {
    std::uint8_t dropped[kDropBufferSize];
    link.ReadAvailable(dropped, 0, kDropBufferSize);
  }
  while (!AcceptedByRtu(link, request)) {
    switch (platform::MessageBox("Could not communicate with RTU.", "Download Logic",
                                 platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR | platform::MB_TASKMODAL)) {
      case platform::IDIGNORE:
        return 1;
      case platform::IDRETRY:
        // Goes back to the loop condition, which sends the same request again.
        continue;
      default:
        KLOG_WARN("ResolveLLMemory: Could not communicate with RTU.");
        link.gadgetNotifier.Notify(kGadgetIdle);
        return 0;
    }
  }
  return 1;
}

bool KeepLastDownloadedLogic(const std::string& compiledLogic) {
  const std::string copy = LastDownloadedLogicPath(compiledLogic);
  std::string bytes;
  if (ReadWholeFile(compiledLogic, bytes) && WriteFileSafely(copy, bytes) == 0) return true;
  platform::MessageBox("Could not keep a copy of the downloaded logic in " + copy +
                           ".\nThe next download of changes will send the whole logic.",
                       "Download Ladder", platform::MB_OK | platform::MB_ICONSTOP);
  KLOG_WARN("Could not write " << copy);
  return false;
}

void RunLadderDownloadCommand(korvaneSiteDocument& site, korvaneV2Comms& link, bool changesOnly,
                              const LadderDownloadHooks& hooks) {
  // Held until the function returns, so it also spans the prompts and the source file hook.
  const TransferGuard guard(link);
  if (ResolveLLMemory(site, link) == 0) return;
  const std::string compiled = CompiledLogicPath(site);
  if (!changesOnly) KLOG_INFO("Downloading compiled logic: " << compiled);
  const int changes = changesOnly ? 1 : 0;
  const bool downloaded = hooks.downloadLadder ? hooks.downloadLadder(compiled, changes)
                                               : link.DownloadLadder(compiled, changes, nullptr);
  if (downloaded) KeepLastDownloadedLogic(compiled);
  // A download of changes leads to the question even when its transfer failed; a whole download
  // must have succeeded.
  if ((downloaded || changesOnly) && site.memoryConfig.sourceSize != 0 &&
      platform::MessageBox("Do you want to download the ladder source file now?", "Download Ladder",
                           platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES &&
      hooks.downloadSourceFile) {
    hooks.downloadSourceFile();
  }
}

}  // namespace Korvane32
