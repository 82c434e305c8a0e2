// Memory file transfers: a whole file into RTU memory block by block, with
// the comms picture or a progress listener showing how far it got, and the
// download of only the blocks that changed since the last one.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <thread>

#include "comms/FileBlocks.h"
#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/MemoryTransfer.h"
#include "comms/TransferGuard.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "shell/Folders.h"
#include "shell/IProgressListener.h"
#include "shell/ProgramLogger.h"
#include "shell/SideFile.h"

using namespace Korvane32;

namespace {

// Copies a file into RTU memory as a series of addressed blocks. The three send methods share one
// pattern: hold a TransferGuard, build the request header once in txFrame, then let FillBlock
// replace the address and data for each block before ExchangeMemoryBlock sends it. They differ in
// how they report: through the comms picture, through a listener and a result code, or hardly at
// all. SendFileChanges compares the file with a side copy and hands over to SendFile when that
// copy cannot be opened.
constexpr char kDownloadFileCaption[] = "Download File";
constexpr char kCommsFailure[] = "Unable to communicate with RTU.";

// The clock starts when the object is built, so it is declared right before the block loop to
// leave file opening out of the time.
class TransferTimer {
 public:
  void Log() const {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    KLOG_INFO("Transfer time = " << std::fixed << std::setprecision(6) << elapsed.count());
  }

 private:
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

void LogTarget(const std::string& fileName, std::int32_t downloadType) {
  if (downloadType < 1 || downloadType > 4)
    KLOG_DEBUG("Sending file, " << fileName << ", to RW31 or VK40/41/42");
}

// The comms picture's progress step for `done` of `total` bytes (8 to 23).
int ProgressPicture(std::int64_t done, std::int64_t total) {
  // An empty total would divide by zero below, so it counts as finished.
  if (total <= 0) return kGadgetProgressLast;
  // Half done gives 8 + 8 = 16. A finished transfer gives 16 sixteenths, which the cap of 15 turns
  // into 8 + 15 = 23, the last picture.
  return kGadgetProgressFirst + static_cast<int>(std::min<std::int64_t>(15, done * 16 / total));
}

// Reads the next block of `blocks` into the request's data and sets its address.
int FillBlock(std::uint8_t* request, FileBlocks& blocks, MemoryAddress& at, int most) {
  const int count = blocks.Next(request + kMemoryRequestHeader, most);
  // The address is written before `at` moves on, so the frame carries this block's start.
  // Afterwards `at` already points at the next block, which is why a retry must resend the frame
  // as it stands and not fill it again.
  SetMemoryBlock(request, at, count, true);
  at.Advance(static_cast<std::uint32_t>(count));
  return count;
}

}  // namespace

// Sends the request that already lies in txFrame, and repeats the same frame for as long as the
// user chooses Retry. A reply that is not a simple acknowledgement counts as a failure, just like
// no reply.
bool korvaneV2Comms::ExchangeMemoryBlock(int requestLength, unsigned flags, const char* caption) {
  for (;;) {
    if (ConverseWait(txFrame, requestLength, rxFrame, flags) && IsSimpleAck(rxFrame)) return true;
    if (cancel.Cancelled()) return false;  // nothing to retry, no one to ask
    if (platform::MessageBox(kCommsFailure, caption, platform::MB_RETRYCANCEL | platform::MB_ICONSTOP) !=
        platform::IDRETRY)
      return false;
  }
}

bool korvaneV2Comms::SendFile(const std::string& fileName, std::uint32_t address, std::int32_t downloadType) {
  // SendFileChanges may call this method while its own guard is alive, so two guards can be nested
  // on one link.
  const TransferGuard guard(*this);
  BuildMemoryRequestHeader(txFrame, rtuAddress, pcAddress, Korvane32::SendFile::kCode);
  MemoryAddress at = FileTransferAddress(address, downloadType);
  LogTarget(fileName, downloadType);
  FileBlocks blocks(fileName);
  if (!blocks.IsOpen()) {
    platform::MessageBox("Could not open the file.", kDownloadFileCaption, platform::MB_OK | platform::MB_ICONSTOP);
    KLOG_WARN("Could not open the file.");
    return false;
  }
  KLOG_DEBUG("Sending " << blocks.Size() << " bytes");
  KLOG_DEBUG("Block size = " << kFileBlockSize << " bytes");
  const TransferTimer timer;
  for (int index = 0; !blocks.AtEnd(); ++index) {
    const int count = FillBlock(txFrame, blocks, at, kFileBlockSize);
    if (count == 0) break;  // the file shrank while it was sent
    KLOG_TRACE("Sending Block " << index);
    if (!ExchangeMemoryBlock(count + kMemoryRequestHeader, kQuiet, kDownloadFileCaption)) {
      // Only the failure path goes back to the idle picture. After success the last progress
      // picture stays until the caller changes it, as the ladder download does at its end.
      gadgetNotifier.Notify(kGadgetIdle);
      KLOG_WARN(kCommsFailure);
      return false;
    }
    KLOG_TRACE("Sent block " << index);
    gadgetNotifier.Notify(ProgressPicture(blocks.Read(), blocks.Size()));
    platform::DispatchPendingMessages();
  }
  timer.Log();
  return true;
}

// Returns 0 when the file was sent, 1 when it could not be opened, 2 when a block was not
// acknowledged and 3 when the listener cancelled.
std::int32_t korvaneV2Comms::SendFileWithProgress(const std::string& fileName, std::uint32_t address,
                                                  std::int32_t downloadType, IProgressListener* listener) {
  const TransferGuard guard(*this);
  KLOG_INFO("Sending file (with progress) " << fileName);
  BuildMemoryRequestHeader(txFrame, rtuAddress, pcAddress, Korvane32::SendFile::kCode);
  MemoryAddress at = FileTransferAddress(address, downloadType);
  LogTarget(fileName, downloadType);
  FileBlocks blocks(fileName);
  if (!blocks.IsOpen()) {
    KLOG_DEBUG("  Cannot send file.");
    return 1;
  }
  const std::int64_t size = blocks.Size();
  KLOG_INFO("Sending " << size << " bytes. Block size = " << kFileBlockSize << " bytes");
  const TransferTimer timer;
  // Without a listener the step count is 0, so the target below stays 0 and nothing is reported.
  const std::int64_t steps = listener ? listener->GetStepCount() : 0;
  std::int64_t reported = 0;
  std::int64_t reportedDone = 0;
  auto report = [&](int position, std::int64_t done) {
    if (!listener) return;
    reportedDone = done;
    listener->OnProgress(ProgressInfo(position, 0, done, size, ""));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // time for the window to show it
  };
  while (!blocks.AtEnd()) {
    // Taken before the block is read, so a failure reports only the bytes sent ahead of the failed
    // block.
    const std::int64_t before = blocks.Read();
    const int count = FillBlock(txFrame, blocks, at, kFileBlockSize);
    if (count == 0) break;
    if (!ExchangeMemoryBlock(count + kMemoryRequestHeader, 0, kDownloadFileCaption)) {
      report(0, before);
      return 2;
    }
    const std::int64_t sent = blocks.Read();
    // Rounds steps * sent / size to the nearest whole step. With 10 steps and 1000 bytes, 249 sent
    // gives 5980 / 2000 = 2 and 250 gives 6000 / 2000 = 3. One block may pass several steps, and
    // each is then reported in turn.
    const std::int64_t target = (2 * steps * sent + size) / (2 * size);
    while (reported < target) report(static_cast<int>(++reported), sent);
    platform::DispatchPendingMessages();
    // Asked after the pending messages were dispatched, so a cancel handled there takes effect
    // before the next block. A cancel during the last block still returns 3.
    if (listener && listener->IsCancelled()) return 3;
  }
  // The last blocks may not reach a new step; the count still ends at the whole file.
  if (reportedDone != blocks.Read()) report(static_cast<int>(reported), blocks.Read());
  timer.Log();
  return 0;
}

bool korvaneV2Comms::SendFileChanges(const std::string& fileName, std::uint32_t address,
                                     std::int32_t downloadType, IProgressListener* /*listener*/) {
  const TransferGuard guard(*this);
  KLOG_INFO("Send logic file changes: " << fileName);
  BuildMemoryRequestHeader(txFrame, rtuAddress, pcAddress, Korvane32::SendFile::kCode);
  MemoryAddress at = ChangesTransferAddress(address, downloadType);
  FileBlocks blocks(fileName);
  if (!blocks.IsOpen()) return false;
  const std::filesystem::path copyPath = FindSideFile(ChangeExtension(fileName, ".LLX"));
  FileBlocks copy(copyPath.string());
  // With no copy to compare against, the whole file goes out. SendFile starts again from the
  // original address and builds its own header.
  if (!copy.IsOpen()) return SendFile(fileName, address, downloadType);
  // From the first block on, the RTU's logic may differ from the copy; the
  // open copy stays readable after its name is gone.
  std::error_code error;
  if (!std::filesystem::remove(copyPath, error) && error)
    KLOG_WARN("Could not delete " << copyPath.string() << ": " << error.message());
  std::uint8_t old[kChangesBlockSize];
  while (!blocks.AtEnd()) {
    // `at` advances for unchanged blocks too, which keeps the address in step with the file
    // position when a block is skipped.
    const int count = FillBlock(txFrame, blocks, at, kChangesBlockSize);
    if (count == 0) break;
    // The copy is read in step with the file, by the same count. If it yields 10 bytes for a block
    // of 16, the block counts as changed without a comparison, because the rest of `old` holds
    // nothing valid for it.
    const int kept = copy.Next(old, count);
    const bool changed =
        kept < count || !std::equal(old, old + count, txFrame + kMemoryRequestHeader);
    if (changed && !ExchangeMemoryBlock(count + kMemoryRequestHeader, 0, "Send File Changes")) {
      gadgetNotifier.Notify(kGadgetIdle);
      return false;
    }
    platform::DispatchPendingMessages();
  }
  return true;
}
