#pragma once
// Reads and writes the PC port settings file "pcport.cfg": seven lines of a
// key padded to eight characters, a colon, two blanks and the value. The
// port is stored by its name in the PC port list.
#include <cstdint>
#include <memory>
#include <string>

#include "comms/AvailablePcPorts.h"
#include "comms/PcPortsInfo.h"

namespace Korvane32 {

class PcPortConfigurator {
 public:
  // `ports` is not owned; it must outlive the configurator.
  PcPortConfigurator(std::string folder, IAvailablePcPorts* ports);

  // A PCPortsInfo with the file's settings over the defaults, or an
  // EmptyPcPortsInfo when the file cannot be opened.
  std::unique_ptr<IPcPortsInfo> ReadPortConfigFromFile();
  // Replaces the file (temporary file + rename); false when it cannot be
  // written, with the system's reason in WriteError().
  bool WritePortConfigToFile(const IPcPortsInfo& settings);
  int WriteError() const { return writeError; }
  // Number of the port-list entry with exactly this name; 0 (TCP) when none.
  std::int32_t PortNumberFromName(const std::string& name);

  const std::string& FilePath() const { return filePath; }
  // The settings used for every key the file does not set: TCP, 9600 baud,
  // 3 s, 500 ms, no retries, PC address 254, no IP address.
  static std::unique_ptr<IPcPortsInfo> DefaultSettings();

  static constexpr const char* kFileName = "pcport.cfg";
  static constexpr std::size_t kMaxIpAddressLength = 31;

 private:
  IAvailablePcPorts* ports;
  std::string folder;
  std::string filePath;
  int writeError = 0;
};

}  // namespace Korvane32
