/*
 * Opens the PDF manual in the program's folder through the desktop; a request with a help context
 * ends in the same call.
 */
#include "shell/gui/HelpFile.h"

#include <QUrl>
#include <string>

#include "platform/MessageBox.h"
#include "platform/gui/DesktopOpen.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

bool OpenUserManual() {
  const std::string manual = GetExeFolder() + "/Korvane32 Help.pdf";
  if (platform::gui::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(manual)))) return true;
  platform::MessageBox("Error opening help file.", "Help file", platform::MB_ICONSTOP);
  KLOG_DEBUG("Error opening help file.");
  return false;
}

void OpenHelpContext(const char* helpFile, int context) {
  if (context <= 0) return;
  KLOG_INFO("Help: " << helpFile << " at context " << context);
  // The result can be dropped because a failure has already been shown and logged by the callee.
  OpenUserManual();
}

}  // namespace Korvane32
