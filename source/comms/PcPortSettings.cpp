/*
 * Hands a set of port settings to a link through its setters, by default to the shared theComms.
 */
#include "comms/PcPortSettings.h"

#include <algorithm>
#include <cstring>

#include "comms/PcPortConfigurator.h"

void ApplyPcPortSettings(const Korvane32::IPcPortsInfo* settings, korvaneV2Comms& link) {
  const std::string ip = settings->GetIpAddress();
  // PCPortsInfo takes an address of any length, so it is cut to the 31 characters that the file
  // reader also accepts.
  link.SetIpAddress(std::string_view(ip).substr(0, Korvane32::PcPortConfigurator::kMaxIpAddressLength));
  link.SetPortNumber(settings->GetPort());
  link.SetBaudRate(static_cast<std::uint32_t>(settings->GetSpeed()));
  link.SetPcAddress(settings->GetAddress());
  link.SetRepeatMs(settings->GetRepeat());
  link.SetTimeoutSeconds(settings->GetTimeout());
  link.SetRetries(settings->GetRetries());
}

void ApplyPcPortSettings(const Korvane32::IPcPortsInfo* settings) { ApplyPcPortSettings(settings, theComms); }
