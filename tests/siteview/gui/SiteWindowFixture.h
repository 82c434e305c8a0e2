#pragma once
// The application with its main frame, built in a folder of its own, with
// the site template able to open files and a scripted prompter answering.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiSubWindow>
#include <cstring>
#include <filesystem>

#include "AppInFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/gui/KorvaneSiteView.h"

class SiteWindowFixture : public testing::Test, protected guitest::AppInFolder {
 protected:
  SiteWindowFixture() {
    theComms.SetIpAddress("");
    app.docManager.SetViewFactory(Korvane32::DocKind::Site, CreateSiteView);
    app.InitMainWindow();
    app.MainWindow()->show();
  }
  // Modified sites are let go without their question.
  ~SiteWindowFixture() override {
    for (QMdiSubWindow* child : app.mdiClient->subWindowList()) {
      if (auto* view = qobject_cast<korvaneSiteView*>(child->widget())) view->siteDocument->modified = 0;
      delete child;
    }
    theComms.SetRtuAddress(0);
  }

  // Chooses the command as the menu does: the enablers run first, and a
  // disabled command does nothing.
  bool Choose(int id) {
    app.router->UpdateEnablers();
    QAction* action = app.MainWindow()->Action(id);
    if (!action->isEnabled()) return false;
    action->trigger();
    QCoreApplication::processEvents();
    // Closed windows go as the event loop comes round, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  }

  // A site window on the site at `path`, active, as the site template opens
  // it; a new site when there is no file there yet.
  korvaneSiteView& OpenSiteWindow(const std::filesystem::path& path) {
    auto* view = static_cast<korvaneSiteView*>(CreateSiteView(path.string()));
    auto* child = new korvaneMDIChild(*app.mdiClient, QString(), view);
    child->show();
    app.mdiClient->setActiveSubWindow(child);
    QCoreApplication::processEvents();
    return *view;
  }

  // A site file that opens without a question: a new site's defaults with
  // this RTU type, address and name.
  static void WriteSiteFile(const std::filesystem::path& path, int rtuType, int address, const std::string& name) {
    korvaneSiteDocument site;
    site.SetDocPath(path);
    site.SetNewSiteDefaults();
    site.rtuType = rtuType;
    site.siteAddress = address;
    CopyField(site.siteName, name);
    ASSERT_EQ(site.SaveSite_INIFormat(), 0);
  }

  // The site as its file now reads.
  static korvaneSiteDocument Reread(const std::filesystem::path& path) {
    korvaneSiteDocument site;
    site.SetDocPath(path);
    site.LoadSiteConfig();
    return site;
  }

  // Points a link at the simulated RTU over loopback TCP, with short time-outs.
  template <class Simulator>
  static void ConnectToSimulator(korvaneV2Comms& link, Simulator& sim, int replyTimeoutMs = 500) {
    link.SetIpAddress("127.0.0.1");
    link.SetTcpPort(sim.ListenTcp());
    link.SetTimeoutSeconds(1);
    link.SetReplyTimeoutMs(replyTimeoutMs);
  }

  korvaneSiteView* ActiveSiteView() {
    QMdiSubWindow* child = app.mdiClient->activeSubWindow();
    return child ? qobject_cast<korvaneSiteView*>(child->widget()) : nullptr;
  }

  const std::filesystem::path data = K32_SITEVIEW_DATA;
};
