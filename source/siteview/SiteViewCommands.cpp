/*
 * Keeps the site window's commands in one table and the shape of its menu in another. The menu
 * layout refers to commands by id alone, while their texts and access levels stand in the command
 * table, so a command is described in one place. Both tables are built on the first call and then
 * handed out by reference.
 */
#include "siteview/SiteViewCommands.h"


#include "shell/CommandIds.h"

namespace Korvane32 {
namespace {

constexpr auto kLevel0 = CommandAccess::Level0;
constexpr auto kBelow2 = CommandAccess::BelowLevel2;
constexpr auto kBelow4 = CommandAccess::BelowLevel4;
// An empty access means that this table sets no level for the command; it is used for the frame's
// own commands.
constexpr std::optional<CommandAccess> kFrame = std::nullopt;

// A command entry carries no text of its own, which is why the id needs a row with a text in the
// command table.
MenuEntry Cmd(int id) { return MenuEntry{MenuEntry::Kind::Command, id, nullptr, {}}; }
MenuEntry Sep() { return MenuEntry{MenuEntry::Kind::Separator, 0, nullptr, {}}; }
MenuEntry Popup(const char* text, std::vector<MenuEntry> items) {
  return MenuEntry{MenuEntry::Kind::Popup, 0, text, std::move(items)};
}

}  // namespace

const std::vector<CommandInfo>& SiteViewCommands() {
  // A static local is built once, on the first call, and lives to the end of the program, so the
  // reference returned stays good. In the texts "&" marks the key letter and "&&" shows one
  // ampersand: "&Address && Description" reads "Address & Description". What follows "\t" is the
  // shortcut shown beside the text.
  static const std::vector<CommandInfo> commands = {
      {CM_FILESAVE, nullptr, nullptr, kBelow4},
      {CM_FILESAVEAS, nullptr, nullptr, kBelow4},
      {CM_PRINTTOTEXTFILE, nullptr, nullptr, kBelow2},
      {CM_EDITLADDER, "&Edit", nullptr, kBelow4},
      {CM_SITENOACTION, nullptr, nullptr, kBelow4},
      {CM_COMPILE, "&Compile", nullptr, kBelow2},
      {CM_TARGETFIRMWARE, "Target &Firmware Version", nullptr, kBelow2},
      {CM_DOWNLOADCONFIG, "&Download RTU Config", nullptr, kLevel0},
      {CM_SITEADDRESS, "&Address && Description", "Edit site address and description", kBelow2},
      {CM_COMMSPARAMETERS, "S&ystem Parameters", "Set comms parameters", kBelow2},
      {CM_MEMORYCONFIG, "&Memory", nullptr, kBelow2},
      {CM_PORTLIST, "&Port List", nullptr, kBelow2},
      {CM_NETLIST, "&Network List", "Edit network list", kBelow2},
      {CM_INACTMONLIST, "&Inactivity Monitors", "Display inactive monitors", kBelow2},
      {CM_PHONEDIRECTORY, "P&hone Directory", "Edit RTU phone directory", kBelow2},
      {CM_TMRDIRECTORY, "&TMR Directory", nullptr, kBelow2},
      {CM_UPLOADCONFIG, nullptr, nullptr, kBelow4},
      {CM_DOWNLOADLADDER, "Down&load to RTU", nullptr, kLevel0},
      {CM_DOWNLOADCHANGES, "D&ownload changes to RTU", nullptr, kLevel0},
      {CM_GETLLFILEDETAILS, "Up&load .LL File details from RTU", nullptr, kBelow4},
      {CM_UPLOADLLFILE, "&Upload .LL File from RTU", nullptr, kBelow4},
      {CM_DOWNLOADLLFILE, "&Download .LL File to RTU", nullptr, kBelow2},
      {CM_GETLLOFILEDETAILS, "Compare ladder version in RTU", nullptr, kBelow4},
      {CM_PAGERCONFIG, "Pager &Configuration", nullptr, kBelow2},
      {CM_IOMODULESLIST, "I/&O Modules List", nullptr, kBelow2},
      {CM_VARIABLESLIST, "&Variables List", nullptr, kBelow2},
      // The frame's own commands on the window's menu.
      {CM_PCPORT, "PC &Setup\tF8", nullptr, kFrame},
      {CM_CASCADECHILDREN, "&Cascade", nullptr, kFrame},
      {CM_TILECHILDREN, "&Tile", nullptr, kFrame},
      {CM_ARRANGEICONS, "Arrange &Icons", nullptr, kFrame},
      {CM_CLOSECHILDREN, "C&lose All", nullptr, kFrame},
  };
  return commands;
}

// Searches this table only, which includes the frame commands listed at its end.
const CommandInfo* FindSiteViewCommand(int id) { return FindCommandIn(SiteViewCommands(), id); }

const std::vector<MenuPopup>& SiteViewMenuLayout() {
  // Each id placed here has a row with a text in the command table. The rows there without a text,
  // such as Save and Save As, do not appear in this layout; a command added here needs its row and
  // text as well.
  static const std::vector<MenuPopup> layout = {
      {"&Configuration",
       MenuGroup::Container,
       {Cmd(CM_SITEADDRESS), Sep(), Cmd(CM_COMMSPARAMETERS), Cmd(CM_MEMORYCONFIG), Cmd(CM_PORTLIST),
        Cmd(CM_NETLIST), Cmd(CM_INACTMONLIST), Cmd(CM_IOMODULESLIST), Sep(), Cmd(CM_PHONEDIRECTORY), Cmd(CM_TMRDIRECTORY),
        Cmd(CM_PAGERCONFIG), Sep(), Cmd(CM_PCPORT), Sep(), Cmd(CM_DOWNLOADCONFIG)}},
      {"&Logic",
       MenuGroup::Object,
       {Cmd(CM_VARIABLESLIST), Sep(), Cmd(CM_EDITLADDER), Cmd(CM_COMPILE), Cmd(CM_DOWNLOADLADDER),
        Cmd(CM_DOWNLOADCHANGES), Sep(), Cmd(CM_TARGETFIRMWARE), Sep(),
        Popup("&Advanced", {Cmd(CM_DOWNLOADLLFILE), Cmd(CM_GETLLFILEDETAILS), Cmd(CM_UPLOADLLFILE),
                            Cmd(CM_GETLLOFILEDETAILS)})}},
      {"&Window",
       MenuGroup::Window,
       {Cmd(CM_CASCADECHILDREN), Cmd(CM_TILECHILDREN), Cmd(CM_ARRANGEICONS), Cmd(CM_CLOSECHILDREN)}},
  };
  return layout;
}

}  // namespace Korvane32
