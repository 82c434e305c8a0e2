// The site window's Port List and Pager Configuration commands driven
// through their dialogs as a user would, offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>

#include "ModalScript.h"
#include "SiteWindowFixture.h"
#include "TempFolder.h"
#include "config/PagerCfgModel.h"
#include "config/PortConfigModel.h"
#include "config/PortListModel.h"
#include "config/tables/PortTables.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "site/TextField.h"
#include "siteview/SiteViewCommands.h"

using namespace Korvane32;
using testsupport::ModalScript;
using Port = PortConfigModel::Id;

namespace {

// The tests queue the user's steps in a ModalScript, dispatch a command of the site window and
// then compare the site document, or the saved file, with what the steps should have produced.
// Port edits pass through nested dialogs, from the list to a port and on to its type's own
// settings, and they count only when the list itself is accepted. Several tests therefore run the
// same kind of edit towards OK or Cancel on the list. Ports are indexed from 0 in the code, so
// port 3 is index 2 in the records, buttons and lines.
class PortDialogs : public SiteWindowFixture {
 protected:
  // Port 3 of the two-port site: "HB-x P2" in slot 5, RS-485 at 19200.
  static void FillPort3(QDialog& port) {
    ModalScript::Choose(port, Port::kModule, "HB-x P2");
    ModalScript::Type(port, Port::kSlot, "5");
    ModalScript::Choose(port, Port::kType, "RS-485");
    // The entry is chosen by its text, and the leading blank is part of that text.
    ModalScript::Choose(port, Port::kBaud, " 19200");
    ModalScript::Type(port, Port::kPreTx, "10");
    ModalScript::Type(port, Port::kPostTx, "20");
    ModalScript::Choose(port, Port::kProtocol, "Mbus slave, V2");
    ModalScript::Choose(port, Port::kSecurity, "Level 4");
    ModalScript::Ok(port);
  }
};

TEST_F(PortDialogs, TwoPortSiteBuiltThroughTheDialogsSavesAsTheModelWritesIt) {
  const std::filesystem::path path = root.path() / "TWOPORT.sdb";
  korvaneSiteDocument expected;
  expected.SetDocPath(path);
  expected.LoadSiteConfig();  // a new site: the defaults with port 1
  // The record FillPort3 should lead to: slot 5, 19200 baud, the times 10 and 20 and security
  // level 4 appear in it just as they were entered. The slot is not shifted to count from 0.
  expected.ports[2] = PortRecord{123, 5, 1, 19200, 10, 20, 0, {2, 0, 1}, 4};

  korvaneSiteView& view = OpenSiteWindow(path);
  ModalScript script;
  script.Then([](QDialog& list) { ModalScript::Press(list, PortListModel::kFirstPortButton + 2); })
      .Then(FillPort3)
      .Then([](QDialog& list) {
        const auto* line = ModalScript::Find<QLineEdit>(list, PortListModel::kFirstLine + 2);
        // The line of a port without a module is a single blank, so any other text means that the
        // accepted port has reached the list.
        ModalScript::When(list, [line] { return line->text() != " "; }, [&list, line] {
          EXPECT_TRUE(line->text().startsWith("HB-x P2"));
          EXPECT_TRUE(line->text().endsWith("  Level 4"));
          ModalScript::Ok(list);
        });
      });
  view.Responses().Dispatch(CM_PORTLIST);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Site Port List", "Module Port Configuration", "Site Port List"}));
  EXPECT_TRUE(view.siteDocument->IsModified());

  view.Responses().Dispatch(CM_FILESAVE);
  EXPECT_FALSE(view.siteDocument->IsModified());
  // The file is compared byte for byte with the text of a document that never went through a
  // dialog, so a stray change to any other record fails here too.
  EXPECT_EQ(testsupport::ReadFileBytes(path), expected.FormatSite_INIFormat());
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(PortDialogs, CancelOnThePortListUndoesEverySubDialog) {
  const std::filesystem::path path = root.path() / "CANCEL.sdb";
  korvaneSiteView& view = OpenSiteWindow(path);
  const std::string before = view.siteDocument->FormatSite_INIFormat();
  ModalScript script;
  // The PSTN and port dialogs below are both accepted, so only Cancel on the list keeps their
  // edits out of the site.
  script.Then([](QDialog& list) { ModalScript::Press(list, PortListModel::kFirstPortButton + 1); })
      .Then([](QDialog& port) {
        ModalScript::Choose(port, Port::kType, "PSTN");
        ModalScript::Press(port, Port::kConfigure);
      })
      .Then([](QDialog& pstn) { ModalScript::Ok(pstn); })
      .Then([](QDialog& port) { ModalScript::Ok(port); })
      .Then([](QDialog& list) { ModalScript::Cancel(list); });
  view.Responses().Dispatch(CM_PORTLIST);
  ASSERT_TRUE(script.Done());
  // Index 2 is the third dialog seen, after the port list and the port's own dialog.
  EXPECT_EQ(script.Seen()[2], "PSTN Configuration");
  EXPECT_FALSE(view.siteDocument->IsModified());
  EXPECT_EQ(view.siteDocument->FormatSite_INIFormat(), before);
}

TEST_F(PortDialogs, NoModuleOnPort3DropsItsSideRecordsOnlyWhenTheListIsAccepted) {
  const std::filesystem::path path = root.path() / "SIDES.sdb";
  korvaneSiteView& view = OpenSiteWindow(path);
  korvaneSiteDocument& site = *view.siteDocument;
  // The port and its two side records are put straight into the open document, and each side
  // record names its port by the index 2.
  site.ports[2] = PortRecord{123, 5, kPortTypePstn, 9600, 0, 0, 0, {1}, 0};
  site.portModemConfigs[2].port = 2;
  site.ethernetConfigs[2].port = 2;
  // This only queues the steps; they run later, during the dispatch. The flag is captured by value
  // because the parameter is gone by then.
  auto dropModule = [](ModalScript& script, bool acceptList) {
    script.Then([](QDialog& list) { ModalScript::Press(list, PortListModel::kFirstPortButton + 2); })
        .Then([](QDialog& port) {
          ModalScript::Choose(port, Port::kModule, "NONE");
          ModalScript::Ok(port);
        })
        .Then([acceptList](QDialog& list) { acceptList ? ModalScript::Ok(list) : ModalScript::Cancel(list); });
  };
  ModalScript cancelled;
  dropModule(cancelled, false);
  view.Responses().Dispatch(CM_PORTLIST);
  ASSERT_TRUE(cancelled.Done());
  // The port dialog was accepted with no module, yet after Cancel on the list both side records
  // still belong to the port.
  EXPECT_EQ(site.portModemConfigs[2].port, 2);
  EXPECT_EQ(site.ethernetConfigs[2].port, 2);

  ModalScript accepted;
  dropModule(accepted, true);
  view.Responses().Dispatch(CM_PORTLIST);
  ASSERT_TRUE(accepted.Done());
  EXPECT_EQ(site.ports[2].portType, kPortUnused);
  EXPECT_EQ(site.portModemConfigs[2].port, kSideRecordUnused);
  EXPECT_EQ(site.ethernetConfigs[2].port, kSideRecordUnused);
}

TEST_F(PortDialogs, PagerThroughItsDialogWritesTheSiteAndRefusesUntilValid) {
  const std::filesystem::path path = root.path() / "PAGER.sdb";
  korvaneSiteView& view = OpenSiteWindow(path);
  // The answer to the refusal's message is queued in advance, as the message comes up in the
  // middle of the script's step.
  prompter.Answer(platform::IDOK);
  ModalScript script;
  script.Then([](QDialog& pager) {
    ModalScript::Choose(pager, PagerCfgModel::kPagerType, "GSM SMS");
    ModalScript::Type(pager, PagerCfgModel::kPhone, "0400 123 456");
    ModalScript::Type(pager, PagerCfgModel::kVia, "0");
    // Calling accept directly keeps the whole exchange in one step: the dialog is still open after
    // the refusal, so the same step corrects the field and accepts again.
    pager.accept();  // refused at once: Via 0; the dialog stays
    EXPECT_TRUE(pager.isVisible());
    ModalScript::Type(pager, PagerCfgModel::kVia, "2");
    ModalScript::Ok(pager);
  });
  view.Responses().Dispatch(CM_PAGERCONFIG);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Invalid Via."});
  const korvaneSiteDocument& site = *view.siteDocument;
  EXPECT_TRUE(site.IsModified());
  EXPECT_EQ(site.pagerConfig.pagerType, 7);
  // Accepting the pager also fills the first network link and the first phone directory entry,
  // both for RTU 250. The number is stored without the blanks it was typed with.
  EXPECT_EQ(site.networkLinks[0].targetRtu, 250);
  EXPECT_EQ(site.networkLinks[0].systemId, 0xAE);
  EXPECT_EQ(site.phoneDirectory[0].rtu, 250);
  EXPECT_STREQ(site.phoneDirectory[0].primary, "0400123456");
}

}  // namespace
