#pragma once
// The program made once for a benchmark run, in a data folder of its own as
// the window tests run it; offscreen unless a platform is chosen.
#include <QtGlobal>

#include "AppInFolder.h"

namespace benchsupport {

struct Program : guitest::AppInFolder {
  using AppInFolder::app;
  using AppInFolder::root;
  using AppInFolder::prompter;
};

inline Program& TheProgram() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* program = new Program;
  return *program;
}

}  // namespace benchsupport
