// Site file, INI format: read over a new site's defaults, then written again.
#include "FuzzTarget.h"
#include "site/KorvaneSiteDocument.h"

K32_FUZZ_TARGET(site_ini) {
  // One document for every run (it is large); each read starts from the defaults.
  static korvaneSiteDocument doc;
  doc.SetNewSiteDefaults();
  doc.LoadSite_IniFormat(input.Text());
  (void)doc.FormatSite_INIFormat();
}
