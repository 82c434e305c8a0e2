/*
 * Holds the project window's menu as two static tables: one gives each command its text, the other
 * arranges command ids into popups. The id is the only link between them, so a command placed in
 * the layout needs a row in the command table as well.
 */
#include "site/ProjectViewCommands.h"


#include "shell/CommandIds.h"

namespace Korvane32 {
namespace {

// The entry carries no text of its own, only the id.
MenuEntry Cmd(int id) { return MenuEntry{MenuEntry::Kind::Command, id, nullptr, {}}; }
MenuEntry Sep() { return MenuEntry{MenuEntry::Kind::Separator, 0, nullptr, {}}; }

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. In the texts, '&' marks the access key, and what follows the tab merely displays a
// shortcut without binding it.
const std::vector<CommandInfo>& ProjectViewCommands() {
  // The window enables its own commands always; the others keep the rules of
  // the windows that handle them.
  static const std::vector<CommandInfo> commands = {
      {CM_FILENEW, "Add a Site or Logic &File", nullptr, std::nullopt},
      {CM_FILEOPEN, "&Open Site ...\tCtrl+O", nullptr, std::nullopt},
      {CM_FILECLOSE, "&Close", nullptr, std::nullopt},
      {CM_FILESAVE, "&Save\tCtrl+S", nullptr, std::nullopt},
      {CM_FILESAVEAS, "Save &As...\tCtrl+Alt+S", nullptr, std::nullopt},
      {CM_FILEDELETE, "&Delete", nullptr, std::nullopt},
      {CM_FILEPRINTPREVIEW, "Print Pre&view...", nullptr, std::nullopt},
      {CM_FILEPRINT, "&Print...", nullptr, std::nullopt},
      {CM_FILEPRINTERSETUP, "P&rint Setup...", nullptr, std::nullopt},
      {CM_EXIT, "E&xit\tAlt+F4", nullptr, std::nullopt},
      {CM_ADDSITEORLOGIC, "Add a Site or Logic &File\t<INS>", nullptr, std::nullopt},
      {CM_REMOVESITEORLOGIC, "&Remove Site or Logic File\t<DEL>", nullptr, std::nullopt},
      {CM_SITEADDRESS, "&Modify Site Address", nullptr, std::nullopt},
      {CM_CASCADECHILDREN, "&Cascade", nullptr, std::nullopt},
      {CM_TILECHILDREN, "&Tile", nullptr, std::nullopt},
      {CM_ARRANGEICONS, "Arrange &Icons", nullptr, std::nullopt},
      {CM_CLOSECHILDREN, "C&lose All", nullptr, std::nullopt},
  };
  return commands;
}

// Searches this window's table alone, so a shared id such as CM_FILENEW is looked up with this
// window's wording.
const CommandInfo* FindProjectViewCommand(int id) { return FindCommandIn(ProjectViewCommands(), id); }

// Popups and entries stand in display order.
const std::vector<MenuPopup>& ProjectViewMenuLayout() {
  static const std::vector<MenuPopup> layout = {
      {"&File",
       MenuGroup::File,
       {Cmd(CM_FILENEW), Cmd(CM_FILEOPEN), Cmd(CM_FILECLOSE), Sep(), Cmd(CM_FILESAVE), Cmd(CM_FILESAVEAS), Sep(),
        Cmd(CM_FILEDELETE), Sep(), Cmd(CM_FILEPRINTPREVIEW), Cmd(CM_FILEPRINT), Cmd(CM_FILEPRINTERSETUP), Sep(),
        Cmd(CM_EXIT)}},
      {"&Project", MenuGroup::File, {Cmd(CM_ADDSITEORLOGIC), Cmd(CM_REMOVESITEORLOGIC), Cmd(CM_SITEADDRESS)}},
      {"&Window",
       MenuGroup::Window,
       {Cmd(CM_CASCADECHILDREN), Cmd(CM_TILECHILDREN), Cmd(CM_ARRANGEICONS), Cmd(CM_CLOSECHILDREN)}},
  };
  return layout;
}

}  // namespace Korvane32
