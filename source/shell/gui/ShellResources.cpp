/*
 * Registers the frameui resource on the first call; later calls do nothing.
 */
#include "shell/gui/ShellResources.h"

#include <QtGlobal>

void InitShellResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(frameui);
    return true;
  }();
  (void)registered;
}
