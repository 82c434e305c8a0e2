#pragma once
// The modem, phone directory, TMR, Ethernet and pager blocks of the
// configuration download: which of them an RTU takes, and the data of each
// device request (frame byte 7 on; the length byte is the data size + 8).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "site/SiteRecords.h"
#include "siteview/DownloadRtuFacts.h"

using RequestData = std::vector<std::uint8_t>;

// ---- PSTN and spread-spectrum radio settings.
inline constexpr std::uint8_t kSubFunctionPstn = 0x04;
// The modem string of a used record whose port has `portType`.
std::string ModemString(const PortModemConfig& modem, std::uint8_t portType);
RequestData PstnData(const PortModemConfig& modem, std::uint8_t portType);

// ---- Phone directory.
inline constexpr std::uint8_t kSubFunctionPhoneDirectory = 0x04;
inline constexpr int kOldFirmwarePhoneEntries = 30;
// The index of the last entry with an RTU address; -1 when there is none.
int LastPhoneEntry(std::span<const PhoneDirectoryEntry, kPhoneDirectorySize> directory);
// Firmware that holds only 30 entries.
bool PhoneListLimited(const DownloadRtuFacts& rtu);
// Older firmware takes one Set Phone Number request per entry.
bool UsesOldPhoneForm(const DownloadRtuFacts& rtu, int siteRtuType);
RequestData OldPhoneData(const PhoneDirectoryEntry& entry);
RequestData NewPhoneData(int index, const PhoneDirectoryEntry& entry);

// ---- TMR.
inline constexpr std::uint8_t kSubFunctionTmr = 0x05;
inline constexpr int kMaxTmrPorts = 2;
bool AnyTmrPort(std::span<const TmrPortConfig, kPortCount> ports);
bool TmrConfigured(std::span<const TmrPortConfig, kPortCount> ports,
                   std::span<const TmrDirectoryEntry, kTmrDirectorySize> directory);
bool SupportsTmr(const DownloadRtuFacts& rtu);
// The used records in order; `tooMany` tells whether more than the RTU's two were used.
std::vector<const TmrPortConfig*> TmrPortsToSend(std::span<const TmrPortConfig, kPortCount> ports,
                                                 bool& tooMany);
RequestData TmrPortData(std::span<const TmrPortConfig* const> ports);
RequestData TmrDirectoryData(const TmrDirectoryEntry& entry);

// ---- Ethernet.
inline constexpr std::uint8_t kSubFunctionEthernet = 0x0A;
inline constexpr int kEthernetRecordsPerRequest = 8;
bool SendsEthernet(const DownloadRtuFacts& rtu);
// The four numbers of a dotted text, read leniently: missing digits give 0.
std::array<std::uint8_t, 4> EthernetAddressBytes(std::string_view text);
// One request's data per batch of up to eight used records.
std::vector<RequestData> EthernetData(std::span<const EthernetPortConfig, kPortCount> configs);

// ---- Pager.
bool SupportsPaging(const DownloadRtuFacts& rtu);
bool UsesNewPagerForm(const DownloadRtuFacts& rtu);
// The group texts of the sequences are turned to upper case in `pager`.
RequestData PagerData(PagerConfig& pager, bool newForm);
