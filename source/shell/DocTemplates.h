#pragma once
// The three kinds of document the program opens, and which one a file is.
#include <filesystem>
#include <string_view>
#include <vector>

namespace Korvane32 {

enum class DocKind { Project, Site, Ladder };

struct DocTemplate {
  DocKind kind;
  const char* description;       // "SDB Files "
  const char* filter;            // "*.sdb"
  const char* defaultExtension;  // "SDB"
};

// In registration order: project, site, ladder.
const std::vector<DocTemplate>& DocTemplates();
const DocTemplate& TemplateOf(DocKind kind);
// The template whose filter matches the path's file name (extension
// compared without regard to case, since files come from Windows too);
// nullptr when none does.
const DocTemplate* MatchTemplate(std::string_view path);

// The files a document of the kind at `document` is saved to: the file
// itself, and a site's variables file or a ladder program's event-log file
// (under the letter case they are found in).
std::vector<std::filesystem::path> FilesSavedWith(DocKind kind, const std::filesystem::path& document);

}  // namespace Korvane32
