/*
 * Turns the variable lines a site left out into log warnings and one message box. Both share a
 * heading built from the line count, and an empty list ends the work before anything is logged or
 * shown.
 */
#include "siteview/VariablesLeftOut.h"

#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "site/KorvaneSiteDocument.h"
#include "siteview/UnkeptSiteValues.h"

namespace Korvane32 {

std::string VariablesLeftOutHeading(const korvaneSiteDocument& site) {
  // One line reads "holds a line", three read "holds 3 lines".
  const std::size_t count = site.variablesLeftOut.size();
  return "The variables file " + site.VariablesFilePath().filename().string() + " holds " +
         (count == 1 ? std::string("a line") : std::to_string(count) + " lines") + " the site leaves out:";
}

void TellVariablesLeftOut(const korvaneSiteDocument& site) {
  const std::vector<std::string>& lines = site.variablesLeftOut;
  if (lines.empty()) return;
  const std::string heading = VariablesLeftOutHeading(site);
  KLOG_WARN("Open site: " << heading);
  for (const std::string& line : lines) KLOG_WARN("Open site: " << line);
  const UnkeptValuesBox box = LinesInBox(heading, lines, kVariablesLeftOutClosing);
  platform::MessageBox(box.text, site.GetTitle(), platform::MB_OK | platform::MB_ICONWARNING, box.details);
}

}  // namespace Korvane32
