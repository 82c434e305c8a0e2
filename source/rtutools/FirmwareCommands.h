#pragma once
// The firmware commands of the application: the CPU firmware download (its
// RTU address, the RTU's family and version, the file, then the protocol
// road or the ROM-monitor road on a worker with the progress window), the HB
// firmware download through the monitor, the protocol road on its own,
// which the driver download reuses, and the auto-detect of the RTU on the link.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comms/AvailablePcPorts.h"

#include "rtutools/DirectCommand.h"
#include "shell/DownloadRunner.h"

namespace Korvane32 {

struct FirmwareCommandContext {
  RtuCommandContext rtu;
  // Runs a worker body with the progress window.
  IDownloadRunner& runner;
  // The RTU address dialog (starting at "0"): the text typed, nothing on Cancel.
  std::function<std::optional<std::string>()> askAddress = [] { return std::nullopt; };
  // Where "pcport.cfg" lives and the serial ports it names (the auto-detect stores the speed it found).
  std::string dataFolder;
  std::shared_ptr<IAvailablePcPorts> ports;
};

class FirmwareCommands {
 public:
  explicit FirmwareCommands(FirmwareCommandContext context) : context(std::move(context)) {}

  void CmDownloadFirmware();
  // The protocol road for an existing binary image; returns once the user
  // has closed the progress window.
  void RunProtocolFirmwareDownload(const std::string& path, int family);
  void CmDownloadHbFirmware();
  // Finds the RTU on the link: at the link's settings, in its ROM monitor
  // (offering a restart), then at each serial speed.
  void CmAutodetect();

  // Restart waits of the protocol road (tests shorten them).
  int restartSecondsTcp = 45;
  int restartSecondsSerial = 70;

 private:
  korvaneV2Comms& Comms() { return context.rtu.comms; }
  bool NoViews() const { return context.rtu.noDocumentViews(); }
  // The RTU address typed: 0 to 249; nothing after Cancel or a refused entry.
  std::optional<int> AskRtuAddress();
  // The status reply of the RTU (all zero when the user says it sits in its
  // monitor); false when the command ends.
  bool ReadStatusOrMonitor(std::uint8_t* status);
  // The local download through the ROM monitor, after the user's Yes.
  // The scan over the serial speeds: the speed of the RTU found when the user wants to keep it.
  std::optional<std::uint32_t> ScanSpeeds();
  // Stores the speed in "pcport.cfg" and reopens the link at it.
  void KeepSpeed(std::uint32_t rate, std::int32_t savedTimeout);
  // The restart from the monitor; true when the monitor still answers after it.
  bool RestartStillInMonitor();
  void OfferFirmwareDownload();
  void RunMonitorDownload(const std::string& path, const std::string& caption, bool compact, bool acceptAnyReply);

  FirmwareCommandContext context;
};

}  // namespace Korvane32
