/*
 * Builds the ladder window's command table, its menu layout and the two element pop-ups as
 * function-local statics, each filled on its first call and handed out by reference afterwards.
 * The window's own commands are written out by hand, while the instruction commands are gathered
 * from AllElements(), for the table and again for the pop-ups. A menu entry normally carries just
 * a command id and leaves the text to the table; an entry with its own text overrides it in that
 * one place. An element row reaches a pop-up only if a shape here lists its place.
 */
#include "ladder/LadderViewCommands.h"

#include <algorithm>
#include <functional>

#include "ladder/ElementCodes.h"
#include "shell/CommandIds.h"

namespace Korvane32 {
namespace {

constexpr auto kLevel0 = CommandAccess::Level0;
constexpr auto kBelow2 = CommandAccess::BelowLevel2;
constexpr auto kBelow4 = CommandAccess::BelowLevel4;
constexpr auto kAlways = CommandAccess::Always;
// Leaves the access level empty instead of naming one, so these rows stay distinct from kAlways,
// which is a level that has been set.
constexpr std::optional<CommandAccess> kFrame = std::nullopt;

// A command; `text` replaces the command's own text in this one place.
MenuEntry Cmd(int id, const char* text = nullptr) { return MenuEntry{MenuEntry::Kind::Command, id, text, {}}; }
MenuEntry Sep() { return MenuEntry{MenuEntry::Kind::Separator, 0, nullptr, {}}; }
MenuEntry Popup(const char* text, std::vector<MenuEntry> items) {
  return MenuEntry{MenuEntry::Kind::Popup, 0, text, std::move(items)};
}

// On the menu, though no element stands behind it and nothing handles it.
constexpr MenuItem kIntrac{CM_INTRAC, "--[TX-INTR]-- &Intrac", MenuPlace::TxOtherDrivers, 12};

constexpr const char* kOtherDrivers = "&Other Comms Drivers ...";

// A pop-up of an element menu: its title, the place whose commands it
// lists, and the pop-ups that follow them.
struct PopupShape {
  const char* text;
  MenuPlace place;
  // A vector may hold the still incomplete type since C++17; this is what lets one shape carry
  // further shapes to any depth.
  std::vector<PopupShape> popups;
};

PopupShape Shape(const char* text, MenuPlace place, std::vector<PopupShape> popups = {}) {
  return {text, place, std::move(popups)};
}

// The arguments are not interchangeable: `side` belongs to the element and may be Both, which puts
// it on either menu, while `menu` is the one being built.
bool OnMenuOf(ElementSide side, ElementSide menu) { return side == menu || side == ElementSide::Both; }

// The commands the rows of the menu's side offer at `place`, by rank, then
// the pop-ups. An item offered once more elsewhere keeps its own text there.
std::vector<MenuEntry> Fill(ElementSide menu, MenuPlace place, const std::vector<PopupShape>& popups) {
  std::vector<std::pair<int, MenuEntry>> ranked;
  const auto offer = [&](const MenuItem& item, const char* text) {
    // Command 0 marks an unused item. The test for None matters because the coil menu passes None
    // as its top place: without it, every row that has no place would be listed there.
    if (item.command != 0 && item.place == place && place != MenuPlace::None)
      ranked.emplace_back(item.rank, Cmd(item.command, text));
  };
  for (const ElementInfo& element : AllElements()) {
    // Rows of the older form are left out here and in LadderViewCommands() alike, so the pop-ups
    // offer no command on their account that the table lacks.
    if (element.menu.olderForm || !OnMenuOf(element.side, menu)) continue;
    // A null text makes the entry use the command's text from the table; only `also` brings a text
    // of its own.
    offer(element.menu.item, nullptr);
    offer(element.menu.transmit, nullptr);
    offer(element.menu.also, element.menu.also.text);
  }
  // No element row carries this item, so it is offered by hand. It passes the same place test as
  // the others and so shows up under TxOtherDrivers alone, sorted in by its rank.
  if (menu == ElementSide::Out) offer(kIntrac, nullptr);
  // Only ranks are compared. The stable sort keeps items of equal rank in the order the element
  // rows offered them, so menus do not shuffle when ranks tie.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MenuEntry> items;
  for (auto& [rank, entry] : ranked) items.push_back(std::move(entry));
  // Each shape is filled by the same function, so nested pop-ups get their commands first and
  // their own pop-ups after them. A shape whose place has no items still yields a pop-up, an empty
  // one.
  for (const PopupShape& shape : popups) items.push_back(Popup(shape.text, Fill(menu, shape.place, shape.popups)));
  return items;
}

}  // namespace

// The fixed rows come first and the element rows are added behind them, so a fixed row keeps its
// text and access level if an element uses the same id. The table does not change once built,
// which keeps references and pointers into it good.
const std::vector<CommandInfo>& LadderViewCommands() {
  static const std::vector<CommandInfo> commands = [] {
    std::vector<CommandInfo> list = {
        {CM_FILESAVE, "&Save\tCtrl+S", nullptr, kBelow4},
        {CM_FILESAVEAS, "Save &As\tCtrl+Alt+S", nullptr, kBelow4},  // as Save: Save As under the same name is a save
        {CM_LADDERPRINTTEXT, "Print to Text File\tCtrl+P", nullptr, kBelow2},
        {CM_LADDERREPORT, "&Report File", nullptr, kBelow2},
        {CM_LINEDRAWCHARS, "Select &LineDraw/Text Chars", nullptr, kBelow2},
        {CM_LADDERTARGETFIRMWARE, "Target &Firmware Version", nullptr, kBelow2},
        {CM_LADDERCOMPILE, "&Compile", nullptr, kBelow2},
        {CM_LADDERDOWNLOAD, "Down&load to RTU", nullptr, kLevel0},
        {CM_LADDERDOWNLOADCHANGES, "D&ownload changes to RTU", nullptr, kLevel0},
        {CM_VIEWLABELS, "View Points as Labels\tCtrl+L", nullptr, kAlways},
        {CM_VIEWADDRESSES, "View Points as Addresses\tCtrl+L", nullptr, kAlways},
        {CM_IECNAMES, "IEC-Compliant register names\tCtrl+I", nullptr, kAlways},
        {CM_TARNELLNAMES, "Tarnell register names\tCtrl+I", nullptr, kAlways},
        {CM_DEBUGON, "&Debug\tCtrl+D", nullptr, kBelow4},
        {CM_DEBUGOFF, "Debug Off\tCtrl+D", nullptr, kBelow4},
        {CM_SEARCH, "&Find (Search)\tCtrl+F", nullptr, kBelow4},
        {CM_REPEATSEARCH, "&Repeat Find\tCtrl+R", nullptr, kBelow4},
        {CM_SEARCHREPLACE, "&Translate (Find&&Replace)\tCtrl+T", nullptr, kBelow2},
        {CM_GOTOPAGE, "&Goto Page\tCtrl+P", nullptr, kBelow4},
        {CM_INSERTPAGEBEFORE, "&Insert Page Before\tCtrl+INS", nullptr, kBelow2},
        {CM_INSERTPAGEAFTER, "Insert Page &After\tShift+INS", nullptr, kBelow2},
        {CM_DELETEPAGE, "D&elete Page\tCtrl+DEL", nullptr, kBelow2},
        {CM_HORIZONTALBAR, "&Horizontal Bar\tShift+F2", nullptr, kBelow2},
        {CM_VERTICALBAR, "&Vertical Bar\tShift+F3", nullptr, kBelow2},
        // The frame's own commands on the window's menu.
        {CM_FILEPRINTPREVIEW, "Print Pre&view...", nullptr, kFrame},
        {CM_EXIT, "E&xit\tAlt+F4", nullptr, kFrame},
        {CM_CASCADECHILDREN, "&Cascade", nullptr, kFrame},
        {CM_TILECHILDREN, "&Tile", nullptr, kFrame},
        {CM_ARRANGEICONS, "Arrange &Icons", nullptr, kFrame},
        {CM_CLOSECHILDREN, "C&lose All", nullptr, kFrame},
    };
    // The instruction commands of the element menus, with the texts their
    // rows give; the first text of a command names it.
    const auto add = [&list](const MenuItem& item) {
      // An id already listed is skipped, so a command offered in two places gets one row, with the
      // text met first. The second text is not lost: Fill() puts it on the menu entry itself.
      if (item.command == 0 || item.text == nullptr || FindCommandIn(list, item.command)) return;
      list.push_back({item.command, item.text, nullptr, kAlways});
    };
    for (const ElementInfo& element : AllElements()) {
      if (element.menu.olderForm) continue;
      add(element.menu.item);
      add(element.menu.transmit);
      add(element.menu.also);
    }
    add(kIntrac);
    return list;
  }();
  return commands;
}

const CommandInfo* FindLadderViewCommand(int id) { return FindCommandIn(LadderViewCommands(), id); }

// Entries here are ids only, and each has a row in LadderViewCommands() that supplies its text and
// access level. An id added here needs a row there too.
const std::vector<MenuPopup>& LadderViewMenuLayout() {
  static const std::vector<MenuPopup> layout = {
      {"&File",
       MenuGroup::File,
       {Cmd(CM_FILESAVE), Cmd(CM_FILESAVEAS), Sep(), Cmd(CM_FILEPRINTPREVIEW), Cmd(CM_LADDERPRINTTEXT),
        Cmd(CM_LADDERREPORT), Sep(), Cmd(CM_EXIT)}},
      {"&Ladder",
       MenuGroup::Object,
       {Cmd(CM_GOTOPAGE), Cmd(CM_INSERTPAGEBEFORE), Cmd(CM_INSERTPAGEAFTER), Cmd(CM_DELETEPAGE), Sep(),
        Cmd(CM_HORIZONTALBAR), Cmd(CM_VERTICALBAR), Sep(), Cmd(CM_SEARCH), Cmd(CM_REPEATSEARCH),
        Cmd(CM_SEARCHREPLACE), Sep(), Cmd(CM_VIEWLABELS), Cmd(CM_VIEWADDRESSES), Cmd(CM_IECNAMES),
        Cmd(CM_TARNELLNAMES), Cmd(CM_LINEDRAWCHARS), Sep(), Cmd(CM_DEBUGON), Cmd(CM_DEBUGOFF), Sep(),
        Cmd(CM_LADDERCOMPILE), Cmd(CM_LADDERTARGETFIRMWARE), Cmd(CM_LADDERDOWNLOAD),
        Cmd(CM_LADDERDOWNLOADCHANGES)}},
      {"&Window",
       MenuGroup::Window,
       {Cmd(CM_CASCADECHILDREN), Cmd(CM_TILECHILDREN), Cmd(CM_ARRANGEICONS), Cmd(CM_CLOSECHILDREN)}},
  };
  return layout;
}

// RungTop commands stand directly on the menu, above the six pop-ups, because Fill() lists the
// commands of its own place first.
const MenuPopup& InputElementMenu() {
  static const MenuPopup menu = {"Select Rung Function", MenuGroup::Object,
                                 Fill(ElementSide::In, MenuPlace::RungTop,
                                      {Shape("Co&ntact", MenuPlace::Contact), Shape("Co&mpare", MenuPlace::Compare),
                                       Shape("&Logical Mask", MenuPlace::LogicalMask),
                                       Shape("&Edge Trigger", MenuPlace::EdgeTrigger), Shape("&Timer", MenuPlace::Timer),
                                       Shape("&Function Blocks", MenuPlace::FunctionBlocks)})};
  return menu;
}

// The top place is None, so this menu has no direct commands and opens with its pop-ups. The two
// comms pop-ups and the event logging and advanced ones each hold one more level.
const MenuPopup& OutputElementMenu() {
  static const MenuPopup menu = {
      "Select Coil Function", MenuGroup::Object,
      Fill(ElementSide::Out, MenuPlace::None,
           {Shape("&Coil", MenuPlace::Coil), Shape("C&opy", MenuPlace::Copy), Shape("&Maths", MenuPlace::Maths),
            Shape("&Logic", MenuPlace::Logic),
            Shape("&Event Logging", MenuPlace::EventLogging, {Shape("Advanced", MenuPlace::EventLoggingAdvanced)}),
            Shape("&TX Comms", MenuPlace::TxComms, {Shape(kOtherDrivers, MenuPlace::TxOtherDrivers)}),
            Shape("&RX Comms", MenuPlace::RxComms, {Shape(kOtherDrivers, MenuPlace::RxOtherDrivers)}),
            Shape("&Function Blocks", MenuPlace::FunctionBlocks), Shape("&Program", MenuPlace::Program),
            Shape("&Advanced", MenuPlace::Advanced,
                  {Shape("&Image Capture Functions", MenuPlace::ImageCapture)})})};
  return menu;
}

std::vector<int> ElementMenuCommands() {
  std::vector<int> ids;
  // The walk calls itself for nested pop-ups, which needs a named std::function, since a lambda
  // held in `auto` cannot refer to itself.
  std::function<void(const std::vector<MenuEntry>&)> walk = [&](const std::vector<MenuEntry>& items) {
    for (const MenuEntry& entry : items) {
      if (entry.kind == MenuEntry::Kind::Popup) walk(entry.items);
      // Ids are kept in the order first met, input menu before output menu. The search drops
      // repeats, such as an instruction that stands on both menus or in two pop-ups of one.
      if (entry.kind == MenuEntry::Kind::Command && std::find(ids.begin(), ids.end(), entry.id) == ids.end())
        ids.push_back(entry.id);
    }
  };
  walk(InputElementMenu().items);
  walk(OutputElementMenu().items);
  return ids;
}

}  // namespace Korvane32
