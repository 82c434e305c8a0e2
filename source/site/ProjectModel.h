#pragma once
// An open project: its sites with their ladder files, the lines of the
// project window (one per site, one per ladder file below it), the selected
// line and the current site, and the project's variable list. The project
// window shows it and asks the user; everything else happens here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/ProjectRecords.h"
#include "site/ProjectVariableList.h"
#include "site/SiteProject.h"

class ProjectModel : public ISiteProject {
 public:
  ProjectModel();

  // ---- the project file (ProjectFile.cpp) ----
  struct ReadResult {
    bool opened = false;
    // A site had more than 16 ladder files; it keeps the first 16.
    bool logicFilesTruncated = false;
    // The sites or lines did not all fit; reading stopped at the bound.
    bool projectTruncated = false;
  };
  // Replaces the sites and lines by the project file at projectPath.
  ReadResult ReadProjectFile();
  ReadResult ReadProjectText(std::string_view text);
  std::string FormatProjectFile() const;
  // Keeps the old file as ".BAK", then writes the new one safely. 0 when
  // written, else the error code; the old file is then left as it was.
  // `failedFile`, when given, is set to the file a failure concerns: the
  // project file or its backup.
  int WriteProjectFile(std::filesystem::path* failedFile = nullptr) const;

  // The project file gets a new path (Save As): every relative text is
  // taken from the new folder so that it still names the same file.
  void MoveProjectFile(const std::string& newPath);

  // ---- the variable list ----
  // Rebuilds it from the sites' variables files, at most 3,000 lines in all.
  bool ReadVariablesFile();
  int FindVariable(std::uint8_t siteAddress, std::string_view label, std::uint8_t mode) const;

  // ---- the window's lines ----
  std::string FormatSiteLine(int site) const;
  bool IsLadderLine(int line) const;
  // 0 for a site line, k for the k-th ladder-file line of its block.
  int PlaceInBlock(int line) const;
  // The current site follows the selected line.
  void UpdateCurrentSite();
  // Makes the first site with this address and exactly this name current and
  // selects its line; -1 and no change when none matches.
  int SelectSite(int address, std::string_view name);
  // The selected line's file as stored: the site file, or the ladder file.
  std::optional<std::string> SelectedFile() const;
  // The file of any line as stored; every line ends with it.
  std::optional<std::string> FileOfLine(int line) const;
  // Selects `line`, or the last line when it is past the end.
  void SelectLineOrLast(int line);

  // ---- changes ----
  enum class Change { Done, TooManySites, TooManyLogicFiles, NoSite, ListFull };
  // Whether one more site could be added now (the sites and the lines).
  Change CanAddSite() const;
  // A ladder file for the selected line's site, placed below that line.
  Change AddLogicFile(std::string_view storedPath);
  // A new site from the dialog's fields, with its first ladder file beside
  // its site file; placed before a selected site line, after the selected
  // ladder line's block, else at the end. The variable list is rebuilt.
  Change AddSite(const korvaneProjectSiteCfgXfer& fields);
  // Removes the ladder file of a ladder line, or the whole block of a site
  // line (the site leaves the project and its variables the list).
  void RemoveLine(int line);
  // The fields of the project site dialog for a site, and back.
  korvaneProjectSiteCfgXfer SiteFields(int site) const;
  void ModifySite(int site, const korvaneProjectSiteCfgXfer& fields);

  // ---- ISiteProject ----
  ProjectSiteIdentity SelectedSite() const override;
  int AddVariable(std::string_view label, std::uint8_t type, std::uint8_t siteAddress, std::string_view address,
                  std::string_view description) override;
  int FindVariablePosition(std::uint8_t siteAddress, std::string_view address) const override;
  void DeleteVariable(int index) override;
  const ProjectVariableList* Variables() const override { return &variableList; }
  int GetLabelByAddress(std::uint8_t siteAddress, std::string_view address, std::string& labelOut) const override;
  int GetAddressByLabel(std::string_view label, std::uint8_t& rtu, std::string& addressOut) const override;

  std::string projectPath;  // the project file
  std::vector<ProjectSiteRecord> sites;  // room for kMaxProjectSites
  int siteCount = 0;
  std::vector<int> lineSite;  // each line's site; room for kMaxProjectLines
  std::vector<std::string> lineText;
  int lineCount = 0;
  int selectedLine = -1;  // none
  int currentSite = -1;   // none
  std::uint8_t modified = 0;
  ProjectVariableList variableList;

 private:
  void Clear();
  static void TakeFields(ProjectSiteRecord& record, const korvaneProjectSiteCfgXfer& fields);
  int AddSiteRecord(const ProjectSiteRecord& site);
  void InsertLine(int at, int site, std::string text);
  void EraseLines(int from, int count);
  void RemoveSite(int site);
};

// The address typed into the project site dialog: a decimal number 1 to 249.
std::optional<int> ParseProjectSiteAddress(std::string_view text);
