// The comms analyser window inside the main frame against the simulated
// RTU: lines as frames pass, the line limit cutting the oldest, Ctrl+Q
// pausing the display (not the file) with the caption's marker, and the
// capture window telling the RTU to leave analyser mode when it closes.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <cstring>

#include "LiveWindowFixture.h"
#include "rtutools/gui/KorvaneCommsAnalyser.h"
#include "shell/gui/KorvaneMDIClient.h"

using namespace Korvane32;

namespace {

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

constexpr const char* kPaused = "   *****************PAUSED***************************";

struct ScriptedDialog : ICommsAnalyserDialog {
  CommsAnalyserChoice entered;
  CommsAnalyserChoice shown;
  bool Execute(CommsAnalyserChoice& choice) override {
    shown = choice;
    choice = entered;
    return true;
  }
};

class AnalyserWindow : public LiveWindowFixture {
 protected:
  korvaneCommsAnalyserRemote* Open(CommsAnalyserChoice choice) {
    ScriptedDialog dialog;
    dialog.entered = std::move(choice);
    return CmCommsAnalyser(app, RtuCommandContext{theComms, app, [] { return true; }}, dialog);
  }
  static QMdiSubWindow* Frame(QWidget* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); }
  static void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(window, &press);
  }
  bool StatusExchange() {
    auto conversation = theComms.Conversation();
    const std::uint8_t request[] = {0, 8, 254, 0, 0, 34};
    std::memcpy(theComms.txFrame, request, sizeof request);
    return theComms.ConverseWait(theComms.txFrame, 6, theComms.rxFrame, 0);
  }
};

TEST_F(AnalyserWindow, PcLinkLinesAndPauseWithCtrlQ) {
  QPointer<korvaneCommsAnalyserRemote> window = Open({true, "", "", true});
  ASSERT_TRUE(window);
  QMdiSubWindow* frame = Frame(window);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->windowTitle(), "Comms Analyser : RTU 0, port 1");
  EXPECT_TRUE(window->isReadOnly());
  // Wide enough for a line of sixteen bytes without scrolling sideways.
  EXPECT_GE(window->width(), window->fontMetrics().horizontalAdvance(QString(16 * 3, QLatin1Char('0'))));

  ASSERT_TRUE(StatusExchange());
  ASSERT_TRUE(WaitFor([&] { return window->Lines().Lines().size() == 2; }));
  // With the parser: a header row and a row of bytes per frame.
  const QString text = window->toPlainText();
  EXPECT_TRUE(text.contains("Tx: init:  TN2 Message, Dest 0, Src 254, Via 0, Command# 34 ")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nAE 00 08 FE 00 ")) << text.toStdString();
  EXPECT_EQ(window->document()->blockCount(), 4);
  Shot(*frame, "comms-analyser");

  Key(window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(frame->windowTitle().toStdString(), std::string("Comms Analyser : RTU 0, port 1") + kPaused);
  const std::string path = window->Session().LogPath();
  ASSERT_TRUE(StatusExchange());
  ASSERT_TRUE(WaitFor([&] { return Count(testsupport::ReadFileBytes(path), "Rx: reply: ") == 2; }));
  QApplication::processEvents();
  EXPECT_EQ(window->Lines().Lines().size(), 2u);  // in the file, not in the window
  EXPECT_EQ(window->toPlainText(), text);

  Key(window, Qt::Key_Q);  // Q alone leaves the pause as it is
  EXPECT_TRUE(frame->windowTitle().endsWith(kPaused));
  Key(window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(frame->windowTitle(), "Comms Analyser : RTU 0, port 1");
  ASSERT_TRUE(StatusExchange());
  ASSERT_TRUE(WaitFor([&] { return window->Lines().Lines().size() == 4; }));

  frame->close();
  ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
  ASSERT_TRUE(StatusExchange());  // nobody listens any longer
}

TEST_F(AnalyserWindow, The201stLineDropsTheOldest) {
  korvaneCommsAnalyserRemote* window = Open({true, "", "", false});
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Lines().Limit(), 200);
  // Lines of two rows, as a decoded header makes them.
  for (int i = 0; i < 150; ++i) window->AddLine("header " + std::to_string(i) + "\r\nAE " + std::to_string(i) + " \r\n");
  // The user scrolled back: the next line brings the view to the end again.
  window->verticalScrollBar()->setValue(0);
  for (int i = 150; i < 201; ++i) window->AddLine("header " + std::to_string(i) + "\r\nAE " + std::to_string(i) + " \r\n");
  EXPECT_EQ(window->Lines().Lines().size(), 200u);
  EXPECT_EQ(window->document()->blockCount(), 400);
  EXPECT_EQ(window->document()->firstBlock().text(), "header 1");
  EXPECT_EQ(window->document()->lastBlock().text(), "AE 200 ");
  EXPECT_GT(window->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(window->verticalScrollBar()->value(), window->verticalScrollBar()->maximum());
  // A line longer than the window is followed down, not along.
  window->AddLine(std::string(500, 'A') + "\r\n");
  EXPECT_EQ(window->verticalScrollBar()->value(), window->verticalScrollBar()->maximum());
  EXPECT_GT(window->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(window->horizontalScrollBar()->value(), 0);

  // A selection the user made stays, and so does the view on it.
  QTextCursor selection(window->document());
  selection.movePosition(QTextCursor::Start);
  selection.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, 2);  // line 3, kept by the cut
  selection.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  window->setTextCursor(selection);
  window->verticalScrollBar()->setValue(0);
  window->AddLine("header 202\r\nAE 202 \r\n");
  EXPECT_EQ(window->textCursor().selectedText(), "header 3\u2029");
  EXPECT_EQ(window->verticalScrollBar()->value(), 0);
}

TEST_F(AnalyserWindow, CaptureWindowLeavesAnalyserModeWhenClosed) {
  QPointer<korvaneCommsAnalyserRemote> window = Open({false, "0", "4", false});
  ASSERT_TRUE(window);
  EXPECT_EQ(Frame(window)->windowTitle(), "Comms Analyser : RTU 0, port 4");
  EXPECT_TRUE(window->Session().Capturing());
  EXPECT_TRUE(sim.State().analyser.active);

  const rtusim::Bytes seen = {0xAE, 3, 8, 1, 0, 0x10, 0, 0x55, 0xAA};
  sim.SendRaw(rtusim::AnalyserCaptureFrame(sim.State(), 254, seen, false));
  ASSERT_TRUE(WaitFor([&] { return window->toPlainText().endsWith("Rx: AE 03 08 01 00 10 00 55 AA "); }))
      << window->toPlainText().toStdString();

  Frame(window)->close();
  ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
  EXPECT_EQ(sim.State().analyser.modeRequests, (std::vector<std::uint8_t>{3, 0}));
  EXPECT_EQ(sim.State().analyser.portIndex, 3);
  EXPECT_TRUE(prompter.Questions().empty());
}

TEST_F(AnalyserWindow, DialogShowsAndReadsItsRecord) {
  korvaneCommsAnalyserDlg dialog(nullptr, korvaneCommsAnalyserDlg::kResourceId);
  EXPECT_EQ(dialog.windowTitle(), "Comms Analyser");
  dialog.Show({false, "12", "3", true});
  EXPECT_TRUE(static_cast<QRadioButton*>(dialog.Control(korvaneCommsAnalyserDlg::kRemotePort))->isChecked());
  EXPECT_EQ(static_cast<QLineEdit*>(dialog.Control(korvaneCommsAnalyserDlg::kRtuAddress))->text(), "12");
  static_cast<QRadioButton*>(dialog.Control(korvaneCommsAnalyserDlg::kLocalPort))->setChecked(true);
  static_cast<QLineEdit*>(dialog.Control(korvaneCommsAnalyserDlg::kPortNumber))->setText("16");
  static_cast<QCheckBox*>(dialog.Control(korvaneCommsAnalyserDlg::kParser))->setChecked(false);
  CommsAnalyserChoice read;
  dialog.Read(read);
  EXPECT_TRUE(read.localPort);
  EXPECT_EQ(read.rtuAddress, "12");
  EXPECT_EQ(read.portNumber, "16");
  EXPECT_FALSE(read.parser);
  EXPECT_EQ(static_cast<QCheckBox*>(dialog.Control(korvaneCommsAnalyserDlg::kParser))->text(),
            "Include Command Parser (TN2,DNP3)");
}

}  // namespace
