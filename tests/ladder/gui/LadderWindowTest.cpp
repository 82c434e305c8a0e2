// The ladder editor window inside the real main frame, on Qt's offscreen
// platform: opening and paging, keys and mouse on the grid, the access
// levels of the keys, the site window's commands and closing.
#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <filesystem>
#include <string>
#include <vector>

#include "LadderWindowFixture.h"
#include "ModalScript.h"
#include "ParameterBuilders.h"
#include "SamplePage.h"
#include "ladder/LadderSearch.h"
#include "ladder/gui/LadderTools.h"
#include <QCheckBox>
#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "comms/KorvaneV2Comms.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderViewCommands.h"
#include "ladder/gui/LadderLogicView.h"
#include "ladder/gui/LadderViewHooks.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "shell/CommandIds.h"
#include "shell/gui/KorvaneApp.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/KorvaneMDIClient.h"
#include "shell/gui/KorvaneMainFrame.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"
#include "siteview/gui/KorvaneSiteView.h"

using namespace Korvane32;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

using laddertest::Bytes;
using laddertest::EmptyProgram;

class LadderWindow : public laddertest::LadderWindowFixture {
 protected:
  // Sends the press straight to the widget, past the keyboard focus and the shortcuts of the main
  // frame, so the test sees the window's own key handling.
  static void Press(QWidget& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&view, &press);
  }

  // A mouse event at character (x, y) of the screen, in the middle of it.
  static void Mouse(LadderLogicView& view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x,
                    int y) {
    // The half character keeps the point away from cell borders. With characters of 8 by 16
    // pixels, (13, 9) becomes the point (108, 152).
    const QPointF at((x + 0.5) * view.CharWidth(), (y + 0.5) * view.CharHeight());
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
  }
};

TEST_F(LadderWindow, OpensAtItsFirstPageAndNamesTheSiteAndPage) {
  theComms.SetRtuAddress(7);
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  EXPECT_EQ(app.statusText2->text(), "Page 1/1");
  EXPECT_EQ(app.statusText1->text(), "Site 7: ");  // no site window owns it
  EXPECT_TRUE(app.MainWindow()->windowTitle().endsWith("PUMP.LL"));
  EXPECT_EQ(view.windowTitle(), "PUMP.LL");
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(LadderWindow, ACutProgramOpensWithItsMessage) {
  // The first byte announces one page, but the data stops after a single contact, with neither the
  // ends of the rows nor the end of the page that EmptyProgram writes.
  Open("BAD.LL", Bytes({1, 18, 0}));
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Ladder Logic file corrupted.\nLogic has been truncated."});
  EXPECT_EQ(prompter.Questions()[0].caption, "Ladder Logic View");
}

TEST_F(LadderWindow, PagingByKeysWheelAndGotoPage) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(3));
  EXPECT_EQ(app.statusText2->text(), "Page 1/3");
  Press(view, Qt::Key_PageDown);
  EXPECT_EQ(app.statusText2->text(), "Page 2/3");
  // A delta of -120 is one notch of a common wheel, and one notch turns one page.
  QWheelEvent towardsUser(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view.viewport(), &towardsUser);
  EXPECT_EQ(app.statusText2->text(), "Page 3/3");
  QCoreApplication::sendEvent(view.viewport(), &towardsUser);  // the last page: a beep, no new page
  EXPECT_EQ(app.statusText2->text(), "Page 3/3");
  Press(view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(app.statusText2->text(), "Page 1/3");

  // A page number out of range is told so; a number followed by anything
  // else is no number at all.
  const std::vector<const char*> outOfRange = {"0", "4", "-1", "1e999", "-1e999", "4e0"};
  const std::vector<const char*> noNumber = {"x2", "2x", "1,5", "2 3", "", "+"};
  std::vector<std::string> expected;
  for (const char* entry : outOfRange) {
    prompter.AnswerText(entry);
    view.Command(CM_GOTOPAGE);
    expected.push_back("Page number out of range. Must be between 1 and 3.");
  }
  for (const char* entry : noNumber) {
    prompter.AnswerText(entry);
    view.Command(CM_GOTOPAGE);
    expected.push_back("Not a number. Must be between 1 and 3.");
  }
  EXPECT_EQ(prompter.Messages(), expected);
  EXPECT_EQ(app.statusText2->text(), "Page 1/3");
  EXPECT_EQ(prompter.Questions()[0].caption, "Ladder Logic");
  EXPECT_EQ(prompter.Questions()[0].text, "Go to page:");
  // Each refused entry leaves two records, the prompt and then the message box, so index 1 is the
  // box that answered the first entry.
  EXPECT_EQ(prompter.Questions()[1].caption, "Go To Page");
  prompter.AnswerText("2");
  Press(view, Qt::Key_G);
  EXPECT_EQ(app.statusText2->text(), "Page 2/3");
  // Pages count from 0 in the stream, so the shown page 2 is index 1.
  EXPECT_EQ(view.GetDocument().stream.currentPage, 1);
  // A leading blank and a plus sign are accepted before digits, although a plus sign alone was
  // refused above.
  prompter.AnswerText(" +3");
  view.Command(CM_GOTOPAGE);
  EXPECT_EQ(app.statusText2->text(), "Page 3/3");
}

TEST_F(LadderWindow, TheVerticalBarPagesAndASmallWindowFollowsTheCursor) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(3));
  view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(app.statusText2->text(), "Page 2/3");
  EXPECT_EQ(view.verticalScrollBar()->value(), 1);
  // Obeying this action would have shown page 3 with the bar at 2; the bar has to go back to the
  // page still shown.
  view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);  // not a page command
  EXPECT_EQ(view.verticalScrollBar()->value(), 1);

  // So small that even the smallest font shows only part of the page.
  view.parentWidget()->resize(90, 90);
  QCoreApplication::processEvents();
  Press(view, Qt::Key_End, Qt::ControlModifier);  // the last page, the last cell
  EXPECT_EQ(app.statusText2->text(), "Page 3/3");
  EXPECT_EQ(view.CursorRow(), 6);
  EXPECT_EQ(view.CursorCol(), 5);
  const int visibleCols = view.viewport()->width() / view.CharWidth();
  const int visibleLines = view.viewport()->height() / view.CharHeight();
  // If all 80 columns fitted, there would be nothing to scroll and the next checks would prove
  // nothing.
  ASSERT_LT(visibleCols, 80);
  // With 10 columns visible, for example, the first one shown is 70. Vertically the page has 28
  // lines, and the maximum with 0 covers a window that is high enough for all of them.
  EXPECT_EQ(view.FirstCol(), 80 - visibleCols);  // scrolled to the right rail
  EXPECT_EQ(view.FirstLine(), std::max(0, 28 - visibleLines));
  Press(view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.FirstCol(), 0);
  EXPECT_EQ(view.FirstLine(), 0);

  view.parentWidget()->resize(20, 20);  // smaller still: paints all the same
  QCoreApplication::processEvents();
  view.viewport()->repaint();
  // Positions and visible counts are worked out by dividing by the character size, as above, so it
  // must not reach zero.
  EXPECT_GE(view.CharWidth(), 1);
  EXPECT_GE(view.CharHeight(), 1);
}

// The page field holds the number of the last page a ladder can have.
TEST_F(LadderWindow, GotoPageReachesTheThousandthPage) {
  // EmptyProgram caps the leading count byte at 250, so opening this file at 1000 pages shows that
  // the reader does not rely on that byte for the number of pages.
  LadderLogicView& view = Open("FULL.LL", EmptyProgram(1000));
  prompter.TypeIntoTheField();
  prompter.AnswerText("1000");
  view.Command(CM_GOTOPAGE);
  EXPECT_EQ(app.statusText2->text(), "Page 1000/1000");
  prompter.AnswerText("1001");
  view.Command(CM_GOTOPAGE);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Page number out of range. Must be between 1 and 1000."});
}

TEST_F(LadderWindow, GotoPageOnOnePageSaysSoWithoutAsking) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  view.Command(CM_GOTOPAGE);
  // One record in all: the information box, with no prompt for a page number before it.
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "There is only one page present.");
  EXPECT_EQ(prompter.Questions()[0].icon, platform::Icon::Information);
}

TEST_F(LadderWindow, InsertingIsRefusedAtAThousandPages) {
  LadderLogicView& full = Open("FULL.LL", EmptyProgram(1000));
  EXPECT_EQ(app.statusText2->text(), "Page 1/1000");
  Press(full, Qt::Key_Insert, Qt::ControlModifier);
  Press(full, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>(2, "Maximum number of pages reached: 999."));
  EXPECT_EQ(prompter.Questions()[0].caption, "Insert Page");
  EXPECT_EQ(prompter.Questions()[1].caption, "Insert Page After");
  // lastPage is an index from 0, so 999 means 1000 pages; neither refused insert has changed it.
  EXPECT_EQ(full.GetDocument().stream.lastPage, 999);

  LadderLogicView& almost = Open("ALMOST.LL", EmptyProgram(999));
  // 999 pages leave room for one more. The new page goes in after page 1 and is shown at once,
  // hence page 2 of 1000, and the message count stays at the two refusals from before.
  Press(almost, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(app.statusText2->text(), "Page 2/1000");
  EXPECT_EQ(prompter.Messages().size(), 2u);
}

TEST_F(LadderWindow, KeysDrawBarsAndTheSaveWritesThem) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  for (int i = 0; i < 4; ++i) Press(view, Qt::Key_F2, Qt::ShiftModifier);  // bars along row 0
  // Each bar moved the cursor one cell to the right, so after Down it stands in column 4 of row 1;
  // Home takes it back to column 0 for the link.
  Press(view, Qt::Key_Down);
  Press(view, Qt::Key_Home);
  Press(view, Qt::Key_F3, Qt::ShiftModifier);  // a link down from (1, 0)
  Press(view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(view.GetDocument().modified);
  // Each cell is written as its code and its link flag, and a 2 ends a row. Row 0 is four bars
  // (17, 0) and two cells without one (16, 0). Row 1 starts with 16, 1 for the link down. The next
  // five 2s are the untouched rows 2 to 6, then 1 ends the page and 0 the program.
  EXPECT_EQ(ReadFileBytes(root.path() / "PUMP.LL"),
            Bytes({1, 17, 0, 17, 0, 17, 0, 17, 0, 16, 0, 16, 0, 2, 16, 1, 16, 0, 16, 0, 16, 0, 16, 0, 16, 0, 2, 2, 2, 2,
                   2, 2, 1, 0}));
}

TEST_F(LadderWindow, ClickingTheThirteenthColumnSelectsTheCellToItsRight) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 13, 9);
  EXPECT_EQ(view.CursorRow(), 2);
  EXPECT_EQ(view.CursorCol(), 1);
  Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 12, 9);
  EXPECT_EQ(view.CursorCol(), 0);
  Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 0, 27);  // the left rail
  EXPECT_EQ(view.CursorRow(), 6);
  EXPECT_EQ(view.CursorCol(), 0);
}

TEST_F(LadderWindow, RightDragMarksOneStepPerMoveAndCopiesTheBlock) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  Cell(view, 2, 2) = sample::Element(18, "A");
  // The offset of 1 is the left rail: character (14, 4) is the top left of cell (1, 1), which
  // becomes the fixed corner of the mark.
  Mouse(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 1 + 13 * 1, 4 * 1);  // cell (1, 1)
  EXPECT_TRUE(view.MarkMode());
  Mouse(view, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, 1 + 13 * 4, 4 * 4);  // towards (4, 4)
  // The pointer is three cells away in both directions, but one move event takes the end of the
  // block one step each way, from (1, 1) to (2, 2).
  EXPECT_EQ(LadderGridEditor::EndRow(), 2);
  EXPECT_EQ(LadderGridEditor::EndColumn(), 2);
  Mouse(view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 1 + 13 * 4, 4 * 4);  // button up: nothing
  EXPECT_EQ(LadderGridEditor::EndRow(), 2);
  Press(view, Qt::Key_Insert);  // copies the marked block; the mark stays
  EXPECT_TRUE(view.MarkMode());
  EXPECT_EQ(LadderLogicDocument::Clipboard().rowCount, 2);
  // The clipboard counts from the corner of the block, so cell (2, 2) of a block that starts at
  // (1, 1) lands at [1][1].
  EXPECT_EQ(LadderLogicDocument::Clipboard().grid[1][1].code, 18);
  Press(view, Qt::Key_Up);  // a plain key ends the mark
  EXPECT_FALSE(view.MarkMode());
}

TEST_F(LadderWindow, ShiftUpWithoutAMarkDoesNothing) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  view.SetCursor(3, 2);
  Press(view, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_FALSE(view.MarkMode());
  EXPECT_EQ(view.CursorRow(), 3);
  Press(view, Qt::Key_Down, Qt::ShiftModifier);  // Shift+Down starts a one-cell block
  EXPECT_TRUE(view.MarkMode());
  // The first press marks the cursor cell alone, so the end row is still 3; a further press would
  // be needed to grow the block.
  EXPECT_EQ(LadderGridEditor::EndRow(), 3);
}

// Each key sends the command its modifiers choose through the window's
// table, and a key without the modifier it asks for sends none.
TEST_F(LadderWindow, KeysSendTheCommandsTheirModifiersChoose) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  std::vector<int> sent;
  const int commands[] = {CM_INSERTPAGEBEFORE, CM_INSERTPAGEAFTER, CM_DELETEPAGE, CM_DEBUGON, CM_SEARCH,
                          CM_REPEATSEARCH, CM_SEARCHREPLACE, CM_GOTOPAGE, CM_TARNELLNAMES, CM_IECNAMES,
                          CM_VIEWADDRESSES, CM_VIEWLABELS, CM_LADDERPRINTTEXT, CM_FILESAVE, CM_FILESAVEAS,
                          CM_HORIZONTALBAR, CM_VERTICALBAR};
  // Every command in the list gets a handler that just notes its id, so the keys can be tried
  // without a dialog opening, a file being saved or a page changing.
  for (int id : commands) view.Responses().Add(id, [&sent, id] { sent.push_back(id); });
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                              alt = Qt::AltModifier;
  struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    int command;  // 0: none
  };
  // The rules behind the table: Ctrl wins over Shift on Insert; D, F, R and T need Ctrl, and F2
  // and F3 need Shift; G ignores Shift; P prints unless Ctrl makes it go to a page; S saves, and
  // Alt turns it into save as. Ctrl+Q stands for a key without a command.
  const KeyCase cases[] = {
      {Qt::Key_Insert, ctrl, CM_INSERTPAGEBEFORE},
      {Qt::Key_Insert, ctrl | shift, CM_INSERTPAGEBEFORE},
      {Qt::Key_Insert, shift, CM_INSERTPAGEAFTER},
      {Qt::Key_Delete, ctrl, CM_DELETEPAGE},
      {Qt::Key_D, ctrl, CM_DEBUGON},
      {Qt::Key_D, none, 0},
      {Qt::Key_F, ctrl, CM_SEARCH},
      {Qt::Key_F, none, 0},
      {Qt::Key_R, ctrl, CM_REPEATSEARCH},
      {Qt::Key_R, shift, 0},
      {Qt::Key_T, ctrl, CM_SEARCHREPLACE},
      {Qt::Key_T, alt, 0},
      {Qt::Key_G, none, CM_GOTOPAGE},
      {Qt::Key_G, shift, CM_GOTOPAGE},
      {Qt::Key_P, ctrl, CM_GOTOPAGE},
      {Qt::Key_P, none, CM_LADDERPRINTTEXT},
      {Qt::Key_P, shift, CM_LADDERPRINTTEXT},
      {Qt::Key_I, none, CM_IECNAMES},
      {Qt::Key_L, none, CM_VIEWLABELS},
      {Qt::Key_S, none, CM_FILESAVE},
      {Qt::Key_S, ctrl, CM_FILESAVE},
      {Qt::Key_S, alt, CM_FILESAVEAS},
      {Qt::Key_F12, none, CM_FILESAVEAS},
      {Qt::Key_F2, shift, CM_HORIZONTALBAR},
      {Qt::Key_F2, none, 0},
      {Qt::Key_F3, shift, CM_VERTICALBAR},
      {Qt::Key_F3, ctrl, 0},
      {Qt::Key_Q, ctrl, 0},
  };
  for (const KeyCase& c : cases) {
    sent.clear();
    Press(view, c.key, c.modifiers);
    // Comparing the whole list also catches a key that sends two commands, or one where none is
    // expected.
    EXPECT_EQ(sent, c.command ? std::vector<int>{c.command} : std::vector<int>{})
        << "key " << c.key << " modifiers " << c.modifiers.toInt();
  }
  // I and L switch to the other names from those shown.
  app.settings.iecRegisterNames = 1;
  app.settings.showLabels = 1;
  sent.clear();
  Press(view, Qt::Key_I);
  Press(view, Qt::Key_L);
  EXPECT_EQ(sent, (std::vector<int>{CM_TARNELLNAMES, CM_VIEWADDRESSES}));
}

// Plain arrows, Home and End move the cursor; with Ctrl or Shift the arrows
// grow and shrink the marked block from the cursor cell.
TEST_F(LadderWindow, KeysMoveTheCursorOrTheMarkedBlock) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
  struct MoveCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    int row, column;
  };
  // The expected cells are counted from (3, 3), where each case starts. Shift does not turn Home
  // or End into marking keys; they move the cursor as they do without it.
  const MoveCase moves[] = {
      {Qt::Key_Up, none, 2, 3},      {Qt::Key_Down, none, 4, 3},   {Qt::Key_Left, none, 3, 2},
      {Qt::Key_Right, none, 3, 4},   {Qt::Key_Home, none, 3, 0},   {Qt::Key_Home, shift, 3, 0},
      {Qt::Key_End, none, 3, LadderGridEditor::kOutputColumn},     {Qt::Key_End, shift, 3, LadderGridEditor::kOutputColumn},
  };
  for (const MoveCase& m : moves) {
    view.SetCursor(3, 3);
    Press(view, m.key, m.modifiers);
    EXPECT_EQ(view.CursorRow(), m.row) << "key " << m.key << " modifiers " << m.modifiers.toInt();
    EXPECT_EQ(view.CursorCol(), m.column) << "key " << m.key << " modifiers " << m.modifiers.toInt();
    EXPECT_FALSE(view.MarkMode());
  }

  view.SetCursor(3, 3);
  // This first press just starts the mark at (3, 3). The next one takes the end to column 4, and
  // the two Down presses take it to row 5. Ctrl and Shift are mixed on purpose, as either one
  // grows or shrinks the block.
  Press(view, Qt::Key_Right, ctrl);  // the cursor cell
  ASSERT_TRUE(view.MarkMode());
  Press(view, Qt::Key_Right, ctrl);
  Press(view, Qt::Key_Down, shift);
  Press(view, Qt::Key_Down, ctrl);
  EXPECT_EQ(LadderGridEditor::EndRow(), 5);
  EXPECT_EQ(LadderGridEditor::EndColumn(), 4);
  Press(view, Qt::Key_Up, shift);
  Press(view, Qt::Key_Left, ctrl);
  Press(view, Qt::Key_Left, shift);  // no smaller than the cursor cell
  // Up takes the end row from 5 to 4 and the first Left takes the column from 4 to 3; the second
  // Left has no effect, because the end may not pass the cursor cell.
  EXPECT_EQ(LadderGridEditor::EndRow(), 4);
  EXPECT_EQ(LadderGridEditor::EndColumn(), 3);
  // The cursor is the fixed corner of the block and does not move while the end does.
  EXPECT_EQ(view.CursorRow(), 3);
  EXPECT_EQ(view.CursorCol(), 3);
  Press(view, Qt::Key_Escape);
  EXPECT_FALSE(view.MarkMode());
}

// Ctrl+C copies the marked block, Ctrl+X cuts it, Ctrl+V pastes at the
// cursor; without a mark Ctrl+C and Ctrl+X do nothing.
TEST_F(LadderWindow, BlockKeysCopyCutAndPaste) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  Cell(view, 1, 1) = sample::Element(18, "A");
  view.SetCursor(1, 1);
  Press(view, Qt::Key_C, Qt::ControlModifier);
  Press(view, Qt::Key_X, Qt::ControlModifier);
  // The clipboard is shared by all ladder documents and outlives a test. The fixture empties it in
  // its constructor, so 0 rows here means that neither key copied anything.
  EXPECT_EQ(LadderLogicDocument::Clipboard().rowCount, 0);
  EXPECT_EQ(Cell(view, 1, 1).code, 18);

  Press(view, Qt::Key_Right, Qt::ShiftModifier);  // marks (1, 1)
  Press(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(view.MarkMode());
  EXPECT_EQ(LadderLogicDocument::Clipboard().rowCount, 1);
  EXPECT_EQ(LadderLogicDocument::Clipboard().grid[0][0].code, 18);
  Press(view, Qt::Key_X, Qt::ControlModifier);
  // The cut clears the cell in the grid, while the clipboard keeps the contact for the two pastes
  // below.
  EXPECT_NE(Cell(view, 1, 1).code, 18);

  view.SetCursor(4, 2);
  Press(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cell(view, 4, 2).code, 18);
  view.SetCursor(5, 2);
  // Insert copies when a block is marked and pastes when none is; the cut and the cursor moves
  // have left no mark.
  Press(view, Qt::Key_Insert);  // Insert without a mark pastes too
  EXPECT_EQ(Cell(view, 5, 2).code, 18);
}

TEST_F(LadderWindow, PageKeysTurnThePages) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(3));
  Press(view, Qt::Key_PageDown);
  Press(view, Qt::Key_PageDown);
  EXPECT_EQ(app.statusText2->text(), "Page 3/3");
  Press(view, Qt::Key_PageUp);
  EXPECT_EQ(app.statusText2->text(), "Page 2/3");
}

// Keys obey the enablers of their menu commands.
TEST_F(LadderWindow, AtLevel2InsertPagePrintAndDeleteAreRefused) {
  int printed = 0;
  // Counts the print command instead of running a print; the fixture removes the handler again
  // when the test ends.
  SetLadderToolCommand(CM_LADDERPRINTTEXT, [&](LadderLogicView&) { ++printed; });
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  Cell(view, 0, 0) = sample::Element(18, "A");
  app.accessLevel = 2;
  Press(view, Qt::Key_Insert, Qt::ControlModifier);
  Press(view, Qt::Key_P);
  Press(view, Qt::Key_Delete);
  EXPECT_EQ(view.GetDocument().stream.lastPage, 0);
  EXPECT_EQ(printed, 0);
  EXPECT_EQ(Cell(view, 0, 0).code, 18);
  // The refusal is silent: Delete does not even get as far as its question.
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_FALSE(view.Responses().IsEnabled(CM_INSERTPAGEBEFORE).value());
  EXPECT_FALSE(view.Responses().IsEnabled(CM_LADDERPRINTTEXT).value());

  // The same three keys again at level 1, which shows that it was the access level that stopped
  // them and not the state of the page.
  app.accessLevel = 1;
  Press(view, Qt::Key_Insert, Qt::ControlModifier);
  Press(view, Qt::Key_P);
  // The answer has to be queued before the key, because Delete asks while the key press is still
  // being handled.
  prompter.Answer(platform::IDYES);
  Press(view, Qt::Key_Delete);
  // Index 1 is the second page, so exactly one page was inserted, by the press at level 1.
  EXPECT_EQ(view.GetDocument().stream.lastPage, 1);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Delete element?"});
}

TEST_F(LadderWindow, SaveAndSaveAsAreGrantedBelowLevel4) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  app.accessLevel = 4;
  EXPECT_FALSE(view.Responses().IsEnabled(CM_FILESAVE).value());
  EXPECT_FALSE(view.Responses().IsEnabled(CM_FILESAVEAS).value());
  // With unsaved changes there is something to save, so a key that got past the rule would show a
  // question or a file prompt.
  view.GetDocument().modified = true;
  Press(view, Qt::Key_F12);  // the key obeys the same rule
  Press(view, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(prompter.Questions().empty());
  app.accessLevel = 3;
  EXPECT_TRUE(view.Responses().IsEnabled(CM_FILESAVE).value());
  EXPECT_TRUE(view.Responses().IsEnabled(CM_FILESAVEAS).value());
  // Level 3 grants saving but not downloading, so the two are not governed by the same limit.
  EXPECT_FALSE(view.Responses().IsEnabled(CM_LADDERDOWNLOAD).value());
}

TEST_F(LadderWindow, SaveAsMovesTheWindowToTheNewFile) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  view.SetCursor(0, 0);
  Press(view, Qt::Key_F2, Qt::ShiftModifier);
  // The path is given without an extension; the window adds .LL, as the title and the file name
  // below show.
  prompter.AnswerPath((root.path() / "COPY").string());
  Press(view, Qt::Key_F12);
  EXPECT_EQ(view.windowTitle(), "COPY.LL");
  // The document manager must know the window by its new path, or a later search for the file
  // would miss the open window.
  EXPECT_EQ(app.docManager.FindView((root.path() / "COPY.LL").string()), &view);
  EXPECT_EQ(ReadFileBytes(root.path() / "COPY.LL").substr(0, 3), Bytes({1, 17, 0}));
  // The bar drawn above went to the new file alone; the old one still holds the empty program it
  // was opened with.
  EXPECT_EQ(ReadFileBytes(root.path() / "PUMP.LL"), EmptyProgram(1));
  EXPECT_FALSE(view.GetDocument().modified);
}

TEST_F(LadderWindow, EnterOnACellWithoutADialogOpensTheMenuOfItsColumn) {
  std::vector<std::string> menus;
  std::vector<QPoint> places;
  // Stands in for the popup, which would otherwise block the test. Returning 0 means that nothing
  // was chosen, as the default in the fixture does for a dismissed menu.
  LadderLogicView::runPopupMenu = [&](QMenu& menu, const QPoint& at) {
    menus.push_back(menu.title().toStdString());
    places.push_back(at);
    return 0;
  };
  int runs = 0;
  SetInstructionDialogRunner([&](const InstructionEditRequest&) {
    ++runs;
    return platform::IDCANCEL;
  });
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  Cell(view, 0, 5) = sample::Element(81);  // an output-form timer
  Cell(view, 1, 5) = sample::Element(65);  // a call: nothing edits it
  view.SetCursor(0, 5);
  Press(view, Qt::Key_Return);
  view.SetCursor(2, 1);
  Press(view, Qt::Key_Return);
  view.SetCursor(1, 5);
  Press(view, Qt::Key_Return);
  // Three Enters give two menus. The timer in the output column reaches the runner and then the
  // coil menu, the empty cell (2, 1) opens the rung menu, and the call at (1, 5) opens neither.
  EXPECT_EQ(menus, (std::vector<std::string>{"Select Coil Function", "Select Rung Function"}));
  EXPECT_EQ(runs, 1);  // 7166 reaches the runner, which has no dialog for it
  // Each menu opens at its cell: the left edge of the cell's column, below its row.
  ASSERT_EQ(places.size(), 2u);
  const QPoint coil = view.viewport()->mapFromGlobal(places[0]);
  const QPoint rung = view.viewport()->mapFromGlobal(places[1]);
  EXPECT_EQ(coil, QPoint((1 + 13 * 5) * view.CharWidth(), 4 * view.CharHeight()));
  EXPECT_EQ(rung, QPoint((1 + 13 * 1) * view.CharWidth(), 12 * view.CharHeight()));
}

TEST_F(LadderWindow, AnInstructionChosenFromTheMenuIsEditedOnTheCursorCell) {
  LadderLogicView::runPopupMenu = [](QMenu& menu, const QPoint&) {
    // The comment is offered only in column 0.
    for (QAction* action : menu.actions())
      if (action->data().toInt() == CM_COMMENTFIELD) {
        EXPECT_FALSE(action->isEnabled());
      }
    // Returning an id stands for choosing that entry, and the same id must then arrive at the
    // runner as the request's command.
    return 7132;
  };
  SetInstructionDialogRunner([](const InstructionEditRequest& request) {
    EXPECT_EQ(request.command, 7132);
    // The runner changes the cell through the request, as a dialog would; IDOK then makes the view
    // keep the change, move the cursor and mark the document as modified.
    request.cell->code = 18;
    return platform::IDOK;
  });
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  view.SetCursor(0, 3);
  Press(view, Qt::Key_Return);
  EXPECT_EQ(Cell(view, 0, 3).code, 18);
  EXPECT_EQ(view.CursorCol(), 4);  // OK on an input moves right
  EXPECT_TRUE(view.GetDocument().modified);

  SetInstructionDialogRunner([](const InstructionEditRequest& request) {
    request.cell->code = 49;
    return platform::IDOK;
  });
  // The rung gets a contact in column 0 and nothing in columns 1 to 4, so there is a gap for the
  // output to close.
  Cell(view, 1, 0) = sample::Element(18);
  view.SetCursor(1, 5);
  // Calls the edit directly with a command id, without the menu.
  view.EditElement(7151);
  EXPECT_EQ(view.CursorCol(), 5);  // OK on the output stays and completes the rung
  // Column 2 is one cell of the gap between the contact and the output, and was filled with a bar.
  EXPECT_EQ(Cell(view, 1, 2).code, CodeByte(LadderFuncCode::Horizontal));
}

TEST_F(LadderWindow, CompileFindsTheSiteWindowOfTheSameNameAndDownloadNeedsTheOwningSite) {
  LadderLogicView& ladder = Open("PUMP.LL", EmptyProgram(1));
  ladder.Command(CM_LADDERCOMPILE);
  ladder.Command(CM_LADDERDOWNLOAD);
  ladder.Command(CM_LADDERDOWNLOADCHANGES);
  ladder.Command(CM_LADDERTARGETFIRMWARE);
  // Four commands give three messages: with no site window open, the target firmware command says
  // nothing.
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Select SDB file to compile this ladder.",
                                      "Select the correct site window\nbefore downloading the ladder logic.",
                                      "Select the correct site window\nbefore downloading the logic changes."}));

  korvaneSiteDocument site;
  // Lower case on purpose: the compile has to match pump.sdb to PUMP.LL whatever the case of the
  // letters.
  site.SetDocPath(root.path() / "pump.sdb");
  site.SetNewSiteDefaults();
  site.rtuType = 6;
  // The site is saved first because the document manager opens it from its file; a result of 0
  // means that the save succeeded.
  ASSERT_EQ(site.SaveSite_INIFormat(), 0);
  auto* siteView =
      static_cast<korvaneSiteView*>(app.docManager.CreateDoc(TemplateOf(DocKind::Site), (root.path() / "pump.sdb").string()));
  std::vector<int> posted;
  // These handlers replace the real compile and download with a note of the id, so nothing is
  // compiled or sent.
  for (int id : {CM_COMPILE, CM_DOWNLOADLADDER}) siteView->Responses().Add(id, [&posted, id] { posted.push_back(id); });
  Activate(ladder);
  ladder.Command(CM_LADDERCOMPILE);
  ladder.Command(CM_LADDERDOWNLOAD);  // opened on its own: still no owning site
  // The ladder posts its command to the site window and does not call it directly, so the event
  // loop must run before the list is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(posted, std::vector<int>{CM_COMPILE});
  // The fourth message is the second refusal to download. A site window of the same name is enough
  // to compile but not to download, and the compile itself gave no message this time.
  EXPECT_EQ(prompter.Messages().size(), 4u);
}

TEST_F(LadderWindow, TheSiteWindowsEditOpensItsLadderLinkedUntilTheSiteCloses) {
  korvaneSiteDocument site;
  site.SetDocPath(root.path() / "river.sdb");
  site.SetNewSiteDefaults();
  site.rtuType = 6;
  site.siteAddress = 12;
  CopyField(site.siteName, "RIVER");
  ASSERT_EQ(site.SaveSite_INIFormat(), 0);
  auto* siteView = static_cast<korvaneSiteView*>(
      app.docManager.CreateDoc(TemplateOf(DocKind::Site), (root.path() / "river.sdb").string()));
  Activate(*siteView);
  ASSERT_TRUE(siteView->Responses().IsEnabled(CM_EDITLADDER).value());
  siteView->Responses().Dispatch(CM_EDITLADDER);
  QCoreApplication::processEvents();
  // The ladder takes its path from the site, river.sdb giving river.LL in the same folder.
  auto* ladder = qobject_cast<LadderLogicView*>(app.docManager.FindView((root.path() / "river.LL").string()));
  ASSERT_NE(ladder, nullptr);
  EXPECT_EQ(app.ladderSiteName, "RIVER");
  // The link runs both ways: the ladder points at its site, and the site at its ladder. Both ends
  // have to be kept in step when either window closes.
  EXPECT_EQ(ladder->GetDocument().siteDocument, siteView->siteDocument);
  EXPECT_EQ(siteView->siteDocument->ladderDocument, &ladder->GetDocument());
  Activate(*ladder);
  EXPECT_EQ(app.statusText1->text(), "Site 12: RIVER");

  std::vector<int> posted;
  siteView->Responses().Add(CM_DOWNLOADCHANGES, [&] { posted.push_back(CM_DOWNLOADCHANGES); });
  // With an owning site the command is passed on to its window, where the ladder opened on its own
  // in the test before got a message.
  ladder->Command(CM_LADDERDOWNLOADCHANGES);
  QCoreApplication::processEvents();
  EXPECT_EQ(posted, std::vector<int>{CM_DOWNLOADCHANGES});

  // The view sits inside an MDI child window. Walking up to that child and closing it takes the
  // same path as a user closing the site.
  for (QWidget* w = siteView; w; w = w->parentWidget())
    if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
      child->close();
      break;
    }
  // Qt deletes a closed window through a deferred event, which a plain processEvents() may leave
  // pending, so it is sent explicitly before the pointers are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  // The site document is gone by now, so a pointer left in the ladder would dangle and the
  // download command below would use it.
  EXPECT_EQ(ladder->GetDocument().siteDocument, nullptr);
  EXPECT_EQ(ladder->GetDocument().siteView, nullptr);
  ladder->Command(CM_LADDERDOWNLOAD);
  EXPECT_EQ(prompter.Messages().back(), "Select the correct site window\nbefore downloading the ladder logic.");
}

TEST_F(LadderWindow, ClosingAModifiedLadderAsksAndCancelKeepsIt) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  app.accessLevel = 3;  // asked at every level
  view.GetDocument().modified = true;
  prompter.Answer(platform::IDCANCEL);
  EXPECT_FALSE(view.CanClose());
  // IDNO allows the close without saving, while IDCANCEL above kept the window open. CanClose only
  // answers, so the same view can be asked twice.
  prompter.Answer(platform::IDNO);
  EXPECT_TRUE(view.CanClose());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>(2, "PUMP.LL has unsaved changes.\nSave these changes now?"));
  EXPECT_EQ(prompter.Questions()[0].caption, "Close Site");
}

TEST_F(LadderWindow, PaintsThePageWithItsCharacterSet) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  sample::FillPage(view.GetDocument());
  view.resize(1100, 700);
  QCoreApplication::processEvents();
  // Grabbing the viewport forces a full paint of the page.
  const QImage shot = view.viewport()->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  // 0xC3 is the left tee of code page 437, drawn where the rung of row 0 leaves the left rail. The
  // plain character set shows a plus sign there instead.
  EXPECT_EQ(view.Screen().text[2][0], '\xC3');
  view.Command(CM_LINEDRAWCHARS);
  EXPECT_EQ(view.Screen().text[2][0], '+');
  // The command is a toggle, so a second call puts the first character set back.
  view.Command(CM_LINEDRAWCHARS);
}

// A line is as high as its glyphs reach: at every size the font is fitted
// to, the underscore of an element name stays inside its own line and leaves
// the blank below it untouched.
TEST_F(LadderWindow, AnUnderscoreStaysInsideItsOwnLineAtEverySize) {
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  sample::FillPage(view.GetDocument());
  SetCellText(view.GetDocument().stream.grid[0][0], "RX_TI500");
  SetCellText(view.GetDocument().stream.grid[1][0], "LEVEL_HI");
  view.SetCursor(6, 8);
  // One copy of the text is enough, because resizing changes the size of the characters and not
  // what they say.
  const auto screen = view.Screen();
  using ladder_screen::kScreenColumns;
  using ladder_screen::kScreenLines;
  std::set<int> heights;
  // A width of 2400 leaves about 30 pixels for each of the 80 columns, so the height decides the
  // font size: 170 pixels over 28 lines is about 6 a line, and 900 about 32.
  for (int height = 170; height <= 900; height += 13) {
    view.resize(2400, height);
    QCoreApplication::processEvents();
    // Several window heights can lead to the same line height; each line height is checked once.
    if (!heights.insert(view.CharHeight()).second) continue;
    const QImage shot = view.viewport()->grab().toImage();
    const int w = view.CharWidth();
    const int h = view.CharHeight();
    int checked = 0;
    // Line y + 1 is inspected as well, so it too has to lie wholly inside the image. That is why
    // the bound is y + 2 lines.
    for (int y = view.FirstLine(); y + 1 < kScreenLines && (y + 2 - view.FirstLine()) * h <= shot.height(); ++y)
      for (int x = 0; x < kScreenColumns && (x + 1) * w <= shot.width(); ++x) {
        // Just an underscore with a blank below it can be judged, since any other character there
        // would have pixels of its own.
        if (screen.text[y][x] != '_' || screen.text[y + 1][x] != ' ') continue;
        // The blank's top rows are its background, as its middle is.
        const int top = (y + 1 - view.FirstLine()) * h;
        // The middle of the blank gives the colour to compare with, so the test does not depend on
        // a fixed background. The top two pixel rows are where an underscore set too low would
        // spill.
        const QRgb background = shot.pixel(x * w + w / 2, top + h / 2);
        for (int row = top; row < top + 2; ++row)
          for (int column = x * w; column < (x + 1) * w; ++column)
            ASSERT_EQ(shot.pixel(column, row), background)
                << "line height " << h << ", underscore at line " << y << " column " << x;
        ++checked;
      }
    // Without an underscore in view the loops would pass without having tested anything.
    EXPECT_GT(checked, 0) << "line height " << h;
  }
  // Makes sure that the sweep met many font sizes, and did not settle on one or two.
  EXPECT_GT(heights.size(), 15u);
}

// Typed as a user types: the keys go to the focused widget, Enter ends the dialog.
void TypeIntoFocus(const QString& text) {
  // The key code is 0 and the character travels as the event's text, which is what a line edit
  // inserts. The focused widget is looked up anew for each character.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // A line edit passes Return on to its dialog, which then presses its default button.
  QCoreApplication::sendEvent(QApplication::focusWidget(), &enter);
}

TEST_F(LadderWindow, FindAndTranslateOpenOnTheirSearchTextAndTabDownTheLayout) {
  RegisterLadderTools();
  // The last texts are kept between dialogs and would be offered again, so leftovers from another
  // test are cleared first.
  LastSearch() = {};
  LastReplace() = {};
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(1));
  FUNCTYPE& compare = Cell(view, 3, 2);
  compare.code = 22;
  // Registers are stored from 0 but named from 1, so the value 4 is what a search for #R5 has to
  // find.
  compare.param[0] = Param(kParamRegister, 4);
  compare.param[1] = Param(kParamIntConst, 7);
  view.SetCursor(0, 0);

  std::string focused;
  testsupport::ModalScript find;
  // Focus lands when the window system activates the dialog, which a busy
  // machine can do after the dialog is shown.
  find.Then([&focused](QDialog& dialog) {
    testsupport::ModalScript::When(dialog, [&dialog] { return QApplication::activeWindow() == &dialog; }, [&] {
      focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
      // Typing starts only when the search field has the focus. Otherwise the dialog is rejected,
      // so the test fails on the name below and does not hang in the modal loop.
      if (focused == "7900") TypeIntoFocus("#r5");
      else dialog.reject();
    });
  });
  Press(view, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(find.Done());
  EXPECT_EQ(focused, "7900");
  // The text is kept as typed, in lower case, and still finds the register.
  EXPECT_EQ(LastSearch().text, "#r5");
  EXPECT_EQ(view.CursorRow(), 3);
  EXPECT_EQ(view.CursorCol(), 2);
  EXPECT_TRUE(prompter.Messages().empty());

  std::vector<std::string> chain;
  testsupport::ModalScript translate;
  translate.Then([&chain](QDialog& dialog) {
    testsupport::ModalScript::When(dialog, [&dialog] { return QApplication::activeWindow() == &dialog; }, [&] {
      QWidget* first = QApplication::focusWidget();
      if (first) {
        chain.push_back(first->objectName().toStdString());
        // The focus chain is a ring, so the walk ends when it is back at the first widget. It also
        // holds widgets that Tab skips, and these are filtered out by focus policy and visibility.
        for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
          if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog))
            chain.push_back(qobject_cast<QPushButton*>(w) ? qobject_cast<QPushButton*>(w)->text().toStdString()
                                                          : w->objectName().toStdString());
      }
      // Rejected, as just the tab order is of interest here; nothing is replaced.
      dialog.reject();
    });
  });
  Press(view, Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(translate.Done());
  EXPECT_EQ(chain, (std::vector<std::string>{"7900", "7901", "7556", "7557", "7558", "7559", "Find Next", "Cancel"}));
}

TEST_F(LadderWindow, FindRepeatFindAndTranslateFromTheirKeys) {
  RegisterLadderTools();
  LastSearch() = {};
  LastReplace() = {};
  LadderLogicView& view = Open("PUMP.LL", EmptyProgram(2));
  // Cell reaches the page that is unpacked in the grid, so the second page, index 1, has to be
  // shown before it is edited. Showing page 0 again must store the edit, because the search reads
  // it from there.
  ASSERT_TRUE(view.ShowPage(1));
  FUNCTYPE& compare = Cell(view, 3, 2);
  compare.code = 22;
  compare.param[0] = Param(kParamRegister, 4);
  compare.param[1] = Param(kParamIntConst, 7);
  ASSERT_TRUE(view.ShowPage(0));
  view.SetCursor(1, 1);

  testsupport::ModalScript find;
  find.Then([](QDialog& dialog) {
    testsupport::ModalScript::Type(dialog, 7900, "#r5");
    testsupport::ModalScript::Ok(dialog);
  });
  Press(view, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(find.Done());
  EXPECT_EQ(find.Seen(), std::vector<std::string>{"Ladder Logic Search"});
  // The search began on page 1 at (1, 1) and found its match on the next page, so it also turned
  // the page.
  EXPECT_EQ(app.statusText2->text(), "Page 2/2");
  EXPECT_EQ(view.CursorRow(), 3);
  EXPECT_EQ(view.CursorCol(), 2);

  Press(view, Qt::Key_R, Qt::ControlModifier);  // nothing after it, no wrap
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"#r5 not found"});
  EXPECT_EQ(view.CursorRow(), 3);

  // Still on page 2, but ahead of the match at (3, 2), so the replacement finds it without
  // wrapping.
  view.SetCursor(0, 4);
  testsupport::ModalScript translate;
  translate.Then([](QDialog& dialog) {
    testsupport::ModalScript::Type(dialog, 7900, "#R5");
    testsupport::ModalScript::Type(dialog, 7901, "#R6");
    testsupport::ModalScript::Find<QCheckBox>(dialog, 7556)->setChecked(true);
    testsupport::ModalScript::Ok(dialog);
  });
  Press(view, Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(translate.Done());
  EXPECT_EQ(translate.Seen(), std::vector<std::string>{"Ladder Logic Search and Replace"});
  EXPECT_EQ(prompter.Messages().back(), "Done: 1 replacements.");
  // #R6 is stored as 5, by the same count from 0 that makes #R5 a 4.
  EXPECT_EQ(int{Cell(view, 3, 2).param[0].value}, 5);
  // The cursor is still in column 4, where it was set, and has not moved to the replaced cell in
  // column 2.
  EXPECT_EQ(view.CursorCol(), 4);
  EXPECT_EQ(app.statusText2->text(), "Page 2/2");
  EXPECT_TRUE(view.GetDocument().modified);
}

}  // namespace
