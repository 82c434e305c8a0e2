// The element table as a whole: one row per code, and every row complete
// enough for the editor, the cell text and the code generators to use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ladder/ElementCodes.h"
#include "ladder/LadderViewCommands.h"

namespace {

using Korvane32::CommandInfo;
using Korvane32::MenuEntry;

constexpr CodeTarget kTargets[] = {CodeTarget::X86, CodeTarget::X86_32, CodeTarget::H8s};

// These rows must have no symbol text of their own, and the symbol test exempts them from its
// other checks.
bool DrawnFromTheCell(const ElementInfo& row) {
  return row.code == LadderFuncCode::EmptyIn || row.code == LadderFuncCode::EmptyOut || row.code == LadderFuncCode::Comment;
}

// The slot number of a cell line is checked only for these kinds; for other kinds it is ignored.
bool NamesASlot(CellLineKind kind) {
  return kind == CellLineKind::Param || kind == CellLineKind::Number3 || kind == CellLineKind::Value;
}

TEST(ElementTable, OneRowPerCodeFoundByItsCode) {
  std::set<int> codes;
  int previous = -1;
  for (const ElementInfo& row : AllElements()) {
    const int code = CodeByte(row.code);
    // Strictly greater rules out duplicates as well as disorder; starting from -1 lets code 0 be
    // the first row.
    EXPECT_GT(code, previous) << "rows in code order, each code once";
    previous = code;
    codes.insert(code);
    // Comparing addresses shows that the lookup returns the table's own row and not merely an
    // equal one.
    EXPECT_EQ(FindElement(row.code), &row) << code;
  }
  // The reverse direction: a code without a row must give null, which callers can use as the test
  // for an unknown code.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(FindElement(static_cast<std::uint8_t>(code)) != nullptr, codes.count(code) == 1) << code;
}

TEST(ElementTable, EveryCodeHasASymbol) {
  for (const ElementInfo& row : AllElements()) {
    const int code = CodeByte(row.code);
    if (DrawnFromTheCell(row)) {
      EXPECT_EQ(row.symbol.text, nullptr) << code;
      continue;
    }
    const bool maths = row.symbol.mathsSign != 0;
    // Both sides are bool, so unequal means exactly one of the two is present; a row with neither
    // fails as well.
    EXPECT_NE(maths, row.symbol.text != nullptr) << code << ": a fixed symbol or a maths box, not both";
    if (maths) continue;
    const std::size_t width = std::strlen(row.symbol.text);
    // A fixed symbol is 12 or 13 characters wide, while the optional line-drawing form has only
    // the upper limit.
    EXPECT_GE(width, 12u) << code;
    EXPECT_LE(width, 13u) << code;
    if (row.symbol.lineDraw) {
      EXPECT_LE(std::strlen(row.symbol.lineDraw), 13u) << code;
    }
  }
}

TEST(ElementTable, CellLinesShowOnlyTheElementsOwnSlots) {
  for (const ElementInfo& row : AllElements()) {
    const int slots = llfunc_param_count(CodeByte(row.code));
    for (const CellLine* line : {&row.upper, &row.lower})
      if (NamesASlot(line->kind)) {
        // Slots count from 0, so an element with two parameters may show slots 0 and 1 but not 2.
        EXPECT_LT(line->slot, slots) << CodeByte(row.code);
      }
  }
}

TEST(ElementTable, EveryCodeIsCompiledOrRefusedOnEachTarget) {
  for (const ElementInfo& row : AllElements()) {
    const int code = CodeByte(row.code);
    for (CodeTarget target : kTargets) {
      const CompileRule rule = CompileRuleOf(CodeByte(row.code), target);
      // Only an element the output column offers has a generator there.
      if (row.side == ElementSide::In) {
        EXPECT_NE(rule, CompileRule::Generate) << code;
      }
      // 32-bit code refuses what the 16-bit code cannot do, never the reverse.
      if (target == CodeTarget::X86_32 && CompileRuleOf(CodeByte(row.code), CodeTarget::X86) != CompileRule::Generate) {
        EXPECT_NE(rule, CompileRule::Generate) << code;
      }
    }
  }
  // Codes without a row: nothing in 16-bit x86 code, refused elsewhere.
  EXPECT_EQ(CompileRuleOf(230, CodeTarget::X86), CompileRule::Nothing);
  EXPECT_EQ(CompileRuleOf(230, CodeTarget::X86_32), CompileRule::NotOn32Bit);
  EXPECT_EQ(CompileRuleOf(230, CodeTarget::H8s), CompileRule::NotSupported);
}

TEST(ElementTable, ATransmitFormBelongsToAnEditedOutput) {
  for (const ElementInfo& row : AllElements()) {
    // A command of 0 means the row has no such menu item; the same convention holds for the other
    // items.
    if (row.menu.transmit.command == 0) continue;
    EXPECT_NE(row.menu.item.command, 0) << CodeByte(row.code);
    EXPECT_EQ(row.side, ElementSide::Out) << CodeByte(row.code);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // mnemonic begins with "(RX_".
    EXPECT_EQ(std::string(row.mnemonic).rfind("(RX_", 0), 0u) << CodeByte(row.code) << ": its symbol turns RX_ to TX_";
  }
}

// Collects the menu items a row offers under its own claim. An older form returns none, because
// its command belongs to the newer row and would otherwise count as a second claim. The pointers
// refer into the row itself, so they are valid only while that row is.
std::vector<const MenuItem*> OfferedItems(const ElementInfo& row) {
  std::vector<const MenuItem*> items;
  if (row.menu.olderForm) return items;
  for (const MenuItem* item : {&row.menu.item, &row.menu.transmit, &row.menu.also})
    if (item->command != 0) items.push_back(item);
  return items;
}

TEST(ElementTable, NoTwoRowsClaimOneCommand) {
  std::map<int, const ElementInfo*> owner;
  for (const ElementInfo& row : AllElements())
    for (const MenuItem* item : OfferedItems(row)) {
      // emplace keeps an existing entry, so at->second is the first claimant. A repeat passes only
      // when the same row claims the command again, as a row with a second menu text does.
      const auto [at, added] = owner.emplace(item->command, &row);
      EXPECT_TRUE(added || at->second == &row)
          << item->command << " claimed by " << CodeByte(at->second->code) << " and " << CodeByte(row.code);
      EXPECT_TRUE(Korvane32::IsInstructionCommand(item->command)) << item->command;
      EXPECT_EQ(FindElementOfCommand(item->command), at->second) << item->command;
    }
  // Only the one row offers a command a second time, and under another text.
  for (const ElementInfo& row : AllElements())
    if (row.menu.also.command != 0) {
      EXPECT_EQ(row.menu.also.command, row.menu.item.command) << CodeByte(row.code);
      EXPECT_STRNE(row.menu.also.text, row.menu.item.text) << CodeByte(row.code);
    }
  EXPECT_EQ(FindElementOfCommand(0), nullptr);
  EXPECT_EQ(FindElementOfCommand(Korvane32::CM_INTRAC), nullptr) << "on the menu without an element";
}

TEST(ElementTable, AnOlderFormBorrowsTheCommandOfTheRowThatReplacedIt) {
  // Counting the older rows keeps the test from passing when the loop finds none to check.
  int older = 0;
  for (const ElementInfo& row : AllElements()) {
    if (!row.menu.olderForm) continue;
    ++older;
    // Looking up the older row's command must lead to another row, the one that owns it; the
    // ASSERT that follows guards the dereferences below.
    const ElementInfo* newer = FindElementOfCommand(row.menu.item.command);
    ASSERT_NE(newer, nullptr) << CodeByte(row.code);
    EXPECT_NE(newer, &row);
    EXPECT_FALSE(newer->menu.olderForm);
    EXPECT_EQ(newer->dialog, row.dialog) << CodeByte(row.code) << ": one dialog edits both forms";
    // Having no place keeps the older row off the menus, yet MenuTextOf still gives it the newer
    // row's text.
    EXPECT_EQ(row.menu.item.place, MenuPlace::None) << CodeByte(row.code);
    EXPECT_STREQ(MenuTextOf(row), newer->menu.item.text) << CodeByte(row.code);
  }
  EXPECT_GT(older, 0) << "the event log, log pointer and image statistics codes have older forms";
}

// Every command on the two element menus, with the text it shows there.
void Walk(const std::vector<MenuEntry>& items, std::vector<std::pair<int, std::string>>& into) {
  for (const MenuEntry& entry : items) {
    if (entry.kind == MenuEntry::Kind::Popup) Walk(entry.items, into);
    if (entry.kind != MenuEntry::Kind::Command) continue;
    const CommandInfo* info = Korvane32::FindLadderViewCommand(entry.id);
    // The entry's own text wins, then the text from the command table; with neither, an empty
    // string is stored so that the entry is still counted.
    into.emplace_back(entry.id, entry.text ? entry.text : info && info->menuText ? info->menuText : "");
  }
}

TEST(ElementTable, EveryPlacedCommandIsOnTheMenuOfItsSideOnceWithItsRowsText) {
  std::vector<std::pair<int, std::string>> in, out;
  Walk(Korvane32::InputElementMenu().items, in);
  Walk(Korvane32::OutputElementMenu().items, out);
  // Command and text must both match, so a row offering one command under two texts expects one
  // hit for each.
  const auto count = [](const std::vector<std::pair<int, std::string>>& menu, int command, const char* text) {
    return std::count(menu.begin(), menu.end(), std::pair<int, std::string>{command, text});
  };
  // Totals the expected entries over both menus; comparing it with the menus' sizes at the end
  // exposes extra entries that no row accounts for.
  std::size_t placed = 0;
  for (const ElementInfo& row : AllElements())
    for (const MenuItem* item : OfferedItems(row)) {
      const int code = CodeByte(row.code);
      if (item->place == MenuPlace::None) continue;
      ASSERT_NE(item->text, nullptr) << code;
      // A row whose side is neither In nor Out belongs to both menus, so each of its items adds 2
      // to the total.
      const bool input = row.side != ElementSide::Out, output = row.side != ElementSide::In;
      EXPECT_EQ(count(in, item->command, item->text), input ? 1 : 0) << code << " " << item->text;
      EXPECT_EQ(count(out, item->command, item->text), output ? 1 : 0) << code << " " << item->text;
      placed += (input ? 1 : 0) + (output ? 1 : 0);
    }
  // Nothing else is on them but the one command with no element.
  EXPECT_EQ(in.size() + out.size(), placed + 1);
  EXPECT_EQ(count(out, Korvane32::CM_INTRAC, "--[TX-INTR]-- &Intrac"), 1);
}

}  // namespace
