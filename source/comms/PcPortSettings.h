#pragma once
// Copies a set of PC port settings into the link object. The link is not
// reopened; the values take effect at its next open or exchange.
#include "comms/KorvaneV2Comms.h"
#include "comms/PcPortsInfo.h"

void ApplyPcPortSettings(const Korvane32::IPcPortsInfo* settings, korvaneV2Comms& link);
// The same on theComms.
void ApplyPcPortSettings(const Korvane32::IPcPortsInfo* settings);
