#pragma once
// The last blocks of the configuration download, in the order it sends them
// after the network list: PSTN and spread-spectrum radio settings, the phone
// directory, TMR ports and directory, Ethernet settings and the pager.
//
// Each Send function is one block: it sends to the later route, shows and
// logs its own warnings, and returns false only when the download must stop.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comms/RtuRequest.h"
#include "site/SiteRecords.h"
#include "siteview/ConfigDownloadContext.h"

namespace Korvane32 {

bool SendPstnSettings(ConfigDownloadContext& context);
bool SendPhoneDirectory(ConfigDownloadContext& context);
bool SendTmrConfiguration(ConfigDownloadContext& context);
bool SendEthernetSettings(ConfigDownloadContext& context);
bool SendPagerSettings(ConfigDownloadContext& context);

// ---- PSTN and spread-spectrum radio settings.
// The modem string of a used record whose port has `portType`.
std::string ModemString(const PortModemConfig& modem, std::uint8_t portType);

// The engineer's text of a spread-spectrum radio port back from the modem
// string the RTU holds, given the record's three radio numbers: exactly what
// `ModemString` added is taken off, so a download and an upload give back
// the text. Nullopt for a string that `ModemString` did not make.
std::optional<std::string> RadioInitText(std::string_view held, const PortModemConfig& modem);
RtuRequest BuildPstnRequest(RtuRoute route, int source, const PortModemConfig& modem,
                            std::uint8_t portType);

// ---- Phone directory.
inline constexpr int kOldFirmwarePhoneEntries = 30;
// The index of the last entry with an RTU address; -1 when there is none.
int LastPhoneEntry(std::span<const PhoneDirectoryEntry, kPhoneDirectorySize> directory);
// Older firmware takes one Set Phone Number request per entry.
bool UsesOldPhoneForm(const ConfigDownloadContext& rtu, int siteRtuType);
RtuRequest BuildOldPhoneRequest(RtuRoute route, int source, const PhoneDirectoryEntry& entry);
RtuRequest BuildNewPhoneRequest(RtuRoute route, int source, int index, const PhoneDirectoryEntry& entry);

// ---- TMR.
inline constexpr int kMaxTmrPorts = 2;
// The used records in order, at most two; `tooMany` tells whether more were used.
std::vector<const TmrPortConfig*> TmrPortsToSend(std::span<const TmrPortConfig, kPortCount> ports,
                                                 bool& tooMany);
RtuRequest BuildTmrPortRequest(RtuRoute route, int source, std::span<const TmrPortConfig* const> ports);
RtuRequest BuildTmrDirectoryRequest(RtuRoute route, int source, const TmrDirectoryEntry& entry);

// ---- Ethernet.
inline constexpr int kEthernetRecordsPerRequest = 8;
bool SendsEthernet(const ConfigDownloadContext& rtu);
// The four numbers of a dotted text, read leniently: missing digits give 0.
std::array<std::uint8_t, 4> EthernetAddressBytes(std::string_view text);
// One request per batch of up to eight used records.
std::vector<RtuRequest> BuildEthernetRequests(RtuRoute route, int source,
                                              std::span<const EthernetPortConfig, kPortCount> configs);

// ---- Pager.
bool SupportsPaging(const ConfigDownloadContext& rtu);
bool UsesNewPagerForm(const ConfigDownloadContext& rtu);
// The group texts of the sequences are turned to upper case in `pager`.
RtuRequest BuildPagerRequest(RtuRoute route, int source, PagerConfig& pager, bool newForm);

}  // namespace Korvane32
