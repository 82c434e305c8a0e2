// Site file, the older letter-tagged format: read, then written as INI.
#include "FuzzTarget.h"
#include "site/KorvaneSiteDocument.h"

K32_FUZZ_TARGET(site_old) {
  // One document for every run (it is large); each read starts from the defaults.
  static korvaneSiteDocument doc;
  doc.SetNewSiteDefaults();
  doc.LoadSite_OldFormat(input.Text());
  (void)doc.FormatSite_INIFormat();
}
