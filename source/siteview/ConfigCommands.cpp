/*
 * Runs the site window's configuration dialogs against the open site document. Most commands hand
 * a working copy to the caller's `run` function, which shows the dialog and returns false on
 * Cancel; only after OK are the values written to the site and its modified flag set. The phone
 * directory and pager commands have no such write-back step. System parameters travel as text, so
 * paired Format and Parse functions convert them in each direction.
 */
#include "siteview/ConfigCommands.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "config/ConfigDialogModel.h"
#include "config/SysParametersModel.h"
#include "config/tables/RtuTypes.h"
#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "shell/TypedNumber.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

namespace Korvane32 {

namespace {

// Copy in, run, and on OK copy back and mark the site modified.
template <class Work, class Back>
bool EditCopy(korvaneSiteDocument& site, Work work, const DialogRun<Work>& run, Back back) {
  // Cancel returns before `back`, so the site and its modified flag stay as they were. OK sets the
  // flag even when nothing was changed.
  if (!run(work)) return false;
  back(work, site);
  site.modified = 1;
  return true;
}

// Built-in arrays can't be returned or assigned, so the table travels as a std::array. N is
// deduced from the table, and CopyBack compiles only when both sizes agree.
template <class Entry, std::size_t N>
std::array<Entry, N> ArrayOf(const Entry (&table)[N]) {
  std::array<Entry, N> copy;
  std::copy(std::begin(table), std::end(table), copy.begin());
  return copy;
}

template <class Entry, std::size_t N>
void CopyBack(const std::array<Entry, N>& copy, Entry (&table)[N]) {
  std::copy(copy.begin(), copy.end(), std::begin(table));
}

// A plain cast would wrap a number that is too large; here 3000000000 becomes 2147483647.
int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Negative entries become 0 rather than wrapping to a huge count, and 5000000000 becomes
// 4294967295.
unsigned ClampToUnsigned(long long value) {
  return static_cast<unsigned>(std::clamp<long long>(value, 0, UINT_MAX));
}

}  // namespace

// ---- Site address ----

SiteAddressFields SiteAddressIn(const korvaneSiteDocument& site) {
  return {std::to_string(site.siteAddress), std::string(FieldText(site.description))};
}

// The same `fields` goes into every round, so after a refusal the dialog shows what was typed. The
// site isn't touched until an address passes the range check, so Cancel after a refusal changes
// nothing.
bool RunSiteAddress(korvaneSiteDocument& site, const DialogRun<SiteAddressFields>& run) {
  SiteAddressFields fields = SiteAddressIn(site);
  const FieldRange& range = FieldRanges::kSiteAddress;
  for (;;) {
    if (!run(fields)) return false;
    // Only an empty address is 0; anything else is the whole number typed,
    // or the dialog comes back with what was typed and the reason.
    const TypedEntry address = ReadTypedEntryOrEmpty(fields.address, 0, range.lowest, range.highest);
    if (address.value) {
      site.siteAddress = static_cast<int>(*address.value);
      break;
    }
    platform::MessageBox(RefusalUnder("Invalid site address.", address), "Site Address And Description",
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  // Stored only after the loop, so a description typed beside a refused address never reaches the
  // site.
  CopyField(site.description, fields.description);
  site.modified = 1;
  LogSiteAddress(site);
  return true;
}

// Takes the identity without a dialog or a range check: the address is stored as given, so the
// caller must pass a valid one. The site counts as modified afterwards.
void TakeProjectSite(korvaneSiteDocument& site, int address, std::string_view name, std::string_view description) {
  site.siteAddress = address;
  CopyField(site.siteName, name);
  CopyField(site.description, description);
  site.modified = 1;
  LogSiteAddress(site);
}

void LogSiteAddress(const korvaneSiteDocument& site) {
  KLOG_INFO("Site address: " << site.siteAddress << ", name: " << std::string(FieldText(site.siteName)));
}

std::string SiteStatusText(const korvaneSiteDocument& site) {
  return "Site " + std::to_string(site.siteAddress) + ": " + std::string(FieldText(site.siteName));
}

// ---- System parameters ----

std::string FormatBlockMask(int mask) {
  if (mask == 0) return "NONE";
  if (mask == 0xFFFF) return "ALL";
  char text[24];
  std::snprintf(text, sizeof text, "16#%4X", static_cast<unsigned>(mask));
  return text;
}

int ParseBlockMask(std::string_view text) { return ClampToInt(ReadBlockMask(text)); }

// Zero means no register and shows as an empty field. Otherwise the base is taken off:
// kRegisterBase + 5 shows as "#R5", and ParseRegister adds it again.
std::string FormatRegister(int stored) {
  if (stored == 0) return {};
  return "#R" + std::to_string(static_cast<unsigned>(stored - kRegisterBase));
}

// The first two characters are dropped without being checked, so "#R12" is read as 12 and stored
// as kRegisterBase + 12. Empty text returns early because it must give 0, not the base. The sum is
// clamped after the base is added.
int ParseRegister(std::string_view text) {
  if (text.empty()) return 0;
  return ClampToInt(ReadDecimalEntry(text.size() > 2 ? text.substr(2) : std::string_view{}) + kRegisterBase);
}

// The system id is shown in hexadecimal and the other plain numbers in decimal; SysParametersBack
// must read each in the same base. The powerSaving slots are interval, warm-up and sample, in that
// order in both functions.
SysParameterFields SysParametersIn(const korvaneSiteDocument& site) {
  char systemId[16];
  std::snprintf(systemId, sizeof systemId, "%2X", static_cast<unsigned>(site.systemId));
  SysParameterFields fields;
  fields.rtuTypeItem = ChoiceOfRtuType(site.rtuType);
  fields.commsPriority = std::to_string(site.commsPriority);
  fields.quietBeforeTx = std::to_string(site.quietBeforeTx);
  fields.commsRetries = std::to_string(site.commsRetries);
  fields.systemId = systemId;
  fields.commsTimeout = std::to_string(site.commsTimeout);
  fields.ioScanInterval = std::to_string(site.ioScanInterval);
  fields.powerInterval = std::to_string(site.powerSaving[0]);
  fields.warmUpTime = std::to_string(site.powerSaving[1]);
  fields.sampleTime = std::to_string(site.powerSaving[2]);
  fields.updateRegBlocks = FormatBlockMask(site.updateRegBlocks);
  fields.updateHwBlocks = FormatBlockMask(site.updateHwBlocks);
  fields.statusRegister = FormatRegister(site.statusRegister);
  fields.dnp3BaseRegister = FormatRegister(site.dnp3BaseRegister);
  return fields;
}

void SysParametersBack(const SysParameterFields& fields, korvaneSiteDocument& site) {
  // Read as hexadecimal, unlike the numbers below: "10" is stored as 16 here but as 10 in the
  // other fields.
  site.systemId = ClampToInt(ReadHexEntry(fields.systemId));
  site.commsPriority = ClampToInt(ReadDecimalEntry(fields.commsPriority));
  site.quietBeforeTx = ClampToInt(ReadDecimalEntry(fields.quietBeforeTx));
  site.commsRetries = ClampToInt(ReadDecimalEntry(fields.commsRetries));
  site.commsTimeout = ClampToInt(ReadDecimalEntry(fields.commsTimeout));
  site.ioScanInterval = ClampToUnsigned(ReadDecimalEntry(fields.ioScanInterval));
  site.powerSaving[0] = ClampToUnsigned(ReadDecimalEntry(fields.powerInterval));
  site.powerSaving[1] = ClampToUnsigned(ReadDecimalEntry(fields.warmUpTime));
  site.powerSaving[2] = ClampToUnsigned(ReadDecimalEntry(fields.sampleTime));
  site.updateRegBlocks = ParseBlockMask(fields.updateRegBlocks);
  site.updateHwBlocks = ParseBlockMask(fields.updateHwBlocks);
  site.statusRegister = ParseRegister(fields.statusRegister);
  site.dnp3BaseRegister = ParseRegister(fields.dnp3BaseRegister);
  site.rtuType = RtuTypeOfChoice(fields.rtuTypeItem);
  // With all register blocks selected, the hardware mask is cleared whatever was typed. This must
  // follow both parses, or the typed hardware mask would overwrite the zero.
  if (site.updateRegBlocks == 0xFFFF) site.updateHwBlocks = 0;

  // Logged last, so the lines show the values as stored, after clamping and the mask rule, not as
  // typed.
  KLOG_INFO("Comms Parameters: RTU type: " << site.rtuType);
  KLOG_DEBUG("  Id: " << site.systemId << ", Quiet: " << site.quietBeforeTx << ", Retries: " << site.commsRetries
                      << ", Priority: " << site.commsPriority << ", Timeout: " << site.commsTimeout);
  KLOG_DEBUG("  Scan interval: " << site.ioScanInterval << ", Power interval: " << site.powerSaving[0]
                                 << ", Power warmup: " << site.powerSaving[1]
                                 << ", Power sample: " << site.powerSaving[2]);
  KLOG_DEBUG("  Reg blocks: " << site.updateRegBlocks << ", Hardware block: " << site.updateHwBlocks
                              << ", Status register: " << site.statusRegister
                              << ", DNP3 base register: " << site.dnp3BaseRegister);
}

// Unlike the site address, numbers are not refused here: out-of-range ones are clamped when the
// fields are written back.
bool RunSysParameters(korvaneSiteDocument& site, const DialogRun<SysParameterFields>& run) {
  return EditCopy(site, SysParametersIn(site), run,
                  [](const SysParameterFields& fields, korvaneSiteDocument& s) { SysParametersBack(fields, s); });
}

// ---- Memory ----

bool RunMemoryConfig(korvaneSiteDocument& site, const DialogRun<MemoryConfig>& run) {
  // The whole structure is replaced at once. Its logicStart is the code base that CompileCodeBase
  // returns for RTU types other than 3, so an edit here changes where ladder logic is compiled
  // for.
  return EditCopy(site, site.memoryConfig, run,
                  [](const MemoryConfig& memory, korvaneSiteDocument& s) { s.memoryConfig = memory; });
}

// ---- Port list ----

PortWorkTables PortListIn(const korvaneSiteDocument& site) {
  // The four port tables are copied as one unit, so Cancel drops edits to all of them together. A
  // table added here must also be added to PortListBack, or its edits would be lost on OK.
  PortWorkTables work;
  std::copy(std::begin(site.ports), std::end(site.ports), std::begin(work.ports));
  std::copy(std::begin(site.portModemConfigs), std::end(site.portModemConfigs), std::begin(work.modem));
  std::copy(std::begin(site.tmrPortConfigs), std::end(site.tmrPortConfigs), std::begin(work.tmr));
  std::copy(std::begin(site.ethernetConfigs), std::end(site.ethernetConfigs), std::begin(work.ethernet));
  return work;
}

void PortListBack(const PortWorkTables& work, korvaneSiteDocument& site) {
  // std::copy takes its length from the working table and doesn't check the destination, so both
  // tables of a pair must have the same number of entries.
  std::copy(std::begin(work.ports), std::end(work.ports), std::begin(site.ports));
  std::copy(std::begin(work.modem), std::end(work.modem), std::begin(site.portModemConfigs));
  std::copy(std::begin(work.tmr), std::end(work.tmr), std::begin(site.tmrPortConfigs));
  std::copy(std::begin(work.ethernet), std::end(work.ethernet), std::begin(site.ethernetConfigs));
}

bool RunPortList(korvaneSiteDocument& site, const DialogRun<PortWorkTables>& run) {
  return EditCopy(site, PortListIn(site), run, PortListBack);
}

// ---- Network list, inactivity monitors ----

bool RunNetList(korvaneSiteDocument& site, const DialogRun<NetworkLinks>& run) {
  // Logged before the dialog runs, so the line appears even when the user cancels.
  KLOG_INFO("Configure net list.");
  return EditCopy(site, ArrayOf(site.networkLinks), run,
                  [](const NetworkLinks& links, korvaneSiteDocument& s) { CopyBack(links, s.networkLinks); });
}

bool RunInactMonList(korvaneSiteDocument& site, const DialogRun<InactivityMonitors>& run) {
  KLOG_INFO("Configure monitor list.");
  return EditCopy(site, ArrayOf(site.inactivityMonitors), run, [](const InactivityMonitors& monitors,
                                                                  korvaneSiteDocument& s) {
    CopyBack(monitors, s.inactivityMonitors);
  });
}

// ---- Directories ----

bool RunPhoneDirectory(korvaneSiteDocument& site, const DialogRun<PhoneDirectoryWork>& run) {
  // Nothing is copied back after OK; this function itself only sets the modified flag.
  PhoneDirectoryWork work{site.phoneDirectory, site.siteAddress};
  if (!run(work)) return false;
  site.modified = 1;
  return true;
}

bool RunTmrDirectory(korvaneSiteDocument& site, const DialogRun<TmrDirectoryWork>& run) {
  // The site address goes along for the dialog's use; only the entries are copied back, so a
  // change to the address in the working copy is ignored.
  return EditCopy(site, TmrDirectoryWork{ArrayOf(site.tmrDirectory), site.siteAddress}, run,
                  [](const TmrDirectoryWork& work, korvaneSiteDocument& s) { CopyBack(work.entries, s.tmrDirectory); });
}

// ---- Pager ----

bool RunPagerConfig(korvaneSiteDocument& site, const DialogRun<korvaneSiteDocument>& run) {
  // The dialog gets the site document itself instead of a working copy. There is nothing to
  // restore from on Cancel, so `run` must leave the site unchanged when it returns false.
  if (!run(site)) return false;
  site.modified = 1;
  return true;
}

}  // namespace Korvane32
