#pragma once
// The main frame's commands: ids, menu texts, status-bar hints, the access
// rule of the application's own commands, the layout of the main menu and
// the accelerator keys. Windows build their menus, toolbar buttons and
// enablers from this one table.
#include <optional>
#include <string_view>
#include <vector>

#include "shell/CommandAccess.h"

namespace Korvane32 {

struct CommandInfo {
  int id;
  const char* menuText;  // nullptr: no menu item carries the command
  const char* hint;      // nullptr: no hint text
  // The application's own commands carry their access rule; commands that a
  // view, the MDI client or the frame handles have none here.
  std::optional<CommandAccess> access;
};

// Every command of the main menu, the accelerators and the toolbar.
const std::vector<CommandInfo>& MainCommands();
const CommandInfo* FindCommand(int id);
// The entry of `id` in a window's command table, or nullptr.
const CommandInfo* FindCommandIn(const std::vector<CommandInfo>& commands, int id);

// Menu groups that a view's own menu may take over while it is active.
enum class MenuGroup { File, Edit, Container, Object, Window, Help };
inline constexpr int kMenuGroupCount = 6;

struct MenuEntry {
  enum class Kind { Command, Separator, Popup, RecentFiles };
  Kind kind = Kind::Command;
  int id = 0;                    // Command
  const char* text = nullptr;    // Popup
  std::vector<MenuEntry> items;  // Popup
};

struct MenuPopup {
  const char* text;
  MenuGroup group;
  std::vector<MenuEntry> items;
};

// The top-level pop-ups of the main menu, in order.
const std::vector<MenuPopup>& MainMenuLayout();

struct Accelerator {
  const char* key;  // "F1", "Alt+Backspace", "Shift+F2", "Ctrl+P"
  int id;
};
const std::vector<Accelerator>& MainAccelerators();

}  // namespace Korvane32
