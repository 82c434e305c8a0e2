// The project file: per site a block of its name in brackets, ADDRESS,
// DESCRIPTION, SDB, VAR and one numbered line per ladder file, then an empty
// line; and the rebuild of the variable list from the sites' variables files.
#include <algorithm>
#include <cstdio>

#include "platform/Codepage.h"
#include "shell/Folders.h"
#include "shell/NumberText.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"
#include "site/LineReader.h"
#include "site/ProjectModel.h"
#include "site/ProjectPaths.h"
#include "site/ProjectSection.h"
#include "site/ReadWholeFile.h"
#include "shell/FileSizeLimits.h"
#include "site/TextField.h"
#include "site/VariableRecord.h"

namespace {

using Korvane32::IsDigit;
using Korvane32::IsLetterOrDigit;

// Paths are kept in the file's code page, as the names are.
std::string PathInFile(std::string_view path) { return platform::PathToCodepage(path, platform::Codepage::Windows1252); }
// Read into a field of N bytes: a path that grows by the conversion is cut by
// characters, so that it writes and reads back the same.
template <std::size_t N>
void CopyPathFromFile(char (&field)[N], std::string_view bytes) {
  const std::string path = platform::PathFromCodepage(bytes, platform::Codepage::Windows1252);
  CopyField(field, platform::CutUtf8(path, N - 1));
}

void AppendLine(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

}  // namespace

ProjectModel::ReadResult ProjectModel::ReadProjectFile() {
  Clear();
  if (projectPath.empty()) return {};
  const std::optional<std::string> text = ReadWholeFileTelling(projectPath, FileSizeLimits::kProjectFile, "Open Project");
  if (!text) return {};
  return ReadProjectText(*text);
}

ProjectModel::ReadResult ProjectModel::ReadProjectText(std::string_view text) {
  Clear();
  ReadResult result;
  result.opened = true;
  LineReader lines(text, kProjectLineLimit);
  std::string_view line;
  // A header that ended the previous block's ladder files (empty: none; a
  // header line is never empty).
  std::string_view header;
  for (;;) {
    if (header.empty()) {
      bool found = false;
      while (!found && lines.Next(line)) found = line.starts_with('[');
      if (!found) break;
      header = line;
    }
    std::string_view name = header.substr(1);
    header = {};
    name = name.substr(0, name.find(']'));

    // The three lines after the header are taken by their place; a block cut
    // short by the end of the file is not added.
    ProjectSiteRecord site;
    CopyField(site.name, name.substr(0, 8));
    if (!lines.Next(line)) break;
    site.address = Korvane32::ReadInt32(ProjectValue(line));
    if (!lines.Next(line)) break;
    CopyField(site.description, ProjectValue(line, "\t\n").substr(0, 32));
    if (!lines.Next(line)) break;
    CopyPathFromFile(site.sitePath, ProjectValue(line, "\t\r\n"));
    if (siteCount >= kMaxProjectSites || lineCount >= kMaxProjectLines) {
      result.projectTruncated = true;
      break;
    }
    const int index = AddSiteRecord(site);
    InsertLine(lineCount, index, FormatSiteLine(index));

    ProjectSiteRecord& added = sites[index];
    while (lines.Next(line)) {
      if (line.empty() || !IsLetterOrDigit(line[0])) {
        if (line.starts_with('[')) header = line;
        break;
      }
      if (!IsDigit(line[0])) continue;  // the VAR line
      if (added.logicCount >= kMaxLogicFiles) {
        result.logicFilesTruncated = true;
        break;
      }
      if (lineCount >= kMaxProjectLines) {
        result.projectTruncated = true;
        return result;
      }
      char(&file)[kProjectPathRoom] = added.logicFiles[added.logicCount++];
      CopyPathFromFile(file, ProjectValue(line, "\t\r\n"));
      InsertLine(lineCount, index, "  LadderLogic:  " + std::string(FieldText(file)));
    }
  }
  return result;
}

std::string ProjectModel::FormatProjectFile() const {
  std::string out;
  for (int line = 0; line < lineCount; ++line) {
    if (line > 0 && lineSite[line] == lineSite[line - 1]) continue;
    const ProjectSiteRecord& site = sites[lineSite[line]];
    const std::string sitePath(FieldText(site.sitePath));
    AppendLine(out, "[" + std::string(FieldText(site.name)) + "]");
    AppendLine(out, "ADDRESS=" + std::to_string(site.address));
    AppendLine(out, "DESCRIPTION=" + std::string(FieldText(site.description)));
    AppendLine(out, "SDB=" + PathInFile(sitePath));
    AppendLine(out, "VAR=" + PathInFile(ChangeExtension(sitePath, ".VAR")));
    for (int j = 0; j < site.logicCount; ++j)
      AppendLine(out, std::to_string(j) + "=" + PathInFile(FieldText(site.logicFiles[j])));
    AppendLine(out, "");
  }
  return out;
}

int ProjectModel::WriteProjectFile(std::filesystem::path* failedFile) const {
  // A failed copy leaves no backup; the project is written all the same,
  // unless a folder holds the backup's name, which is said.
  const int error = WriteFileSafely(projectPath, FormatProjectFile(), ChangeExtension(projectPath, ".BAK"),
                                    BackupNeed::kWhenPossible, failedFile);
  if (error != 0) KLOG_WARN("Could not write project file " << projectPath << ": error " << error);
  return error;
}

void ProjectModel::MoveProjectFile(const std::string& newPath) {
  const auto rebase = [&](auto& field) {
    const std::string_view stored = FieldText(field);
    if (stored.empty() || stored[0] != '.') return;
    CopyField(field, RelativeProjectPath(newPath, ResolveProjectPath(projectPath, stored).string()));
  };
  for (int line = 0; line < lineCount; ++line) {
    ProjectSiteRecord& site = sites[lineSite[line]];
    const int k = PlaceInBlock(line);
    if (k == 0) {
      rebase(site.sitePath);
      continue;
    }
    if (k > site.logicCount) continue;
    // The line keeps its own prefix (one or two blanks after the colon).
    const std::size_t oldLength = FieldText(site.logicFiles[k - 1]).size();
    const std::string prefix = lineText[line].substr(0, lineText[line].size() - std::min(oldLength, lineText[line].size()));
    rebase(site.logicFiles[k - 1]);
    lineText[line] = prefix + std::string(FieldText(site.logicFiles[k - 1]));
  }
  projectPath = newPath;
  for (int line = 0; line < lineCount; ++line)
    if (PlaceInBlock(line) == 0) lineText[line] = FormatSiteLine(lineSite[line]);
}

bool ProjectModel::ReadVariablesFile() {
  variableList.Clear();
  int linesRead = 0;
  for (int index = 0; index < siteCount && linesRead < kProjectVariableLineLimit; ++index) {
    const ProjectSiteRecord& site = sites[index];
    const std::string variablesFile = ChangeExtension(std::string(FieldText(site.sitePath)), ".VAR");
    const std::optional<std::string> text = ReadWholeFileTelling(ResolveProjectPath(projectPath, variablesFile), FileSizeLimits::kVariablesFile, "Open Project");
    if (!text) continue;
    LineReader lines(*text, kVariableLineLimit);
    std::string_view line;
    while (linesRead < kProjectVariableLineLimit && lines.Next(line)) {
      ++linesRead;
      const std::optional<VariableLine> variable = ParseVariableLine(line);
      if (!variable) break;
      AddVariable(variable->label, variable->type, static_cast<std::uint8_t>(site.address), variable->address,
                  variable->description);
    }
  }
  if (linesRead >= kProjectVariableLineLimit)
    KLOG_INFO("Project variable list holds the first " << kProjectVariableLineLimit << " lines of the variables files");
  return true;
}
