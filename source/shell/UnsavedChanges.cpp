/*
 * Lets an unmodified window close without asking; otherwise the answer decides, Yes passing on the
 * result of save and anything but Cancel closing without it.
 */
#include "shell/UnsavedChanges.h"

#include "platform/MessageBox.h"

bool MayCloseWithChanges(bool modified, const std::string& question, const std::string& caption,
                         const std::function<bool()>& save) {
  if (!modified) return true;
  switch (platform::MessageBox(question, caption, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_TASKMODAL)) {
    case platform::IDCANCEL: return false;
    case platform::IDYES: return save();
    default: return true;
  }
}
