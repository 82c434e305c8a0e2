/*
 * Sorts a chosen path into ladder or site file, and fills a dialog's site fields from a site
 * file's text and path. The text is read once, forwards: the 'A' line comes first and the 'D' line
 * is sought only after it, so a 'D' line further up goes unnoticed. Fields are filled as they are
 * found, and an early return leaves the remaining ones as the caller had them.
 */
#include "site/ProjectSiteChoice.h"


#include "shell/Folders.h"
#include "site/LineReader.h"
#include "site/SiteFileUtilities.h"
#include "site/TextField.h"

namespace {

constexpr std::size_t kProposalLineLimit = 79;

std::string_view FileNameOf(std::string_view path) {
  // The colon counts too, so "C:PUMP.SDB" yields "PUMP.SDB".
  const std::size_t separator = path.find_last_of("/\\:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

ProjectFileChoice ClassifyChosenFile(std::string_view chosen) {
  const std::string_view name = FileNameOf(chosen);
  const std::size_t dot = name.rfind('.');
  // Searching the bare name keeps a dot in a folder from passing as the extension.
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  if (extension.starts_with(".LL") || extension.starts_with(".ll")) return {true, std::string(chosen)};
  return {false, ChangeExtension(std::string(chosen), ".SDB")};
}

void ProposeSiteFields(std::string_view siteFileText, std::string_view sitePath, korvaneProjectSiteCfgXfer& fields) {
  LineReader lines(siteFileText, kProposalLineLimit);
  std::string_view line;
  bool found = false;
  while (!found && lines.Next(line)) found = line.starts_with('A');
  if (!found) return;

  // "A007" proposes "7" and "A000" proposes "0", as the last digit is always kept.
  const std::size_t digits = line.find_first_of("0123456789");
  if (digits != std::string_view::npos) {
    std::string_view run = line.substr(digits);
    run = run.substr(0, run.find_first_not_of("0123456789"));
    while (run.size() > 1 && run[0] == '0') run.remove_prefix(1);
    // A number the address field cannot hold is not proposed.
    if (run.size() < sizeof fields.address) CopyField(fields.address, run);
  }

  const std::string_view name = FileNameOf(sitePath);
  CopyField(fields.name, Korvane32::SiteFileUtilities::SiteNameFromFileStem(name.substr(0, name.find('.'))));

  found = false;
  while (!found && lines.Next(line)) found = line.starts_with('D');
  if (!found) return;
  const std::size_t mark = line.find_first_of("=\t");
  if (mark == std::string_view::npos) return;
  std::string_view description = line.substr(mark + 1);
  if (description.starts_with(' ')) description.remove_prefix(1);
  CopyField(fields.description, description.substr(0, 32));
}
