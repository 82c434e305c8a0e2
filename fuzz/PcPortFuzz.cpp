// The PC port settings file "pcport.cfg", read from the data folder.
#include <memory>

#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "comms/PcPortConfigurator.h"

namespace {
// A fixed port list in place of the machine's own, so what a run sees does not depend on the
// host's ports.
class TwoPorts : public Korvane32::IAvailablePcPorts {
 public:
  Korvane32::PcPortList GetAvailablePorts() override { return {{0, "TCP"}, {1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}}; }
};
}  // namespace

K32_FUZZ_TARGET(pcport) {
  using namespace Korvane32;
  // The input reaches the parser only through this file, so it is written before the read.
  Fuzz::WriteScratchFile(PcPortConfigurator::kFileName, input.Rest());
  TwoPorts ports;
  PcPortConfigurator configurator(Fuzz::ScratchFolder().string(), &ports);
  std::unique_ptr<IPcPortsInfo> settings(configurator.ReadPortConfigFromFile());
  if (settings) (void)settings->GetIpAddress();
}
