#pragma once
// "RTU Memory Configuration": the kB of each area of the RTU's user memory,
// the ladder source and expansion memory choices, two preset partitions, and
// the sizes that follow from the rest of the site (ladder source file, phone
// directory, DNP3 buffers), worked into the dialog's copy of the partition.
#include "config/ConfigDialogModel.h"
#include "site/SiteRecords.h"

class korvaneSiteDocument;

namespace Korvane32 {

class korvaneMemoryCfgModel : public ConfigDialogModel {
 public:
  enum Id : int {
    kEventLogs = 40200,
    kCompiledLogic = 40201,
    kNetworkBlocks = 40202,
    kImageBuffer = 40203,
    kFirmwareDrivers = 40204,
    kStoreLadderSource = 201,
    kEventLogsExpansion = 202,
    kOptimizeSpeed = 203,
    kImageExpansion = 204,
    kOutstationDefaults = 301,
    kMasterStationDefaults = 302,
    kCheckMemoryUsage = 303,
  };
  static constexpr std::size_t kSizeLimit = 4;

  // `workingConfig` is the command's copy of the site's partition.
  korvaneMemoryCfgModel(MemoryConfig& workingConfig, const korvaneSiteDocument& site);

  // The partition into the controls.
  void FillTransfer();
  // The controls into the partition, with the words derived from the site.
  void ConvertCfgBuffers();
  void SetOutstationDefaults();
  void SetMasterStationDefaults();
  // The warning each time "Optimize for Speed" becomes ticked.
  static FieldFailure OptimizeSpeedWarning();

  const MemoryConfig& Working() const { return workingConfig; }
  int RtuType() const;

  // Sizes are not negative; then the conversion.
  Refusal Ok() override;
  Refusal Command(int id) override;

 private:
  void SetDefaults(std::int32_t networkKb);
  std::int32_t LadderSourceKb() const;
  void LogPartition() const;

  MemoryConfig& workingConfig;
  const korvaneSiteDocument& site;
};

}  // namespace Korvane32
