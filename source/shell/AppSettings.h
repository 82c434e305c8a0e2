#pragma once
// The application-wide display flags and the application's hooks that the
// ladder editor, its parameter texts and the instruction dialogs use. The
// application object holds one; core code receives a pointer to it (null
// when there is no application, e.g. in a compiler run).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/IProjectLookup.h"

namespace Korvane32 {

struct AppSettings {
  // 1 while variables are shown by their labels (Ctrl+L).
  int showLabels = 0;
  // Non-zero while IEC-style register names are chosen (Ctrl+I).
  int iecRegisterNames = 0;
  // 0: code page 437 line-drawing symbols; otherwise plain ASCII symbols.
  int lineDrawChars = 0;
  // 1 while a project window is open.
  int projectOpen = 0;
  // The open project's look-ups; null when none is open.
  IProjectLookup* project = nullptr;
  // The link's destination RTU address; null reads as RTU 0.
  std::function<int()> destinationRtu;
  // Shows a path in the main frame's caption (an empty one: the bare title).
  std::function<void(const std::string& path)> setCaption;

  int DestinationRtu() const { return destinationRtu ? destinationRtu() : 0; }
  // Labels are used only while a project is open and provides its look-ups.
  const IProjectLookup* OpenProject() const { return projectOpen && project ? project : nullptr; }
};

}  // namespace Korvane32
