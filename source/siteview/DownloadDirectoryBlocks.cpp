/*
 * Turns the modem, phone, TMR, Ethernet and pager records of a site document into requests and
 * sends them to an RTU. The Send functions choose from the site data and the RTU's type, firmware
 * and options whether a section goes out and in which form. The Build functions only assemble
 * bytes, and Sent hands each finished request to the shared step runner. A Send function returns
 * false only when a step was aborted; a skipped or unsupported section returns true, so the
 * download can go on. Nearly everything reads the site, but building the pager request also writes
 * to it.
 */
#include "siteview/DownloadDirectoryBlocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "config/tables/PagerTables.h"
#include "config/tables/PortTables.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/ConfigDownloadStep.h"

namespace Korvane32 {

namespace {

constexpr std::uint8_t kSubFunctionPstn = 0x04;
// Equal to the PSTN value without a clash: this one follows SendRTUdatadevice, the PSTN one
// follows SendPortDataDevice.
constexpr std::uint8_t kSubFunctionPhoneDirectory = 0x04;
// Used under both function codes: port records go with SendPortDataDevice, directory entries with
// SendRTUdatadevice.
constexpr std::uint8_t kSubFunctionTmr = 0x05;
constexpr std::uint8_t kSubFunctionEthernet = 0x0A;
constexpr std::uint8_t kOldPagerForm = 0x01;
constexpr std::uint8_t kNewPagerForm = 0x02;
// Limits the digits sent in the new form only; the old form sends a number as 32 bits.
constexpr std::size_t kPagerNumberWidth = 14;

// Lower case without prefix or leading zeros, so 26 gives "1a". RadioInitText compares against
// this exact spelling.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

// The value of the digits at `pos` (0 when none), moving `pos` past them.
// Unlike the shared readers it wraps as 32-bit arithmetic instead of capping:
// the bytes the RTU is sent for an oversized octet or pager number.
std::uint32_t TakeDigitsWrapping(std::string_view text, std::size_t& pos) {
  // Unsigned arithmetic keeps the overflow defined: "4294967297" yields 1.
  std::uint32_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) value = value * 10 + (text[pos] - '0');
  return value;
}

// Every outcome except kAborted counts as success, so the sending loops move on to their next
// record.
bool Sent(ConfigDownloadContext& context, RtuRequest& request, const StepFailure& failure,
          int expectedReply = kAnyReply) {
  return RunDownloadStep(context, request, failure, expectedReply) != StepOutcome::kAborted;
}

RtuRoute Route(const ConfigDownloadContext& context) { return context.later; }
int Source(const ConfigDownloadContext& context) { return context.comms.PcAddress(); }

// ---- PSTN.

bool IsUsed(const PortModemConfig& modem) { return modem.port != kSideRecordUnused; }

// The port number comes from a modem record, so it is checked before it indexes site.ports; one
// out of range reads as an unused port.
std::uint8_t PortTypeOf(const korvaneSiteDocument& site, std::uint8_t portIndex) {
  return portIndex < kPortCount ? site.ports[portIndex].portType : kPortUnused;
}

// ---- Phone directory.

// The RTU address and both numbers, each number ended by `terminator`.
void AddPhoneEntry(RtuRequest& request, const PhoneDirectoryEntry& entry, std::uint8_t terminator) {
  request.Add8(entry.rtu);
  request.AddText(FieldText(entry.primary));
  request.Add8(terminator);
  request.AddText(FieldText(entry.secondary));
  request.Add8(terminator);
}

// Lowers the caller's last index, which makes either list sender stop at the limit. The limit is
// by position in the directory, not by the number of filled entries.
void WarnPhoneListLimit(int& last) {
  ShowDownloadError(
      "Phone List has only 30 entries in RTU.\nExtra entries in configured phone list will not be sent.");
  KLOG_WARN(": Phone List has only 30 entries in RTU.");
  last = kOldFirmwarePhoneEntries - 1;
}

// The old request carries no position, so empty entries are skipped and the ones behind them are
// still sent.
bool SendOldPhoneList(ConfigDownloadContext& context, int last) {
  for (int index = 0; index <= last; ++index) {
    const PhoneDirectoryEntry& entry = context.site.phoneDirectory[index];
    if (entry.rtu == 0) continue;
    RtuRequest request = BuildOldPhoneRequest(Route(context), Source(context), entry);
    if (!Sent(context, request, kPhoneStepFailure)) return false;
  }
  return true;
}

// Each request carries the entry's index and must be answered by SimpleAck. The first entry with
// RTU 0 ends the list, so nothing behind a gap is sent, even when `last` lies further on.
bool SendNewPhoneList(ConfigDownloadContext& context, int last) {
  for (int index = 0; index <= last; ++index) {
    const PhoneDirectoryEntry& entry = context.site.phoneDirectory[index];
    if (entry.rtu == 0) break;
    RtuRequest request = BuildNewPhoneRequest(Route(context), Source(context), index, entry);
    if (!Sent(context, request, kPhoneStepFailure, SimpleAck::kCode)) return false;
  }
  return true;
}

// ---- TMR.

bool IsUsed(const TmrPortConfig& port) { return port.port != kSideRecordUnused; }

bool TmrConfigured(const korvaneSiteDocument& site) {
  return std::any_of(std::begin(site.tmrPortConfigs), std::end(site.tmrPortConfigs),
                     [](const TmrPortConfig& p) { return IsUsed(p); }) ||
         std::any_of(std::begin(site.tmrDirectory), std::end(site.tmrDirectory),
                     [](const TmrDirectoryEntry& e) { return e.rtu != 0; });
}

bool SendTmrPorts(ConfigDownloadContext& context) {
  bool tooMany = false;
  const auto ports = TmrPortsToSend(context.site.tmrPortConfigs, tooMany);
  if (tooMany) {
    ShowDownloadError(
        "Only 2 TMR ports can be configured in the RTU.\nExtra TMR ports will not be downloaded.");
    KLOG_WARN(": Only 2 TMR ports can be configured in the RTU.");
  }
  // A site may have directory entries but no used port; returning true here lets SendTmrDirectory
  // still run.
  if (ports.empty()) return true;
  RtuRequest request = BuildTmrPortRequest(Route(context), Source(context), ports);
  return Sent(context, request, kTmrPortsStepFailure);
}

bool SendTmrDirectory(ConfigDownloadContext& context) {
  for (const TmrDirectoryEntry& entry : context.site.tmrDirectory) {
    if (entry.rtu == 0) continue;
    RtuRequest request = BuildTmrDirectoryRequest(Route(context), Source(context), entry);
    if (!Sent(context, request, kTmrDirectoryStepFailure)) return false;
  }
  return true;
}

// ---- Pager.

// The group mask of one sequence step; the text turns upper case in place.
std::uint16_t PagerGroupMask(PagerCall& call) {
  char text[sizeof call.group + 1] = {};  // the parser needs a terminated text
  // The group field may be filled to its last character; the extra zero byte in `text` ends it for
  // the parser.
  std::memcpy(text, call.group, sizeof call.group);
  const int mask = ParsePagerGroup(text);
  // Puts the upper-case text back into the site's record, without the added terminator.
  std::memcpy(call.group, text, sizeof call.group);
  return static_cast<std::uint16_t>(mask);  // a refused text gives 0xFFFF
}

}  // namespace

// What the download appends to a spread-spectrum radio's own text.
std::string RadioSettingsText(const PortModemConfig& modem) {
  // With value2 0x1A, value3 2 and value4 0 the result is "ID1a,DT2,HP0,WR". RadioInitText strips
  // this same text again, so both directions depend on this one function.
  return "ID" + Hex(modem.value2) + ",DT" + Hex(modem.value3) + ",HP" + Hex(modem.value4) + ",WR";
}

// Only a spread-spectrum radio gets the settings appended. With no init text of its own it gets a
// bare "AT", and the settings then travel only as the numeric words of the PSTN request.
std::string ModemString(const PortModemConfig& modem, std::uint8_t portType) {
  const std::string init(FieldText(modem.initString));
  if (portType != kPortTypeSsRadio) return init;
  if (init.empty()) return "AT";
  return init + RadioSettingsText(modem);
}

// The reverse of ModemString for a radio: removes the appended settings and returns the site's own
// init text. "AT" gives an empty text, and anything that ModemString could not have made from
// these values gives nullopt.
std::optional<std::string> RadioInitText(std::string_view held, const PortModemConfig& modem) {
  const std::string appended = RadioSettingsText(modem);
  // Strictly longer, because ModemString never sends the settings alone: an empty init text
  // becomes "AT" instead.
  if (held.size() > appended.size() && held.ends_with(appended))
    return std::string(held.substr(0, held.size() - appended.size()));
  if (held == "AT") return std::string();
  return std::nullopt;
}

RtuRequest BuildPstnRequest(RtuRoute route, int source, const PortModemConfig& modem,
                            std::uint8_t portType) {
  RtuRequest request(route, source, SendPortDataDevice::kCode);
  request.Add8(kSubFunctionPstn);
  request.Add8(0x01);
  request.Add8(modem.port);
  for (const std::uint32_t value : {modem.value1, modem.value2, modem.value3, modem.value4})
    request.Add16(value);
  // The text has no length byte; the 0xFF after it marks its end.
  request.AddText(ModemString(modem, portType));
  request.Add8(0xFF);
  return request;
}

// Searches from the end, so gaps before the result are possible. Returns -1 for an empty
// directory, which SendPhoneDirectory checks before using the index.
int LastPhoneEntry(std::span<const PhoneDirectoryEntry, kPhoneDirectorySize> directory) {
  for (int index = kPhoneDirectorySize - 1; index >= 0; --index)
    if (directory[index].rtu != 0) return index;
  return -1;
}

// Mixes two sources: the firmware is the connected RTU's, while the type is the one passed in,
// which SendPhoneDirectory takes from the site. Type 9 gets the new form at any firmware.
bool UsesOldPhoneForm(const ConfigDownloadContext& rtu, int siteRtuType) {
  return rtu.firmware < 0x25C && siteRtuType != 9;
}

RtuRequest BuildOldPhoneRequest(RtuRoute route, int source, const PhoneDirectoryEntry& entry) {
  RtuRequest request(route, source, SetPhoneNumber::kCode);
  AddPhoneEntry(request, entry, 0xFF);
  return request;
}

RtuRequest BuildNewPhoneRequest(RtuRoute route, int source, int index, const PhoneDirectoryEntry& entry) {
  RtuRequest request(route, source, SendRTUdatadevice::kCode);
  request.Add8(kSubFunctionPhoneDirectory);
  request.Add8(static_cast<std::uint32_t>(index));
  AddPhoneEntry(request, entry, 0x00);
  return request;
}

// The result points into `ports`, so the records must outlive it. Order is kept, and `tooMany` is
// set only when a further used port turns up after the list is full; exactly kMaxTmrPorts used
// ports give no warning.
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

RtuRequest BuildTmrPortRequest(RtuRoute route, int source, std::span<const TmrPortConfig* const> ports) {
  RtuRequest request(route, source, SendPortDataDevice::kCode);
  request.Add8(kSubFunctionTmr);
  // The count tells how many records follow, each nine bytes: port, two 16-bit times and a 32-bit
  // zero.
  request.Add8(static_cast<std::uint32_t>(ports.size()));
  for (const TmrPortConfig* port : ports) {
    request.Add8(port->port);
    request.Add16(static_cast<std::uint32_t>(port->inactivity));
    request.Add16(static_cast<std::uint32_t>(port->hangUp));
    request.Add32(0);
  }
  return request;
}

RtuRequest BuildTmrDirectoryRequest(RtuRoute route, int source, const TmrDirectoryEntry& entry) {
  RtuRequest request(route, source, SendRTUdatadevice::kCode);
  request.Add8(kSubFunctionTmr);
  request.Add8(entry.rtu);
  request.Add8(entry.prefix);
  request.Add16(static_cast<std::uint32_t>(entry.identity));
  return request;
}

// Type 2 needs firmware 0x39F or later; types 1, 6 and 9 qualify at any firmware. For other RTUs
// SendEthernetSettings skips the section without a message.
bool SendsEthernet(const ConfigDownloadContext& rtu) {
  const int t = rtu.rtuType;
  return (t == 2 && rtu.firmware >= 0x39F) || t == 1 || t == 6 || t == 9;
}

std::array<std::uint8_t, 4> EthernetAddressBytes(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t pos = 0;
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(TakeDigitsWrapping(text, pos));
    if (pos < text.size() && text[pos] == '.') ++pos;
  }
  return bytes;
}

std::vector<RtuRequest> BuildEthernetRequests(RtuRoute route, int source,
                                              std::span<const EthernetPortConfig, kPortCount> configs) {
  std::vector<std::vector<const EthernetPortConfig*>> batches;
  for (const EthernetPortConfig& config : configs) {
    if (config.port == kSideRecordUnused) continue;
    // The empty test must come first, since back() needs an element. A new batch starts only when
    // a used record needs it, so no request has a count of 0.
    if (batches.empty() || batches.back().size() == kEthernetRecordsPerRequest) batches.emplace_back();
    batches.back().push_back(&config);
  }
  std::vector<RtuRequest> requests;
  for (const auto& batch : batches) {
    // The reference holds only until the next emplace_back, which may move the vector's elements;
    // each request is therefore completed within its own pass.
    RtuRequest& request = requests.emplace_back(route, source, SendPortDataDevice::kCode);
    request.Add8(kSubFunctionEthernet);
    request.Add8(static_cast<std::uint32_t>(batch.size()));
    for (const EthernetPortConfig* config : batch) {
      request.Add8(config->port);
      // The gateway goes before the subnet mask. With port and IP type a record takes 14 bytes.
      for (std::string_view text :
           {FieldText(config->ipAddress), FieldText(config->gateway), FieldText(config->subnetMask)}) {
        for (const std::uint8_t byte : EthernetAddressBytes(text)) request.Add8(byte);
      }
      request.Add8(static_cast<std::uint32_t>(config->ipType));
    }
  }
  return requests;
}

bool SupportsPaging(const ConfigDownloadContext& rtu) {
  return (rtu.rtuType == 3 && rtu.firmware >= 0x41D) || rtu.HasOption(1, 0x400);
}

// Separate from SupportsPaging: a type 3 RTU with firmware 0x420 supports paging but still gets
// the old form, which it leaves at 0x42F. Types not listed always get the old form.
bool UsesNewPagerForm(const ConfigDownloadContext& rtu) {
  const int t = rtu.rtuType;
  const int f = rtu.firmware;
  return ((t == 0 || t == 1 || t == 2 || t == 4) && f >= 0x38B) || (t == 6 && f >= 0x41C) ||
         (t == 3 && f >= 0x42F) || t == 9;
}

// `pager` is not const because PagerGroupMask turns the group texts upper case in the caller's
// record.
RtuRequest BuildPagerRequest(RtuRoute route, int source, PagerConfig& pager, bool newForm) {
  RtuRequest request(route, source, SendPagerInfo::kCode);
  request.Add8(newForm ? kNewPagerForm : kOldPagerForm);
  request.Add8(pager.pagerType);
  for (const auto& number : pager.numbers) {
    const std::string_view text = FieldText(number);
    if (newForm) {
      request.AddText(text.substr(0, kPagerNumberWidth));
      request.Add8(0x00);
    } else {
      std::size_t pos = 0;
      // As a number, the text loses leading zeros and everything from the first non-digit on:
      // "0123" is sent as 123, "555-1234" as 555.
      request.Add32(TakeDigitsWrapping(text, pos));
    }
  }
  for (auto& sequence : pager.sequences) {
    for (PagerCall& call : sequence) {
      request.Add16(PagerGroupMask(call));
      request.Add8(call.waitMinutes);
    }
  }
  request.AddText(FieldText(pager.password));
  request.Add8(0x00);
  return request;
}

bool SendPstnSettings(ConfigDownloadContext& context) {
  const korvaneSiteDocument& site = context.site;
  if (std::none_of(std::begin(site.portModemConfigs), std::end(site.portModemConfigs),
                   [](const PortModemConfig& m) { return IsUsed(m); }))
    return true;
  KLOG_DEBUG("Send PSTN configuration.");
  for (const PortModemConfig& modem : site.portModemConfigs) {
    if (!IsUsed(modem)) continue;
    RtuRequest request =
        BuildPstnRequest(Route(context), Source(context), modem, PortTypeOf(site, modem.port));
    if (!Sent(context, request, kPstnStepFailure)) return false;
  }
  return true;
}

bool SendPhoneDirectory(ConfigDownloadContext& context) {
  int last = LastPhoneEntry(context.site.phoneDirectory);
  if (last < 0) return true;
  KLOG_DEBUG("Send phone directory configuration.");
  // Independent of the request form: firmware from 0x25C to 0x30E gets new-form requests but is
  // still held to the shorter list.
  if (context.firmware < 0x30F && last >= kOldFirmwarePhoneEntries) WarnPhoneListLimit(last);
  return UsesOldPhoneForm(context, context.site.rtuType) ? SendOldPhoneList(context, last)
                                                         : SendNewPhoneList(context, last);
}

bool SendTmrConfiguration(ConfigDownloadContext& context) {
  const korvaneSiteDocument& site = context.site;
  if (std::any_of(std::begin(site.tmrPortConfigs), std::end(site.tmrPortConfigs),
                  [](const TmrPortConfig& p) { return IsUsed(p); }))
    KLOG_DEBUG("Send TMR configuration.");
  if (!TmrConfigured(site)) return true;
  // Checked only once something is configured, so a site without TMR data causes no message. The
  // refusal returns true and the download continues.
  if (!context.HasOption(1, 0x4)) {
    ShowDownloadError("RTU Firmware does not support TMR.\nTMR Configuration not downloaded.");
    KLOG_WARN(": RTU Firmware does not support TMR.");
    return true;
  }
  return SendTmrPorts(context) && SendTmrDirectory(context);
}

bool SendEthernetSettings(ConfigDownloadContext& context) {
  if (!SendsEthernet(context)) return true;
  for (RtuRequest& request : BuildEthernetRequests(Route(context), Source(context), context.site.ethernetConfigs))
    if (!Sent(context, request, kEthernetStepFailure)) return false;
  return true;
}

bool SendPagerSettings(ConfigDownloadContext& context) {
  PagerConfig& pager = context.site.pagerConfig;
  if (!SupportsPaging(context)) {
    // The message appears only if the site has a pager type set. On an RTU with paging the request
    // goes out even for type 0.
    if (pager.pagerType != 0) {
      ShowDownloadError("RTU Firmware does not support Paging.\nPager Configuration not downloaded.");
      KLOG_WARN("RTU Firmware does not support Paging.");
    }
    return true;
  }
  KLOG_DEBUG("Send pager configuration.");
  RtuRequest request = BuildPagerRequest(Route(context), Source(context), pager, UsesNewPagerForm(context));
  return Sent(context, request, kPagerStepFailure);
}

}  // namespace Korvane32
