#pragma once
// "Site Address And Description": the site's RTU address and its
// description.
#include "config/SiteAddressModel.h"
#include "config/gui/KorvaneConfigForm.h"

class korvaneSiteAddress : public korvaneConfigForm {
  Q_OBJECT

 public:
  korvaneSiteAddress(Korvane32::SiteAddressModel& model, QWidget* parent);
};

// Runs the dialog on the texts; true for OK (the texts then hold what was typed).
bool RunSiteAddressDialog(Korvane32::SiteAddressFields& fields, QWidget* parent);
