// The main frame: toolbar, status bar, caption, port status, comms picture,
// F1 help mode and the close path.
#include <QAction>
#include <QElapsedTimer>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "StartupFixture.h"
#include "shell/FrameTexts.h"
#include "shell/gui/KorvaneCommandRouter.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"

using Frame = StartupFixture;

namespace {

// Finds the toolbar by its object name and returns null if there is none.
QToolBar* ControlBar(korvaneMainFrame& frame) { return frame.findChild<QToolBar*>("controlBar"); }

}  // namespace

TEST_F(Frame, ToolbarHoldsTheNineteenButtonsInOrderThenTheCommsPicture) {
  TestApp test;
  test.app.InitMainWindow();
  auto* frame = test.app.MainWindow();
  ASSERT_NE(frame, nullptr);
  QToolBar* bar = ControlBar(*frame);
  ASSERT_NE(bar, nullptr);
  std::vector<int> layout;  // 0 for a separator
  QAction* last = nullptr;
  for (QAction* action : bar->actions()) {
    last = action;
    // Separators are recorded as 0 and buttons as the command id in their data. An action with
    // neither, such as the one that holds the comms picture, is left out of the layout but is
    // still remembered in last.
    if (action->isSeparator())
      layout.push_back(0);
    else if (action->data().isValid())
      layout.push_back(action->data().toInt());
  }
  // Nineteen ids in groups. The closing 0 is the separator before the comms picture.
  const std::vector<int> expected = {24331, 0, 24332, 24345, 24333, 0, 25036, 0, 25035, 0, 25034, 25033, 25030, 0,
                                     25031, 0, 25029, 0, 25001, 0, 24337, 0, 25016, 0, 25028, 0, 25032, 25014, 0,
                                     24389, 0, 25041, 0};
  EXPECT_EQ(layout, expected);
  EXPECT_EQ(bar->widgetForAction(last), test.app.commsGadget) << "the comms picture is the last gadget";
  for (int id : expected) {
    // Separators have no action to look up.
    if (id == 0) continue;
    QAction* action = frame->Action(id);
    // Compared with the router rather than with fixed values, since what is enabled depends on the
    // handlers present.
    EXPECT_EQ(action->isEnabled(), test.app.router->IsEnabled(id)) << id << ": buttons follow their enablers";
    EXPECT_FALSE(action->icon().isNull()) << id << ": every button has its picture";
  }
}

TEST_F(Frame, StatusBarHoldsPortTextTwoFieldsAndCapsLock) {
  TestApp test;
  test.app.InitMainWindow();
  auto* frame = test.app.MainWindow();
  // Lets the layout place the fields; the x positions compared below mean nothing before that.
  QCoreApplication::processEvents();
  for (QLabel* field : {test.app.portStatusText, test.app.statusText1, test.app.statusText2})
    EXPECT_EQ(field->parentWidget(), frame->statusBar());
  EXPECT_EQ(frame->CapsLockIndicator()->text(), "CAPS");
  EXPECT_LT(test.app.portStatusText->x(), test.app.statusText1->x());
  EXPECT_LT(test.app.statusText1->x(), test.app.statusText2->x());
  EXPECT_LT(test.app.statusText2->x(), frame->CapsLockIndicator()->x());
  EXPECT_EQ(test.app.portStatusText->frameShadow(), QFrame::Sunken);
}

TEST(FrameTexts, CaptionShowsAPathOf120WholeAndCutsALongerOne) {
  EXPECT_EQ(Korvane32::MainCaption(""), "Korvane 32");
  // 1 + 118 + 1 = 120 characters, the longest path shown whole. The different first and last
  // letters show which end is cut.
  const std::string path120 = "/" + std::string(118, 'a') + "z";
  ASSERT_EQ(path120.size(), 120u);
  EXPECT_EQ(Korvane32::MainCaption(path120), "Korvane 32 - " + path120);
  const std::string path121 = "X" + path120;
  // Of 121 characters the last 120 are kept behind three dots, so only the X is lost.
  EXPECT_EQ(Korvane32::MainCaption(path121), "Korvane 32 - ..." + path120);
}

TEST(FrameTexts, PortStatusTextsAndColours) {
  // An open port shows its speed on a serial line and its address over TCP; the other states show
  // neither. A state outside 0 to 2 gives UNKNOWN in red, without the port's name.
  struct Case {
    int state;
    bool tcp;
    const char* text;
    int red, green, blue;
  } cases[] = {
      {0, false, "COM3: OPEN  9600", 0, 255, 0},
      {0, true, "COM3: OPEN  10.1.2.3", 0, 255, 0},
      {1, false, "COM3: ERROR", 255, 0, 0},
      {2, true, "COM3: CLOSED", 127, 127, 127},
      {3, false, "UNKNOWN", 255, 0, 0},
      {-1, true, "UNKNOWN", 255, 0, 0},
  };
  for (const auto& c : cases) {
    const auto view = Korvane32::DescribePortStatus("COM3", c.state, c.tcp, 9600, "10.1.2.3");
    EXPECT_EQ(view.text, c.text);
    EXPECT_EQ((std::vector<int>{view.red, view.green, view.blue}), (std::vector<int>{c.red, c.green, c.blue}))
        << c.text;
  }
}

TEST_F(Frame, SetCaptionTitlesTheMainWindow) {
  TestApp test;
  test.app.InitMainWindow();
  EXPECT_EQ(test.app.MainWindow()->windowTitle(), "Korvane 32");
  test.app.SetCaption("/sites/pump.sdb");
  EXPECT_EQ(test.app.MainWindow()->windowTitle(), "Korvane 32 - /sites/pump.sdb");
}

TEST_F(Frame, PortStatusFromAWorkerIsShownOnTheGuiThread) {
  TestApp test;
  test.app.InitMainWindow();
  // The port and the speed are set first because the status text takes the 9600 from the link, not
  // from the status passed in.
  theComms.SetPortNumber(1);
  theComms.SetSpeed(9600);
  // The last value, 0, is the state for an open port.
  std::thread worker([&] { test.app.OnCommsStatus({"/dev/ttyS3", "", 0}); });
  // After the join the worker cannot run any more, so the label is read without a race and still
  // has to be empty.
  worker.join();
  EXPECT_EQ(test.app.portStatusText->text(), "") << "nothing touched from the worker";
  // Delivers what the worker left for the GUI thread.
  QCoreApplication::processEvents();
  EXPECT_EQ(test.app.portStatusText->text(), "/dev/ttyS3: OPEN  9600");
  EXPECT_EQ(test.app.portStatusText->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  theComms.SetPortNumber(0);
  // Called on the GUI thread this time, so the text is there at once, without a turn of the event
  // loop.
  test.app.OnCommsStatus({"ETH", "", 1});
  EXPECT_EQ(test.app.portStatusText->text(), "ETH: ERROR");
  EXPECT_EQ(test.app.portStatusText->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(Frame, CommsPictureFollowsTheLinkFromAWorkerThread) {
  TestApp test;
  ASSERT_EQ(test.app.InitApp(), 0);
  test.app.InitMainWindow();
  CommsPictureGadget* gadget = test.app.commsGadget;
  // A pixmap's cache key changes when its content is replaced, so the test sees a new picture
  // without comparing pixels.
  const qint64 idle = gadget->pixmap().cacheKey();
  std::thread worker([] { theComms.gadgetNotifier.Notify(5); });
  worker.join();
  EXPECT_EQ(gadget->pixmap().cacheKey(), idle) << "the worker hands the picture to the GUI thread";
  // Waits rather than running a single turn of the loop, as the new picture may come a little
  // later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return gadget->pixmap().cacheKey() != idle; }));
  EXPECT_EQ(gadget->Picture(), 5);
  EXPECT_EQ(gadget->pixmap().width(), 24);
  // Pictures count from 0, so 24 is the first number out of range.
  gadget->SetPicture(24);  // beyond the strip: ignored
  EXPECT_EQ(gadget->Picture(), 5);
}

namespace {

// Counts the layout requests within a window and its paints.
class LayoutCounter : public QObject {
 public:
  // Filters on the application, because layout requests go to each widget separately; comparing
  // window() then picks out those of the one window.
  explicit LayoutCounter(QWidget& window) : window(window) { qApp->installEventFilter(this); }
  // The application outlives the counter, so the filter is taken off before the counter goes.
  ~LayoutCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::LayoutRequest && widget && widget->window() == &window) ++layouts;
    if (event->type() == QEvent::Paint && widget == &window) ++windowPaints;
    // Counts only: every event goes on to its receiver.
    return false;
  }
  int layouts = 0;
  int windowPaints = 0;

 private:
  QWidget& window;
};

}  // namespace

// Polls run exchange after exchange on worker threads: the pictures they
// leave on the toolbar never lay out the toolbar or the main window again.
TEST_F(Frame, ExchangesShowOnTheCommsPictureWithoutLayingOutTheMainWindow) {
  TestApp test;
  ASSERT_EQ(test.app.InitApp(), 0);
  test.app.InitMainWindow();
  CommsPictureGadget* gadget = test.app.commsGadget;
  LayoutCounter counted(*test.app.MainWindow());
  // The window as it opens: shown, painted, and laid out until nothing more comes.
  QElapsedTimer bound;
  // Bounds the wait for the first paint to ten seconds, so a window that is never painted fails
  // the test instead of hanging it.
  bound.start();
  while (counted.windowPaints == 0 && bound.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_GT(counted.windowPaints, 0);
  // Runs the event loop until one whole turn adds no layout request. Starting from -1 makes sure
  // that there is at least one turn.
  for (int before = -1; before != counted.layouts;) {
    before = counted.layouts;
    QCoreApplication::processEvents();
  }

  // From here on only requests caused by the pictures count.
  counted.layouts = 0;
  for (int picture : {Korvane32::kGadgetNoReply, Korvane32::kGadgetBusyAfterGood, Korvane32::kGadgetGood}) {
    std::thread worker([picture] { theComms.gadgetNotifier.Notify(picture); });
    // Each exchange ends before the next begins, so the pictures arrive one at a time and in
    // order.
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(gadget->Picture(), picture);
  }
  EXPECT_EQ(counted.layouts, 0) << "a new picture of the same size lays out nothing";
}

TEST_F(Frame, F1OnAnOpenMenuDropsTheHighlightedCommandOnly) {
  TestApp test;
  test.app.InitMainWindow();
  auto* frame = test.app.MainWindow();
  std::vector<int> chosen;
  // Collects the ids the frame passes on, so an empty list means that the command was dropped.
  QObject::connect(frame, &korvaneMainFrame::CommandChosen, [&](int id) { chosen.push_back(id); });
  // A command consumed without effect: routing it opens no window.
  QAction* about = frame->Action(25054);
  // A disabled item could not be chosen from the menu, whatever the help mode does.
  about->setEnabled(true);
  QMenu menu;
  menu.addAction(about);
  menu.popup(QPoint(10, 10));
  // Help mode works on the highlighted item, so one has to be set before F1.
  menu.setActiveAction(about);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // F1 goes straight to the menu, as an open menu takes the keyboard.
  QCoreApplication::sendEvent(&menu, &f1);
  EXPECT_TRUE(test.app.helpMode);
  QCoreApplication::processEvents();  // the Return posted to the menu chooses the item
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(&menu, &release);
  EXPECT_TRUE(chosen.empty()) << "the command chosen in help mode is dropped";
  // Help mode covers a single choice and is off again once F1 has been released.
  EXPECT_FALSE(test.app.helpMode);
  about->trigger();
  EXPECT_EQ(chosen, std::vector<int>{25054}) << "the next command runs";
}

TEST_F(Frame, CapsLockIndicatorFollowsTheLettersTyped) {
  TestApp test;
  test.app.InitMainWindow();
  auto* frame = test.app.MainWindow();
  EXPECT_FALSE(frame->CapsLockIndicator()->isEnabled());
  // A capital letter without Shift means that Caps Lock is on.
  QKeyEvent capital(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "A");
  QCoreApplication::sendEvent(frame, &capital);
  EXPECT_TRUE(frame->CapsLockIndicator()->isEnabled());
  // A capital letter with Shift means that Caps Lock is off. The indicator shows the state by
  // being enabled or greyed.
  QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
  QCoreApplication::sendEvent(frame, &shifted);
  EXPECT_FALSE(frame->CapsLockIndicator()->isEnabled());
}

namespace {
// A document window that refuses to close, as one whose user cancels a save question.
class StubbornChild : public QWidget {
 protected:
  // Ignoring the event refuses the close, and Qt then keeps the window open.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};
}  // namespace

TEST_F(Frame, ClosingTheMainWindowAsksEveryWindowFirst) {
  TestApp test;
  test.app.InitMainWindow();
  auto* frame = test.app.MainWindow();
  QMdiSubWindow* stubborn = frame->Client()->addSubWindow(new StubbornChild);
  stubborn->show();
  // A second window that would close willingly; it has to stay as long as the other refuses.
  frame->Client()->addSubWindow(new QWidget)->show();
  // close() returns false when the close was refused.
  EXPECT_FALSE(frame->close());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->Client()->subWindowList().size(), 2) << "no window goes while one refuses";
  // Puts a plain widget, which accepts closing, in place of the one that refuses.
  stubborn->setWidget(new QWidget);  // the user has saved: it may close now
  EXPECT_TRUE(frame->close());
}

// The first window fits the screen, at any scale: the offscreen screen is
// 800 x 600 pixels, smaller than the window's usual size.
TEST_F(Frame, FirstWindowFitsTheAvailableScreenAtEveryScale) {
  for (const char* scale : {"1", "2"}) {
    // Qt reads the scale factor when the application starts, so the variable must be set before
    // TestApp is made, and each pass needs a TestApp of its own.
    testsupport::ScopedEnv factor("QT_SCALE_FACTOR", scale);
    TestApp test;
    test.app.InitMainWindow();
    korvaneMainFrame* frame = test.app.MainWindow();
    QCoreApplication::processEvents();
    const QRect available = frame->screen()->availableGeometry();
    // frameGeometry includes the title bar and borders, which have to fit as well.
    EXPECT_TRUE(available.contains(frame->frameGeometry()))
        << "scale " << scale << ": " << frame->frameGeometry().width() << "x" << frame->frameGeometry().height()
        << " on " << available.width() << "x" << available.height();
    // The status bar is at the bottom, so it would be the first part lost below the edge; its
    // corner is converted to screen coordinates for the comparison.
    const QRect statusBar(frame->statusBar()->mapToGlobal(QPoint(0, 0)), frame->statusBar()->size());
    EXPECT_TRUE(available.contains(statusBar)) << "scale " << scale;
    // Keeps a tiny window from passing the checks above.
    EXPECT_GT(frame->width(), available.width() / 2) << "it still takes most of the room";
  }
}

// Numbers in files, frames and fields carry a point whatever language the
// desktop is in: the application keeps the numeric conventions of C after Qt
// has taken the rest of the locale from the environment.
TEST_F(Frame, NumbersAreWrittenAndReadWithAPointWhateverTheDesktopsLocale) {
  // LC_ALL takes precedence over the other locale variables, so the result does not depend on the
  // machine's own settings.
  testsupport::ScopedEnv all("LC_ALL", "C.UTF-8");
  TestApp test;
  // With a null pointer setlocale only reports the current locale. C.UTF-8 writes a point too, so
  // it is this name that shows whether the numeric part was kept at C.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[16];
  std::snprintf(text, sizeof text, "%g", 0.5);
  EXPECT_STREQ(text, "0.5");
  // Reading follows the same locale as writing: with a decimal comma strtod would stop at the
  // point and return 0.
  EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
}
