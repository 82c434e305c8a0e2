/*
 * Gives a site document its defaults and identity, and directs its loading and saving. Open sets
 * the path, then loads the site file and the variables file under one lock. Loading a site works
 * in layers: new-site defaults first, then the identity from the open project or the file name,
 * then the text of the site file if there is one. The text's first visible character decides which
 * format's reader gets it.
 */
#include "site/KorvaneSiteDocument.h"

#include <cstring>

#include "config/tables/PortTables.h"
#include "shell/ProgramLogger.h"
#include "shell/FilePairLock.h"
#include "shell/ReadWholeFile.h"
#include "shell/FileSizeLimits.h"
#include "site/SiteFileUtilities.h"
#include "site/SiteProject.h"
#include "site/TextField.h"

MemoryConfig DefaultMemoryConfig() {
  MemoryConfig memory;
  memory.logicStart = 4096;
  memory.logicSize = 32;
  memory.sourceStart = 8192;
  memory.sourceSize = 0;
  memory.networkStart = 6144;
  memory.networkSize = 32;
  memory.eventLogStart = 4096;
  memory.eventLogSize = 0;
  memory.item14 = 0;
  memory.driversStart = 8192;
  memory.driversSize = 0;
  memory.phoneStart = 8192;
  memory.phoneEntries = 0;
  memory.imageStart = 8192;
  memory.imageSize = 0;
  memory.dnp3Start = 8192;
  memory.dnp3Size = 0;
  return memory;
}

// Both vectors have their full length from the start, so their size() says nothing about how many
// variables there are; variableCount does.
korvaneSiteDocument::korvaneSiteDocument()
    : variables(kMaxVariables), labelIndex(kMaxVariables, 0) {}

void korvaneSiteDocument::SetDocPath(const std::filesystem::path& path) {
  docPath = path;
  title = path.filename().string();
}

void korvaneSiteDocument::SetNewSiteDefaults() {
  modified = 0;

  for (PortRecord& port : ports) {
    port = PortRecord{};
    port.portType = kPortUnused;
  }
  PortRecord& first = ports[0];
  first.moduleCode = 30;  // "VK-x P1"
  first.slot = 0;
  first.portType = kPortTypeRs232;
  first.baudRate = 9600;
  first.protocol = 0;  // "Vela 2"
  first.protocolOptions[0] = 1;
  first.protocolOptions[1] = 0;

  for (NetworkLinkEntry& link : networkLinks) {
    link.targetRtu = 0;
    std::memset(link.ipAddress, 0, sizeof link.ipAddress);
  }
  for (InactivityMonitorEntry& monitor : inactivityMonitors) monitor.port = 0;
  // Side records name the port they belong to, so the unused mark, not a zeroed record, is what
  // makes them free.
  for (PortModemConfig& modem : portModemConfigs) modem.port = kSideRecordUnused;
  for (TmrPortConfig& tmr : tmrPortConfigs) tmr.port = kSideRecordUnused;
  for (EthernetPortConfig& ethernet : ethernetConfigs) ethernet.port = kSideRecordUnused;
  // The hardware version is what the RTU last reported; a reset keeps it.
  for (IOModuleRecord& module : ioModules) {
    const std::uint8_t version = module.hardwareVersion;
    module = IOModuleRecord{};
    module.hardwareVersion = version;
  }
  for (PhoneDirectoryEntry& entry : phoneDirectory) entry = PhoneDirectoryEntry{};
  for (TmrDirectoryEntry& entry : tmrDirectory) entry = TmrDirectoryEntry{};

  rtuType = kRtuTypeOther;
  siteAddress = 0;
  systemId = 0xAE;
  commsPriority = 0;
  commsRetries = 5;
  commsTimeout = 0;
  quietBeforeTx = 0;
  updateRegBlocks = 0xFFFF;
  updateHwBlocks = 0;
  statusRegister = 0;
  dnp3BaseRegister = 0;
  ioScanInterval = 100;
  powerSaving[0] = powerSaving[1] = powerSaving[2] = 0;
  CopyField(siteName, "");
  CopyField(description, "");
  ioModuleCount = 0;

  memoryConfig = DefaultMemoryConfig();

  pagerConfig = PagerConfig{};
  // Follows the reset of the whole record, which would wipe this value and the waiting times set
  // below.
  pagerConfig.via = 1;
  for (auto& sequence : pagerConfig.sequences)
    for (PagerCall& call : sequence) call.waitMinutes = 1;
}

// With a project open, address, name and description come from its selected site. Otherwise just
// the name is taken, from the title, so SetDocPath or SetTitle must have run before; address and
// description keep their defaults.
void korvaneSiteDocument::TakeIdentity() {
  if (ISiteProject* project = OpenProject()) {
    const ProjectSiteIdentity identity = project->SelectedSite();
    siteAddress = identity.address;
    CopyField(siteName, identity.name);
    CopyField(description, identity.description);
    KLOG_INFO("Setting Projects details to site");
  } else {
    KLOG_INFO("Default site title = " << title);
    CopyField(siteName, Korvane32::SiteFileUtilities::SiteNameFromFileStem(Korvane32::SiteFileUtilities::GetSiteName(title)));
  }
  KLOG_INFO("Load site configuration. Site name: " << FieldText(siteName));
}

bool korvaneSiteDocument::LoadSiteConfig() {
  // Must come before TakeIdentity, since it clears the address, name and description that
  // TakeIdentity fills in.
  SetNewSiteDefaults();
  TakeIdentity();
  const std::optional<std::string> file = ReadWholeFileTelling(docPath, FileSizeLimits::kSiteFile, "Open Configuration File");
  if (!file) return true;  // a new site: its file does not exist yet
  KLOG_INFO("Opening site file for reading: " << docPath.string());
  LoadSiteText(*file);
  return true;
}

void korvaneSiteDocument::LoadSiteText(std::string_view text) {
  // Leading blanks are skipped for the test only: "  [" still selects the INI reader, which gets
  // the text with its blanks. Empty or blank text goes to the older format's reader.
  const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first != std::string_view::npos && text[first] == '[')
    LoadSite_IniFormat(text);
  else
    LoadSite_OldFormat(text);
}

// The path is set first because the lock and both loads work from docPath. The lock lasts until
// the return, so no save that honours it can come between the two reads.
bool korvaneSiteDocument::Open(const std::filesystem::path& path) {
  SetDocPath(path);
  // The site file and its variables file as one save left them.
  const FilePairLock pair(docPath, FilePairLock::Purpose::kRead);
  LoadSiteConfig();
  LoadVariablesFile();
  return true;
}

int korvaneSiteDocument::SaveAs(const std::filesystem::path& path) {
  // Comes first because SaveSiteFiles is given no path and works from the document's own.
  SetDocPath(path);
  return SaveSiteFiles();
}
