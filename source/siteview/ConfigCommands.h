#pragma once
// The site window's configuration commands without their windows: what each
// command hands to its dialog, what it takes back on OK and the conversions
// between the site's fields and the dialogs' texts. A command runs its dialog
// through a callback that answers true for OK; Cancel leaves the site as it
// was. On OK the command marks the site modified; the window repaints except
// after the memory dialog.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "config/FieldRanges.h"
#include "config/PortWorkTables.h"
#include "config/SiteTables.h"
#include "config/SystemDialogFields.h"
#include "site/SiteRecords.h"

class korvaneSiteDocument;

namespace Korvane32 {

template <class Work>
using DialogRun = std::function<bool(Work&)>;

// ---- Site address and description (25016).
SiteAddressFields SiteAddressIn(const korvaneSiteDocument& site);
// Without a project: runs the dialog again, keeping what was typed, while the
// address is above 249; on OK stores the address and the description (never
// the name) and logs the change. False on Cancel.
bool RunSiteAddress(korvaneSiteDocument& site, const DialogRun<SiteAddressFields>& run);
// With a project: the project's record of the site gives address, name and
// description.
void TakeProjectSite(korvaneSiteDocument& site, int address, std::string_view name, std::string_view description);
// "Site address: 12, name: PUMP".
void LogSiteAddress(const korvaneSiteDocument& site);
// "Site 12: PUMP", the status bar's text for the site.
std::string SiteStatusText(const korvaneSiteDocument& site);

// ---- System parameters (25015).
SysParameterFields SysParametersIn(const korvaneSiteDocument& site);
// Reads the texts back (a text that does not parse gives the partial or zero
// value), forces the hardware mask to 0 when every register block is
// updated, and logs the new parameters.
void SysParametersBack(const SysParameterFields& fields, korvaneSiteDocument& site);
bool RunSysParameters(korvaneSiteDocument& site, const DialogRun<SysParameterFields>& run);
// "NONE" for 0, "ALL" for 0xFFFF, else "16#" and four hexadecimal digits.
std::string FormatBlockMask(int mask);
// N... gives 0, A... 0xFFFF, "16#" and hexadecimal digits, else decimal.
int ParseBlockMask(std::string_view text);
// "#R" and the register number of a stored register; empty for 0.
std::string FormatRegister(int stored);
// 0 for an empty text, else the number after "#R" + 4095.
int ParseRegister(std::string_view text);

// ---- Memory partition (25000): the window does not repaint.
bool RunMemoryConfig(korvaneSiteDocument& site, const DialogRun<MemoryConfig>& run);

// ---- Port list (25021): the port records and their three side tables.
PortWorkTables PortListIn(const korvaneSiteDocument& site);
void PortListBack(const PortWorkTables& work, korvaneSiteDocument& site);
bool RunPortList(korvaneSiteDocument& site, const DialogRun<PortWorkTables>& run);

// ---- Network list (25020) and inactivity monitors (25019).
bool RunNetList(korvaneSiteDocument& site, const DialogRun<NetworkLinks>& run);
bool RunInactMonList(korvaneSiteDocument& site, const DialogRun<InactivityMonitors>& run);

// ---- Phone directory (25017): the dialog edits the site's entries in place.
bool RunPhoneDirectory(korvaneSiteDocument& site, const DialogRun<PhoneDirectoryWork>& run);

// ---- TMR directory (25018).
bool RunTmrDirectory(korvaneSiteDocument& site, const DialogRun<TmrDirectoryWork>& run);

// ---- Pager (25047): the dialog writes the site itself on OK.
bool RunPagerConfig(korvaneSiteDocument& site, const DialogRun<korvaneSiteDocument>& run);

}  // namespace Korvane32
