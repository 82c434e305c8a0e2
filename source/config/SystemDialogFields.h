#pragma once
// The texts the system parameters and site address dialogs edit; the site
// window's commands fill them from the site and read them back on OK.
#include <string>

namespace Korvane32 {

struct SiteAddressFields {
  std::string address;      // up to 3 digits
  std::string description;  // up to 32 characters
};

struct SysParameterFields {
  int rtuTypeItem = 0;  // position in the RTU type list
  std::string commsPriority, quietBeforeTx, commsRetries, systemId, commsTimeout;
  std::string ioScanInterval, powerInterval, warmUpTime, sampleTime;
  std::string updateRegBlocks, updateHwBlocks, statusRegister, dnp3BaseRegister;
};

}  // namespace Korvane32
