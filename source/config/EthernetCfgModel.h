#pragma once
// The Ethernet port dialog ("Ethernet Port Configuration"): IP address,
// gateway, subnet mask and IP type of an Ethernet port's side record.
#include "config/ConfigDialogModel.h"
#include "site/SiteRecords.h"

namespace Korvane32 {

class EthernetCfgModel : public ConfigDialogModel {
 public:
  enum Id : int { kIpAddress = 409, kGateway = 40201, kSubnetMask = 40202, kIpType = 250 };
  static constexpr std::size_t kEditLimit = 254;
  static constexpr const char* kDefaultMask = "255.255.255.0";
  static constexpr const char* kCaption = "Ethernet Configuration";

  explicit EthernetCfgModel(EthernetPortConfig& entry);
  void LoadRecord(const EthernetPortConfig& record);
  void StoreRecord(EthernetPortConfig& record) const;
  // IP address, gateway (when given), subnet mask; an address too long for
  // its field is refused as badly formed.
  Refusal Ok() override;

 private:
  EthernetPortConfig& entry;
};

}  // namespace Korvane32
