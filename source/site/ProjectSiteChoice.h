#pragma once
// A file chosen to join a project: a ladder file, or a site file whose own
// text proposes the site's address, name and description.
#include <string>
#include <string_view>

#include "site/ProjectRecords.h"

struct ProjectFileChoice {
  bool logicFile = false;
  // The chosen path; a site file's extension becomes ".SDB".
  std::string path;
};

// A name whose extension begins ".LL" or ".ll" is a ladder file; any other
// is a site file.
ProjectFileChoice ClassifyChosenFile(std::string_view chosen);

// The dialog's proposals from a site file's text (either format): the digits
// of the first line beginning with 'A', the file's name up to its first '.'
// (8 characters), and the text of the next line beginning with 'D' after its
// '=' or TAB and one blank. Nothing is proposed without an 'A' line.
void ProposeSiteFields(std::string_view siteFileText, std::string_view sitePath, korvaneProjectSiteCfgXfer& fields);
