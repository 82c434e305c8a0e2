// The comms terminal command through the main frame against the simulated
// RTU: the dialog, the remote terminal's window with its typed keys and the
// device's echo, the leave request when its window closes, and the local
// terminal showing what arrives on the PC's link.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include "LiveWindowFixture.h"
#include "TerminalMode.h"
#include "rtutools/gui/KorvaneTerminal.h"
#include "rtutools/gui/KorvaneTerminalDlg.h"
#include "rtutools/gui/RtuCommandsGui.h"
#include "shell/gui/KorvaneMDIClient.h"

using namespace Korvane32;

namespace {

// Opens terminals by filling the modal dialog from a zero-delay timer, then works on the child
// window the command adds to the MDI client. In the remote case typed keys travel to the simulated
// RTU and come back as its echo, so the text has to be waited for; in the local case raw bytes
// from the simulator appear in the window. The last test feeds received bytes straight to a
// terminal without a link.
class TerminalCommandsInstalled : public testing::Environment {
 public:
  void SetUp() override { RegisterRtuCommands(); }
};
// GoogleTest owns the environment; the variable only triggers its registration before the tests.
const auto* const installed = testing::AddGlobalTestEnvironment(new TerminalCommandsInstalled);

// What to enter in the dialog. With `ok` false the fields are still filled, but the dialog is
// cancelled.
struct DialogAnswer {
  bool remote = false;
  QString address, port;
  bool echo = false, vt100 = false;
  bool ok = true;
};

class TerminalWindow : public LiveWindowFixture {
 protected:
  // Runs the terminal command; the dialog, once shown, is filled with
  // `answer` (after `seen` has looked at what it showed) and closed.
  bool Open(const DialogAnswer& answer, const std::function<void(korvaneTerminalDlg&)>& seen = {}) {
    // The timer fires inside the modal dialog's event loop. Capturing by reference works because
    // the command returns only after the dialog has closed, while `answer` and `seen` still exist.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<korvaneTerminalDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Comms Terminal");
      // Runs before the fields are filled, so it sees what the dialog itself put there.
      if (seen) seen(*dialog);
      Control<QRadioButton>(*dialog, answer.remote ? korvaneTerminalDlg::kRemotePort : korvaneTerminalDlg::kLocalPort)
          ->setChecked(true);
      Control<QLineEdit>(*dialog, korvaneTerminalDlg::kRtuAddress)->setText(answer.address);
      Control<QLineEdit>(*dialog, korvaneTerminalDlg::kPortNumber)->setText(answer.port);
      Control<QCheckBox>(*dialog, korvaneTerminalDlg::kEcho)->setChecked(answer.echo);
      Control<QCheckBox>(*dialog, korvaneTerminalDlg::kVt100)->setChecked(answer.vt100);
      answer.ok ? dialog->accept() : dialog->reject();
    });
    return Command(CM_TERMINAL);
  }
  template <typename T>
  static T* Control(QWidget& dialog, int id) {
    // The dialog's controls carry their numeric ids as object names.
    return dialog.findChild<T*>(QString::number(id));
  }
  QList<QMdiSubWindow*> Children() const { return app.mdiClient->subWindowList(); }
  static void Type(QWidget& window, const QString& text) {
    for (const QChar c : text) {
      // The key code is 0: the character travels in the event's text alone.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&window, &press);
    }
  }
  // The window's first line, trailing blanks dropped.
  static QString FirstLine(const QPlainTextEdit& window) {
    return window.toPlainText().section(QLatin1Char('\n'), 0, 0).trimmed();
  }
};

}  // namespace

TEST_F(TerminalWindow, RemoteTerminalTypesEchoesAndLeavesOnClose) {
  // Local echo is off, so the text seen later can only be the device's.
  ASSERT_TRUE(Open({true, "0", "16", false, true}));
  ASSERT_EQ(Children().size(), 1);
  QPointer<QMdiSubWindow> child = Children()[0];
  EXPECT_EQ(child->windowTitle(), "Comms Terminal : RTU 0, port 16");
  auto* terminal = qobject_cast<korvaneTerminalRemote*>(child->widget());
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->toPlainText().count(QLatin1Char('\n')), 25);  // the blank screen
  // Ports count from 1 in the dialog and from 0 in the simulator: port 16 is index 15.
  EXPECT_EQ(sim.State().terminal.portModes[15], rtusim::kPortTerminal);
  Type(*terminal, "hi");
  ASSERT_TRUE(WaitFor([&] { return FirstLine(*terminal) == "hi"; }));
  EXPECT_EQ(terminal->textCursor().position(), 2);
  Shot(*child, "remote-terminal");
  child->close();
  // Closing deletes the child window, which clears the guarded pointer; by then the port must be
  // back in its normal mode.
  ASSERT_TRUE(WaitFor([&] { return child.isNull(); }));
  EXPECT_EQ(sim.State().terminal.portModes[15], rtusim::kPortNormal);
  EXPECT_EQ(sim.State().terminal.typed[15], (rtusim::Bytes{'h', 'i'}));
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(TerminalWindow, RefusingRtuOpensNoWindow) {
  sim.WithState([](rtusim::RtuState& s) { s.terminal.refuseWith = 60; });
  // Dismisses the message box that reports the refusal.
  prompter.Answer(platform::IDOK);
  ASSERT_TRUE(Open({true, "1", "2"}));
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(prompter.Messages().back(), "This RTU does not support comms terminal function.");
}

TEST_F(TerminalWindow, LocalTerminalShowsWhatArrivesAndKeepsTheDialogsValues) {
  ASSERT_TRUE(Open({false, "12", "3", true, false}));
  ASSERT_EQ(Children().size(), 1);
  EXPECT_EQ(Children()[0]->windowTitle(), "Terminal");
  auto* terminal = qobject_cast<korvaneTerminal*>(Children()[0]->widget());
  ASSERT_NE(terminal, nullptr);
  std::uint8_t status[256];
  ASSERT_TRUE(theComms.RequestRtuStatus(0, status));  // the RTU's end of the link is this connection
  sim.SendRaw({'r', 'e', 'a', 'd', 'y', '\r', '\n'});
  // The CR LF pair shows as a single line break.
  ASSERT_TRUE(WaitFor([&] { return terminal->toPlainText() == "ready\n"; })) << terminal->toPlainText().toStdString();
  Type(*terminal, "a");  // echoed at the caret, and sent
  EXPECT_EQ(terminal->toPlainText(), "ready\na");

  bool shownAgain = false;
  // The dialog must show the values accepted the first time. It is then filled with blanks and
  // cancelled.
  ASSERT_TRUE(Open({false, "", "", false, false, false}, [&](korvaneTerminalDlg& dialog) {
    shownAgain = Control<QLineEdit>(dialog, korvaneTerminalDlg::kRtuAddress)->text() == "12" &&
                 Control<QLineEdit>(dialog, korvaneTerminalDlg::kPortNumber)->text() == "3" &&
                 Control<QCheckBox>(dialog, korvaneTerminalDlg::kEcho)->isChecked() &&
                 Control<QRadioButton>(dialog, korvaneTerminalDlg::kLocalPort)->isChecked();
  }));
  EXPECT_TRUE(shownAgain);
  EXPECT_EQ(Children().size(), 1);  // Cancel opens nothing
}

TEST_F(TerminalWindow, TextModeBreaksTheLineOnceForCrLfAndBackspaceRubsOut) {
  struct Case {
    std::vector<std::string> reads;
    QString shown;
  };
  // A CR breaks the line at once and an LF right behind it adds nothing, even when it comes with
  // the next read. Two CRs give two breaks. A backspace removes one character: "abc" less two is
  // "a", and X follows it.
  const Case cases[] = {
      {{"a\rb\nc\r\nd"}, "a\nb\nc\nd"},
      {{"one\r", "\ntwo"}, "one\ntwo"},  // the pair split over two reads
      {{"\r\r"}, "\n\n"},
      {{"abc\b\bX"}, "aX"},
  };
  for (const Case& c : cases) {
    // A new terminal for each case, so that a CR at the end of one can't swallow an LF in the
    // next.
    korvaneTerminal terminal(theComms, false, false);
    for (const std::string& read : c.reads)
      terminal.InsertText(reinterpret_cast<const std::uint8_t*>(read.data()), static_cast<int>(read.size()));
    EXPECT_EQ(terminal.toPlainText(), c.shown) << c.reads[0];
  }
}
