#include "rtutools/gui/TerminalScreenWidget.h"

#include <QTimer>

#include "platform/ExchangeAway.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <string>

#include "platform/gui/Text.h"

using namespace Korvane32;

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;

}  // namespace

TerminalScreenWidget::TerminalScreenWidget(QWidget* parent, bool vt100) : QPlainTextEdit(parent) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setWeight(QFont::Normal);
  setFont(font);
  setUndoRedoEnabled(false);
  setTabChangesFocus(false);
  setLineWrapMode(vt100 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  // The text changes only through the terminal; the caret stays visible and movable.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QSize TerminalScreenWidget::sizeHint() const {
  const QFontMetrics metrics(font());
  const int margins = 2 * (frameWidth() + static_cast<int>(document()->documentMargin())) + 4;
  return {metrics.horizontalAdvance(QLatin1Char('M')) * TerminalScreen::kColumns + margins +
              verticalScrollBar()->sizeHint().width(),
          metrics.lineSpacing() * TerminalScreen::kRows + margins};
}

void TerminalScreenWidget::SendTyped() {
  if (sending) return;  // the character out now is followed by these
  sending = true;
  while (!typed.empty()) {
    if (platform::Away()) {
      // Another window waits for its reply: try again at the next tick.
      QTimer::singleShot(Korvane32::kTerminalPeriodMs, this, [this] { SendTyped(); });
      break;
    }
    const std::uint8_t c = typed.front();
    typed.pop_front();
    EvChar(c);
  }
  sending = false;
}

void TerminalScreenWidget::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() == 1) {
    const std::string bytes = platform::gui::FromQString(text);
    if (bytes.size() == 1) {
      typed.push_back(static_cast<std::uint8_t>(bytes[0]));
      SendTyped();
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TerminalScreenWidget::InsertText(const std::uint8_t* bytes, int count) {
  QTextCursor caret = textCursor();
  std::string run;
  const auto flush = [&] {
    if (!run.empty()) caret.insertText(platform::gui::ToQString(run));
    run.clear();
  };
  for (int i = 0; i < count; ++i) {
    // CR, LF and CR LF each break the line once (also when the pair comes
    // in two reads), as Enter does in a text control.
    const bool afterCr = lastWasCr;
    lastWasCr = bytes[i] == kCr;
    if (bytes[i] == kLf && afterCr) continue;
    if (bytes[i] == kCr) {
      run += '\n';
      continue;
    }
    if (bytes[i] == kBackspace) {
      flush();
      if (caret.hasSelection()) caret.removeSelectedText();
      else caret.deletePreviousChar();
      continue;
    }
    run += static_cast<char>(bytes[i]);
  }
  flush();
  setTextCursor(caret);
  ensureCursorVisible();
}

void TerminalScreenWidget::ShowScreen(const TerminalScreen& screen) {
  // The rows without their CR LF: the control breaks the lines itself.
  QString text;
  text.reserve(TerminalScreen::kRows * (TerminalScreen::kColumns + 1));
  for (int r = 0; r < TerminalScreen::kRows; ++r) {
    if (r > 0) text += QLatin1Char('\n');
    text += platform::gui::ToQString(
        std::string_view(screen.Text()).substr(r * TerminalScreen::kRowStride, TerminalScreen::kColumns));
  }
  setPlainText(text);
  QTextCursor caret(document());
  caret.setPosition(screen.Row() * (TerminalScreen::kColumns + 1) + screen.Column());
  setTextCursor(caret);
  ensureCursorVisible();
}

void TerminalScreenWidget::SetupScreen(const TerminalScreen& screen) { ShowScreen(screen); }
