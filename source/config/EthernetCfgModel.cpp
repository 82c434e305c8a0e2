/*
 * Edits the address settings of one Ethernet port. The constructor fills the controls from the
 * caller's record, which it keeps by reference, and Ok writes them back through StoreRecord only
 * after every address has passed, so a refusal leaves the record unchanged.
 */
#include "config/EthernetCfgModel.h"

#include "comms/IpAddressTypes.h"
#include "site/TextField.h"

namespace Korvane32 {

namespace {

// The address fields hold 31 characters and their terminator.
constexpr std::size_t kAddressLength = sizeof(EthernetPortConfig::ipAddress) - 1;

bool IsGood(const std::string& text, const IIpAddressType& type) {
  // The length test keeps an accepted address from being cut by CopyField, and the text test comes
  // before the parse so that only well-formed text reaches it.
  return text.size() <= kAddressLength && IsIpAddressText(text) && type.IsValid(ParseIpAddress(text));
}

FieldFailure Refuse(const char* message, int focus) {
  return FieldFailure{message, EthernetCfgModel::kCaption, focus, platform::MB_ICONSTOP, true};
}

}  // namespace

EthernetCfgModel::EthernetCfgModel(EthernetPortConfig& entry)
    : ConfigDialogModel("Ethernet Port Configuration"), entry(entry) {
  AddEdit(kIpAddress, kEditLimit);
  AddEdit(kGateway, kEditLimit);
  AddEdit(kSubnetMask, kEditLimit);
  AddList(kIpType, {"TCP/IP", "UDP/IP"}, 0);
  LoadRecord(entry);
}

void EthernetCfgModel::LoadRecord(const EthernetPortConfig& record) {
  // An unused record's own texts are not read; the dialog starts with the default mask and blank
  // addresses.
  if (record.port == kSideRecordUnused) {
    SetText(kIpAddress, "");
    SetText(kGateway, "");
    SetText(kSubnetMask, kDefaultMask);
    Mutable(kIpType).selection = 0;
    return;
  }
  SetText(kIpAddress, FieldText(record.ipAddress));
  SetText(kGateway, FieldText(record.gateway));
  SetText(kSubnetMask, FieldText(record.subnetMask));
  Mutable(kIpType).selection = record.ipType == kIpTypeUdp ? 1 : 0;
}

void EthernetCfgModel::StoreRecord(EthernetPortConfig& record) const {
  CopyField(record.ipAddress, Text(kIpAddress));
  CopyField(record.gateway, Text(kGateway));
  CopyField(record.subnetMask, Text(kSubnetMask));
  // Two values are written: an IP type other than UDP loads as "TCP/IP" and is stored as 0.
  record.ipType = Selection(kIpType) == 1 ? kIpTypeUdp : 0;
}

Refusal EthernetCfgModel::Ok() {
  if (!IsGood(Text(kIpAddress), IpAddressType{}))
    return Refuse("IP Address has an incorrect format.", kIpAddress);
  if (!Text(kGateway).empty() && !IsGood(Text(kGateway), IpAddressType{}))
    return Refuse("Gateway IP Address has an incorrect format.", kGateway);
  if (!IsGood(Text(kSubnetMask), SubnetAddressType{}))
    return Refuse("Subnet mask has an incorrect format.", kSubnetMask);
  StoreRecord(entry);
  return std::nullopt;
}

}  // namespace Korvane32
