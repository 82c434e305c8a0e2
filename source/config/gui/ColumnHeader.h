#pragma once
// A header label over lines laid out in pixel columns (a list box's lines, a
// column of line edits): the lines are measured in the font they are shown
// in, and the header shows its captions, laid out by the same columns, in
// that font with its text starting where the lines' text starts.
#include <QFont>
#include <string_view>

class QLabel;
class QLineEdit;
class QListWidget;

namespace config_gui {

// The font a list box or a line edit of a dialog shows its text in.
QFont ListFont();
QFont EditFont();

// The width of a text in a font, as the lines are padded.
int TextWidth(const QFont& font, std::string_view text);

// Sets the header's font and indent to those of the lines below it.
void AlignHeader(QLabel& header, const QListWidget& lines);
void AlignHeader(QLabel& header, const QLineEdit& line);

}  // namespace config_gui
