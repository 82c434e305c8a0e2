#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "FocusOrder.h"
#include "compiler/gui/CompileTargetDlg.h"
#include "site/ProjectRecords.h"
#include "site/gui/KorvaneProjectSiteCfg.h"
#include "siteview/gui/KorvaneDownloadConfigDlg.h"

namespace {

// One application per test, as the site window's tests make theirs.
struct Application {
  int argc = 1;
  char name[5] = "test";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

// Runs the dialog modally and presses `press` once it shows.
int PressAndRun(QPushButton* korvaneDownloadConfigDlg::*press) {
  korvaneDownloadConfigDlg dialog;
  QTimer::singleShot(0, &dialog, [&] { (dialog.*press)->click(); });
  return dialog.exec();
}

}  // namespace

TEST(DownloadConfigDlg, EachButtonClosesWithItsId) {
  Application application;
  EXPECT_EQ(PressAndRun(&korvaneDownloadConfigDlg::localButton), 99);
  EXPECT_EQ(PressAndRun(&korvaneDownloadConfigDlg::networkButton), 425);
  EXPECT_EQ(PressAndRun(&korvaneDownloadConfigDlg::cancelButton), 2);
}

TEST(DownloadConfigDlg, CaptionTextAndDefaultButton) {
  Application application;
  korvaneDownloadConfigDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "Download Configuration");
  EXPECT_EQ(dialog.findChild<QLabel*>()->text(), "Configure local or network RTU?");
  EXPECT_TRUE(dialog.localButton->isDefault());
  EXPECT_EQ(dialog.networkButton->text(), "&Network RTU");
  dialog.open();
  dialog.reject();  // Escape
  EXPECT_EQ(dialog.result(), 2);
}

// Tab in the site window's own small dialogs goes the way each reads: top to
// bottom, then left to right, then to its buttons.
TEST(SiteDialogs, TabFollowsTheLayout) {
  Application application;
  korvaneDownloadConfigDlg download;
  CompileTargetDlg compileTarget(nullptr);
  korvaneProjectSiteCfgXfer transfer{"12", "Pump station", "PUMP.SDB", "PUMP"};
  korvaneProjectSiteCfg projectSite(nullptr, transfer);
  const struct {
    const char* what;
    QDialog& dialog;
  } dialogs[] = {{"download configuration", download},
                 {"compile target", compileTarget},
                 {"project site", projectSite}};
  for (const auto& [what, dialog] : dialogs) {
    SCOPED_TRACE(what);
    dialog.show();
    const guitest::TabAndReadingOrder orders = guitest::TabOrderAgainstLayout(dialog);
    EXPECT_GE(orders.reading.size(), 3u);
    EXPECT_EQ(orders.tab, orders.reading) << "Tab:\n"
                                          << guitest::Lines(orders.tab) << "as read:\n"
                                          << guitest::Lines(orders.reading);
    dialog.hide();
  }
}
