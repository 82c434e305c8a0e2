/*
 * Converts PC port settings between their stored numbers and the texts and list positions of a
 * setup form, and puts accepted settings into use. PcSetupFields fills the form, CheckPcSetup
 * returns the first refusal or nothing, PcSetupSettings turns the fields back into numbers, and
 * ApplyPcSetup saves them and reopens the link. The check has to come before the conversion, which
 * refuses nothing itself and puts a fallback in place of text it cannot read.
 */
#include "comms/PcSetupModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "comms/IpAddressTypes.h"
#include "comms/KorvaneV2Comms.h"
#include "comms/PcPortConfigurator.h"
#include "comms/PcPortSettings.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"

namespace Korvane32 {

namespace {

const std::vector<std::string> kSpeeds = {"300",  "600",   "1200",  "2400",  "4800",
                                          "9600", "19200", "38400", "57600", "115200"};
const std::vector<std::string> kRepeats = {"continuous", "0.1", "0.2", "0.5", "1", "2", "5", "10", "30", "60"};
constexpr double kMostRepeatMs = 65000;

// Gives the position of the first exact match; -1 means that no entry is selected, as for a speed
// outside kSpeeds.
int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

// The one rule of the typed fields: an empty field (blanks only) stands
// for 0, as it always has; any other text must be the whole number.
bool IsBlank(const std::string& text) { return SkipWhiteSpace(text).empty(); }

// Milliseconds of a repeat text read as a number of seconds (in double
// precision: single precision would truncate some to a millisecond less);
// nullopt when it is no number or lies outside what a period can be. The
// list's own "continuous" is a period of 0.
std::optional<std::int32_t> RepeatMs(const std::string& text) {
  if (text == kRepeats.front() || IsBlank(text)) return 0;
  const std::optional<double> seconds = ReadTypedDouble(text);
  if (!seconds) return std::nullopt;
  const double ms = *seconds * 1000;
  // The bounds are one millisecond wider than the permitted range because the fraction is cut off
  // afterwards: -0.5 ms becomes 0 and 65000.5 ms becomes 65000, both of which CheckPcSetup
  // accepts.
  if (ms <= -1 || ms >= kMostRepeatMs + 1) return std::nullopt;
  return static_cast<std::int32_t>(std::trunc(ms));
}

// A whole number typed into a field, brought into 32 bits; nullopt when the
// text is not one.
std::optional<std::int32_t> TypedInt32(const std::string& text) {
  const std::optional<std::int64_t> number = ReadTypedInteger(text);
  if (!number) return std::nullopt;
  // Clamping keeps a huge number out of range for the later checks: 4294967297 becomes 2147483647
  // and is refused as a retry count, where plain truncation to 32 bits would turn it into 1.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(*number, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The time-out and retries fields by the same rule as the repeat.
std::optional<std::int32_t> UncheckedInt32(const std::string& text) {
  return IsBlank(text) ? std::optional<std::int32_t>(0) : TypedInt32(text);
}

}  // namespace

bool korvanePCSetupDlgXfer::IsTcpSelected() const {
  // The entry is recognised by its name, not its position; with nothing selected, or an index past
  // the list, the answer is false.
  return portIndex >= 0 && static_cast<std::size_t>(portIndex) < ports.size() && ports[static_cast<std::size_t>(portIndex)] == "TCP";
}

std::string RepeatRateText(std::int32_t repeatMs) {
  const double seconds = repeatMs / 1000.0;
  // From one second up, whole seconds are shown: 2000 gives "2".
  if (seconds >= 1) return std::to_string(static_cast<long>(seconds));
  // Periods under 100 ms share the list's first entry, which RepeatMs reads back as 0.
  if (seconds < 0.1) return "continuous";
  char text[32];
  std::snprintf(text, sizeof text, "%f", seconds);
  // 500 gives "0.500000", trimmed to "0.5". The value is at least 0.1 here, so a digit other than
  // 0 stops the trimming before the point.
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
  // The port number doubles as the position in the list, so the port list must be numbered from 0
  // without gaps. A port that is no longer listed gives -1, and PcSetupSettings then keeps the
  // earlier port.
  fields.portIndex = port >= 0 && static_cast<std::size_t>(port) < fields.ports.size() ? port : -1;
  fields.repeat = RepeatRateText(settings.GetRepeat());
  fields.timeout = std::to_string(settings.GetTimeout());
  fields.pcAddress = std::to_string(settings.GetAddress());
  fields.retries = std::to_string(settings.GetRetries());
  return fields;
}

std::optional<PcSetupRefusal> CheckPcSetup(const korvanePCSetupDlgXfer& fields) {
  // The IP address is checked just for TCP; with a serial port selected, whatever text the field
  // holds passes through to the settings.
  if (fields.IsTcpSelected()) {
    const std::string ip = fields.ipAddress;
    if (!IsIpAddressText(ip) || !PcIpAddressType().IsValid(ParseIpAddress(ip)))
      return PcSetupRefusal{"Invalid IP address.", PcSetupControl::kIpAddress};
  }
  // TypedInt32 is used directly here, so the rule that a blank field stands for 0 does not apply
  // to the PC address.
  const std::optional<std::int32_t> address = TypedInt32(fields.pcAddress);
  if (!address || *address < 251 || *address > 255)
    return PcSetupRefusal{"Invalid PC address.", PcSetupControl::kPcAddress, true};
  const std::optional<std::int32_t> repeat = RepeatMs(fields.repeat);
  if (!repeat || *repeat < 0 || *repeat > kMostRepeatMs)
    return PcSetupRefusal{"Invalid repeat rate. Must be between 0 and 65.", PcSetupControl::kRepeat};
  const std::optional<std::int32_t> timeout = UncheckedInt32(fields.timeout);
  if (!timeout || *timeout < 0 || *timeout > 999)
    return PcSetupRefusal{"Invalid comms timeout. Must be between 0 and 999.", PcSetupControl::kTimeout, true};
  const std::optional<std::int32_t> retries = UncheckedInt32(fields.retries);
  if (!retries || *retries < 0 || *retries > 9)
    return PcSetupRefusal{"Invalid number of retries. Must be between 0 and 9.", PcSetupControl::kRetries, true};
  return std::nullopt;
}

PCPortsInfo PcSetupSettings(const korvanePCSetupDlgXfer& fields, const IPcPortsInfo& before) {
  const bool speedChosen = fields.speedIndex >= 0 && static_cast<std::size_t>(fields.speedIndex) < fields.speeds.size();
  // An index of -1 leaves the earlier port or speed in force, so a speed that the list does not
  // offer survives a visit to the form. The fallbacks for the text fields do not come into play
  // once CheckPcSetup has passed the same fields.
  return PCPortsInfo(fields.portIndex >= 0 ? fields.portIndex : before.GetPort(),
                     speedChosen ? ReadInt32(fields.speeds[static_cast<std::size_t>(fields.speedIndex)]) : before.GetSpeed(),
                     UncheckedInt32(fields.timeout).value_or(0), RepeatMs(fields.repeat).value_or(before.GetRepeat()),
                     UncheckedInt32(fields.retries).value_or(0), TypedInt32(fields.pcAddress).value_or(0),
                     fields.ipAddress);
}

void LogPcSetupSettings(const IPcPortsInfo& settings) {
  KLOG_DEBUG("  Port: " << settings.GetPort() << " Baud rate: " << settings.GetSpeed()
                        << " Timeout: " << settings.GetTimeout() << " Repeat rate: " << settings.GetRepeat());
  KLOG_DEBUG("  IP address: " << settings.GetIpAddress() << " PC Address: " << settings.GetAddress()
                              << " Retries: " << settings.GetRetries());
}

bool ApplyPcSetup(const IPcPortsInfo& settings, PcPortConfigurator& file, korvaneV2Comms& link) {
  // Saving comes first: if it fails, the link is neither closed nor changed and goes on with its
  // old settings.
  if (!file.WritePortConfigToFile(settings)) return false;
  // The link is closed before its settings change and opened after, since new values such as the
  // port take effect at an open. The result tells that the file was written, not that the link
  // opened.
  link.Close();
  ApplyPcPortSettings(&settings, link);
  link.Open();
  return true;
}

}  // namespace Korvane32
