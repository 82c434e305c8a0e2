#pragma once
// A link to the simulated RTU for the comms benchmarks: over loopback TCP or
// a pseudo-terminal pair at 115200 Bd, from PC address 254.
#include <cstdlib>
#include <memory>
#include <string>

#include "Simulator.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"

namespace benchcomms {

// The link logs its connects: a program that holds one sends the log to a
// folder of the run's own, removed when the run ends, never to the user's
// data folder.
struct RunDataFolder {
  RunDataFolder() { setenv("XDG_DATA_HOME", folder.path().c_str(), 1); }
  testsupport::TempFolder folder;
};

class FixedPorts : public Korvane32::IAvailablePcPorts {
 public:
  explicit FixedPorts(std::string serial) : serial(std::move(serial)) {}
  Korvane32::PcPortList GetAvailablePorts() override {
    return serial.empty() ? Korvane32::PcPortList{{0, "TCP"}}
                          : Korvane32::PcPortList{{0, "TCP"}, {1, serial}};
  }
  std::string serial;
};

inline std::unique_ptr<korvaneV2Comms> LinkTo(rtusim::Simulator& sim, bool serial) {
  std::unique_ptr<korvaneV2Comms> link;
  if (serial) {
    link = std::make_unique<korvaneV2Comms>(std::make_shared<FixedPorts>(sim.OpenPty()));
    link->SetPortNumber(1);
    link->SetBaudRate(115200);
  } else {
    link = std::make_unique<korvaneV2Comms>(std::make_shared<FixedPorts>(""));
    link->SetIpAddress("127.0.0.1");
    link->SetTcpPort(sim.ListenTcp());
  }
  link->SetPcAddress(254);
  link->SetTimeoutSeconds(1);
  return link;
}

}  // namespace benchcomms
