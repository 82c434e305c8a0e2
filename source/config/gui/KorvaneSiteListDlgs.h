#pragma once
// The site's list dialogs as the site window's commands run them: each on
// the table the command hands in; true when closed with OK or "&Close".
#include "config/SiteTables.h"

class QWidget;

bool RunInactMonListDialog(Korvane32::InactivityMonitors& monitors, QWidget* parent);
bool RunNetListDialog(Korvane32::NetworkLinks& links, QWidget* parent);
// The phone directory is edited in the site's own table: an opening sorts
// it and an accepted entry is in the site at once, even after Escape.
bool RunPhoneDirDialog(Korvane32::PhoneDirectoryWork& work, QWidget* parent);
bool RunTmrDirDialog(Korvane32::TmrDirectoryWork& work, QWidget* parent);
