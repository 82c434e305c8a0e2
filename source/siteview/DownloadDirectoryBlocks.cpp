#include "siteview/DownloadDirectoryBlocks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "config/tables/PagerTables.h"
#include "config/tables/PortTables.h"
#include "site/TextField.h"

namespace {

void PutWord(RequestData& data, std::uint32_t value) {
  data.push_back(static_cast<std::uint8_t>(value >> 8));
  data.push_back(static_cast<std::uint8_t>(value));
}

void PutLong(RequestData& data, std::uint32_t value) {
  PutWord(data, value >> 16);
  PutWord(data, value);
}

void PutText(RequestData& data, std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The value of the digits at `pos` (0 when none), moving `pos` past them.
std::uint32_t ReadDecimal(std::string_view text, std::size_t& pos) {
  std::uint32_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) value = value * 10 + (text[pos] - '0');
  return value;
}

bool IsUsed(const TmrPortConfig& port) { return port.port != kSideRecordUnused; }

constexpr std::size_t kPagerNumberWidth = 14;

// The group mask of one sequence step; the text turns upper case in place.
std::uint16_t PagerGroupMask(PagerCall& call) {
  char text[sizeof call.group + 1] = {};  // the parser needs a terminated text
  std::memcpy(text, call.group, sizeof call.group);
  const int mask = ParsePagerGroup(text);
  std::memcpy(call.group, text, sizeof call.group);
  return static_cast<std::uint16_t>(mask);  // a refused text gives 0xFFFF
}

}  // namespace

std::string ModemString(const PortModemConfig& modem, std::uint8_t portType) {
  const std::string init(FieldText(modem.initString));
  if (portType != kPortTypeSsRadio) return init;
  if (init.empty()) return "AT";
  return init + "ID" + Hex(modem.value2) + ",DT" + Hex(modem.value3) + ",HP" + Hex(modem.value4) + ",WR";
}

RequestData PstnData(const PortModemConfig& modem, std::uint8_t portType) {
  RequestData data{kSubFunctionPstn, 0x01, modem.port};
  for (const std::uint32_t value : {modem.value1, modem.value2, modem.value3, modem.value4})
    PutWord(data, value);
  PutText(data, ModemString(modem, portType));
  data.push_back(0xFF);
  return data;
}

int LastPhoneEntry(std::span<const PhoneDirectoryEntry, kPhoneDirectorySize> directory) {
  for (int index = kPhoneDirectorySize - 1; index >= 0; --index)
    if (directory[index].rtu != 0) return index;
  return -1;
}

bool PhoneListLimited(const DownloadRtuFacts& rtu) { return rtu.firmware < 0x30F; }

bool UsesOldPhoneForm(const DownloadRtuFacts& rtu, int siteRtuType) {
  return rtu.firmware < 0x25C && siteRtuType != 9;
}

RequestData OldPhoneData(const PhoneDirectoryEntry& entry) {
  RequestData data{entry.rtu};
  PutText(data, FieldText(entry.primary));
  data.push_back(0xFF);
  PutText(data, FieldText(entry.secondary));
  data.push_back(0xFF);
  return data;
}

RequestData NewPhoneData(int index, const PhoneDirectoryEntry& entry) {
  RequestData data{kSubFunctionPhoneDirectory, static_cast<std::uint8_t>(index), entry.rtu};
  PutText(data, FieldText(entry.primary));
  data.push_back(0x00);
  PutText(data, FieldText(entry.secondary));
  data.push_back(0x00);
  return data;
}

bool AnyTmrPort(std::span<const TmrPortConfig, kPortCount> ports) {
  return std::any_of(ports.begin(), ports.end(), IsUsed);
}

bool TmrConfigured(std::span<const TmrPortConfig, kPortCount> ports,
                   std::span<const TmrDirectoryEntry, kTmrDirectorySize> directory) {
  return AnyTmrPort(ports) || std::any_of(directory.begin(), directory.end(),
                                          [](const TmrDirectoryEntry& e) { return e.rtu != 0; });
}

bool SupportsTmr(const DownloadRtuFacts& rtu) { return rtu.OptionBit(1, 0x4); }

std::vector<const TmrPortConfig*> TmrPortsToSend(std::span<const TmrPortConfig, kPortCount> ports,
                                                 bool& tooMany) {
  std::vector<const TmrPortConfig*> used;
  tooMany = false;
  for (const TmrPortConfig& port : ports) {
    if (!IsUsed(port)) continue;
    if (used.size() == kMaxTmrPorts) {
      tooMany = true;
      break;
    }
    used.push_back(&port);
  }
  return used;
}

RequestData TmrPortData(std::span<const TmrPortConfig* const> ports) {
  RequestData data{kSubFunctionTmr, static_cast<std::uint8_t>(ports.size())};
  for (const TmrPortConfig* port : ports) {
    data.push_back(port->port);
    PutWord(data, static_cast<std::uint32_t>(port->inactivity));
    PutWord(data, static_cast<std::uint32_t>(port->hangUp));
    data.insert(data.end(), 4, 0);
  }
  return data;
}

RequestData TmrDirectoryData(const TmrDirectoryEntry& entry) {
  RequestData data{kSubFunctionTmr, entry.rtu, entry.prefix};
  PutWord(data, static_cast<std::uint32_t>(entry.identity));
  return data;
}

bool SendsEthernet(const DownloadRtuFacts& rtu) {
  const int t = rtu.rtuType;
  return (t == 2 && rtu.firmware >= 0x39F) || t == 1 || t == 6 || t == 9;
}

std::array<std::uint8_t, 4> EthernetAddressBytes(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t pos = 0;
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(ReadDecimal(text, pos));
    if (pos < text.size() && text[pos] == '.') ++pos;
  }
  return bytes;
}

std::vector<RequestData> EthernetData(std::span<const EthernetPortConfig, kPortCount> configs) {
  std::vector<RequestData> requests;
  for (const EthernetPortConfig& config : configs) {
    if (config.port == kSideRecordUnused) continue;
    if (requests.empty() || requests.back()[1] == kEthernetRecordsPerRequest)
      requests.push_back({kSubFunctionEthernet, 0});
    RequestData& data = requests.back();
    ++data[1];
    data.push_back(config.port);
    for (std::string_view text :
         {FieldText(config.ipAddress), FieldText(config.gateway), FieldText(config.subnetMask)}) {
      const auto bytes = EthernetAddressBytes(text);
      data.insert(data.end(), bytes.begin(), bytes.end());
    }
    data.push_back(static_cast<std::uint8_t>(config.ipType));
  }
  return requests;
}

bool SupportsPaging(const DownloadRtuFacts& rtu) {
  return (rtu.rtuType == 3 && rtu.firmware >= 0x41D) || rtu.OptionBit(1, 0x400);
}

bool UsesNewPagerForm(const DownloadRtuFacts& rtu) {
  const int t = rtu.rtuType;
  const int f = rtu.firmware;
  return ((t == 0 || t == 1 || t == 2 || t == 4) && f >= 0x38B) || (t == 6 && f >= 0x41C) ||
         (t == 3 && f >= 0x42F) || t == 9;
}

RequestData PagerData(PagerConfig& pager, bool newForm) {
  RequestData data{static_cast<std::uint8_t>(newForm ? 0x02 : 0x01), pager.pagerType};
  for (const auto& number : pager.numbers) {
    const std::string_view text = FieldText(number);
    if (newForm) {
      PutText(data, text.substr(0, kPagerNumberWidth));
      data.push_back(0x00);
    } else {
      std::size_t pos = 0;
      PutLong(data, ReadDecimal(text, pos));
    }
  }
  for (auto& sequence : pager.sequences) {
    for (PagerCall& call : sequence) {
      PutWord(data, PagerGroupMask(call));
      data.push_back(call.waitMinutes);
    }
  }
  PutText(data, FieldText(pager.password));
  data.push_back(0x00);
  return data;
}
