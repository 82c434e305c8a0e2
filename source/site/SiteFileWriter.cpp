// The INI site file as SaveSite_INIFormat writes it: fixed sections, key
// lines with one blank each side of "=", TAB-separated tables, CR LF.
#include <cstdarg>
#include <cstdio>

#include "config/tables/ModuleTypes.h"
#include "config/tables/PagerTables.h"
#include "config/tables/PortTables.h"
#include "config/tables/RtuTypes.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileFormat.h"
#include "site/TextField.h"

namespace {

// Formats into a stack buffer first and falls back to a heap string when the text is longer, so a
// long value is not cut. The attribute lets the compiler check the values against the format; its
// numbers count parameters from 1, so the format is the second and the values start at the third.
__attribute__((format(printf, 2, 3))) void Appendf(std::string& out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return;
  // vsnprintf returns the full length without the NUL, so 511 characters still fit in the 512
  // bytes and 512 do not.
  if (static_cast<std::size_t>(length) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(length));
    return;
  }
  // The extra byte is for the NUL that vsnprintf writes; pop_back takes it off again before the
  // text is appended.
  std::string large(static_cast<std::size_t>(length) + 1, '\0');
  // The first vsnprintf has used up args, so the list must be started again for the second pass.
  va_start(args, format);
  std::vsnprintf(large.data(), large.size(), format, args);
  va_end(args);
  large.pop_back();
  out += large;
}

// A record's text field as a terminated string, never read past its end.
template <std::size_t N>
std::string Str(const char (&field)[N]) {
  // Callers pass c_str() of the returned temporary straight to Appendf. It lives until that whole
  // statement ends, so the pointer must not be kept any longer.
  return std::string(FieldText(field));
}

// Without a text it adds just the line end, which gives the blank line between sections or closes
// a row built up in pieces.
void Line(std::string& out, std::string_view text = {}) {
  out += text;
  out += kSiteFileLineEnd;
}

char YesNo(bool yes) { return yes ? 'Y' : 'N'; }

// "#R<n>" after a register key, nothing for "none".
void AppendRegister(std::string& out, const char* key, int value) {
  // The key goes out even for value 0, so the line stays in the file with nothing after its "=".
  out += key;
  // Unsigned arithmetic: a stored value below the base wraps as the format shows it, never overflows.
  if (value != 0) Appendf(out, "#R%u", static_cast<unsigned>(value) - static_cast<unsigned>(kRegisterBase));
  Line(out);
}

// ADDRESS is padded with zeros to three digits and SYSTEM_ID to two hexadecimal ones: address 7
// gives 007, system ID 10 gives 0A.
void WriteSystemParameters(std::string& out, const korvaneSiteDocument& doc) {
  Line(out, kSystemParametersHeader);
  Appendf(out, "NAME = %s\r\n", Str(doc.siteName).c_str());
  Appendf(out, "ADDRESS = %03i\r\n", doc.siteAddress);
  Appendf(out, "DESCRIPTION = %s\r\n", Str(doc.description).c_str());
  Appendf(out, "RTU_TYPE = %s\r\n", RtuTypeFileName(doc.rtuType));
  Appendf(out, "IO_SCAN_INTERVAL = %u\r\n", doc.ioScanInterval);
  Appendf(out, "SYSTEM_ID = %02X\r\n", static_cast<unsigned>(doc.systemId));
  AppendRegister(out, "STATUS_REGISTER = ", doc.statusRegister);
  AppendRegister(out, "DNP3_BASE_REGISTER = ", doc.dnp3BaseRegister);
  Line(out);
}

void WriteCommsAndPowerSaving(std::string& out, const korvaneSiteDocument& doc) {
  Line(out, kCommsParametersHeader);
  Appendf(out, "COMMS_PRIORITY = %d\r\n", doc.commsPriority);
  Appendf(out, "COMMS_RETRIES = %d\r\n", doc.commsRetries);
  Appendf(out, "COMMS_TIMEOUT = %d\r\n", doc.commsTimeout);
  Appendf(out, "QUIET_BEFORE_TX = %d\r\n", doc.quietBeforeTx);
  // The value follows the 16# prefix as at least four hexadecimal digits, so 255 is written as
  // 16#00FF.
  Appendf(out, "UPDATE_REG_BLOCKS = 16#%04X\r\n", static_cast<unsigned>(doc.updateRegBlocks));
  Appendf(out, "UPDATE_H/W_BLOCKS = 16#%04X\r\n", static_cast<unsigned>(doc.updateHwBlocks));
  Line(out);
  Line(out, kPowerSavingHeader);
  // The three power saving values are told apart by index alone, so their order in the array must
  // match these keys.
  Appendf(out, "INTERVAL = %u\r\n", doc.powerSaving[0]);
  Appendf(out, "WARMUP_TIME = %u\r\n", doc.powerSaving[1]);
  Appendf(out, "SAMPLE_TIME = %u\r\n", doc.powerSaving[2]);
  Line(out);
}

// The start addresses themselves are not written. Of the event log and picture starts, bit 15
// alone reaches the file, as Y or N.
void WriteMemoryConfig(std::string& out, const MemoryConfig& memory) {
  const auto flag = [](std::int32_t word) { return YesNo(word & MemoryConfig::kFlagBit); };
  Line(out, kMemoryConfigHeader);
  Appendf(out, "EVENTLOG_SIZE = %u\r\n", static_cast<unsigned>(memory.eventLogSize));
  Appendf(out, "EVENTLOGS_IN_ZN31/32/33_EXP_MEM = %c\r\n", flag(memory.eventLogStart));
  Appendf(out, "COMPILED_LOGIC_SIZE = %u\r\n", static_cast<unsigned>(memory.logicSize));
  // networkSize holds two settings in one word: 0x8004 gives a size of 4 here and Y on the speed
  // line. Without the mask the flag would add 32768 to the size.
  Appendf(out, "NETWORK_REGISTERS_SIZE = %u\r\n",
          static_cast<unsigned>(memory.networkSize & MemoryConfig::kSizeMask));
  Appendf(out, "NETWORK_REGS_OPTIMIZE_SPEED = %c\r\n", flag(memory.networkSize));
  Appendf(out, "PICTURE_BUFFER_SIZE = %u\r\n", static_cast<unsigned>(memory.imageSize));
  Appendf(out, "PICTURES_IN_ZN31/32/33_EXP_MEM = %c\r\n", flag(memory.imageStart));
  Appendf(out, "FIRMWARE_DRIVERS_SIZE = %u\r\n", static_cast<unsigned>(memory.driversSize));
  // The source size is reduced to Y or N, so its number of kB cannot be recovered from this file.
  Appendf(out, "SOURCE_FILES_IN_RTU = %c\r\n", YesNo(memory.sourceSize != 0));
  Line(out);
}

void WritePortList(std::string& out, const korvaneSiteDocument& doc) {
  Line(out, kPortListHeader);
  Line(out, "Port\tModule\tSlot\tType\tBaud\tPreTx\tPostTx\tProtocol\tAccess");
  // Unused ports are left out, so a list without port 0 would read like an
  // older list counted from 1: the marker keeps such a list counted from 0.
  if (doc.ports[0].portType == kPortUnused) Line(out, kPortsFromZeroMarker);
  for (int index = 0; index < kPortCount; ++index) {
    const PortRecord& port = doc.ports[index];
    // Skipping a port does not renumber the rest, because each row carries its own array index.
    if (port.portType == kPortUnused) continue;
    Appendf(out, "%d\t%s\t%d\t%s\t%u\t%u\t%u\t%s\t%u\r\n", index, PortModuleName(port.moduleCode),
            port.slot, PortTypeKeyword(port.portType), port.baudRate, port.preTxMs, port.postTxMs,
            PortProtocolName(port.protocol, port.protocolOptions), port.securityLevel);
  }
  Line(out);
}

// The reference to an array of kPortCount records makes a table of any other length fail to
// compile. The unused mark is 0xFF, so a record for port 0 counts as in use.
template <typename Record>
bool AnyInUse(const Record (&records)[kPortCount]) {
  for (const Record& record : records)
    if (record.port != kSideRecordUnused) return true;
  return false;
}

// Each of the three tables is left out whole, title included, when none of its records is in use.
// A row shows the port stored in the record, not the record's place in the array.
void WritePortSideRecords(std::string& out, const korvaneSiteDocument& doc) {
  if (AnyInUse(doc.ethernetConfigs)) {
    Line(out, kEthernetConfigHeader);
    Line(out, "Port\tIPAddress\tGatewayIPAddr\tSubnetMask\tIPType");
    for (const EthernetPortConfig& ethernet : doc.ethernetConfigs) {
      if (ethernet.port == kSideRecordUnused) continue;
      // Any ipType other than kIpTypeUdp is written as TCP, 0 included.
      Appendf(out, "%d\t%s\t%s\t%s\t%s\r\n", ethernet.port, Str(ethernet.ipAddress).c_str(), Str(ethernet.gateway).c_str(),
              Str(ethernet.subnetMask).c_str(), ethernet.ipType == kIpTypeUdp ? kUdpText : kTcpText);
    }
    Line(out);
  }
  if (AnyInUse(doc.portModemConfigs)) {
    Line(out, kPstnConfigHeader);
    Line(out, "Port\tRetries\tTimeout\tInact\tHangup\tInitStr");
    for (const PortModemConfig& modem : doc.portModemConfigs) {
      if (modem.port == kSideRecordUnused) continue;
      Appendf(out, "%u\t%u\t%u\t%u\t%u\t%s\r\n", modem.port, modem.value1, modem.value2,
              modem.value3, modem.value4, Str(modem.initString).c_str());
    }
    Line(out);
  }
  if (AnyInUse(doc.tmrPortConfigs)) {
    Line(out, kTmrConfigHeader);
    Line(out, "Port\tInact\tHangup");
    for (const TmrPortConfig& tmr : doc.tmrPortConfigs) {
      if (tmr.port == kSideRecordUnused) continue;
      Appendf(out, "%d\t%d\t%d\r\n", tmr.port, tmr.inactivity, tmr.hangUp);
    }
    Line(out);
  }
}

// The title and column line are written even when there are no links. No blank line ends this
// table: WriteIoModules starts with one, so it has to be called next to keep the sections apart.
void WriteNetworkList(std::string& out, const korvaneSiteDocument& doc) {
  Line(out, kNetworkListHeader);
  Line(out, "Target\tSysID\tNetwork Route\tRetries\tTimeout\tIPaddr\tCTCSS\tWakeUp");
  for (const NetworkLinkEntry& link : doc.networkLinks) {
    if (link.targetRtu == 0) continue;
    // The route column is the direct or indirect text with portOrVia joined straight on. ctcss is
    // split over the last two columns: 0x105 gives tone 5 and wake-up Y.
    Appendf(out, "%d\t%02X\t%s%d\t%d\t%d\t%u.%u.%u.%u\t%d\t%s\r\n", link.targetRtu,
            static_cast<unsigned>(link.systemId), link.direct ? kDirectRoute : kIndirectRoute,
            link.portOrVia, link.retries, link.timeoutMs, link.ipAddress[0], link.ipAddress[1],
            link.ipAddress[2], link.ipAddress[3], link.ctcss & kCtcssToneMask,
            (link.ctcss & kCtcssWakeUp) ? "Y" : "N");
  }
}

// The byte order differs within params: the three masks are stored low byte first, the register
// numbers high byte first. With p[0] = 0x34 and p[1] = 0x12, SOEMask is written as 1234.
void AppendQd40Parameters(std::string& out, const std::uint8_t* p) {
  Appendf(out, "SOEMask=%02X%02X,", p[1], p[0]);
  Appendf(out, "InvertMask=%02X%02X,", p[3], p[2]);
  Appendf(out, "Filter=%02X%02X,", p[5], p[4]);
  out += "Channels=";
  for (int i = 6; i <= 12; ++i) Appendf(out, "%02X,", p[i]);
  Appendf(out, "LogType=%02X,", p[13]);
  Appendf(out, "Mapping=%i,", p[14] >> 4);
  // p[14] is shared: its high half is the mapping, its low half the top four bits of the base
  // register. With p[14] = 0x21 and p[15] = 0x05 the mapping is 2 and the register 1 * 256 + 5 =
  // 261.
  const unsigned baseRegister = (p[14] & 0x0F) * 256u + p[15];
  const unsigned onStatus = p[16] * 256u + p[17];
  const unsigned offStatus = p[18] * 256u + p[19];
  // A register of 0 stands for none, and its key is then left out altogether.
  if (baseRegister != 0) Appendf(out, "BaseReg=#R%u,", baseRegister);
  if (onStatus != 0) Appendf(out, "OnStatusReg=#R%u,", onStatus);
  if (offStatus != 0) Appendf(out, "OffStatusReg=#R%u,", offStatus);
}

// Continues a row that WriteIoModules has begun and leaves the line open for it to close. The same
// params bytes mean different things by module type, so p[0] is a scan rate for one and a set of
// flags for another.
void AppendModuleParameters(std::string& out, const IOModuleRecord& module) {
  const std::uint8_t* p = module.params;
  switch (module.moduleType) {
    case kModuleQd40:
      AppendQd40Parameters(out, p);
      break;
    case kModuleQa34:
      Appendf(out, "ScanRate=%i,", p[0]);
      break;
    case kModuleQa40:
      out += "Range=";
      // The range shares p[0] with the LiveZero flag, so it is masked before the name is looked
      // up.
      out += Qa40RangeName(p[0] & kQa40RangeMask);
      if (p[0] & kQa40LiveZero) out += ",LiveZero";
      break;
    case kModuleFy4x:
      // This type uses the whole of params, one decimal number a byte, with a TAB after the last
      // one too.
      for (int i = 0; i < 32; ++i) Appendf(out, "%d\t", p[i]);
      break;
    default:
      if (p[0] & kModuleFailSafe) out += "FailSafe";
      break;
  }
}

void WriteIoModules(std::string& out, const korvaneSiteDocument& doc) {
  Line(out);
  Line(out, kIoModulesHeader);
  Line(out, "Slot\tScanPri\tType\tParameters");
  // Limits the row count to 0 to kIoModuleCapacity, whatever the document holds: -1 gives no rows
  // and 70 gives 64.
  const int count = doc.ioModuleCount < 0 ? 0 : std::min(doc.ioModuleCount, kIoModuleCapacity);
  for (int i = 0; i < count; ++i) {
    const IOModuleRecord& module = doc.ioModules[i];
    // The slot goes out as stored, which is the slot number less 1, so slot 3 appears as 2.
    Appendf(out, "%d\t%d\t%s\t", module.slot, module.scanPriority,
            ModuleSiteFileName(module.moduleType));
    AppendModuleParameters(out, module);
    Line(out);
  }
  Line(out);
}

// An empty entry is marked by 0 here, not by 0xFF as in the port records. The test that decides
// whether a section is written also picks its rows, so a title does not appear without at least
// one row.
void WriteDirectoriesAndMonitors(std::string& out, const korvaneSiteDocument& doc) {
  const auto phoneInUse = [](const PhoneDirectoryEntry& entry) { return entry.rtu != 0; };
  if (std::any_of(std::begin(doc.phoneDirectory), std::end(doc.phoneDirectory), phoneInUse)) {
    Line(out, kPhoneDirectoryHeader);
    Line(out, "RTU\tPrimary\tSecondary");
    for (const PhoneDirectoryEntry& entry : doc.phoneDirectory)
      if (phoneInUse(entry)) Appendf(out, "%d\t%s\t%s\r\n", entry.rtu, Str(entry.primary).c_str(), Str(entry.secondary).c_str());
    Line(out);
  }
  const auto tmrInUse = [](const TmrDirectoryEntry& entry) { return entry.rtu != 0; };
  if (std::any_of(std::begin(doc.tmrDirectory), std::end(doc.tmrDirectory), tmrInUse)) {
    Line(out, kTmrDirectoryHeader);
    Line(out, "RTU\tPrefix\tIdentity");
    for (const TmrDirectoryEntry& entry : doc.tmrDirectory)
      if (tmrInUse(entry)) Appendf(out, "%d\t%d\t%d\r\n", entry.rtu, entry.prefix, entry.identity);
    Line(out);
  }
  const auto monitorInUse = [](const InactivityMonitorEntry& entry) { return entry.port != 0; };
  if (std::any_of(std::begin(doc.inactivityMonitors), std::end(doc.inactivityMonitors),
                  monitorInUse)) {
    Line(out, kInactivityMonitorsHeader);
    Line(out, "Port\tTime\tUnits");
    for (const InactivityMonitorEntry& entry : doc.inactivityMonitors)
      if (monitorInUse(entry)) Appendf(out, "%d\t%u\t%d\r\n", entry.port, entry.time, entry.units);
    Line(out);
  }
}

// Pager type 0 leaves out both pager sections, even if numbers or sequences are still filled in.
void WritePager(std::string& out, const PagerConfig& pager) {
  if (pager.pagerType == 0) return;
  const char* typeName = PagerTypeName(pager.pagerType);
  Line(out, kPagerConfigHeader);
  // The name may be null for a type, and a null pointer must not reach %s.
  Appendf(out, "PAGER_TYPE = %s\r\n", typeName ? typeName : "(none)");
  // The service password belongs to the pager settings the RTU is sent; the
  // file is where the site keeps it.
  Appendf(out, "PAGER_PASSWORD = %s\r\n", Str(pager.password).c_str());
  Appendf(out, "PAGER_DIRECT = %u\r\n", pager.routing);
  Appendf(out, "PAGER_VIA = %d\r\n", pager.via);
  Appendf(out, "PAGER_PHONE = %s\r\n", Str(pager.phone).c_str());
  // The keys count from 1 while the array counts from 0: numbers[0] is PAGER_NUMBER_1. Empty
  // numbers keep their line.
  for (int i = 0; i < kPagerNumberCount; ++i)
    Appendf(out, "PAGER_NUMBER_%i = %s\r\n", i + 1, Str(pager.numbers[i]).c_str());
  Line(out);
  Line(out, kPagerSequencesHeader);
  Line(out, kPagerSequencesColumns);
  // One row holds the three calls of a sequence, so the format and the indices 0 to 2 must change
  // together with kPagerCallsPerSequence. Empty sequences get a row too, which keeps row order
  // equal to array order.
  for (const auto& sequence : pager.sequences) {
    Appendf(out, "%s\t%d\t%s\t%d\t%s\t%d\r\n", Str(sequence[0].group).c_str(), sequence[0].waitMinutes,
            Str(sequence[1].group).c_str(), sequence[1].waitMinutes, Str(sequence[2].group).c_str(), sequence[2].waitMinutes);
  }
  Line(out);
}

}  // namespace

// Builds the complete text in memory without changing the document, so both save methods have it
// ready before they write. The order of the calls is the order of the sections in the file.
std::string korvaneSiteDocument::FormatSite_INIFormat() const {
  std::string out;
  out.reserve(8192);
  WriteSystemParameters(out, *this);
  WriteCommsAndPowerSaving(out, *this);
  WriteMemoryConfig(out, memoryConfig);
  WritePortList(out, *this);
  WritePortSideRecords(out, *this);
  WriteNetworkList(out, *this);
  WriteIoModules(out, *this);
  WriteDirectoriesAndMonitors(out, *this);
  WritePager(out, pagerConfig);
  return out;
}

// Saves the site file and the variables file in one WriteFilesSafely call and returns its error
// code, 0 for success. variablesFailed may be null.
int korvaneSiteDocument::SaveSiteFiles(bool* variablesFailed) {
  KLOG_INFO("Save site file: " << docPath.string());
  // Both texts are finished before the first write begins.
  const std::string site = FormatSite_INIFormat();
  const std::string variables = FormatVariablesFile();
  const SafeFileContent files[] = {{docPath, site}, {VariablesFilePath(), variables}};
  std::size_t failed = 0;
  const int error = WriteFilesSafely(files, &failed);
  // failed is an index into files, so 1 means the variables file. The error test is needed as
  // well; the flag is set to false on success and when the site file is the one that failed.
  if (variablesFailed) *variablesFailed = error != 0 && failed == 1;
  if (error != 0) {
    KLOG_DEBUG("Failed to open Site File. error code = " << error);
    return error;
  }
  KLOG_INFO("Save variables file " << VariablesFilePath().string());
  // Reached after both files are written; a failed save returns earlier and leaves modified as it
  // was.
  modified = 0;
  return 0;
}

// Writes the site file alone, not the variables file, and clears modified once that write
// succeeds.
int korvaneSiteDocument::SaveSite_INIFormat() {
  KLOG_INFO("Save site file: " << docPath.string());
  const int error = WriteFileSafely(docPath, FormatSite_INIFormat());
  if (error != 0) {
    KLOG_DEBUG("Failed to open Site File. error code = " << error);
    return error;
  }
  modified = 0;
  return 0;
}
