#pragma once
// The PC port list: number 0 is the TCP link ("TCP"), numbers 1..n the PC's
// serial ports (device paths such as /dev/ttyUSB0) in port-name order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Korvane32 {

using PcPortList = std::map<std::int32_t, std::string>;

class IAvailablePcPorts {
 public:
  virtual ~IAvailablePcPorts() = default;
  // Built anew at each call, so it follows the ports present right now.
  virtual PcPortList GetAvailablePorts() = 0;
};

class AvailablePcPorts : public IAvailablePcPorts {
 public:
  PcPortList GetAvailablePorts() override;
  // The serial port names as the system enumerates them; empty on failure.
  std::vector<std::string> GetComPortsFromReg();
};

// Numbers `names` in port-name order behind entry 0 "TCP".
PcPortList BuildPortList(std::vector<std::string> names);

// Port-name order: by the number formed from all the name's digits (none
// gives 0), then byte by byte as unsigned values, a prefix first.
bool PortNameLess(const std::string& a, const std::string& b);

}  // namespace Korvane32
