/*
 * Keeps a project's sites and the window lines that show them in tables of fixed size. Lines that
 * follow each other with the same site index form a block: the first shows the site, the k-th
 * below it the ladder file in slot k-1. Additions check the limits before they touch anything;
 * edits then change records and lines together and let the current site follow the selected line.
 * Adding or removing a site also rebuilds the variable list, which the lookups at the end search.
 */
#include "site/ProjectModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "shell/Folders.h"
#include "shell/TypedNumber.h"
#include "site/TextField.h"

namespace {

constexpr int kHighestSiteAddress = 249;

void PadTo(std::string& text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
}

std::string LogicLine(std::string_view path) { return "  LadderLogic: " + std::string(path); }

}  // namespace

ProjectModel::ProjectModel() : sites(kMaxProjectSites), lineSite(kMaxProjectLines, 0), lineText(kMaxProjectLines) {}

// Resets the counts and the selection alone: old records stay behind the counts until overwritten,
// and the path, the modified mark and the variable list are kept.
void ProjectModel::Clear() {
  siteCount = 0;
  lineCount = 0;
  selectedLine = -1;
  currentSite = -1;
}

// ---- lines ----

std::string ProjectModel::FormatSiteLine(int site) const {
  const ProjectSiteRecord& record = sites[site];
  char number[24];
  std::snprintf(number, sizeof number, "Site %03i:", record.address);
  std::string line = number;
  // "Site 007:" takes 9 characters and is padded to 16. A name of at most 8 then ends by 24 and a
  // description of at most 32 by 59, so a blank remains before columns 27 and 60.
  PadTo(line, 16);
  line += FieldText(record.name);
  PadTo(line, 27);
  line += FieldText(record.description);
  PadTo(line, 60);
  line += FieldText(record.sitePath);
  return line;
}

bool ProjectModel::IsLadderLine(int line) const {
  return line > 0 && line < lineCount && lineSite[line - 1] == lineSite[line];
}

int ProjectModel::PlaceInBlock(int line) const {
  int k = 0;
  while (IsLadderLine(line - k)) ++k;
  return k;
}

// Without a valid selection the current site stays as it is; RemoveSite therefore resets it
// itself.
void ProjectModel::UpdateCurrentSite() {
  if (selectedLine < 0 || selectedLine >= lineCount) return;
  currentSite = lineSite[selectedLine];
}

int ProjectModel::SelectSite(int address, std::string_view name) {
  for (int site = 0; site < siteCount; ++site) {
    if (sites[site].address != address || FieldText(sites[site].name) != name) continue;
    currentSite = site;
    for (int line = 0; line < lineCount; ++line)
      if (lineSite[line] == site && !IsLadderLine(line)) {
        selectedLine = line;
        break;
      }
    return site;
  }
  return -1;
}

std::optional<std::string> ProjectModel::SelectedFile() const { return FileOfLine(selectedLine); }

std::optional<std::string> ProjectModel::FileOfLine(int line) const {
  if (line < 0 || line >= lineCount) return std::nullopt;
  const ProjectSiteRecord& site = sites[lineSite[line]];
  const int k = PlaceInBlock(line);
  if (k == 0) return std::string(FieldText(site.sitePath));
  if (k > site.logicCount) return std::nullopt;
  return std::string(FieldText(site.logicFiles[k - 1]));
}

void ProjectModel::SelectLineOrLast(int line) {
  // An empty list gives -1, the mark for no selection.
  selectedLine = std::min(line, lineCount - 1);
}

// Needs lineCount below kMaxProjectLines, since the move writes one slot past the lines in use. It
// starts with the last line because source and target overlap, and both tables must shift alike to
// keep each text with its site.
void ProjectModel::InsertLine(int at, int site, std::string text) {
  std::move_backward(lineSite.begin() + at, lineSite.begin() + lineCount, lineSite.begin() + lineCount + 1);
  std::move_backward(lineText.begin() + at, lineText.begin() + lineCount, lineText.begin() + lineCount + 1);
  lineSite[at] = site;
  lineText[at] = std::move(text);
  ++lineCount;
}

void ProjectModel::EraseLines(int from, int count) {
  std::move(lineSite.begin() + from + count, lineSite.begin() + lineCount, lineSite.begin() + from);
  std::move(lineText.begin() + from + count, lineText.begin() + lineCount, lineText.begin() + from);
  lineCount -= count;
}

// ---- changes ----

ProjectModel::Change ProjectModel::CanAddSite() const {
  if (siteCount >= kMaxProjectSites) return Change::TooManySites;
  // A site brings two lines, its own and its first ladder file's: at 998 lines it still fits, at
  // 999 it does not.
  if (lineCount + 2 > kMaxProjectLines) return Change::ListFull;
  return Change::Done;
}

ProjectModel::Change ProjectModel::AddLogicFile(std::string_view storedPath) {
  if (siteCount >= kMaxProjectSites) return Change::TooManySites;
  if (lineCount == 0) return Change::NoSite;
  const int line = selectedLine >= 0 && selectedLine < lineCount ? selectedLine : 0;
  ProjectSiteRecord& site = sites[lineSite[line]];
  if (site.logicCount >= kMaxLogicFiles) return Change::TooManyLogicFiles;
  if (lineCount >= kMaxProjectLines) return Change::ListFull;
  const int k = PlaceInBlock(line);
  // Copies from the top down so that no path is overwritten before it has moved. With three files
  // and k = 1, slot 2 goes to 3 and slot 1 to 2; the new path takes slot 1, matching its line just
  // below the selected one.
  for (int j = site.logicCount; j > k; --j) CopyField(site.logicFiles[j], FieldText(site.logicFiles[j - 1]));
  CopyField(site.logicFiles[k], storedPath);
  ++site.logicCount;
  InsertLine(line + 1, lineSite[line], LogicLine(FieldText(site.logicFiles[k])));
  selectedLine = line;
  UpdateCurrentSite();
  modified = 1;
  return Change::Done;
}

// Appends wherever the block will stand in the window, so the indexes held by other lines stay
// valid. The caller makes sure there is room.
int ProjectModel::AddSiteRecord(const ProjectSiteRecord& site) {
  sites[siteCount] = site;
  return siteCount++;
}

ProjectModel::Change ProjectModel::AddSite(const korvaneProjectSiteCfgXfer& fields) {
  if (const Change room = CanAddSite(); room != Change::Done) return room;
  int place = lineCount;
  if (selectedLine >= 0 && selectedLine < lineCount) {
    place = selectedLine;
    // Goes past the whole run, since a new site's lines inside it would split the selected block
    // in two.
    if (IsLadderLine(place))
      while (place < lineCount && lineSite[place] == lineSite[selectedLine]) ++place;
  }
  ProjectSiteRecord record;
  const std::string_view sitePath = FieldText(fields.sitePath);
  // Replaces the last four characters: "PLANT.SIT" gives "PLANT.LL". The min keeps the length from
  // wrapping when the path is shorter than that.
  std::string logicFile(sitePath.substr(0, sitePath.size() - std::min<std::size_t>(4, sitePath.size())));
  logicFile += ".LL";
  CopyField(record.sitePath, sitePath);
  CopyField(record.logicFiles[0], logicFile);
  record.logicCount = 1;
  TakeFields(record, fields);
  const int site = AddSiteRecord(record);
  InsertLine(place, site, FormatSiteLine(site));
  InsertLine(place + 1, site, LogicLine(FieldText(record.logicFiles[0])));
  selectedLine = place;
  UpdateCurrentSite();
  modified = 1;
  ReadVariablesFile();
  return Change::Done;
}

// Walks the lines from the end so that erasing one does not shift those still to be visited.
// Closing the gap lowers the index of each later record, so lines and current site are renumbered:
// once site 2 is gone, 3 becomes 2.
void ProjectModel::RemoveSite(int site) {
  for (int line = lineCount - 1; line >= 0; --line)
    if (lineSite[line] == site) EraseLines(line, 1);
  std::move(sites.begin() + site + 1, sites.begin() + siteCount, sites.begin() + site);
  --siteCount;
  for (int line = 0; line < lineCount; ++line)
    if (lineSite[line] > site) --lineSite[line];
  if (currentSite == site)
    currentSite = -1;
  else if (currentSite > site)
    --currentSite;
}

void ProjectModel::RemoveLine(int line) {
  if (line < 0 || line >= lineCount) return;
  const int k = PlaceInBlock(line);
  if (k > 0) {
    ProjectSiteRecord& site = sites[lineSite[line]];
    // Removing the second of three files (k = 2) copies slot 2 to slot 1, then empties slot 2 as
    // the count falls to 2.
    for (int j = k - 1; j + 1 < site.logicCount; ++j) CopyField(site.logicFiles[j], FieldText(site.logicFiles[j + 1]));
    if (site.logicCount > 0) CopyField(site.logicFiles[--site.logicCount], "");
    EraseLines(line, 1);
  } else {
    RemoveSite(lineSite[line]);
  }
  SelectLineOrLast(line);
  UpdateCurrentSite();
  modified = 1;
  if (k == 0) ReadVariablesFile();
}

korvaneProjectSiteCfgXfer ProjectModel::SiteFields(int site) const {
  korvaneProjectSiteCfgXfer fields;
  const ProjectSiteRecord& record = sites[site];
  CopyField(fields.address, std::to_string(record.address));
  CopyField(fields.description, FieldText(record.description));
  CopyField(fields.sitePath, FieldText(record.sitePath));
  CopyField(fields.name, FieldText(record.name));
  return fields;
}

// Leaves the ladder files alone, so an edited site keeps them. Address text that does not parse
// within the range is stored as 0.
void ProjectModel::TakeFields(ProjectSiteRecord& record, const korvaneProjectSiteCfgXfer& fields) {
  // The dialog lets only addresses 1 to 249 through.
  record.address = ParseProjectSiteAddress(FieldText(fields.address)).value_or(0);
  CopyField(record.sitePath, FieldText(fields.sitePath));
  CopyField(record.name, FieldText(fields.name));
  CopyField(record.description, FieldText(fields.description));
}

// Selects the site's line as well, which makes the modified site the current one.
void ProjectModel::ModifySite(int site, const korvaneProjectSiteCfgXfer& fields) {
  if (site < 0 || site >= siteCount) return;
  TakeFields(sites[site], fields);
  for (int line = 0; line < lineCount; ++line)
    if (lineSite[line] == site && !IsLadderLine(line)) {
      lineText[line] = FormatSiteLine(site);
      selectedLine = line;
    }
  UpdateCurrentSite();
  modified = 1;
}

std::optional<int> ParseProjectSiteAddress(std::string_view text) {
  const std::optional<std::int64_t> value = Korvane32::ReadTypedInteger(text);
  // Tested before narrowing to int, so a huge number cannot wrap into the range.
  if (!value || *value < 1 || *value > kHighestSiteAddress) return std::nullopt;
  return static_cast<int>(*value);
}

// ---- ISiteProject ----

ProjectSiteIdentity ProjectModel::SelectedSite() const {
  if (currentSite < 0 || currentSite >= siteCount) return {};
  const ProjectSiteRecord& site = sites[currentSite];
  return {site.address, std::string(FieldText(site.name)), std::string(FieldText(site.description))};
}

int ProjectModel::AddVariable(std::string_view label, std::uint8_t type, std::uint8_t siteAddress,
                              std::string_view address, std::string_view description) {
  const int index = variableList.AddVariable(label, type, siteAddress, address, description);
  if (index >= 0) modified = 1;
  return index;
}

int ProjectModel::FindVariablePosition(std::uint8_t siteAddress, std::string_view address) const {
  return variableList.FindVariablePosition(siteAddress, address);
}

void ProjectModel::DeleteVariable(int index) {
  if (index < 0 || index >= variableList.variableCount) return;
  variableList.DeleteVariable(index);
  modified = 1;
}

int ProjectModel::FindVariable(std::uint8_t siteAddress, std::string_view label, std::uint8_t mode) const {
  return variableList.FindVariable(siteAddress, label, mode);
}

int ProjectModel::GetLabelByAddress(std::uint8_t siteAddress, std::string_view address, std::string& labelOut) const {
  return variableList.GetLabelByAddress(siteAddress, address, labelOut);
}

int ProjectModel::GetAddressByLabel(std::string_view label, std::uint8_t& rtu, std::string& addressOut) const {
  // The destination RTU's own label first; otherwise the label names a
  // variable of another RTU of the project (the first in list order), which
  // the ladder reaches by its network form.
  if (variableList.GetAddressByLabel(label, rtu, addressOut) == 0) return 0;
  // Here rtu changes to the owner's address, so the caller has to use it together with addressOut.
  for (int i = 0; i < variableList.variableCount; ++i) {
    const ProjectVariableRecord& record = variableList.variables[i];
    if (FieldText(record.label) == label) {
      rtu = record.siteAddress;
      addressOut = FieldText(record.address);
      return 0;
    }
  }
  return 1;
}
