// The event log window against the simulated RTU's ring of logs: the
// command, the upload dialog and progress window, the lines and labels, the
// scrolling keys, the link cut during an upload, and the export.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "EventLogHandlers.h"
#include "LiveWindowFixture.h"
#include "ModalScript.h"
#include "rtutools/gui/KorvaneEventLog.h"
#include "rtutools/gui/RtuCommandsGui.h"
#include "shell/IProjectLookup.h"

using namespace Korvane32;
using testsupport::ModalScript;

namespace {

// Fills the simulated RTU's ring with logs whose time, value and address follow from their age,
// uploads them through the real dialog and compares the window's lines with texts worked out from
// those ages. The upload dialog is modal, so a ModalScript must be set up before the command or
// CmUpload is called. Message boxes and file paths are answered by the prompter in the order
// queued. The expected scroll positions rest on two records per step of the scroll bar.
class EventLogCommandInstalled : public testing::Environment {
 public:
  void SetUp() override { RegisterRtuCommands(); }
};
// GoogleTest owns and deletes the environment; the variable only makes the registration run at
// static initialisation.
const auto* const installed = testing::AddGlobalTestEnvironment(new EventLogCommandInstalled);

// Seconds since 1970; the expected lines show it as UTC.
constexpr std::uint32_t kNewestTime = 1700000000;  // 14/11/2023 22:13:20

// Log i (0 the newest) a minute before log i - 1: register #R(i + 1), value i,
// RTU 5, priority 2, user type 3.
void PutLogs(rtusim::RtuState& s, int count, int level) {
  // The level also decides the window's column layout, as the two headers expected for 0x309 and
  // 0x30A show.
  rtusim::SetFirmwareLevel(s, level);
  s.eventLogs.ring.assign(static_cast<std::size_t>(count), {});
  for (int slot = 0; slot < count; ++slot) {
    // Slots run from oldest to newest: with 20 logs slot 0 has age 19 and slot 19 has age 0.
    const int age = count - 1 - slot;
    auto& log = s.eventLogs.ring[static_cast<std::size_t>(slot)];
    log.time = kNewestTime - 60u * static_cast<std::uint32_t>(age);
    log.msecs = 7;
    log.value = static_cast<std::uint16_t>(age);
    // The newest log gets 0x5001, which the tests expect to see as #R2. The ages must stay small
    // enough for 2 * age + 1 to fit below 0x1000, or the OR would change the leading digit.
    log.address = static_cast<std::uint16_t>(0x5000 | (2 * age + 1));
    log.rtu = 5;
    // The priority sits above the low five bits and the user type within them: 2 and 3 give 0x43.
    log.logClass = (2 << 5) | 3;
  }
  // The ring has not wrapped, so the newest log is in the last slot. This needs a count of at
  // least 1.
  s.eventLogs.newest = static_cast<std::size_t>(count - 1);
}

// Knows one label, for the register of the newest log on site 5. Zero means found and 1 not found,
// so the other lines keep their addresses.
struct Labels : IProjectLookup {
  int GetLabelByAddress(std::uint8_t site, std::string_view address, std::string& label) const override {
    if (site != 5 || address != "#R2") return 1;
    label = "PUMP_SPEED";
    return 0;
  }
  int GetAddressByLabel(std::string_view, std::uint8_t&, std::string&) const override { return 1; }
};

class EventLogWindow : public LiveWindowFixture {
 protected:
  // Bounds the wait for a reply that never comes once the link is cut.
  EventLogWindow() { theComms.SetReplyTimeoutMs(500); }
  void Rtu(int count, int level = 0x30A) {
    sim.WithState([=](rtusim::RtuState& s) { PutLogs(s, count, level); });
  }
  std::unique_ptr<korvaneEventLog> Open() {
    auto window = std::make_unique<korvaneEventLog>(app.MainWindow(), theComms, app, app.settings,
                                                    (root.path() / "data").string());
    window->show();
    // The key events go to the focused widget, so the window has to be the active one.
    QApplication::setActiveWindow(window.get());
    return window;
  }
  // Uploads through the dialog (typing `maxLogs`), leaving the progress window to the worker.
  void Upload(korvaneEventLog& window, const char* maxLogs = "") {
    // Set up before CmUpload, which runs the modal dialog and would otherwise wait for an answer.
    ModalScript script;
    script.Then([maxLogs](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Upload Event Logs");
      ModalScript::Type(dialog, korvaneEventLogUpload::kMaxLogs, maxLogs);
      ModalScript::Ok(dialog);
    });
    window.CmUpload();
  }
  // A scrolling key as the keyboard delivers it: to the widget with the focus.
  static void Key(korvaneEventLog& window, QEvent::Type type, int key, bool repeat) {
    // Without a focused widget the event goes to the window itself.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(target, &event);
  }
};

}  // namespace

TEST_F(EventLogWindow, TheCommandOpensTheWindowWithTheHeaderOfTheFirmware) {
  Rtu(3, 0x309);
  ModalScript script;
  QString header;
  script.Then([&header](QDialog& dialog) {
    // The header is read while the dialog is open, since the command's window is out of reach once
    // it has returned.
    if (auto* window = qobject_cast<korvaneEventLog*>(&dialog)) header = window->Header();
    dialog.accept();
  });
  ASSERT_TRUE(Command(CM_EVENTLOG));
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"Event Log"});
  EXPECT_EQ(header, "DATE       TIME         LABEL          PRI   RTU  ADDRESS     VALUE  USER");
  EXPECT_EQ(app.responses.IsEnabled(CM_EVENTLOG), std::optional<bool>(true));
  app.accessLevel = 4;
  EXPECT_EQ(app.responses.IsEnabled(CM_EVENTLOG), std::optional<bool>(false));
}

TEST_F(EventLogWindow, UploadShowsTheNewestLogsAndLabelsFromTheOpenProject) {
  Rtu(20);
  auto window = Open();
  ModalScript script;
  script.Then([](QDialog& dialog) {
    EXPECT_EQ(ModalScript::Find<QLabel>(dialog, korvaneEventLogUpload::kCountText)->text(),
              "Number of logs in RTU is 20          ");
    ModalScript::Ok(dialog);
  });
  window->CmUpload();
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"Upload Event Logs"});
  EXPECT_EQ(window->Session().blockCount, 2);  // on the worker, under the progress window
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{});
  EXPECT_EQ(window->Session().recordCount, 20u);
  EXPECT_EQ(window->Line(0), "14/11/2023 22:13:20:007  5    #R2            0             2     3");
  EXPECT_EQ(window->Line(13).left(24), "14/11/2023 22:00:20:007 ");
  EXPECT_EQ(window->ScrollBar()->maximum(), 4);
  // The upload must hand the link back to the polling when it ends.
  EXPECT_FALSE(theComms.suspendPolling);

  Labels project;
  app.settings.project = &project;
  app.settings.projectOpen = 1;
  window->CmLabelView();
  EXPECT_EQ(window->Header(), "DATE       TIME          RTU  LABEL          VALUE         PRI   USERTYPE");
  EXPECT_EQ(window->Line(0), "14/11/2023 22:13:20:007  5    PUMP_SPEED     0             2     3");
  window->ScrollToLast();
  // Record 8 + 11 = 19, the oldest log, nineteen minutes before 22:13.
  EXPECT_EQ(window->Line(11).left(20), "14/11/2023 21:54:20:");
  EXPECT_EQ(window->Line(12), "");
  Shot(*window, "event-log");
  window->CmLabelView();
  // The project is destroyed before the window at the end of the test, so the settings must let go
  // of it here.
  app.settings.project = nullptr;
  EXPECT_EQ(window->Header(), "DATE       TIME          RTU  ADDRESS        VALUE         PRI   USERTYPE");
}

TEST_F(EventLogWindow, AHeldKeyScrollsOnceThenFromTheFourthRepeat) {
  Rtu(40);
  auto window = Open();
  Upload(*window);
  // Position 14 starts at record 28, so the twelve records 28 to 39 fill the last view.
  ASSERT_EQ(window->ScrollBar()->maximum(), 14);
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window.get(); }));
  Key(*window, QEvent::KeyPress, Qt::Key_PageDown, false);
  EXPECT_EQ(window->ScrollBar()->value(), 7);
  // Auto-repeat arrives as pairs of release and press, both flagged as repeats. Such a release
  // must not count as letting go of the key, or each pair would scroll as a first press does.
  for (int repeat = 1; repeat <= 3; ++repeat) {
    Key(*window, QEvent::KeyRelease, Qt::Key_PageDown, true);
    Key(*window, QEvent::KeyPress, Qt::Key_PageDown, true);
  }
  EXPECT_EQ(window->ScrollBar()->value(), 7);
  Key(*window, QEvent::KeyPress, Qt::Key_PageDown, true);
  EXPECT_EQ(window->ScrollBar()->value(), 14);
  EXPECT_EQ(window->Line(0).left(16), "14/11/2023 21:45");  // record 28
  // A release without the repeat flag ends the hold, so the Home press that follows acts at once.
  Key(*window, QEvent::KeyRelease, Qt::Key_PageDown, false);
  Key(*window, QEvent::KeyPress, Qt::Key_Home, false);
  EXPECT_EQ(window->ScrollBar()->value(), 0);
  // An angle of -120 is one notch of the wheel towards the user and moves the bar by one position.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(window.get(), &wheel);
  EXPECT_EQ(window->ScrollBar()->value(), 1);
}

TEST_F(EventLogWindow, TheLinkCutInTheMiddleEndsWithTheQuestionAndKeepsWhatArrived) {
  Rtu(60);
  sim.WithState([](rtusim::RtuState& s) { s.eventLogs.cutAtBlock = 3; });
  auto window = Open();
  // Abort ends the upload at the question instead of trying again.
  prompter.Answer(platform::IDABORT);
  Upload(*window);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Comms failure reading event logs."});
  EXPECT_EQ(window->Session().recordCount, 21u);
  EXPECT_FALSE(window->Session().uploadComplete);
  EXPECT_EQ(window->Line(0).left(19), "14/11/2023 22:13:20");
  EXPECT_EQ(window->Line(13).left(19), "14/11/2023 22:00:20");
  window->ScrollToLast();  // the range is that of the logs that arrived
  EXPECT_EQ(window->ScrollBar()->maximum(), 4);
  EXPECT_EQ(window->Line(12).left(19), "14/11/2023 21:53:20");
  EXPECT_EQ(window->Line(13), "");
  EXPECT_FALSE(theComms.suspendPolling);
  Shot(*window, "event-log-after-cut");
}

TEST_F(EventLogWindow, TheUploadDialogRefusesABadPriorityAndStaysOpen) {
  Rtu(5);
  auto window = Open();
  // Closes the message box that the refused priority brings up.
  prompter.Answer(platform::IDOK);
  ModalScript script;
  script.Then([this](QDialog& dialog) {
    Shot(dialog, "event-log-upload");
    ModalScript::Choose(dialog, korvaneEventLogUpload::kPriorityComparison, ">=");
    ModalScript::Type(dialog, korvaneEventLogUpload::kPriority, "9");
    ModalScript::Ok(dialog);
    // The correction waits until the refusal has been recorded; then the same dialog gets a
    // priority within 0 to 7 and OK again.
    ModalScript::When(
        dialog, [this] { return !prompter.Messages().empty(); },
        [&dialog] {
          EXPECT_TRUE(dialog.isVisible());
          ModalScript::Type(dialog, korvaneEventLogUpload::kPriority, "2");
          ModalScript::Ok(dialog);
        });
  });
  window->CmUpload();
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Incorrect priority.\nOut of range. Enter a number from 0 to 7."});
  // The five logs have priority 2, so ">=" with 2 keeps them all.
  EXPECT_EQ(window->Session().recordCount, 5u);
  const auto firsts = sim.Received();
  bool sentPriority = false;
  // The length is checked before the bytes are read. Should several frames match, the last one
  // decides; ">=" with priority 2 must be sent as 0x42.
  for (const auto& frame : firsts)
    if (frame.bytes.size() > 11 && frame.bytes[6] == 80 && frame.bytes[7] == 2) sentPriority = frame.bytes[10] == 0x42;
  EXPECT_TRUE(sentPriority);
  // The entries are held outside the dialog and are still there after it has closed.
  EXPECT_EQ(TheEventLogUploadData().priority, "2");
}

TEST_F(EventLogWindow, SaveAsWritesTheExportOnlyToATxtFile) {
  Rtu(3);
  auto window = Open();
  Upload(*window);
  const auto path = root.path() / "logs.txt";
  // The answers are taken in order, a path and then the OK for its message, one pair for each of
  // the three saves.
  prompter.AnswerPath(path.string()).Answer(platform::IDOK);
  prompter.AnswerPath((root.path() / "logs.csv").string()).Answer(platform::IDOK);
  // The folder "gone" is never made, so opening the file fails and the message carries the
  // system's error text.
  const auto gone = root.path() / "gone" / "logs.txt";
  prompter.AnswerPath(gone.string()).Answer(platform::IDOK);
  window->CmSaveAs();
  window->CmSaveAs();
  window->CmSaveAs();
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Event logs saved.", "Cannot save file.",
                                      "Cannot save file.\n" + gone.string() + "\n" + "No such file or directory"}));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The header line has 58 characters and the first log 42, which makes the 100 compared. With no
  // project open the label column holds the word "Label".
  EXPECT_EQ(text.str().substr(0, 100),
            "DATE\tTIME\tMSECS\tLABEL\tPRIORITY\tRTU\tADDRESS\tVALUE\tUSERTYPE\n"
            "14/11/2023\t22:13:20\t007\tLabel\t2\t5\t#R2\t0\t3\n");
  EXPECT_FALSE(std::filesystem::exists(root.path() / "logs.csv"));
}
