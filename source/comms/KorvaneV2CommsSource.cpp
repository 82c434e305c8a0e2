// The ladder source file kept in the RTU: written into its source-file area,
// read back into a file on the PC, and its header shown beside the PC's copy.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "comms/FileBlocks.h"
#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/LadderSourceArea.h"
#include "comms/MemoryTransfer.h"
#include "comms/TransferGuard.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"

using namespace Korvane32;

namespace {

constexpr char kCommsFailure[] = "Unable to communicate with RTU.";
constexpr char kDownloadCaption[] = "Download Logic";
constexpr char kUploadCaption[] = "Upload Logic File";
constexpr char kDetailsCaption[] = "Get Logic File Details";

int AskAbortRetryIgnore(const char* caption) {
  return platform::MessageBox(kCommsFailure, caption, platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR);
}

// Picks one of sixteen pictures from the share done: 4096 of 8192 bytes gives 4096 * 16 / 8192 =
// 8, so the first picture plus 8. At done == total the quotient is 16, which min() holds at 15. A
// total of zero or less returns before the division.
int ProgressPicture(std::int64_t done, std::int64_t total) {
  if (total <= 0) return kGadgetProgressLast;
  return kGadgetProgressFirst + static_cast<int>(std::min<std::int64_t>(15, done * 16 / total));
}

struct PcFileFacts {
  // While this is false the date and size below are only zeros, not facts about a file, so callers
  // test it first.
  bool known = false;
  std::time_t modified = 0;
  std::int64_t size = 0;
};

// A path that stat cannot read and one that is not a regular file, such as a folder, both come
// back as not known.
PcFileFacts Examine(const std::string& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return {};
  return {true, facts.st_mtime, static_cast<std::int64_t>(facts.st_size)};
}

}  // namespace

// On true the block lies in rxFrame from kMemoryReplyData on, and the caller must use it before
// the next exchange overwrites it. False has two meanings: with `ignored` set the user chose to go
// on without this block, otherwise the transfer was aborted or cancelled and the caller must stop.
bool korvaneV2Comms::ReadSourceBlock(const MemoryAddress& at, int count, unsigned flags, const char* caption,
                                     bool& ignored) {
  ignored = false;
  BuildMemoryRequestHeader(txFrame, rtuAddress, pcAddress, RequestFile::kCode);
  SetMemoryBlock(txFrame, at, count, false);
  for (;;) {
    // A reply cut short is no answer: its missing bytes would come from an earlier frame.
    if (ConverseWait(txFrame, kMemoryRequestHeader, rxFrame, flags) && ReplyDataCount(rxFrame) >= count)
      return true;
    if (cancel.Cancelled()) return false;  // nothing to retry, no one to ask
    const int answer = AskAbortRetryIgnore(caption);
    if (answer == platform::IDRETRY) continue;
    ignored = answer == platform::IDIGNORE;
    return false;
  }
}

// Writes the header first, then the file in blocks to consecutive addresses. True means that every
// one of these was acknowledged: a single Ignore lets the remaining blocks go out but still makes
// the result false.
bool korvaneV2Comms::SendLLFile(const std::string& fileName, const std::string& recordName,
                                std::uint32_t areaStart, int rtuType) {
  KLOG_INFO("Send ladder logic file " << recordName);
  const TransferGuard guard(*this);
  FileBlocks blocks(fileName);
  const PcFileFacts facts = Examine(fileName);
  // The header needs the file's date, so a file that opened but could not be examined is refused
  // too, before anything is sent.
  if (!blocks.IsOpen() || !facts.known) {
    KLOG_WARN("Could not open the logic file.");
    return false;
  }
  const auto header = BuildLadderSourceHeader(recordName, static_cast<std::uint32_t>(blocks.Size()),
                                              static_cast<std::uint32_t>(facts.modified),
                                              static_cast<std::uint32_t>(std::time(nullptr)));
  // The request header is built once for the whole transfer. Each later block replaces only the
  // address, the count and the data behind it in txFrame.
  BuildMemoryRequestHeader(txFrame, rtuAddress, pcAddress, Korvane32::SendFile::kCode);
  SetMemoryBlock(txFrame, SourceHeaderAddress(areaStart, rtuType), kSourceHeaderSize, true);
  std::copy(header.begin(), header.end(), txFrame + kMemoryRequestHeader);

  bool failed = false;
  // Sends what txFrame holds until it is acknowledged; false on Abort.
  const auto send = [&](int length, unsigned flags, const char* retryLog) {
    for (;;) {
      if (ConverseWait(txFrame, length, rxFrame, flags) && IsSimpleAck(rxFrame)) return true;
      const int answer = AskAbortRetryIgnore(kDownloadCaption);
      if (answer == platform::IDRETRY) {
        KLOG_WARN(retryLog);
        continue;
      }
      // Ignore reports true so that the caller's loop moves on to the next block. The loss is
      // remembered in `failed`, which outlives this call and decides the final result.
      if (answer == platform::IDIGNORE) {
        KLOG_WARN("Cannot communicate with RTU. Ignored.");
        failed = true;
        return true;
      }
      KLOG_WARN("Cannot communicate with RTU. Aborted.");
      gadgetNotifier.Notify(kGadgetIdle);
      return false;
    }
  };
  if (!send(kMemoryRequestHeader + kSourceHeaderSize, 0, "Cannot communicate with RTU. Retry.")) return false;

  MemoryAddress at = SourceDataAddress(areaStart, rtuType);
  while (!blocks.AtEnd()) {
    // The block is read straight into its place behind the request header, so nothing is left to
    // copy. The last block may be shorter, which is why the frame length below comes from `count`
    // and not from kSourceBlockSize.
    const int count = blocks.Next(txFrame + kMemoryRequestHeader, kSourceBlockSize);
    if (count <= 0) break;  // the file gave no more than it had
    SetMemoryBlock(txFrame, at, count, true);
    // The frame already carries this block's address, so `at` can move on before the send, and a
    // Retry still repeats the same block.
    at.Advance(static_cast<std::uint32_t>(count));
    if (!send(kMemoryRequestHeader + count, kQuiet, "Cannot communicate with RTU. Retried.")) return false;
    gadgetNotifier.Notify(ProgressPicture(blocks.Read(), blocks.Size()));
    platform::DispatchPendingMessages();
  }
  return !failed;
}

// The header is read first because its size field sets how many bytes the loop asks for. The data
// gathers in memory, and the PC file is not written before the last block has been dealt with.
bool korvaneV2Comms::ReceiveLLFile(const std::string& fileName, std::uint32_t areaStart, int rtuType) {
  KLOG_INFO("Receive logic file: " << fileName);
  const TransferGuard guard(*this);
  bool ignored = false;
  if (!ReadSourceBlock(SourceHeaderAddress(areaStart, rtuType), kSourceHeaderSize, 0, kUploadCaption, ignored)) {
    gadgetNotifier.Notify(kGadgetIdle);
    return false;
  }
  const LadderSourceHeader header = ParseLadderSourceHeader(rxFrame + kMemoryReplyData);
  // The size comes from the RTU's memory, so it is held against the area's limit before it is used
  // to reserve memory and to run the loop. Both cases show the user the same message; only the log
  // tells an oversized file from an absent one.
  if (!header.HoldsFile() || header.size > MaxSourceFileBytes(rtuType)) {
    if (header.HoldsFile()) KLOG_WARN("Logic file size in RTU larger than its area: " << header.size);
    platform::MessageBox("No logic file exists in RTU.", kUploadCaption, platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  // With an error_code these calls report a failure instead of throwing, and a path that cannot be
  // checked counts as not existing, so no question is asked.
  std::error_code error;
  if (std::filesystem::exists(fileName, error) && !std::filesystem::is_directory(fileName, error) &&
      platform::MessageBox("File " + fileName + " already exists. Overwrite?", "Upload Logic File.",
                           platform::MB_YESNO) != platform::IDYES)
    return false;

  // The PC file is replaced only by a whole file, never by a part of one.
  std::string bytes;
  bytes.reserve(header.size);
  bool skipped = false;
  MemoryAddress at = SourceDataAddress(areaStart, rtuType);
  while (bytes.size() < header.size) {
    // The last request asks only for what remains, so `bytes` ends at exactly header.size.
    const int count = static_cast<int>(std::min<std::size_t>(kSourceBlockSize, header.size - bytes.size()));
    if (ReadSourceBlock(at, count, kQuiet, kUploadCaption, ignored)) {
      bytes.append(reinterpret_cast<const char*>(rxFrame + kMemoryReplyData), static_cast<std::size_t>(count));
    } else if (ignored) {
      // The zeros only keep bytes.size() in step with the address, so that the loop still ends and
      // the next block is read from its right place. They never reach the disk, because `skipped`
      // ends the upload before the write.
      skipped = true;
      bytes.append(static_cast<std::size_t>(count), '\0');
    } else {
      gadgetNotifier.Notify(kGadgetIdle);
      return false;
    }
    at.Advance(static_cast<std::uint32_t>(count));
    // Progress counts the bytes before this block, so the last block is still shown as under way.
    gadgetNotifier.Notify(ProgressPicture(static_cast<std::int64_t>(bytes.size()) - count, header.size));
    platform::DispatchPendingMessages();
  }
  if (skipped) {
    gadgetNotifier.Notify(kGadgetIdle);
    platform::MessageBox("Could not upload file.", kUploadCaption,
                         platform::MB_OK | platform::MB_ICONERROR | platform::MB_SYSTEMMODAL);
    return false;
  }
  // This `error` is a plain int that hides the error_code above; zero means that the file was
  // written.
  if (const int error = WriteFileSafely(fileName, bytes); error != 0) {
    platform::MessageBox(SaveFailureText("Could not write file to disk.", fileName, error), kUploadCaption,
                         platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  gadgetNotifier.Notify(kGadgetBusyAfterGood);
  platform::MessageBox("Successfully uploaded file.", kUploadCaption,
                       platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
  return true;
}

// Reads only the header from the RTU and no file data. A PC file that cannot be examined merely
// drops its part of the text; the result is still true.
bool korvaneV2Comms::GetLLFileDetails(const std::string& fileName, std::uint32_t areaStart, int rtuType) {
  KLOG_INFO("Get ladder logic file details: " << fileName);
  const TransferGuard guard(*this);
  bool ignored = false;
  if (!ReadSourceBlock(SourceHeaderAddress(areaStart, rtuType), kSourceHeaderSize, 0, "Upload File", ignored)) {
    gadgetNotifier.Notify(kGadgetIdle);
    return false;
  }
  const LadderSourceHeader header = ParseLadderSourceHeader(rxFrame + kMemoryReplyData);
  if (!header.HoldsFile()) {
    platform::MessageBox("No file exists in RTU.", kDetailsCaption, platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  // LocalTimeText ends in a line break of its own, so each " Size:" starts a new line and
  // "Downloaded on" needs no break after its time.
  std::string text = "File in RTU: " + header.name + "\n Date: " + LocalTimeText(header.fileTime) +
                     " Size: " + std::to_string(header.size) + " bytes\n" + " Downloaded on " +
                     LocalTimeText(header.downloadTime);
  if (const PcFileFacts facts = Examine(fileName); facts.known) {
    text += "\nFile in PC: " + fileName + "\n Date: " + LocalTimeText(facts.modified) +
            " Size: " + std::to_string(facts.size) + " bytes";
  }
  platform::MessageBox(text, kDetailsCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
  return true;
}
