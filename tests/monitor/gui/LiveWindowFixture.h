#pragma once
// The application with its main frame, built in a folder of its own, with
// a scripted prompter answering, the live windows' commands installed and
// the link talking to the simulated RTU over loopback TCP with a short poll
// period.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "AppInFolder.h"
#include "Simulator.h"
#include "SimulatorLink.h"
#include "comms/KorvaneV2Comms.h"
#include "monitor/gui/KorvaneHWOverview.h"
#include "monitor/gui/KorvaneRTUStatus.h"
#include "monitor/gui/MonitorCommands.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMainFrame.h"

class LiveWindowFixture : public testing::Test, protected guitest::AppInFolder {
 protected:
  static constexpr int kPollPeriodMs = 50;

  LiveWindowFixture() {
    rtusim::PointLinkAt(theComms, sim.ListenTcp(), kPollPeriodMs);
    theComms.SetReplyTimeoutMs(300);
    RegisterMonitorCommands();
    app.InitMainWindow();
  }
  ~LiveWindowFixture() override {
    delete theRTUStatusWindow.data();
    delete theHWOverviewWindow.data();
    theComms.Close();
    theComms.SetIpAddress("");
    theComms.SetReplyTimeoutMs(-1);
  }

  bool Command(int id) { return app.router->Route(id); }
  // With K32_SCREENSHOTS naming a folder, saves the window there as <name>.png
  // (to look at a window's layout by hand).
  static void Shot(QWidget& window, const char* name) {
    if (const char* folder = std::getenv("K32_SCREENSHOTS"))
      window.grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
  }
  std::size_t Requests(std::uint8_t functionCode) const {
    std::size_t count = 0;
    for (const auto& frame : sim.Received())
      if (frame.bytes.size() > 6 && frame.bytes[6] == functionCode) ++count;
    return count;
  }
  // Keeps the event loop running until `condition` holds; generous, for busy machines.
  static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
      if (clock.elapsed() > timeoutMs) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // closed windows go
    }
    return true;
  }

  rtusim::Simulator sim;
};
