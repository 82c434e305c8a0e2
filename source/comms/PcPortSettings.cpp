#include "comms/PcPortSettings.h"

#include <algorithm>
#include <cstring>

#include "comms/PcPortConfigurator.h"

void ApplyPcPortSettings(const Korvane32::IPcPortsInfo* settings, korvaneV2Comms& link) {
  const std::string ip = settings->GetIpAddress();
  const std::size_t length = std::min(ip.size(), Korvane32::PcPortConfigurator::kMaxIpAddressLength);
  std::memcpy(link.ipAddress, ip.data(), length);
  link.ipAddress[length] = '\0';
  link.portNumber = settings->GetPort();
  link.SetBaudRate(static_cast<std::uint32_t>(settings->GetSpeed()));
  link.pcAddress = settings->GetAddress();
  link.repeatMs = settings->GetRepeat();
  link.timeoutSeconds = settings->GetTimeout();
  link.retries = settings->GetRetries();
}

void ApplyPcPortSettings(const Korvane32::IPcPortsInfo* settings) { ApplyPcPortSettings(settings, theComms); }
