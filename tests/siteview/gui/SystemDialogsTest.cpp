// The site window's System Parameters and Address & Description commands
// driven through their dialogs as a user would, offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "ModalScript.h"
#include "SiteWindowFixture.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "config/SiteAddressModel.h"
#include "config/SysParametersModel.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "site/TextField.h"
#include "siteview/SiteViewCommands.h"

using namespace Korvane32;
using testsupport::ModalScript;
using Sys = SysParametersModel;
using Address = SiteAddressModel;

namespace {

// Drives two dialog commands on a site window opened over a path in the test's folder. Each test
// queues its answers in a ModalScript, dispatches the command, and then looks at the document, the
// link or the saved file. The script has to be queued first, because the dialog has come and gone
// by the time Dispatch returns. File checks need a CM_FILESAVE before them, since OK in a dialog
// changes only the open document.
class SystemDialogs : public SiteWindowFixture {
 protected:
  // The application's own link when one is set, otherwise the global theComms, whose RTU address
  // the fixture sets back to 0 at the end.
  korvaneV2Comms& Link() { return app.comms ? *app.comms : theComms; }

  static QString Shown(QDialog& dialog, int id) { return ModalScript::Find<QLineEdit>(dialog, id)->text(); }

};

TEST_F(SystemDialogs, SystemParametersChangedThroughTheDialogAreSavedAndShownAgain) {
  const std::filesystem::path path = root.path() / "SYSPAR.sdb";
  korvaneSiteView& view = OpenSiteWindow(path);
  // Saving before any dialog gives a byte-for-byte baseline for the Cancel check.
  view.Responses().Dispatch(CM_FILESAVE);
  const std::string saved = testsupport::ReadFileBytes(path);

  ModalScript cancelled;
  cancelled.Then([](QDialog& d) {
    ModalScript::Type(d, Sys::kSystemId, "7");
    ModalScript::Cancel(d);
  });
  view.Responses().Dispatch(CM_COMMSPARAMETERS);
  ASSERT_TRUE(cancelled.Done());
  EXPECT_FALSE(view.siteDocument->IsModified());
  // Saved again although nothing is modified, so a value leaking past Cancel would show up as
  // changed bytes.
  view.Responses().Dispatch(CM_FILESAVE);
  EXPECT_EQ(testsupport::ReadFileBytes(path), saved) << "Cancel leaves the site file as it was";

  ModalScript script;
  // The entries are deliberately untidy: lower case, a leading space, a one-letter block entry and
  // a 16# prefix, so the parsing is tested along with the storing.
  script.Then([](QDialog& d) {
    ModalScript::Choose(d, Sys::kRtuType, "RW-31");
    ModalScript::Type(d, Sys::kSystemId, "e");
    ModalScript::Type(d, Sys::kStatusRegister, " #r12");
    ModalScript::Type(d, Sys::kUpdateRegBlocks, "a");
    ModalScript::Type(d, Sys::kUpdateHwBlocks, "16#00FF");
    ModalScript::Type(d, Sys::kCommsTimeout, "2500");
    ModalScript::Ok(d);
  });
  view.Responses().Dispatch(CM_COMMSPARAMETERS);
  ASSERT_TRUE(script.Done());
  // A single title means the entries were accepted at the first OK, with no second showing.
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"RTU System Parameters"});
  EXPECT_TRUE(view.siteDocument->IsModified());
  view.Responses().Dispatch(CM_FILESAVE);

  // A separate document loaded from disk, so these checks cover the file and not the window's
  // memory.
  const korvaneSiteDocument reread = Reread(path);
  EXPECT_EQ(reread.rtuType, 1);
  EXPECT_EQ(reread.systemId, 0x0E);
  EXPECT_EQ(reread.statusRegister, 4107);
  EXPECT_EQ(reread.updateRegBlocks, 0xFFFF);
  // The typed 16#00FF is dropped because "a" in the register blocks field became 0xFFFF.
  EXPECT_EQ(reread.updateHwBlocks, 0) << "every register block updated: no hardware blocks";
  EXPECT_EQ(reread.commsTimeout, 2500);

  ModalScript again;
  // The dialog shows its own form of each value, not the typed text: " #r12" was stored as 4107
  // and returns as "#R12", and "e" returns as " E", padded to two places.
  again.Then([](QDialog& d) {
    EXPECT_EQ(ModalScript::Find<QComboBox>(d, Sys::kRtuType)->currentText(), "RW-31");
    EXPECT_EQ(Shown(d, Sys::kStatusRegister), "#R12");
    EXPECT_EQ(Shown(d, Sys::kSystemId), " E");
    EXPECT_EQ(Shown(d, Sys::kUpdateRegBlocks), "ALL");
    EXPECT_EQ(Shown(d, Sys::kUpdateHwBlocks), "NONE");
    ModalScript::Cancel(d);
  });
  view.Responses().Dispatch(CM_COMMSPARAMETERS);
  ASSERT_TRUE(again.Done());
}

TEST_F(SystemDialogs, SiteAddressAbove249AsksAgainAndZeroBecomesTheLinksDestination) {
  const std::filesystem::path path = root.path() / "ADDR.sdb";
  korvaneSiteView& view = OpenSiteWindow(path);
  // A non-zero start, so the 0 expected later can only come from the accepted dialog.
  Link().SetRtuAddress(17);
  const std::string description(32, 'w');

  ModalScript script;
  // 250 is one past the upper limit and 0 is the lower limit, so the two steps test both ends of
  // the range.
  script
      .Then([](QDialog& d) {
        ModalScript::Type(d, Address::kAddress, "250");
        ModalScript::Ok(d);
      })
      .Then([description](QDialog& d) {
        EXPECT_EQ(Shown(d, Address::kAddress), "250") << "asked again showing what was typed";
        ModalScript::Type(d, Address::kAddress, "0");
        ModalScript::Type(d, Address::kDescription, QString::fromStdString(description));
        ModalScript::Ok(d);
      });
  view.Responses().Dispatch(CM_SITEADDRESS);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen(),
            (std::vector<std::string>{"Site Address And Description", "Site Address And Description"}));
  // Exactly one message, so the 0 was accepted silently.
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Invalid site address.\nOut of range. Enter a number from 0 to 249."})
      << "OK on 250 says why the dialog comes back";
  EXPECT_EQ(view.siteDocument->siteAddress, 0);
  EXPECT_EQ(FieldText(view.siteDocument->description), description);
  EXPECT_EQ(Link().RtuAddress(), 0);
  EXPECT_EQ(app.statusText1->text().toStdString(), "Site 0: " + std::string(FieldText(view.siteDocument->siteName)));
  view.Responses().Dispatch(CM_FILESAVE);
  EXPECT_EQ(FieldText(Reread(path).description), description);
}

TEST_F(SystemDialogs, SiteAddressCancelledAfterAReopenChangesNothing) {
  const std::filesystem::path path = root.path() / "KEEP.sdb";
  korvaneSiteView& view = OpenSiteWindow(path);
  // Taken from the document so the test doesn't depend on which address a new site starts with.
  const int address = view.siteDocument->siteAddress;
  ModalScript script;
  // The description is typed beside a rejected address, so it must be discarded too when the
  // second showing is cancelled.
  script
      .Then([](QDialog& d) {
        ModalScript::Type(d, Address::kAddress, "999");
        ModalScript::Type(d, Address::kDescription, "CHANGED");
        ModalScript::Ok(d);
      })
      .Then([](QDialog& d) { ModalScript::Cancel(d); });
  view.Responses().Dispatch(CM_SITEADDRESS);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(view.siteDocument->siteAddress, address);
  EXPECT_EQ(FieldText(view.siteDocument->description), "");
  EXPECT_FALSE(view.siteDocument->IsModified());
}

}  // namespace
