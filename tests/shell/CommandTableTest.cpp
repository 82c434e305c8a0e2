/*
 * Checks the command table and the response table without a main window. The first tests work out
 * which ids a level grants, by passing each command's access rule to IsGranted, and compare the
 * sets between levels. The menu test then walks the nested menu layout and looks up each id in the
 * command table, so that menu, accelerators and table agree. The last two tests drive a
 * ResponseTable by hand through enabling, dispatch, removal and replacement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/ResponseTable.h"

using namespace Korvane32;

namespace {

// Commands without an access rule are left out, so the sets hold only what the application itself
// guards.
std::set<int> GrantedAt(int level) {
  std::set<int> ids;
  for (const auto& c : MainCommands())
    if (c.access && IsGranted(*c.access, level)) ids.insert(c.id);
  return ids;
}

// Goes down into nested pop-ups, keeps repeated ids and passes over entries of any other kind.
void CollectMenuIds(const std::vector<MenuEntry>& items, std::vector<int>& ids) {
  for (const auto& item : items) {
    if (item.kind == MenuEntry::Kind::Command) ids.push_back(item.id);
    if (item.kind == MenuEntry::Kind::Popup) CollectMenuIds(item.items, ids);
  }
}

}  // namespace

TEST(CommandAccess, LevelsGrantAsTheEnablersSay) {
  // The array index is the level, so each row reads from level 0 to level 4.
  struct Case {
    CommandAccess access;
    bool granted[5];
  } cases[] = {
      {CommandAccess::Level0, {true, false, false, false, false}},
      {CommandAccess::BelowLevel2, {true, true, false, false, false}},
      {CommandAccess::BelowLevel4, {true, true, true, true, false}},
      {CommandAccess::Always, {true, true, true, true, true}},
  };
  for (const auto& c : cases)
    for (int level = 0; level <= 4; ++level) EXPECT_EQ(IsGranted(c.access, level), c.granted[level]) << level;
}

TEST(CommandTable, LevelFourLeavesOnlyTheUnguardedCommands) {
  const std::set<int> unguarded = {
      CM_AUTODETECT, CM_RTUSTATUS,    CM_LOCALREGS,    CM_TERMINAL,     CM_COMMSANALYSER,
      CM_DIALSITE,   CM_HANGUPSITE,   CM_PCPORT,       CM_UNLOCKRTU,    CM_HELPCONTENTS,
      CM_SHOWLOGFILES, CM_SHOWANALYSERFILES, CM_HELPABOUT, CM_HELPUSING, CM_HELPCONTEXT, CM_NOTHING};
  EXPECT_EQ(GrantedAt(4), unguarded);
}

TEST(CommandTable, OnlyLevelZeroMayColdStartOrDownloadFirmware) {
  const std::set<int> levelZeroOnly = {CM_COLDSTART, CM_DOWNLOADFIRMWARE, CM_DOWNLOADHBFIRMWARE,
                                       CM_DOWNLOADFIRMWAREMODULE, CM_DOWNLOADVIDEOMODULE};
  std::set<int> onlyAtZero;
  // Level 0 minus level 1 leaves what level 0 alone may do.
  const auto atOne = GrantedAt(1);
  for (int id : GrantedAt(0))
    if (!atOne.count(id)) onlyAtZero.insert(id);
  EXPECT_EQ(onlyAtZero, levelZeroOnly);
}

TEST(CommandTable, LevelTwoReadsButChangesNothing) {
  const auto atTwo = GrantedAt(2);
  for (int id : {CM_FILEOPEN, CM_PROJECTOPEN, CM_CFGUPLOAD, CM_HWOVERVIEW, CM_EVENTLOG, CM_READLOCALREGS})
    EXPECT_TRUE(atTwo.count(id)) << id;
  for (int id : {CM_FILENEW, CM_FILEDELETE, CM_WARMSTART, CM_RTCLOCK, CM_WRITELOCALREGS, CM_COLDSTART})
    EXPECT_FALSE(atTwo.count(id)) << id;
  // No access rule separates levels 2 and 3.
  EXPECT_EQ(GrantedAt(2), GrantedAt(3));
}

TEST(CommandTable, MenuAndAcceleratorsOnlyCarryKnownCommandsOnce) {
  std::vector<int> ids;
  for (const auto& popup : MainMenuLayout()) CollectMenuIds(popup.items, ids);
  std::set<int> unique(ids.begin(), ids.end());
  // A set drops repeats, so equal sizes mean that no command is in the menu twice.
  EXPECT_EQ(unique.size(), ids.size());
  for (int id : ids) {
    const CommandInfo* info = FindCommand(id);
    // Stops the test before info is used in the next check.
    ASSERT_NE(info, nullptr) << id;
    EXPECT_NE(info->menuText, nullptr) << id;
  }
  for (const auto& key : MainAccelerators()) EXPECT_NE(FindCommand(key.id), nullptr) << key.key;
  // Every command with a menu text of the frame's own menu is in the menu.
  for (const auto& c : MainCommands()) {
    if (c.menuText && c.access) {
      EXPECT_TRUE(unique.count(c.id)) << c.id;
    }
  }
}

TEST(ResponseTable, DispatchRunsOnlyEnabledHandlersAndReportsWhatItHolds) {
  ResponseTable table;
  int runs = 0;
  bool enabled = false;
  // The enabler reads the variable by reference, so the test switches the command on and off
  // without touching the entry.
  table.Add(1, [&] { ++runs; }, [&] { return enabled; });
  table.Add(2, [&] { runs += 10; });

  EXPECT_EQ(table.IsEnabled(1), false);
  EXPECT_TRUE(table.Dispatch(1));  // held, but disabled: nothing runs
  EXPECT_EQ(runs, 0);
  enabled = true;
  EXPECT_TRUE(table.Dispatch(1));
  EXPECT_EQ(table.IsEnabled(2), true);
  EXPECT_TRUE(table.Dispatch(2));
  // One run of the first handler and one of the second: 1 + 10.
  EXPECT_EQ(runs, 11);

  // Three answers are possible: true, false, and no value when the table has no entry for the id.
  EXPECT_EQ(table.IsEnabled(3), std::nullopt);
  EXPECT_FALSE(table.Dispatch(3));
  table.Remove(1);
  EXPECT_FALSE(table.Handles(1));
}

TEST(ResponseTable, AHandlerMayReplaceItsOwnEntry) {
  ResponseTable table;
  int runs = 0;
  table.Add(7, [&] {
    ++runs;
    // The handler replaces its own entry while it runs, so Dispatch must not depend on that entry
    // after the call.
    table.Add(7, [&] { runs += 100; });
  });
  table.Dispatch(7);
  table.Dispatch(7);
  // The first dispatch adds 1 and installs the new handler, the second adds 100.
  EXPECT_EQ(runs, 101);
}
