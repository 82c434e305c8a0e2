#include "siteview/SiteSave.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/DialogFolder.h"
#include "shell/Folders.h"
#include "shell/SafeFile.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileUtilities.h"
#include "site/SiteProject.h"
#include "site/TextField.h"
#include "siteview/UnkeptSiteValues.h"

namespace Korvane32 {
namespace {

// The site file `file` could not be written, for the reason the system
// gave; a save that met another save of the same site at that moment says
// so, since saving again will do.
void ReportSiteFailure(int error, const char* text, const std::filesystem::path& file, const char* caption) {
  const char* const busy = "\nThe site is being saved by another program at this moment.";
  platform::MessageBox(error == EBUSY ? SaveFailureText(text, file, 0) + busy : SaveFailureText(text, file, error),
                       caption, platform::MB_OK | platform::MB_ICONERROR);
}

// The variables file `file` could not be written; the site file was kept
// as it was with it, and the site stays modified, so that closing it still
// asks.
void ReportVariablesFailure(int error, const std::filesystem::path& file, const char* caption,
                            const char* logPrefix) {
  platform::MessageBox(SaveFailureText("Cannot save variables file", file, error), caption,
                       platform::MB_OK | platform::MB_ICONERROR);
  KLOG_WARN(logPrefix << "Cannot save variables file.");
}

// A site that has a file of its own starts the dialog on that file; a new
// or uploaded one (the temporary folder, a folder that is not there) in the
// folder the file dialogs used last.
std::optional<std::filesystem::path> AskSiteFileName(const korvaneSiteDocument& site) {
  platform::FileRequest request;
  request.caption = "Save As";
  request.filter = "Site files (*.sdb)|*.sdb";
  request.defaultExtension = "sdb";
  const std::filesystem::path& path = site.GetDocPath();
  std::error_code ec;
  const bool ownFile = std::filesystem::exists(path, ec) &&
                       !std::filesystem::equivalent(path.parent_path(), GetTempFolder(), ec);
  if (ownFile) {
    request.initialFolder = path.parent_path();
    request.initialName = path.filename().string();
  } else {
    request.initialFolder = DialogFolder();
  }
  auto chosen = platform::CurrentPrompter().SaveFile(request);
  if (chosen) RememberDialogFolder(*chosen);
  return chosen;
}

// Outside a project the site is named after its file, at most 8 characters.
void NameSiteAfterFile(korvaneSiteDocument& site) {
  if (OpenProject() != nullptr) return;
  CopyField(site.siteName, SiteFileUtilities::SiteNameFromFileStem(SiteFileUtilities::GetSiteName(site.GetTitle())));
}

// Writes both files. Values the site file cannot keep as they are (an
// uploaded RTU's) are named first, once a command, and the site takes what
// the file keeps before it is written, so that it opens again as it was
// saved; when nothing could be written it gets its own values back.
int WriteSiteFiles(korvaneSiteDocument& site, bool& variablesFailed, const char* caption, bool& told) {
  const std::vector<UnkeptValue> unkept = ValuesTheSiteFileCannotKeep(site);
  if (unkept.empty()) return site.SaveSiteFiles(&variablesFailed);
  if (!told) {
    const char* const heading = "The site file cannot keep these values as the site holds them:";
    const char* const closing = "The site is saved with what they become.";
    KLOG_WARN(caption << ": " << UnkeptValuesText(heading, unkept, closing));
    const UnkeptValuesBox box = UnkeptValuesInBox(heading, unkept, closing);
    platform::MessageBox(box.text, caption, platform::MB_OK | platform::MB_ICONWARNING, box.details);
    told = true;
  }
  const auto before = std::make_unique<korvaneSiteDocument>(site);
  TakeWhatTheSiteFileKeeps(site);
  const int error = site.SaveSiteFiles(&variablesFailed);
  if (error != 0) site = *before;
  return error;
}

// Save As; `chosen` tells whether the user chose a name at all, `told`
// whether the values the file cannot keep were named in this command.
bool SaveAsChosenName(korvaneSiteDocument& site, ISiteSaveHost& host, bool& chosen, bool& told) {
  bool saved = false;
  const std::optional<std::filesystem::path> name = AskSiteFileName(site);
  chosen = name.has_value();
  if (name) {
    const std::filesystem::path oldPath = site.GetDocPath();
    const std::string oldName(FieldText(site.siteName));
    site.SetDocPath(ChangeExtension(name->string(), ".SDB"));
    KLOG_INFO("Save site file " << site.GetDocPath().string());
    NameSiteAfterFile(site);
    bool variablesFailed = false;
    const int error = WriteSiteFiles(site, variablesFailed, "Save File As", told);
    saved = error == 0;
    if (saved) {
      if (OpenProject() == nullptr) host.SetCaption(site.GetDocPath().string());
    } else {
      // Nothing was written there: the site stays what and where it was.
      const std::filesystem::path sitePath = site.GetDocPath();
      const std::filesystem::path variablesPath = site.VariablesFilePath();
      site.SetDocPath(oldPath);
      CopyField(site.siteName, oldName);
      if (variablesFailed) {
        ReportVariablesFailure(error, variablesPath, "Save File As", "  ");
      } else {
        ReportSiteFailure(error, "Cannot save configuration file", sitePath, "Save File As");
        KLOG_WARN("  Cannot save configuration file.");
      }
    }
  }
  host.Repaint();
  return saved;
}

}  // namespace

bool SaveSite(korvaneSiteDocument& site, ISiteSaveHost& host) {
  KLOG_INFO("File Save.");
  bool variablesFailed = false;
  bool told = false;
  const int error = WriteSiteFiles(site, variablesFailed, "Save File", told);
  bool saved = error == 0;
  if (error == ENOENT && !variablesFailed) {
    // A missing folder (an uploaded site's placeholder path): ask for a name.
    // Without one nothing could be written where the site points.
    bool chosen = false;
    saved = SaveAsChosenName(site, host, chosen, told);
    if (!chosen) ReportVariablesFailure(error, site.VariablesFilePath(), "Save File", "File Save: ");
  } else if (variablesFailed) {
    ReportVariablesFailure(error, site.VariablesFilePath(), "Save File", "File Save: ");
  } else if (error != 0) {
    ReportSiteFailure(error, "Cannot save site configuration file.", site.GetDocPath(), "Save File");
    KLOG_WARN("File Save: Cannot save site configuration file.");
  }
  host.Repaint();
  return saved;
}

bool SaveSiteAs(korvaneSiteDocument& site, ISiteSaveHost& host) {
  bool chosen = false;
  bool told = false;
  return SaveAsChosenName(site, host, chosen, told);
}

}  // namespace Korvane32
