// The site window's I/O Modules List command driven through its dialogs as a
// user would, offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>

#include "ModalScript.h"
#include "SiteWindowFixture.h"
#include "config/IOModulesListModel.h"
#include "config/VariablesListModel.h"
#include "site/TextField.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "siteview/SiteViewCommands.h"

using namespace Korvane32;
using testsupport::ModalScript;
using L = IOModulesListModel;

namespace {

using ModuleDialogs = SiteWindowFixture;

// Each test opens a site window on a file in the temp folder, queues one step per expected dialog
// in a ModalScript and only then dispatches the command. The dispatch returns when the dialogs
// have closed, so the steps have to be queued beforehand, and Done and Seen are checked
// afterwards. The outcome is read from the view's site document. The first test also saves that
// document and loads it into a second one.
TEST_F(ModuleDialogs, AQA40AddedAndConfiguredIsSavedWithTheSite) {
  const std::filesystem::path path = root.path() / "MODULES.sdb";
  korvaneSiteView& view = OpenSiteWindow(path);
  ModalScript script;
  script.Then([](QDialog& list) { ModalScript::Press(list, L::kAdd); })
      .Then([](QDialog& add) {
        ModalScript::Type(add, IOModuleAddModel::kSlot, "4");
        ModalScript::Choose(add, IOModuleAddModel::kType, "QA-40");
        ModalScript::Ok(add);
      })
      .Then([](QDialog& list) { ModalScript::Press(list, L::kConfigure); })
      .Then([](QDialog& qa40) {
        ModalScript::Choose(qa40, QA40ModuleConfigModel::kRange, "0-20 mA");
        ModalScript::Ok(qa40);
      })
      .Then([](QDialog& list) {
        const auto* lines = ModalScript::Find<QListWidget>(list, L::kList);
        // The configured range has to reach the list before the list is accepted, so OK is held
        // back until there is one line and it ends in the new range.
        ModalScript::When(list, [lines] { return lines->count() == 1 && lines->item(0)->text().endsWith("0-20mA"); },
                          [&list] { ModalScript::Ok(list); });
      });
  view.Responses().Dispatch(CM_IOMODULESLIST);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"I/O Modules List", "Add I/O Module", "I/O Modules List",
                                                     "Configure QA-40 Module", "I/O Modules List"}));
  korvaneSiteDocument& site = *view.siteDocument;
  ASSERT_EQ(site.ioModuleCount, 1);
  // The dialog takes slots counted from 1 and the record keeps them from 0: the "4" typed above is
  // stored as 3.
  EXPECT_EQ(site.ioModules[0].slot, 3);
  EXPECT_EQ(site.ioModules[0].moduleType, 19);
  // One choice of range covers the whole module, so all eight channel parameters are expected to
  // hold the same value.
  for (int channel = 0; channel < 8; ++channel) EXPECT_EQ(site.ioModules[0].params[channel], 0x81);
  EXPECT_TRUE(site.IsModified());

  view.Responses().Dispatch(CM_FILESAVE);
  // A second document loaded from the path sees only what the save wrote, not what the window
  // still holds in memory.
  korvaneSiteDocument reread;
  reread.SetDocPath(path);
  reread.LoadSiteConfig();
  ASSERT_EQ(reread.ioModuleCount, 1);
  EXPECT_EQ(reread.ioModules[0].moduleType, 19);
  EXPECT_EQ(reread.ioModules[0].params[7], 0x81);
}

TEST_F(ModuleDialogs, CancelLeavesTheSiteAsItWas) {
  korvaneSiteView& view = OpenSiteWindow(root.path() / "CANCEL.sdb");
  // The formatted text of the whole site serves as a snapshot: comparing it afterwards catches a
  // change in any field it writes, even one that left the modified flag alone.
  const std::string before = view.siteDocument->FormatSite_INIFormat();
  ModalScript script;
  script.Then([](QDialog& list) { ModalScript::Press(list, L::kAdd); })
      .Then([](QDialog& add) {
        ModalScript::Type(add, IOModuleAddModel::kSlot, "2");
        ModalScript::Ok(add);
      })
      .Then([](QDialog& list) { ModalScript::Cancel(list); });
  view.Responses().Dispatch(CM_IOMODULESLIST);
  ASSERT_TRUE(script.Done());
  EXPECT_FALSE(view.siteDocument->IsModified());
  EXPECT_EQ(view.siteDocument->FormatSite_INIFormat(), before);
}

TEST_F(ModuleDialogs, VariablesAddedThroughTheListChangeTheSiteAtOnce) {
  korvaneSiteView& view = OpenSiteWindow(root.path() / "VARS.sdb");
  ModalScript script;
  script.Then([](QDialog& list) { ModalScript::Press(list, VariablesListModel::kAdd); })
      .Then([](QDialog& add) {
        ModalScript::Type(add, VariableAddModel::kLabel, "LEVEL");
        ModalScript::Choose(add, VariableAddModel::kType, "Integer");
        ModalScript::Type(add, VariableAddModel::kParameter, "#r12");
        ModalScript::Type(add, VariableAddModel::kDescription, "Tank level");
        ModalScript::Ok(add);
      })
      .Then([](QDialog& list) {
        const auto* lines = ModalScript::Find<QListWidget>(list, VariablesListModel::kList);
        // The button is pressed only once the new variable has its line in the list.
        ModalScript::When(list, [lines] { return lines->count() == 1; },
                          [&list] { ModalScript::Press(list, 1); });
      });
  view.Responses().Dispatch(CM_VARIABLESLIST);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Variables List", "Add Variable", "Variables List"}));
  korvaneSiteDocument& site = *view.siteDocument;
  ASSERT_EQ(site.variableCount, 1);
  // The parameter was typed as "#r12"; the site is expected to hold it in upper case.
  EXPECT_EQ(FieldText(site.variables[0].address), "#R12");
  EXPECT_TRUE(site.IsModified());
}

}  // namespace
