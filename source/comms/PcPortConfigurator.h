#pragma once
// Reads and writes the PC port settings file "pcport.cfg": seven lines of a
// key padded to eight characters, a colon, two blanks and the value. The
// port is stored by its name in the PC port list.
#include <cstdint>
#include <string>

#include "comms/AvailablePcPorts.h"
#include "comms/PcPortsInfo.h"

namespace Korvane32 {

class PcPortConfigurator {
 public:
  // `ports` is not owned; it must outlive the configurator.
  PcPortConfigurator(std::string folder, IAvailablePcPorts* ports);

  // A new PCPortsInfo with the file's settings over the defaults, or a new
  // EmptyPcPortsInfo when the file cannot be opened. The caller owns it.
  IPcPortsInfo* ReadPortConfigFromFile();
  // Replaces the file (temporary file + rename); false when it cannot be written.
  bool WritePortConfigToFile(const IPcPortsInfo& settings);
  // Number of the port-list entry with exactly this name; 0 (TCP) when none.
  std::int32_t PortNumberFromName(const std::string& name);

  const std::string& FilePath() const { return filePath; }

  static constexpr const char* kFileName = "pcport.cfg";
  static constexpr std::size_t kMaxIpAddressLength = 31;

 private:
  IAvailablePcPorts* ports;
  std::string folder;
  std::string filePath;
};

}  // namespace Korvane32
