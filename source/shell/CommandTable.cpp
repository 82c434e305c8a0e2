/*
 * The main window's commands, menus and shortcut keys are kept here as constant tables joined by
 * command id. MainCommands holds each command's caption, hint and access; MainMenuLayout and
 * MainAccelerators name commands by id alone, and FindCommand leads from an id to its row. Each
 * table is built on the first call of its function and then stays unchanged until the program
 * ends, so references and pointers into it may be kept. A new menu command needs a row in
 * MainCommands as well as its place in the layout.
 */
#include "shell/CommandTable.h"

#include <algorithm>

#include "shell/CommandIds.h"

namespace Korvane32 {
namespace {

// Short names that keep each table row on one line. IsGranted compares with "less than": at level
// 2 a kBelow2 command is refused and a kBelow4 one granted.
constexpr auto kLevel0 = CommandAccess::Level0;
constexpr auto kBelow2 = CommandAccess::BelowLevel2;
constexpr auto kBelow4 = CommandAccess::BelowLevel4;
constexpr auto kAlways = CommandAccess::Always;
// An empty optional rather than an access of its own: these rows carry no level to check here, so
// code that reads the access has to test for a value before passing it to IsGranted.
constexpr std::optional<CommandAccess> kOther = std::nullopt;

// The text stays null because the caption belongs to the command's row in MainCommands; a second
// copy here could drift from it.
MenuEntry Cmd(int id) { return MenuEntry{MenuEntry::Kind::Command, id, nullptr, {}}; }
// Id 0 only fills the field in entries that are no command, so look at the kind before using the
// id.
MenuEntry Sep() { return MenuEntry{MenuEntry::Kind::Separator, 0, nullptr, {}}; }
// A popup has its own text, as no command row stands behind it. The items come by value and are
// moved into the entry, and since they are entries too, popups can nest.
MenuEntry Popup(const char* text, std::vector<MenuEntry> items) {
  return MenuEntry{MenuEntry::Kind::Popup, 0, text, std::move(items)};
}
// Marks the place of the recent files; the names themselves are not part of this constant layout.
MenuEntry RecentFiles() { return MenuEntry{MenuEntry::Kind::RecentFiles, 0, nullptr, {}}; }

}  // namespace

// Each row gives id, menu caption, hint and access. In a caption "&" marks the mnemonic letter,
// "&&" shows one ampersand, and the part after a tab is the shortcut as shown. That part binds
// nothing in this table: to move CM_AUTODETECT off F2, change both its caption and its row in
// MainAccelerators. A null caption or hint means there is none, so test both before use.
// CM_PCSYSTEMID, for example, has a hint but no caption, and CM_NOTHING has neither.
const std::vector<CommandInfo>& MainCommands() {
  // A static inside the function is built when first needed, so even code that runs during static
  // initialization gets a complete table.
  static const std::vector<CommandInfo> commands = {
      // The application's file, help and shell commands.
      {CM_FILENEW, "&New", "Create a new Site", kBelow2},
      {CM_FILEOPEN, "&Open new or existing Site ...", "Open a new or existing Site", kBelow4},
      {CM_PROJECTOPEN, "Open new or existing Pro&ject ...", "Open a new or existing Project ", kBelow4},
      {CM_FILEDELETE, "&Delete", nullptr, kBelow2},
      {CM_CFGUPLOAD, "Upload &Configuration", "Upload configuration from the RTU", kBelow4},
      {CM_HELPCONTENTS, "&User Manual   F1", "Access online help", kAlways},
      {CM_SHOWLOGFILES, "&Show Korvane 32 Log Files", nullptr, kAlways},
      {CM_SHOWANALYSERFILES, "&Comms Analyser Files", "Show the comms analyser output files", kAlways},
      {CM_HELPABOUT, "&About Korvane 32", "About the Korvane32 application", kAlways},
      {CM_HELPUSING, nullptr, "Help on using online Help", kAlways},
      {CM_HELPCONTEXT, nullptr, "Context-sensitive Help for menu items", kAlways},
      {CM_NOTHING, nullptr, nullptr, kAlways},

      // The application's RTU commands.
      {CM_AUTODETECT, "&Auto Detect\tF2", nullptr, kAlways},
      {CM_RTUSTATUS, "RTU &Status\tF3", nullptr, kAlways},
      {CM_HWOVERVIEW, "&Hardware Overview\tF4", nullptr, kBelow4},
      {CM_LOCALREGS, "&Local Registers\tF5", "Display RTU local registers", kAlways},
      {CM_TIMERREGS, "&Timer Registers\tF7", "Display RTU timer registers", kBelow4},
      {CM_NETWORKREGS, "&Network Registers\tF6", "Display network registers", kBelow4},
      {CM_FREEFORMATREGS, "&Freeform Display ", nullptr, kBelow4},
      {CM_COMMSTAT, "&RTU Comms Statistics\tF9", "Display RTU-to-RTU comms statistics", kBelow4},
      {CM_PCCOMMSTAT, "&PC Comms Statistics\tF10", "Display PC-to-RTU comms statistics", kBelow4},
      {CM_DIAGNOSTIC, "&Diagnostic Test", "Display diagnostic test", kBelow4},
      {CM_RTCLOCK, "Set &Real-Time Clock", "Set the RTU real-time clock", kBelow2},
      {CM_TERMINAL, "Comms &Terminal", nullptr, kAlways},
      {CM_COMMSANALYSER, "Comms A&nalyser", nullptr, kAlways},
      {CM_WARMSTART, "&Warm Start RTU", "Send warm start command to the RTU", kBelow2},
      {CM_COLDSTART, "Cold &Start", "Send cold start command to the RTU", kLevel0},
      {CM_DIALSITE, "Dial &Site", "Dial an RTU site", kAlways},
      {CM_HANGUPSITE, "&Hangup Site", "Hangup dialing site", kAlways},
      {CM_CARRIERTEST, "&Carrier Test", nullptr, kBelow2},
      {CM_READLOCALREGS, "Upload RTU &Variables to file", "Read RTU Variables, and save to a disk file", kBelow4},
      {CM_WRITELOCALREGS, "Download RTU Variables from file", "Write RTU Variables from disk file", kBelow2},
      {CM_READDRIVERSINFO, "Read Drivers Info", nullptr, kBelow2},
      {CM_PCPORT, "PC &Setup\tF8", "Set the PC comms parameters", kAlways},
      {CM_DISABLELOGIC, "Disable Logic Processing", "Disable RTU logic processing", kBelow2},
      {CM_DISABLESCANNING, "Disable I/O Scanning", "Disable RTU I/O scanning", kBelow2},
      {CM_ENABLELOGIC, "Enable Logic Processing", "Enable RTU logic processing", kBelow2},
      {CM_ENABLESCANNING, "Enable I/O Scanning", "Enable RTU I/O scanning", kBelow2},
      {CM_SWAPMASTER, "S&wap Master", "Swap Master and Slave CPUs", kBelow2},
      {CM_PCSYSTEMID, nullptr, "Change system address", kBelow2},
      {CM_WRITESYSTEMREG, "&Read/Write System Reg", "Read / Write a system register", kBelow2},
      {CM_UPLOADMEMORY, "&Upload Memory", "Upload memory", kBelow2},
      {CM_DOWNLOADFIRMWARE, "Download CPU &Firmware", nullptr, kLevel0},
      {CM_DOWNLOADHBFIRMWARE, "Download &HB Firmware", nullptr, kLevel0},
      {CM_DOWNLOADFIRMWAREMODULE, "&Download Firmware Driver", nullptr, kLevel0},
      {CM_DOWNLOADVIDEOMODULE, "Download &OptiDSP Firmware", nullptr, kLevel0},
      {CM_EVENTLOG, "&Event Logging", "Event Logging Dialog", kBelow4},
      {CM_EDITDATABASE, nullptr, "Edit Network Database", kBelow4},
      {CM_UNLOCKRTU, "&Unlock RTU Port", nullptr, kAlways},

      // Commands of the main menu, accelerators and toolbar that the views,
      // the MDI client or the frame handle.
      {CM_FILECLOSE, "&Close", nullptr, kOther},
      {CM_FILESAVE, "&Save\tCtrl+S", nullptr, kOther},
      {CM_FILESAVEAS, "Save &As...\tCtrl+Alt+S", nullptr, kOther},
      {CM_FILEPRINTPREVIEW, "Print Pre&view...", nullptr, kOther},
      {CM_FILEPRINTERSETUP, "P&rint Setup...", nullptr, kOther},
      {CM_FILEPRINT, "&Print...", nullptr, kOther},
      {CM_PRINTTOTEXTFILE, "Print to Text File\tCtrl+P", nullptr, kOther},
      {CM_EXIT, "E&xit\tAlt+F4", nullptr, kOther},
      {CM_EDITLADDER, "&Edit", nullptr, kOther},
      {CM_SITEADDRESS, "&Address && Description", nullptr, kOther},
      {CM_HORIZONTALBAR, nullptr, nullptr, kOther},
      {CM_VERTICALBAR, nullptr, nullptr, kOther},
      {CM_GOTOPAGE, nullptr, nullptr, kOther},
  };
  return commands;
}

// Searches from the front, so with a duplicate id the first row would win and the later one would
// never be found. The result points into the caller's vector and is good only while that vector
// lives and isn't changed; don't pass a temporary.
const CommandInfo* FindCommandIn(const std::vector<CommandInfo>& commands, int id) {
  const auto found =
      std::find_if(commands.begin(), commands.end(), [id](const CommandInfo& c) { return c.id == id; });
  // The end iterator must not be dereferenced, so the miss is sorted out before the row's address
  // is taken.
  return found == commands.end() ? nullptr : &*found;
}

// The pointer stays valid, as the main table is never changed or freed while the program runs. An
// id without a row gives null.
const CommandInfo* FindCommand(int id) { return FindCommandIn(MainCommands(), id); }

// Popups and entries stand in display order. Every command id used here has a row with a caption
// in MainCommands; keep it so, since the entry itself has no text to fall back on. The menu group
// is not a unique key: View and Utilities both carry MenuGroup::Edit.
const std::vector<MenuPopup>& MainMenuLayout() {
  static const std::vector<MenuPopup> layout = {
      {"&File",
       MenuGroup::File,
       {Cmd(CM_FILENEW), Cmd(CM_FILEOPEN), Cmd(CM_PROJECTOPEN), Cmd(CM_FILECLOSE), Cmd(CM_FILEDELETE), Sep(),
        Cmd(CM_FILESAVE), Cmd(CM_FILESAVEAS), Sep(), Cmd(CM_FILEPRINTPREVIEW), Cmd(CM_FILEPRINTERSETUP),
        Cmd(CM_FILEPRINT), Cmd(CM_PRINTTOTEXTFILE), Sep(), RecentFiles(), Cmd(CM_EXIT)}},
      {"&View",
       MenuGroup::Edit,
       {Cmd(CM_AUTODETECT), Cmd(CM_RTUSTATUS), Cmd(CM_HWOVERVIEW), Cmd(CM_LOCALREGS), Cmd(CM_NETWORKREGS),
        Cmd(CM_TIMERREGS), Cmd(CM_FREEFORMATREGS), Sep(), Cmd(CM_COMMSTAT), Cmd(CM_PCCOMMSTAT), Sep(),
        Cmd(CM_EVENTLOG), Cmd(CM_READDRIVERSINFO), Cmd(CM_SHOWANALYSERFILES)}},
      {"&Utilities",
       MenuGroup::Edit,
       {Cmd(CM_RTCLOCK), Cmd(CM_WARMSTART), Cmd(CM_DIAGNOSTIC), Sep(), Cmd(CM_TERMINAL),
        Cmd(CM_COMMSANALYSER), Sep(), Cmd(CM_DIALSITE), Cmd(CM_HANGUPSITE), Cmd(CM_CARRIERTEST),
        Cmd(CM_UNLOCKRTU), Sep(), Cmd(CM_READLOCALREGS), Cmd(CM_WRITELOCALREGS), Sep(),
        Popup("&Enable/Disable", {Cmd(CM_DISABLELOGIC), Cmd(CM_DISABLESCANNING), Cmd(CM_ENABLELOGIC),
                                  Cmd(CM_ENABLESCANNING)}),
        Popup("&Advanced", {Cmd(CM_CFGUPLOAD), Cmd(CM_COLDSTART), Cmd(CM_SWAPMASTER), Cmd(CM_WRITESYSTEMREG),
                            Cmd(CM_UPLOADMEMORY), Sep(), Cmd(CM_DOWNLOADFIRMWARE), Cmd(CM_DOWNLOADHBFIRMWARE),
                            Cmd(CM_DOWNLOADFIRMWAREMODULE), Cmd(CM_DOWNLOADVIDEOMODULE)})}},
      {"&Configuration", MenuGroup::Container, {Cmd(CM_PCPORT)}},
      {"&Help",
       MenuGroup::Help,
       {Cmd(CM_HELPCONTENTS), Sep(), Cmd(CM_SHOWLOGFILES), Sep(), Cmd(CM_HELPABOUT)}},
  };
  return layout;
}

// Keys are written as text and each appears once. A command needs no menu entry to have a key:
// CM_HORIZONTALBAR, CM_VERTICALBAR and CM_GOTOPAGE have no caption and are absent from the layout
// above, yet are bound here.
const std::vector<Accelerator>& MainAccelerators() {
  static const std::vector<Accelerator> keys = {
      {"F1", CM_HELPCONTENTS},     {"F2", CM_AUTODETECT},   {"F3", CM_RTUSTATUS},
      {"F4", CM_HWOVERVIEW},       {"F5", CM_LOCALREGS},    {"F6", CM_NETWORKREGS},
      {"F7", CM_TIMERREGS},        {"F8", CM_PCPORT},       {"F9", CM_COMMSTAT},
      {"F10", CM_PCCOMMSTAT},      {"Alt+Backspace", CM_EDITLADDER},
      {"Shift+F2", CM_HORIZONTALBAR}, {"Shift+F3", CM_VERTICALBAR},
      {"Ctrl+P", CM_GOTOPAGE},
  };
  return keys;
}

}  // namespace Korvane32
