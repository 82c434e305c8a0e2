/*
 * Wraps a client window as an MDI child and prints its text line by line. Paint measures a page,
 * stores the document's page range in the printer's shared PrintState, then draws the pages that
 * state asks for. The file's helpers hide whether the lines come from a text editor or a list box.
 */
#include "shell/gui/KorvaneMDIChild.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>

#include "shell/gui/APXPrintOut.h"
#include "shell/gui/KorvaneMDIClient.h"

namespace {

constexpr int kMaxPrintedLineLength = 256;

// QPlainTextEdit does not derive from QTextEdit, so each needs its own cast. Lines are text
// blocks, so a wrapped paragraph counts as one.
QTextDocument* TextOf(QWidget* window) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(window)) return plain->document();
  if (auto* rich = qobject_cast<QTextEdit*>(window)) return rich->document();
  return nullptr;
}

// Lines of an edit control or items of a list box; -1 for any other window.
int LineCount(QWidget* window) {
  if (QTextDocument* text = TextOf(window)) return text->blockCount();
  if (auto* list = qobject_cast<QListWidget*>(window)) return list->count();
  return -1;
}

// False means the index is past the last line, which Paint takes as the end of the text.
bool ReadLine(QWidget* window, int index, QString& line) {
  if (QTextDocument* text = TextOf(window)) {
    const QTextBlock block = text->findBlockByNumber(index);
    if (!block.isValid()) return false;
    line = block.text().left(kMaxPrintedLineLength);
    return true;
  }
  if (auto* list = qobject_cast<QListWidget*>(window)) {
    if (index < 0 || index >= list->count()) return false;
    line = list->item(index)->text();
    return true;
  }
  return false;
}

}  // namespace

korvaneMDIChild::korvaneMDIChild(korvaneMDIClient& client, const QString& title, QWidget* clientWindow)
    : mdiClient(client) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(clientWindow);
  if (!title.isEmpty()) setWindowTitle(title);
  client.addSubWindow(this);
}

int korvaneMDIChild::MaxTrackHeight() const {
  return mdiClient.printing ? kPrintingMaxSize : maximumHeight();
}

void korvaneMDIChild::Paint(QPainter& dc, bool /*erase*/, const QRect& rect) {
  korvanePrinter* printer = mdiClient.printer.get();
  if (!mdiClient.printing || !printer || rect.isEmpty()) return;
  QWidget* lines = widget();
  const QFont font = APXPrintOut::PrintFont(lines ? *lines : static_cast<QWidget&>(*this));
  dc.setFont(font);
  const int lineHeight = APXPrintOut::LineHeight(font);
  const int linesPerPage = APXPrintOut::LinesPerPage(rect.height(), lineHeight);
  // Also guards the division by linesPerPage below.
  if (linesPerPage == 0) return;

  PrintState& state = printer->State();
  state.minPage = 1;
  // A page only for lines that exist: a full last page adds no blank one.
  const int count = LineCount(lines);
  // Rounds up: 120 lines at 50 a page give 169 / 50 = 3 pages, and 100 lines give 2. An empty or
  // unreadable window (count 0 or -1) still counts as one page.
  state.maxPage = count > 0 ? (count + linesPerPage - 1) / linesPerPage : 1;

  const int ascent = QFontMetrics(font).ascent();
  const int first = state.fromPage == -1 ? 1 : state.fromPage;
  const int last = state.toPage == -1 ? 1 : state.toPage;
  for (int page = first; page <= last; ++page) {
    for (int slot = 0; slot < linesPerPage; ++slot) {
      QString line;
      if (!ReadLine(lines, (page - 1) * linesPerPage + slot, line)) break;
      // drawText places the baseline, so the ascent keeps the first line's top inside the page.
      dc.drawText(0, slot * lineHeight + ascent, line);
    }
  }
}
