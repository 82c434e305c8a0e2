// The comms activity picture follows exchanges that a worker thread runs
// against the simulated RTU, and only the GUI thread touches the widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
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

// The gadget on the screen, with the grey of each picture it paints.
class PaintedGadget : public QObject {
 public:
  explicit PaintedGadget(const QString& strip) : gadget(strip) {
    gadget.installEventFilter(this);
    gadget.SetPicture(2);
    gadget.show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !painted.empty() && painted.back() == 20; }));
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.push_back(ShownGrey(gadget));
    return false;
  }
  // Waits until nothing is on its way to the screen: the GUI thread took the
  // worker's last picture, and no frame is due.
  bool Settled() {
    return QTest::qWaitFor([this] { return !gadget.PictureOnItsWay(); });
  }
  CommsPictureGadget gadget;
  std::vector<int> painted;
};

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
  // the GUI thread shows picture 2
  EXPECT_TRUE(QTest::qWaitFor([&] { return ShownGrey(gadget) == 20; }));
  link.Close();
}

// A poll's exchange sets the busy picture, then its outcome: when the
// outcome is the picture already shown and the exchange was quicker than
// the eye, nothing is repainted, even when the GUI thread was free to look
// in between.
TEST(CommsPicture, QuickExchangeWithTheSameOutcomeRepaintsNothing) {
  guitest::App();
  testsupport::TempFolder folder;
  PaintedGadget shown(WriteStrip(folder));
  const std::vector<int> before = shown.painted;

  std::thread([&] { shown.gadget.SetPicture(1); }).join();
  QApplication::processEvents();  // the GUI thread looks while the exchange runs
  std::thread([&] { shown.gadget.SetPicture(2); }).join();
  ASSERT_TRUE(shown.Settled());
  QApplication::processEvents();

  EXPECT_EQ(shown.painted, before);
  EXPECT_EQ(ShownGrey(shown.gadget), 20);
}

// The same for a poll on the GUI thread: its busy picture and its unchanged
// outcome come within a frame, and neither is painted.
TEST(CommsPicture, AQuickPollOnTheGuiThreadRepaintsNothing) {
  guitest::App();
  testsupport::TempFolder folder;
  PaintedGadget shown(WriteStrip(folder));
  const std::vector<int> before = shown.painted;

  shown.gadget.SetPicture(1);
  QApplication::processEvents();  // the GUI thread goes back to its loop while the poll waits for its reply
  shown.gadget.SetPicture(2);
  ASSERT_TRUE(shown.Settled());
  QApplication::processEvents();  // a repaint asked for meanwhile would come now

  EXPECT_EQ(shown.painted, before);
  EXPECT_EQ(ShownGrey(shown.gadget), 20);
}

// An exchange that lasts shows its busy picture, then its outcome.
TEST(CommsPicture, SlowExchangeShowsBusyThenItsOutcome) {
  guitest::App();
  testsupport::TempFolder folder;
  PaintedGadget shown(WriteStrip(folder));

  std::thread([&] { shown.gadget.SetPicture(1); }).join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.painted.empty() && shown.painted.back() == 10; }));
  std::thread([&] { shown.gadget.SetPicture(4); }).join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.painted.back() == 40; }));
}
