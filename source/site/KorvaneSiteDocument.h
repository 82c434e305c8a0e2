#pragma once
// One site, that is one RTU installation, in memory: identity, system and
// comms parameters, memory partition, ports with their side settings, network
// links, inactivity monitors, phone and TMR directories, pager settings, I/O
// modules and the variables table. Plain C++: the GUI's document/view layer
// wraps it. Areas are used in place by the dialogs, the printout and the
// configuration transfers.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "config/tables/RtuTypes.h"
#include "site/SiteRecords.h"
#include "site/VariableRecord.h"

class ISiteProject;
class LadderLogicDocument;

inline constexpr std::int32_t kRegisterBase = 4095;  // #R1 is stored as 4096

class korvaneSiteDocument {
 public:
  // Every field and area zero; the site gets its defaults when it is loaded.
  korvaneSiteDocument();

  // The site file's full path; the title is its file name.
  const std::filesystem::path& GetDocPath() const { return docPath; }
  void SetDocPath(const std::filesystem::path& path);
  const std::string& GetTitle() const { return title; }
  void SetTitle(std::string newTitle) { title = std::move(newTitle); }
  bool IsModified() const { return modified != 0; }

  // Sets the path, then LoadSiteConfig and LoadVariablesFile, as the site
  // window does when it opens a site. Always true: a missing file is a new site.
  bool Open(const std::filesystem::path& path);
  // SaveSiteFiles at `path` (which becomes the document's path).
  int SaveAs(const std::filesystem::path& path);
  // The site file and its variables file, written together: both go to
  // temporary files first and replace the old ones only when both are
  // complete, so a full disk never leaves a new site beside an old ".VAR".
  // 0 (and `modified` cleared) or the error code, with both old files kept;
  // `variablesFailed` tells whether the variables file was the one failing.
  int SaveSiteFiles(bool* variablesFailed = nullptr);

  // Defaults of a new site, the site's identity, then the site file when there
  // is one (INI format). Always true.
  bool LoadSiteConfig();
  // Reads a site file's text into this site: the INI format when its first
  // character is '[', the older format otherwise.
  void LoadSiteText(std::string_view text);
  // Puts the defaults of a new site in place (also before a file is read).
  void SetNewSiteDefaults();
  // Reads the INI format from the beginning of `in` into this site.
  bool LoadSite_IniFormat(std::istream& in);
  bool LoadSite_IniFormat(std::string_view text);
  // Reads the older letter-tagged format (read only; saving writes INI).
  // False when the text ends before one of its first blocks (A to Q); what
  // was read by then stays in the site.
  bool LoadSite_OldFormat(std::string_view text);
  // 0 when the site file was written (and `modified` cleared); otherwise the
  // error code of the failed write, with the old file left as it was.
  int SaveSite_INIFormat();
  // The INI text of this site, as SaveSite_INIFormat writes it.
  std::string FormatSite_INIFormat() const;

  // Variables table, kept in address order with a label index.
  int FindAddressPosition(std::string_view address) const;
  int FindLabelPosition(std::string_view label) const;
  int GetLabelByAddress(std::string_view address, std::string& labelOut) const;
  int GetAddressByLabel(std::string_view label, std::string& addressOut) const;
  // The index of the new record, or -1 when the address or the label is
  // present already, or when the table is full.
  int AddVariable(std::string_view label, std::uint8_t type, std::string_view address,
                  std::string_view description);
  void DeleteVariable(int index);
  // Replaces the table by the variables file (the site path with ".VAR").
  bool LoadVariablesFile();
  bool LoadVariables(std::istream& in);
  bool LoadVariables(std::string_view text);
  bool SaveVariablesFile() const;
  std::string FormatVariablesFile() const;
  // The variables file beside the site: found under another letter case
  // when only that is there, else named after the site.
  std::filesystem::path VariablesFilePath() const;

  std::uint8_t modified = 0;
  LadderLogicDocument* ladderDocument = nullptr;  // not owned
  int siteAddress = 0;  // 0 to 249
  int systemId = 0;
  char siteName[9] = {};
  char description[33] = {};
  int commsPriority = 0;  // 0 high, 1 medium, 2 low
  int commsRetries = 0;
  int commsTimeout = 0;   // ms
  int quietBeforeTx = 0;  // ms
  int updateRegBlocks = 0;
  int updateHwBlocks = 0;
  int statusRegister = 0;    // register number + 4095; 0 = none
  int dnp3BaseRegister = 0;  // same encoding
  int rtuType = 0;
  MemoryConfig memoryConfig;
  PortRecord ports[kPortCount] = {};
  NetworkLinkEntry networkLinks[kNetworkLinkCount] = {};
  InactivityMonitorEntry inactivityMonitors[kInactivityMonitorCount] = {};
  PortModemConfig portModemConfigs[kPortCount] = {};
  PhoneDirectoryEntry phoneDirectory[kPhoneDirectorySize] = {};
  TmrPortConfig tmrPortConfigs[kPortCount] = {};
  TmrDirectoryEntry tmrDirectory[kTmrDirectorySize] = {};
  EthernetPortConfig ethernetConfigs[kPortCount] = {};
  unsigned ioScanInterval = 0;  // ms
  unsigned powerSaving[3] = {};  // interval, warm-up time, sample time (s)
  PagerConfig pagerConfig;
  IOModuleRecord ioModules[kIoModuleCapacity] = {};
  int ioModuleCount = 0;
  // Records 0 .. variableCount - 1 in address order; room for kMaxVariables.
  std::vector<VariableRecord> variables;
  int variableCount = 0;
  // variableCount record indices in label order; room for kMaxVariables.
  std::vector<int> labelIndex;
  // The lines of the variables file last read that the table did not take,
  // one text each with its line number and why ("Line 7: FLOW INT #R5: the
  // register #R5 is named LEVEL already"); empty when it took them all.
  std::vector<std::string> variablesLeftOut;

 private:
  void TakeIdentity();
  int LabelSlot(std::string_view label) const;
  bool LabelBefore(int a, int b) const;
  void SortLabelIndex();
  // Whether the table read straight from a file is whole: in address order,
  // no label or address twice.
  bool InAddressOrderWithoutRepeats() const;
  void AddToProject(ISiteProject& project, const VariableRecord& record) const;
  // The lines of a variables file the table (just loaded from it) lacks.
  std::vector<std::string> LinesLeftOut(std::string_view text) const;
  // Why the table lacks a line's record: its label or register named
  // already, a repeat, or no room.
  std::string WhyLeftOut(const VariableRecord& record) const;
  // The table from the records of a variables file (file order) and the
  // lines after them: the records read again with their repeats.
  void LoadRecords(VariableFileReader& reader, std::vector<VariableRecord> records, bool more);
  // The table from a variables file's records (file order): those kept, in
  // the record orders given.
  void FillTable(const std::vector<VariableRecord>& records, const std::vector<char>& kept,
                 const std::vector<int>& byAddress, const std::vector<int>& byLabel);

  std::filesystem::path docPath;
  std::string title;
};
