#include "shell/DocTemplates.h"

#include <cctype>
#include <string>

namespace Korvane32 {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::vector<DocTemplate>& DocTemplates() {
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
  return DocTemplates().front();
}

const DocTemplate* MatchTemplate(std::string_view path) {
  const std::string_view name = FileName(path);
  for (const auto& t : DocTemplates()) {
    const std::string_view suffix = std::string_view(t.filter).substr(1);  // "*.sdb" -> ".sdb"
    if (name.size() > suffix.size() && EndsWithNoCase(name, suffix)) return &t;
  }
  return nullptr;
}

}  // namespace Korvane32
