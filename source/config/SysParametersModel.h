#pragma once
// "RTU System Parameters": RTU type, scan interval, system id, status and DNP3
// base registers, comms parameters and I/O power saving, edited as texts; the
// site window's command converts them to and from the site.
#include "config/ConfigDialogModel.h"
#include "config/SystemDialogFields.h"

namespace Korvane32 {

class SysParametersModel : public ConfigDialogModel {
 public:
  enum Id : int {
    kRtuType = 250,
    kCommsPriority = 274,
    kQuietBeforeTx = 272,
    kCommsRetries = 273,
    kSystemId = 275,
    kCommsTimeout = 271,
    kIoScanInterval = 276,
    kPowerInterval = 277,
    kWarmUpTime = 278,
    kSampleTime = 279,
    kUpdateRegBlocks = 40200,
    kUpdateHwBlocks = 40201,
    kStatusRegister = 40202,
    kDnp3BaseRegister = 40203,
  };
  static constexpr std::size_t kEditLimit = 254;
  static constexpr int kHighestRegister = 2048;
  static constexpr long long kHighestSystemId = 0xFF;

  explicit SysParametersModel(SysParameterFields& fields);
  void LoadRecord(const SysParameterFields& record);
  void StoreRecord(SysParameterFields& record) const;
  // The status register, then the DNP3 base register: empty or "#R1" to
  // "#R2048" (blanks before it and lower case allowed; kept upper-cased);
  // then the system id, which must fit its byte (never cut: 1FF is refused).
  Refusal Ok() override;

 private:
  SysParameterFields& fields;
};

}  // namespace Korvane32
