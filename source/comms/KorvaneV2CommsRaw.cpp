// A file sent raw, unframed, to an RTU running its ROM monitor: 45 bytes at
// a time, with a round of the windows' events and a look for any byte from
// the RTU after each chunk.
#include <algorithm>
#include <filesystem>

#include "comms/FileBlocks.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/TransferGuard.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "shell/IProgressListener.h"
#include "shell/ProgramLogger.h"

using namespace Korvane32;

namespace {

constexpr int kRawChunk = 45;
constexpr int kPumpRounds = 10;
constexpr char kFirmwareCaption[] = "Firmware download";

void Refuse(const std::string& text) {
  platform::MessageBox(text, kFirmwareCaption, platform::MB_OK | platform::MB_ICONERROR);
  KLOG_WARN(text);
}

}  // namespace

bool korvaneV2Comms::SendFilePause(std::string path, bool /*flag*/, IProgressListener* listener) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    Refuse("Could not find " + path);
    return false;
  }
  FileBlocks file(path);
  // An empty file is refused as unreadable: there is nothing to send and the
  // progress would divide by its size.
  if (!file.IsOpen() || file.Size() == 0) {
    Refuse("Could not open " + path);
    return false;
  }
  const TransferGuard guard(*this);
  const std::int64_t size = file.Size();
  auto cancelled = [listener] { return listener && listener->IsCancelled(); };
  bool rtuSpoke = false;
  int lastPercent = 0;
  std::uint8_t chunk[kRawChunk];
  for (;;) {
    const int count = file.Next(chunk, kRawChunk);
    const std::int64_t sent = file.Read();
    gadgetNotifier.Notify(std::min<std::int64_t>(kGadgetProgressLast, kGadgetProgressFirst + sent * 16 / size));
    if (count == 0) break;
    Send(chunk, count);
    const int percent = static_cast<int>((sent * 200 + size) / (size * 2));
    if (percent != lastPercent) {
      lastPercent = percent;
      if (listener) listener->OnProgress(ProgressInfo(percent, 0, sent, size, ""));
    }
    for (int round = 0; round < kPumpRounds; ++round) platform::DispatchPendingMessages();
    if (portNumber == 0) return false;  // the ROM monitor is reached through a serial port only
    std::uint8_t answer = 0;
    if (ReadAvailable(&answer, 0, 1) > 0) {
      rtuSpoke = true;
      break;
    }
    if (cancelled()) break;
  }
  if (!rtuSpoke && !cancelled()) {
    if (listener) listener->OnProgress(ProgressInfo(100, 0, size, size, ""));
    return true;
  }
  if (cancelled()) {
    platform::MessageBox("Download cancelled. Please restart the RTU.", kFirmwareCaption,
                         platform::MB_OK | platform::MB_ICONERROR);
    KLOG_WARN("Download cancelled.");
  }
  return false;
}
