#include "comms/PcPortConfigurator.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <optional>
#include <string_view>

#include "shell/ProgramLogger.h"
#include "shell/ReadWholeFile.h"
#include "shell/FileSizeLimits.h"
#include "shell/SafeFile.h"
#include "shell/SystemReason.h"
#include "shell/KeptCopy.h"

namespace Korvane32 {

namespace {

struct Settings {
  std::int32_t port = 0;
  std::int32_t speed = 9600;
  std::int32_t timeout = 3;
  std::int32_t repeat = 500;
  std::int32_t retries = 0;
  std::int32_t address = 254;
  std::string ipAddress;
};

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kWhite);
  return text.substr(first, last - first + 1);
}

// An optional sign and the leading digits; anything after them is ignored.
// No number, or one beyond 32 bits, gives nothing: the setting keeps its value
// (a file's rule: unlike ReadInt32, a number that does not fit is refused).
std::optional<std::int32_t> LeadingInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

void SetNumber(std::int32_t& setting, std::string_view value) {
  if (const auto number = LeadingInteger(value)) setting = *number;
}

std::string FormatLine(const char* key, const std::string& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%-8s:  ", key);
  return text + value + "\r\n";
}

}  // namespace

std::unique_ptr<IPcPortsInfo> PcPortConfigurator::DefaultSettings() {
  const Settings d;
  return std::make_unique<PCPortsInfo>(d.port, d.speed, d.timeout, d.repeat, d.retries, d.address, d.ipAddress);
}

PcPortConfigurator::PcPortConfigurator(std::string folder, IAvailablePcPorts* ports)
    : ports(ports),
      folder(std::move(folder)),
      filePath((std::filesystem::path(this->folder) / kFileName).string()) {}

std::int32_t PcPortConfigurator::PortNumberFromName(const std::string& name) {
  for (const auto& [number, portName] : ports->GetAvailablePorts())
    if (portName == name) return number;
  return 0;
}

std::unique_ptr<IPcPortsInfo> PcPortConfigurator::ReadPortConfigFromFile() {
  // A file that opens but cannot be read (a folder of that name) is as
  // unreadable as a missing one.
  OfferUnfinishedSaves(filePath);
  const std::optional<std::string> bytes = ReadWholeFileTelling(filePath, FileSizeLimits::kPcPortConfig, "PC Port Settings");
  if (!bytes) return std::make_unique<EmptyPcPortsInfo>();

  Settings s;
  std::istringstream file(*bytes);
  for (std::string line; std::getline(file, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The writer puts a blank before the colon; one character is dropped there.
    const std::string_view key = Trim(std::string_view(line).substr(0, colon == 0 ? 0 : colon - 1));
    const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
    if (key == "PORT")
      s.port = PortNumberFromName(std::string(value));
    else if (key == "SPEED")
      SetNumber(s.speed, value);
    else if (key == "TIMEOUT")
      SetNumber(s.timeout, value);
    else if (key == "REPEAT")
      SetNumber(s.repeat, value);
    else if (key == "RETRIES")
      SetNumber(s.retries, value);
    else if (key == "ADDRESS")
      SetNumber(s.address, value);
    else if (key == "IP ADDR" && value.size() <= kMaxIpAddressLength)
      s.ipAddress = value;  // a longer text would not fit the link; the line is ignored
  }
  return std::make_unique<PCPortsInfo>(s.port, s.speed, s.timeout, s.repeat, s.retries, s.address, s.ipAddress);
}

bool PcPortConfigurator::WritePortConfigToFile(const IPcPortsInfo& settings) {
  const PcPortList list = ports->GetAvailablePorts();
  const auto entry = list.find(settings.GetPort());
  std::string text = FormatLine("PORT", entry != list.end() ? entry->second : "0");
  text += FormatLine("SPEED", std::to_string(settings.GetSpeed()));
  text += FormatLine("TIMEOUT", std::to_string(settings.GetTimeout()));
  text += FormatLine("REPEAT", std::to_string(settings.GetRepeat()));
  text += FormatLine("ADDRESS", std::to_string(settings.GetAddress()));
  text += FormatLine("RETRIES", std::to_string(settings.GetRetries()));
  text += FormatLine("IP ADDR", settings.GetIpAddress());

  // Never a half-written settings file: the old one stays until the new one is whole.
  writeError = WriteFileSafely(filePath, text);
  if (writeError != 0) {
    KLOG_ERROR("Error opening PC port file: " << SystemReason(writeError));
    return false;
  }
  return true;
}

}  // namespace Korvane32
