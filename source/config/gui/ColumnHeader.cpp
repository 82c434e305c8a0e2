/*
 * Measures text and lines up a header label with the lines below it. Both AlignHeader overloads
 * work out how far from its left edge a widget starts its text and pass that, with the widget's
 * font, to Align. Captions padded by TextWidth in that same font then fall on the columns of the
 * lines.
 */
#include "config/gui/ColumnHeader.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionFrame>

#include "platform/gui/Text.h"

namespace config_gui {

namespace {

// A line edit's own margin beside its text, inside the style's contents rect.
constexpr int kLineEditMargin = 2;

void Align(QLabel& header, const QFont& font, int textStart) {
  header.setFont(font);
  // With no margin the indent alone places the text, so textStart is the whole distance from the
  // label's left edge.
  header.setMargin(0);
  header.setIndent(textStart);
  header.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

QFont ListFont() { return QApplication::font("QListWidget"); }

QFont EditFont() { return QApplication::font("QLineEdit"); }

int TextWidth(const QFont& font, std::string_view text) {
  return QFontMetrics(font).horizontalAdvance(platform::gui::ToQString(text));
}

void AlignHeader(QLabel& header, const QListWidget& lines) {
  // An item's text starts past the frame, inside the item's focus margin.
  const int margin = lines.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &lines) + 1;
  // With a frame of 1, no spacing and a focus margin of 2, the text starts at 1 + 0 + (2 + 1) = 4
  // pixels.
  Align(header, lines.font(), lines.frameWidth() + lines.spacing() + margin);
}

void AlignHeader(QLabel& header, const QLineEdit& line) {
  QStyleOptionFrame option;
  option.initFrom(&line);
  option.rect = line.rect();
  // An edit without a frame passes 0, so no frame width is counted into the indent.
  option.lineWidth = line.hasFrame() ? line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &line) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  option.features = QStyleOptionFrame::None;
  const QRect contents = line.style()->subElementRect(QStyle::SE_LineEditContents, &option, &line);
  Align(header, line.font(), contents.left() + line.textMargins().left() + kLineEditMargin);
}

}  // namespace config_gui
