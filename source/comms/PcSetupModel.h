#pragma once
// What the "PC Communication Setup" dialog shows and checks, Qt-free: the
// texts and list selections of its seven controls (the dialog's transfer
// buffer), filled from a set of PC port settings; the checks of OK in their
// order; and the settings an accepted dialog stands for, which the PC setup
// command writes to "pcport.cfg" and applies to the link.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comms/AvailablePcPorts.h"
#include "comms/PcPortsInfo.h"

class korvaneV2Comms;

namespace Korvane32 {

class PcPortConfigurator;

struct korvanePCSetupDlgXfer {
  static constexpr std::size_t kIpAddressLength = 31;
  static constexpr std::size_t kTimeoutLength = 3;
  static constexpr std::size_t kPcAddressLength = 3;
  static constexpr std::size_t kRetriesLength = 1;

  std::string ipAddress;
  std::string timeout;
  std::string pcAddress;
  std::string retries;
  std::vector<std::string> ports;  // entry i is port number i; entry 0 "TCP"
  int portIndex = -1;              // -1: none selected
  std::vector<std::string> speeds;
  int speedIndex = -1;
  std::vector<std::string> repeats;
  std::string repeat;  // the repeat field's text (a list entry or typed)

  // True when the selected port entry is exactly "TCP".
  bool IsTcpSelected() const;
};

// The repeat field's text for a poll period: whole seconds from 1 s, six
// decimals without trailing zeros from 0.1 s, "continuous" below.
std::string RepeatRateText(std::int32_t repeatMs);
// The controls as the dialog's setup fills them.
korvanePCSetupDlgXfer PcSetupFields(const IPcPortsInfo& settings, const PcPortList& ports);

enum class PcSetupControl { kIpAddress, kPcAddress, kRepeat, kTimeout, kRetries };
struct PcSetupRefusal {
  const char* message;  // shown under "PC Setup" with the stop icon
  PcSetupControl focus;
  bool selectAll = false;
};
inline constexpr const char* kPcSetupCaption = "PC Setup";
// The checks of OK in order; the first that fails, or none. After the IP
// address, PC address and repeat rate, the time-out and the retries must be
// numbers their fields hold (3 and 1 digits): a longer one is refused, never
// cut into another.
std::optional<PcSetupRefusal> CheckPcSetup(const korvanePCSetupDlgXfer& fields);

// The settings of an accepted dialog. A list left without a selection keeps
// the value of `before`.
PCPortsInfo PcSetupSettings(const korvanePCSetupDlgXfer& fields, const IPcPortsInfo& before);
// The log lines of the settings an accepted dialog stands for.
void LogPcSetupSettings(const IPcPortsInfo& settings);

// Writes the settings to the file and, when that worked, closes the link,
// applies them and opens it again. False when the file could not be written.
bool ApplyPcSetup(const IPcPortsInfo& settings, PcPortConfigurator& file, korvaneV2Comms& link);

}  // namespace Korvane32
