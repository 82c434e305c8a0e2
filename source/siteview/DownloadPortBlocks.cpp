/*
 * Sends the port table, the inactivity monitors and the network links to the RTU, after checking
 * the port records against what the RTU reported about itself. The checks are pure functions over
 * the records and the context: failed feature checks only warn, while an option board misfit asks
 * the user and can end the download. TakeOptionBoards fills in the board numbers from a status
 * reply and has to run before the port list is sent, or the board check has nothing current to
 * judge. Builder functions turn records into addressed words or a request, and the Send functions
 * pass these on and return false when the download must stop.
 */
#include "siteview/DownloadPortBlocks.h"

#include <algorithm>
#include <initializer_list>

#include "comms/FunctionCode.h"
#include "comms/KorvaneV2Comms.h"
#include "config/FieldRanges.h"
#include "config/tables/CtcssToneTable.h"
#include "config/tables/PortTables.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/ConfigDownloadStep.h"

namespace Korvane32 {

namespace {

// ---- Port checks.

std::uint8_t Option(const PortRecord& port, int number) { return port.protocolOptions[number - 1]; }

bool IsOneOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// A check that fires when the RTU lacks a feature (`lacks`) and some port
// needs it (`needs`).
struct PortFeatureCheck {
  // Judges the RTU alone, by firmware, options or type. It is tested first, so the ports are
  // searched only when the feature is missing.
  bool (*lacks)(const ConfigDownloadContext& rtu);
  // Judges one port record. One matching port is enough, and further matches do not repeat the
  // warning.
  bool (*needs)(const PortRecord& port);
  PortCheck check;
};

// The ZN-31 FSK/FFSK ports sit apart: only the lowest such port is judged,
// by its position and the CPU kind.
constexpr PortCheck kFskCheck{
    "ZN-31 FSK/FFSK can only be configured on Port 3 of a Pico RTU (ZN-31 or TJ-31).\n"
    "Other ports configured as ZN-31 FSK/FFSK will not work.",
    ": ZN-31 FSK/FFSK can only be configured on Port 3 of a Pico RTU (ZN-31 or TJ-31)."};
// Counts rows of kFeatureChecks from 0, so the FSK warning comes just before the GPRS row. Adding
// or removing a row above that one moves the warning unless this number changes with it.
constexpr int kFskCheckPosition = 4;
// The index is zero-based, so 2 is Port 3.
constexpr int kFskPortIndex = 2;
// Compared after masking with 0xE0, so only the top three bits of the CPU kind count: 0xC5 matches
// and 0x85 does not.
constexpr std::uint8_t kPicoCpuKind = 0xC0;

bool ProtocolIs(const PortRecord& p, std::initializer_list<int> codes) {
  return IsOneOf(p.protocol, codes);
}

// The row order is the order in which the warnings appear. Each lambda must stay without captures,
// because the rows hold plain function pointers.
const PortFeatureCheck kFeatureChecks[] = {
    {[](const ConfigDownloadContext& r) { return r.firmware < 0x27F; },
     [](const PortRecord& p) { return p.portType == kPortTypeMvHot; },
     {"RTU Firmware does not support Hot Radio ports\nThese ports will not work.",
      ": Firmware does not support Hot Radio ports."}},
    {[](const ConfigDownloadContext& r) { return r.firmware >= 0x30F && !r.HasOption(2, 0x40); },
     [](const PortRecord& p) {
       // A port can need the driver without having protocol 4 itself: a first option of 2 or more
       // together with a third option of 5 also counts.
       return p.protocol == 4 || (Option(p, 1) >= 2 && Option(p, 3) == 5);
     },
     {"Vela 1 Comms driver not loaded in firmware.\n"
      "Ports configured with Vela 1 protocol will not work.",
      ": Vela 1 Comms driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return r.firmware < 0x32F; },
     [](const PortRecord& p) { return ProtocolIs(p, {39}); },
     {"RDL Comms requires firmware 1.32f or later.\n"
      "Ports configured with RDL protocol will not work.",
      ": RDL Comms requires firmware 1.32f or later."}},
    {[](const ConfigDownloadContext& r) { return r.firmware < 0x32F; },
     [](const PortRecord& p) { return ProtocolIs(p, {129, 130}); },
     {"Modbus Parity requires firmware 1.32f or later.\n"
      "Ports configured with Mbus Parity protocol will not work.",
      ": Modbus Parity requires firmware 1.32f or later."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(3, 0x80); },
     [](const PortRecord& p) { return p.portType == kPortTypeGprs; },
     {"GPRS requires GPRS driver.\nPorts configured as GPRS will not work.",
      ": GPRS requires GPRS driver."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(3, 0x2000); },
     [](const PortRecord& p) { return p.portType == kPortTypeGprs2; },
     {"GPRS2 requires GPRS2 driver.\nPorts configured as GPRS2 will not work.",
      ": GPRS2 requires GPRS2 driver."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(1, 0x40) && !r.HasOption(2, 0x100); },
     [](const PortRecord& p) { return ProtocolIs(p, {11}); },
     {"Microtran driver not loaded in firmware.\n"
      "Ports configured with Microtran protocol will not work.",
      ": Microtran driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(1, 0x80) && !r.HasOption(2, 0x100); },
     [](const PortRecord& p) { return ProtocolIs(p, {12}); },
     {"Minitran driver not loaded in firmware.\n"
      "Ports configured with Minitran protocol will not work.",
      ": Minitran driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(1, 0x80) && !r.HasOption(1, 0x800); },
     [](const PortRecord& p) { return ProtocolIs(p, {18}); },
     {"G&F Minitran driver not loaded in firmware.\n"
      "Ports configured with G&F Minitran protocol will not work.",
      ": G&F Minitran driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(2, 0x800); },
     [](const PortRecord& p) { return ProtocolIs(p, {34}); },
     {"DV1000 driver not loaded in firmware.\n"
      "Ports configured with DV1000 protocol will not work.",
      ": DV1000 driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(2, 0x400); },
     [](const PortRecord& p) { return ProtocolIs(p, {33}); },
     {"MtranHost driver not loaded in firmware.\n"
      "Ports configured with MtranHost protocol will not work.",
      ": MtranHost driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(2, 0x8000); },
     [](const PortRecord& p) { return ProtocolIs(p, {41}); },
     {"JZA driver not loaded in firmware.\nPorts configured with JZA protocol will not work.",
      ": JZA driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(3, 0x1); },
     [](const PortRecord& p) { return ProtocolIs(p, {44}); },
     {"Genisys driver not loaded in firmware.\n"
      "Ports configured with Genisys protocol will not work.",
      ": Genisys driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(3, 0x4); },
     [](const PortRecord& p) { return ProtocolIs(p, {47}); },
     {"GE SNP-X driver not loaded in firmware.\n"
      "Ports configured with this protocol will not work.",
      ": GE SNP-X driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(3, 0x800); },
     [](const PortRecord& p) { return ProtocolIs(p, {76}); },
     {"GPS_NMEA driver not loaded in firmware.\n"
      "Ports configured with GPS_NMEA protocol will not work.",
      ": GPS_NMEA driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) { return !r.HasOption(3, 0x1000); },
     [](const PortRecord& p) { return ProtocolIs(p, {79}); },
     {"TT4030 driver not loaded in firmware.\n"
      "Ports configured with TT4030 protocol will not work.",
      ": TT4030 driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) {
       // Firmware below 0x41C and RTU type 6 never raise this warning, whatever their option bits
       // say.
       return r.firmware >= 0x41C && !r.HasOption(3, 0x200) && r.rtuType != 6;
     },
     [](const PortRecord& p) { return ProtocolIs(p, {kUserDefinedProtocol}); },
     {"User Defined protocol driver not loaded in firmware.\n"
      "Ports configured with this protocol will not work.",
      ": User Defined protocol driver not loaded in firmware."}},
    {[](const ConfigDownloadContext& r) {
       return r.firmware >= 0x36B && r.rtuType != 3 && !r.HasOption(2, 0x20);
     },
     [](const PortRecord& p) {
       // Protocols 129 and 130 are also in the parity row above, but that row needs firmware below
       // 0x32F and this one 0x36B or later, so a port cannot cause both warnings. As with Vela 1,
       // the first and third options can ask for the driver on a port with another protocol.
       return ProtocolIs(p, {1, 2, 66, 129, 130}) ||
              (Option(p, 1) == 2 && (Option(p, 3) == 1 || Option(p, 3) == 2));
     },
     {"Modbus driver not loaded in firmware.\n"
      "Ports configured with Modbus protocol will not work.",
      ": Modbus driver not loaded in firmware."}},
};

bool FskPortMisplaced(std::span<const PortRecord, kPortCount> ports, const ConfigDownloadContext& rtu) {
  const auto fsk = std::find_if(ports.begin(), ports.end(), [](const PortRecord& p) {
    return p.portType == kPortTypeY2Fsk || p.portType == kPortTypeY2Ffsk;
  });
  // Without an FSK or FFSK port there is nothing to misplace, and the iterator must not be used
  // below.
  if (fsk == ports.end()) return false;
  return fsk - ports.begin() != kFskPortIndex || (rtu.cpuKind & 0xE0) != kPicoCpuKind;
}

// The module and port codes of CPU ports 2 and 3 (module type 30), by port number.
constexpr std::uint8_t kCpuPortCode[] = {0, 0, 0x5E, 0x9E};

// Keeps only the low 16 bits of the address and the value. A larger value would wrap, which is why
// PortItems caps the baud rate before calling.
void Put(std::vector<MultiDataItem>& items, int address, std::uint32_t value) {
  items.push_back({static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(value)});
}

// The RTU takes plain seconds, so the unit is multiplied out here: a time of 5 in a unit of 60
// seconds gives 300.
std::uint32_t MonitorSeconds(const InactivityMonitorEntry& monitor) {
  return monitor.time * FieldRanges::SecondsPerInactivityUnit(monitor.units);
}

// One entry for each target number from 0 to 255. At 8 words an entry, a table spans 2048 words.
constexpr int kNetworkTargets = 256;
constexpr int kWordsPerTarget = 8;
constexpr std::uint8_t kToneNotUsed = 0xB0;

// The low byte holds the tone code and bit 8 the wake-up flag. A tone row outside the table with
// wake-up set gives 0x1B0.
std::uint16_t CtcssWord(std::int32_t ctcss) {
  // A tone index outside the table is sent as no tone.
  const std::uint8_t code = CtcssCodeOfRow(ctcss & kCtcssToneMask).value_or(kToneNotUsed);
  return static_cast<std::uint16_t>(((ctcss & kCtcssWakeUp) ? 0x100 : 0) | code);
}

// A link is split over two tables, both indexed by the target RTU number with 8 words an entry.
// Target 3 starts 24 words into each. Only the words listed here are written, and the rest of the
// entry is not sent.
void PutLinkItems(std::vector<MultiDataItem>& items, const NetworkLinkEntry& link) {
  const int route = kNetworkTableBase + kWordsPerTarget * link.targetRtu;
  const int radio = kNetworkRadioTableBase + kWordsPerTarget * link.targetRtu;
  Put(items, route + 0, link.direct);
  Put(items, route + 1, link.portOrVia);
  Put(items, route + 2, static_cast<std::uint32_t>(link.timeoutMs));
  Put(items, route + 7, static_cast<std::uint32_t>(link.systemId));
  Put(items, radio + 0, link.retries);
  Put(items, radio + 3, CtcssWord(link.ctcss));
  // The first byte of each pair goes into the low half of the word, so address bytes 1, 2, 3, 4
  // are sent as 0x0201 and 0x0403.
  Put(items, radio + 5, link.ipAddress[1] << 8 | link.ipAddress[0]);
  Put(items, radio + 6, link.ipAddress[3] << 8 | link.ipAddress[2]);
}

// Expects 2 or 3. Any other number gets the board of port 3.
int BoardOf(int cpuPort, const ConfigDownloadContext& rtu) {
  return cpuPort == 2 ? rtu.port2Board : rtu.port3Board;
}

bool SendNetworkItems(ConfigDownloadContext& context, const std::vector<MultiDataItem>& items) {
  MultiDataSender sender(context, context.later, kNetworkStepFailure);
  for (const MultiDataItem& item : items)
    if (!sender.Add(item.address, item.value)) return false;
  return sender.Flush();
}

// Warnings that let the download go on.
void ShowPortChecks(const korvaneSiteDocument& site, const ConfigDownloadContext& context) {
  for (const PortCheck* check : FailedPortChecks(site.ports, context)) {
    ShowDownloadError(check->message);
    KLOG_WARN(check->warnLine);
  }
}

// False when the user will not download a port its option board cannot carry.
bool AcceptOptionBoards(const korvaneSiteDocument& site, const ConfigDownloadContext& context) {
  // Misfits come in port order, so port 2 is asked about first and a refusal there skips the
  // question for port 3.
  for (const int cpuPort : OptionBoardMisfits(site.ports, context)) {
    if (cpuPort == 2) {
      if (AskDownloadQuestion("Port 2 type is incompatible with CPU option board.\n"
                              "Continue with download anyway?",
                              true))
        continue;
      KLOG_WARN(": Port 2 type is incompatible with CPU option board.");
      return false;
    }
    if (!AskDownloadQuestion("Port 3 type is incompatible with CPU option board.\n"
                             "Continue with download anyway?",
                             true))
      return false;
  }
  return true;
}

}  // namespace

// The pointers refer to tables with static lifetime, so the caller may keep them but does not own
// them. An empty result means no warning applies.
std::vector<const PortCheck*> FailedPortChecks(std::span<const PortRecord, kPortCount> ports,
                                               const ConfigDownloadContext& rtu) {
  std::vector<const PortCheck*> failed;
  int position = 0;
  for (const PortFeatureCheck& row : kFeatureChecks) {
    if (position++ == kFskCheckPosition && FskPortMisplaced(ports, rtu)) failed.push_back(&kFskCheck);
    if (row.lacks(rtu) && std::any_of(ports.begin(), ports.end(), row.needs))
      failed.push_back(&row.check);
  }
  return failed;
}

void TakeOptionBoards(ConfigDownloadContext& context, const std::uint8_t* statusReply) {
  constexpr int kBoardsByte = 30;
  const int cpuKind = context.cpuKind & 0xE0;
  const bool hasBoards = cpuKind == 0x40 || cpuKind == 0x60 || cpuKind == 0x80;
  // The boards byte is read only when the CPU kind has option boards and the frame is at least 32
  // long. Otherwise both boards become 0 and the flag makes OptionBoardMisfits report nothing.
  context.optionBoardsKnown = hasBoards && FrameLength(statusReply) >= kBoardsByte + 2;
  // One byte holds both boards, port 2 in the high half and port 3 in the low half: 0x13 means
  // board 1 on port 2 and board 3 on port 3.
  context.port2Board = context.optionBoardsKnown ? statusReply[kBoardsByte] >> 4 : 0;
  context.port3Board = context.optionBoardsKnown ? statusReply[kBoardsByte] & 0x0F : 0;
}

// A port type that no line names fits no board, so the user is asked about it. Board 0 carries
// nothing except an unused port, or Ethernet on port 2.
bool PortFitsOptionBoard(int cpuPort, std::uint8_t portType, int board) {
  if (portType == kPortUnused) return true;
  if (IsOneOf(portType, {0, 1, 4, 9, 12, 14, 15, 16, 18, 20, 21, 22})) return board == 1 || board == 2;
  if (IsOneOf(portType, {2, 3, 6})) return board == 3;
  // Ethernet on port 2 passes with any board, while port 3 needs board 4.
  if (portType == kPortTypeEther) return cpuPort == 2 || board == 4;
  if (portType == kPortTypeImage) return board == 5 || board == 6;
  return false;
}

std::vector<int> OptionBoardMisfits(std::span<const PortRecord, kPortCount> ports,
                                    const ConfigDownloadContext& rtu) {
  std::vector<int> misfits;
  if (!rtu.optionBoardsKnown) return misfits;
  for (const int cpuPort : {2, 3}) {
    const PortRecord& port = ports[cpuPort - 1];
    // Only a record that carries the CPU's own code for this port is judged. A record with another
    // module code does not use the option board and is passed over.
    if (port.moduleCode == kCpuPortCode[cpuPort] &&
        !PortFitsOptionBoard(cpuPort, port.portType, BoardOf(cpuPort, rtu)))
      misfits.push_back(cpuPort);
  }
  return misfits;
}

bool SecurityUnsupported(std::span<const PortRecord, kPortCount> ports,
                         const ConfigDownloadContext& rtu) {
  return !rtu.HasOption(2, 0x4) &&
         std::any_of(ports.begin(), ports.end(), [](const PortRecord& p) { return p.securityLevel != 0; });
}

std::vector<MultiDataItem> PortItems(const PortRecord& port, int index) {
  // Each port has 32 words, so index 2 starts 64 words into the table.
  const int base = kPortTableBase + 32 * index;
  std::vector<MultiDataItem> items;
  // For an unused port only the module code and the type are written. The other words of its entry
  // are not sent.
  if (port.portType == kPortUnused) {
    Put(items, base + 0, 0);
    Put(items, base + 2, kPortUnused);
    return items;
  }
  Put(items, base + 0, port.moduleCode);
  Put(items, base + 1, port.slot);
  // The RTU's port table has no code of its own for ZN-31 FSK: it goes as RADIO.
  const std::uint8_t type = port.portType == kPortTypeY2Fsk ? std::uint8_t{kPortTypeRadio} : port.portType;
  Put(items, base + 2, type);
  // The word holds at most 65535. Without the cap a rate of 115200 would wrap to 49664.
  Put(items, base + 3, std::min<std::uint32_t>(port.baudRate, 0xFFFF));
  Put(items, base + 4, port.preTxMs);
  Put(items, base + 5, port.postTxMs);
  Put(items, base + 6, 0);
  Put(items, base + 7, port.protocol);
  // The ten options fill words 8 to 17. Words 18 to 22 are not sent, and the security level has
  // its fixed place at word 23.
  for (int option = 0; option < 10; ++option) Put(items, base + 8 + option, port.protocolOptions[option]);
  Put(items, base + 23, port.securityLevel);
  return items;
}

RtuRequest BuildInactivityMonitorRequest(
    RtuRoute route, int source,
    std::span<const InactivityMonitorEntry, kInactivityMonitorCount> monitors) {
  // The count goes into the header ahead of the records, so the used monitors have to be counted
  // first. It must use the same test as the loop below, or the length would not match the data.
  const auto used = std::count_if(monitors.begin(), monitors.end(),
                                  [](const InactivityMonitorEntry& m) { return m.port != 0; });
  RtuRequest request(route, source, SetDataBlock::kCode);
  request.Add8(kInactivityMonitorBlock);
  // A record is 1 + 1 + 4 + 10 = 16 bytes, or 8 words, so two used monitors give 16. With none
  // used the count is 0 and no records follow.
  request.Add8(static_cast<std::uint32_t>(8 * used));  // the 16-bit words that follow
  for (const InactivityMonitorEntry& monitor : monitors) {
    if (monitor.port == 0) continue;
    request.Add8(0);
    request.Add8(static_cast<std::uint32_t>(monitor.port));
    request.Add32(MonitorSeconds(monitor));
    for (int i = 0; i < 10; ++i) request.Add8(0);
  }
  return request;
}

// Zeroes word 1 of each target's route entry, the word PutLinkItems fills with the port or via
// number. The other words and the radio table are left as they are.
std::vector<MultiDataItem> NetworkListClearingItems() {
  std::vector<MultiDataItem> items;
  for (int target = 0; target < kNetworkTargets; ++target)
    Put(items, kNetworkTableBase + kWordsPerTarget * target + 1, 0);
  return items;
}

// A target of 0 marks an unused entry. Two links to the same target produce the same addresses
// twice, with the later link's values last.
std::vector<MultiDataItem> NetworkLinkItems(std::span<const NetworkLinkEntry, kNetworkLinkCount> links) {
  std::vector<MultiDataItem> items;
  for (const NetworkLinkEntry& link : links)
    if (link.targetRtu != 0) PutLinkItems(items, link);
  return items;
}

bool SendPortList(ConfigDownloadContext& context) {
  const korvaneSiteDocument& site = context.site;
  KLOG_DEBUG("Send Port Configuration.");
  ShowPortChecks(site, context);
  // This question comes before the first port request, so a refusal leaves the RTU's port table
  // untouched.
  if (!AcceptOptionBoards(site, context)) return false;
  KLOG_DEBUG("Send Port Configuration.");
  if (SecurityUnsupported(site.ports, context)) {
    ShowDownloadError("RTU Firmware does not support Security.\nSecurity will not be enabled in the RTU.");
    KLOG_WARN(": RTU Firmware does not support Security.");
  }
  // Each port goes in a request of its own, unused ones included, so that their old settings are
  // cleared. If a request aborts the download, the ports before it have already been sent.
  for (int index = 0; index < kPortCount; ++index) {
    RtuRequest request =
        BuildSetMultiData(context.later, context.comms.PcAddress(), PortItems(site.ports[index], index));
    if (RunDownloadStep(context, request, kPortsStepFailure) == StepOutcome::kAborted) return false;
  }
  return true;
}

bool SendInactivityMonitors(ConfigDownloadContext& context) {
  const auto& monitors = context.site.inactivityMonitors;
  if (std::any_of(std::begin(monitors), std::end(monitors),
                  [](const InactivityMonitorEntry& m) { return m.port != 0; }))
    KLOG_DEBUG("Send inactivity monitor configuration.");
  // The request goes out even when no monitor is used. Only the log line depends on there being
  // one.
  RtuRequest request = BuildInactivityMonitorRequest(context.later, context.comms.PcAddress(), monitors);
  return RunDownloadStep(context, request, kInactivityStepFailure) != StepOutcome::kAborted;
}

bool SendNetworkList(ConfigDownloadContext& context) {
  // Clearing must be finished before the links go out, since it writes a word that the links also
  // write. Done later, it would wipe the new links.
  if (!SendNetworkItems(context, NetworkListClearingItems())) return false;
  const std::vector<MultiDataItem> links = NetworkLinkItems(context.site.networkLinks);
  // With no links configured the clearing was the whole job, and the step counts as a success.
  if (links.empty()) return true;
  KLOG_DEBUG("Send net link configuration.");
  return SendNetworkItems(context, links);
}

}  // namespace Korvane32
