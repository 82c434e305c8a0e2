/*
 * Shows a template page with its live values as read-only text. Timer ticks go to the display
 * object, which polls and reports back through its listener; ShowText then copies its text and
 * staleness into the control. Keys and the wheel change the page through the same object and call
 * ShowText directly.
 */
#include "monitor/gui/KorvaneFreeFormDisplay.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/gui/Text.h"

using namespace Korvane32;

namespace {

// The page's bytes as the control shows them: each CR LF, lone CR or LF one line end.
QString Lines(const std::string& bytes) {
  std::string lines;
  lines.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      lines += '\n';
      // Skips the LF of a pair so that it counts once: "a", CR, LF, "b", CR, "c" gives three
      // lines.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      lines += bytes[i];
    }
  }
  return platform::gui::ToQString(lines);
}

}  // namespace

korvaneFreeFormDisplay::korvaneFreeFormDisplay(const std::filesystem::path& templatePath, const AppSettings* app,
                                               LinkPoller& poller)
    : timer(poller, kPollTimer, [this](int id) { EvTimer(id); }), display(poller, timer, templatePath, app) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  // Taken before any greying, as ShowText restores this colour later.
  normalInk = palette().color(QPalette::Active, QPalette::Text);
  display.SetPollListener([this](PollingWindow::TickResult result) {
    if (ShowsNewState(result)) ShowText();
  });
}

// Members go in reverse order, `display` before `timer`, so the timer is stopped first and cannot
// tick into a destroyed display.
korvaneFreeFormDisplay::~korvaneFreeFormDisplay() { timer.Kill(); }

void korvaneFreeFormDisplay::SetupWindow() {
  // The system's fixed-pitch font where there is no "Fixedsys".
  QFont font(QStringLiteral("Fixedsys"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(font);
  display.SetupWindow();
  ShowText();
}

void korvaneFreeFormDisplay::ShowText() {
  if (display.Stale() != greyed) {
    // Values from before a poll the RTU did not answer are greyed.
    greyed = display.Stale();
    QPalette colours = palette();
    const QColor ink = greyed ? colours.color(QPalette::Disabled, QPalette::Text) : normalInk;
    // Both groups are set, so that the colour stays the same when the window gains or loses focus.
    colours.setColor(QPalette::Active, QPalette::Text, ink);
    colours.setColor(QPalette::Inactive, QPalette::Text, ink);
    setPalette(colours);
  }
  const QString text = Lines(display.Text());
  // Replacing equal text would needlessly reset the cursor and selection.
  if (text == toPlainText()) return;
  // setPlainText jumps back to the top, so the position is saved and put back.
  const int scrolled = verticalScrollBar()->value();
  setPlainText(text);
  verticalScrollBar()->setValue(scrolled);
}

void korvaneFreeFormDisplay::EvTimer(int timerId) {
  if (timerId != kPollTimer) return;
  display.EvTimer(timerId);  // the poll listener shows what it read
}

void korvaneFreeFormDisplay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageUp) display.PageUp();
  if (event->key() == Qt::Key_PageDown) display.PageDown();
  ShowText();
  event->accept();  // other keys do nothing
}

void korvaneFreeFormDisplay::wheelEvent(QWheelEvent* event) {
  display.EvMouseWheel(event->angleDelta().y());
  ShowText();
  event->accept();
}
