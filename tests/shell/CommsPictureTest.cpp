// The comms activity picture follows exchanges that a worker thread runs
// against the simulated RTU, and only the GUI thread touches the widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <thread>

#include "GuiTestApp.h"
#include "Simulator.h"
#include "TempFolder.h"
#include "comms/AvailablePcPorts.h"
#include "comms/KorvaneV2Comms.h"
#include "shell/gui/CommsPictureGadget.h"

namespace {

class NoSerialPorts : public Korvane32::IAvailablePcPorts {
 public:
  Korvane32::PcPortList GetAvailablePorts() override { return Korvane32::BuildPortList({}); }
};

// A strip of 24 pictures, picture k filled with grey level 10 * k.
QString WriteStrip(const testsupport::TempFolder& folder) {
  QImage strip(24 * 8, 8, QImage::Format_RGB32);
  QPainter painter(&strip);
  for (int k = 0; k < 24; ++k) painter.fillRect(k * 8, 0, 8, 8, QColor(10 * k, 10 * k, 10 * k));
  painter.end();
  const QString path = QString::fromStdString((folder / "strip.png").string());
  strip.save(path);
  return path;
}

int ShownGrey(const CommsPictureGadget& gadget) { return qRed(gadget.pixmap().toImage().pixel(0, 0)); }

}  // namespace

TEST(CommsPicture, WorkerExchangesReachThePictureThroughTheGuiThread) {
  guitest::App();
  testsupport::TempFolder folder;
  CommsPictureGadget gadget(WriteStrip(folder));
  Korvane32::CommsStatusGadgetUpdater updater(&gadget);

  rtusim::Simulator sim;
  korvaneV2Comms link(std::make_shared<NoSerialPorts>());
  link.SetIpAddress("127.0.0.1");
  link.SetTcpPort(sim.ListenTcp());
  link.SetPortNumber(0);
  link.SetTimeoutSeconds(1);
  link.gadgetNotifier.Subscribe(&updater);

  bool exchanged = false;
  std::thread worker([&] {
    const std::uint8_t status[] = {0, 8, 254, 0, 0, 34};
    std::memcpy(link.txFrame, status, sizeof status);
    exchanged = link.ConverseWait(link.txFrame, 6, link.rxFrame, 0);
  });
  worker.join();
  link.gadgetNotifier.Unsubscribe(&updater);

  ASSERT_TRUE(exchanged);
  EXPECT_EQ(gadget.Picture(), 2);     // the outcome is known at once...
  EXPECT_EQ(ShownGrey(gadget), 0);    // ...but the worker left the widget alone
  QApplication::processEvents();
  EXPECT_EQ(ShownGrey(gadget), 20);   // the GUI thread showed picture 2
  link.Close();
}
