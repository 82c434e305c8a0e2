/*
 * Looks up document kinds in one fixed table, by kind or by the ending of a path, and names the
 * companion file that is saved with a document.
 */
#include "shell/DocTemplates.h"

#include <string>

#include "shell/Folders.h"
#include "shell/NumberText.h"
#include "shell/SideFile.h"

namespace Korvane32 {
namespace {

std::string_view FileName(std::string_view path) {
  // Either separator ends the folder part, so "C:\jobs\a.sdb" gives "a.sdb" on Linux too.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::vector<DocTemplate>& DocTemplates() {
  // Built at the first call and never changed, so the references and pointers handed out stay
  // valid.
  static const std::vector<DocTemplate> templates = {
      {DocKind::Project, "Project Files ", "*.prj", "PRJ"},
      {DocKind::Site, "SDB Files ", "*.sdb", "SDB"},
      {DocKind::Ladder, "Ladder Files ", "*.ll", "LL"},
  };
  return templates;
}

const DocTemplate& TemplateOf(DocKind kind) {
  for (const auto& t : DocTemplates())
    if (t.kind == kind) return t;
  // A value outside the enum falls back to the project entry.
  return DocTemplates().front();
}

const DocTemplate* MatchTemplate(std::string_view path) {
  const std::string_view name = FileName(path);
  for (const auto& t : DocTemplates()) {
    const std::string_view suffix = std::string_view(t.filter).substr(1);  // "*.sdb" -> ".sdb"
    // The name must be longer than the suffix: a file called just ".sdb" matches nothing.
    if (name.size() > suffix.size() && EndsWithIgnoringCase(name, suffix)) return &t;
  }
  return nullptr;
}

std::vector<std::filesystem::path> FilesSavedWith(DocKind kind, const std::filesystem::path& document) {
  switch (kind) {
    case DocKind::Site:
      return {document, FindSideFile(ChangeExtension(document.string(), ".VAR"))};
    case DocKind::Ladder:
      return {document, FindSideFile(ChangeExtension(document.string(), ".LOG"))};
    case DocKind::Project:
      break;
  }
  return {document};
}

}  // namespace Korvane32
