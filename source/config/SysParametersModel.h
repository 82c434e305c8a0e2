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

  explicit SysParametersModel(SysParameterFields& fields);
  void LoadRecord(const SysParameterFields& record);
  void StoreRecord(SysParameterFields& record) const;
  // The status register, then the DNP3 base register: empty or "#R1" to
  // "#R2048" (blanks before it and lower case allowed; kept upper-cased);
  // then each number in the controls' order, which must fit what the RTU
  // takes of it: the system id, priority and retries a byte, the times and
  // block masks 16 bits (never cut: 1FF and 256 are refused).
  Refusal Ok() override;

 private:
  SysParameterFields& fields;
};

// An update blocks text as the dialog stores it: N... none (0), A... all
// (0xFFFF), "16#" and hexadecimal digits, else a decimal number; not fitted
// to the mask's 16 bits.
long long ReadBlockMask(std::string_view text);

}  // namespace Korvane32
