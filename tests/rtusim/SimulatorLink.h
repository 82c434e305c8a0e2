#pragma once
// Points the program's link at a simulated RTU listening on TCP: one try, a
// one-second time-out and the given poll period, as the live window tests
// and benchmarks run them.
#include "comms/KorvaneV2Comms.h"

namespace rtusim {

inline void PointLinkAt(korvaneV2Comms& link, int tcpPort, int repeatMs) {
  link.Close();
  link.SetPortNumber(0);
  link.SetIpAddress("127.0.0.1");
  link.SetTcpPort(tcpPort);
  link.SetPcAddress(254);
  link.SetRtuAddress(0);
  link.SetTimeoutSeconds(1);
  link.SetRetries(0);
  link.SetRepeatMs(repeatMs);
}

}  // namespace rtusim
