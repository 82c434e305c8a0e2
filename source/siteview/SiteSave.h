#pragma once
// Saving a site: the site file and, beside it, the variables file. Save
// writes both under the site's path and falls back to Save As when the
// site's folder does not exist; Save As asks for a new name first. Values
// the site file cannot keep as the site holds them are named before the site
// takes what the file keeps and is saved so. Every failure is shown and
// logged, and leaves the site modified and as it was.
#include <string>

class korvaneSiteDocument;

namespace Korvane32 {

// What saving needs of the window that shows the site.
class ISiteSaveHost {
 public:
  virtual ~ISiteSaveHost() = default;
  // The main window's caption for this path.
  virtual void SetCaption(const std::string& path) = 0;
  virtual void Repaint() = 0;
};

// True when the site file and the variables file were both written.
bool SaveSite(korvaneSiteDocument& site, ISiteSaveHost& host);
// True when a name was chosen and both files were written there.
bool SaveSiteAs(korvaneSiteDocument& site, ISiteSaveHost& host);

}  // namespace Korvane32
