#pragma once
// "Pager Configuration": the site's pager settings; an accepted OK writes
// the site's pager record and its RTU 250 entries.
#include "config/PagerCfgModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvanePagerCfgDlg : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvanePagerCfgDlg(Korvane32::PagerCfgModel& model, QWidget* parent);
};

// Runs the pager dialog on the site; true for OK (the site is then written).
bool RunPagerDialog(korvaneSiteDocument& site, QWidget* parent);
