#include "comms/PcSetupModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "comms/IpAddressTypes.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/PcPortConfigurator.h"
#include "comms/PcPortSettings.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

const std::vector<std::string> kSpeeds = {"300",  "600",   "1200",  "2400",  "4800",
                                          "9600", "19200", "38400", "57600", "115200"};
const std::vector<std::string> kRepeats = {"continuous", "0.1", "0.2", "0.5", "1", "2", "5", "10", "30", "60"};
constexpr double kMostRepeatMs = 65000;

int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

// Milliseconds of a repeat text read as a floating-point number of seconds;
// nullopt when it lies outside what a period can be.
std::optional<std::int32_t> RepeatMs(const std::string& text) {
  // strtod, not the number reader: a typed period may have blanks or a "+"
  // before it, which the reader's floats refuse, and single precision would
  // truncate some to a millisecond less. The point is a point in every
  // desktop language, the program keeping the numeric conventions of C.
  const double ms = std::strtod(text.c_str(), nullptr) * 1000;
  if (!std::isfinite(ms) || ms <= -1 || ms >= kMostRepeatMs + 1) return std::nullopt;
  return static_cast<std::int32_t>(std::trunc(ms));
}

}  // namespace

bool korvanePCSetupDlgXfer::IsTcpSelected() const {
  return portIndex >= 0 && static_cast<std::size_t>(portIndex) < ports.size() && ports[static_cast<std::size_t>(portIndex)] == "TCP";
}

std::string RepeatRateText(std::int32_t repeatMs) {
  const double seconds = repeatMs / 1000.0;
  if (seconds >= 1) return std::to_string(static_cast<long>(seconds));
  if (seconds < 0.1) return "continuous";
  char text[32];
  std::snprintf(text, sizeof text, "%f", seconds);
  std::string fixed = text;
  while (fixed.back() == '0') fixed.pop_back();
  return fixed;
}

korvanePCSetupDlgXfer PcSetupFields(const IPcPortsInfo& settings, const PcPortList& ports) {
  korvanePCSetupDlgXfer fields;
  for (const auto& [number, name] : ports) {
    (void)number;
    fields.ports.push_back(name);
  }
  fields.speeds = kSpeeds;
  fields.repeats = kRepeats;
  fields.ipAddress = settings.GetIpAddress();
  fields.speedIndex = IndexOf(kSpeeds, std::to_string(settings.GetSpeed()));
  const std::int32_t port = settings.GetPort();
  fields.portIndex = port >= 0 && static_cast<std::size_t>(port) < fields.ports.size() ? port : -1;
  fields.repeat = RepeatRateText(settings.GetRepeat());
  fields.timeout = std::to_string(settings.GetTimeout());
  fields.pcAddress = std::to_string(settings.GetAddress());
  fields.retries = std::to_string(settings.GetRetries());
  return fields;
}

std::optional<PcSetupRefusal> CheckPcSetup(const korvanePCSetupDlgXfer& fields) {
  if (fields.IsTcpSelected()) {
    const std::string ip = fields.ipAddress;
    if (!IsIpAddressText(ip) || !PcIpAddressType().IsValid(ParseIpAddress(ip)))
      return PcSetupRefusal{"Invalid IP address.", PcSetupControl::kIpAddress};
  }
  const std::int32_t address = ReadInt32(fields.pcAddress);
  if (address < 251 || address > 255) return PcSetupRefusal{"Invalid PC address.", PcSetupControl::kPcAddress, true};
  const std::optional<std::int32_t> repeat = RepeatMs(fields.repeat);
  if (!repeat || *repeat < 0 || *repeat > kMostRepeatMs)
    return PcSetupRefusal{"Invalid repeat rate. Must be between 0 and 65.", PcSetupControl::kRepeat};
  const std::int32_t timeout = ReadInt32(fields.timeout);
  if (timeout < 0 || timeout > 999)
    return PcSetupRefusal{"Invalid comms timeout. Must be between 0 and 999.", PcSetupControl::kTimeout, true};
  const std::int32_t retries = ReadInt32(fields.retries);
  if (retries < 0 || retries > 9)
    return PcSetupRefusal{"Invalid number of retries. Must be between 0 and 9.", PcSetupControl::kRetries, true};
  return std::nullopt;
}

PCPortsInfo PcSetupSettings(const korvanePCSetupDlgXfer& fields, const IPcPortsInfo& before) {
  const bool speedChosen = fields.speedIndex >= 0 && static_cast<std::size_t>(fields.speedIndex) < fields.speeds.size();
  return PCPortsInfo(fields.portIndex >= 0 ? fields.portIndex : before.GetPort(),
                     speedChosen ? ReadInt32(fields.speeds[static_cast<std::size_t>(fields.speedIndex)]) : before.GetSpeed(),
                     ReadInt32(fields.timeout), RepeatMs(fields.repeat).value_or(before.GetRepeat()),
                     ReadInt32(fields.retries), ReadInt32(fields.pcAddress), fields.ipAddress);
}

void LogPcSetupSettings(const IPcPortsInfo& settings) {
  KLOG_DEBUG("  Port: " << settings.GetPort() << " Baud rate: " << settings.GetSpeed()
                        << " Timeout: " << settings.GetTimeout() << " Repeat rate: " << settings.GetRepeat());
  KLOG_DEBUG("  IP address: " << settings.GetIpAddress() << " PC Address: " << settings.GetAddress()
                              << " Retries: " << settings.GetRetries());
}

bool ApplyPcSetup(const IPcPortsInfo& settings, PcPortConfigurator& file, korvaneV2Comms& link) {
  if (!file.WritePortConfigToFile(settings)) return false;
  link.Close();
  ApplyPcPortSettings(&settings, link);
  link.Open();
  return true;
}

}  // namespace Korvane32
