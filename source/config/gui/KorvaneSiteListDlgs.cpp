/*
 * Runs the site's list dialogs modally and adds what two of them need beyond the shared list form.
 * The network list gets its column measures before its form is built and its heading aligned
 * afterwards; the phone directory gets a help key. Each Run function keeps its dialog, and with it
 * the model, on the stack for one run.
 */
#include "config/gui/KorvaneSiteListDlgs.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "config/gui/ColumnHeader.h"
#include "shell/gui/HelpFile.h"

using namespace Korvane32;

namespace {

bool Accepted(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

constexpr int kColumnStopChars = 8;  // the site window's tab stops

// Widths in the font the line edits show their text in.
TextMeasure EditMeasure() {
  // The font is captured by value, so the measure stays usable after this function returns.
  return [font = config_gui::EditFont()](std::string_view text) { return config_gui::TextWidth(font, text); };
}

// Rounded once, after multiplying: an average width of 6.4 gives 51.2 and so 51, where rounding
// first would give 48.
int EditColumnStop() { return qRound(kColumnStopChars * QFontMetricsF(config_gui::EditFont()).averageCharWidth()); }

}  // namespace

korvaneNetListDlg::korvaneNetListDlg(NetworkLinks& links, QWidget* parent)
    : korvaneOwnedListDlg(parent, links, EditMeasure(), EditColumnStop()) {
  // qobject_cast gives null for a missing control or another widget type, and the heading is then
  // left unaligned.
  auto* heading = qobject_cast<QLabel*>(Control(LineListModel::kHeadingLabel));
  auto* first = qobject_cast<QLineEdit*>(Control(LineListModel::kFirstLine));
  if (heading && first) config_gui::AlignHeader(*heading, *first);
}

void korvanePhoneDirDlg::CmHelp() {
  constexpr int kPhoneDirectoryHelp = 25017;
  OpenHelpContext(kHelpFile, kPhoneDirectoryHelp);
}

void korvanePhoneDirDlg::keyPressEvent(QKeyEvent* event) {
  // F1 stops here; other keys must go on to the base class, or the dialog would lose its usual
  // keys such as Escape.
  if (event->key() == Qt::Key_F1) return CmHelp();
  korvaneOwnedListDlg::keyPressEvent(event);
}

bool RunInactMonListDialog(InactivityMonitors& monitors, QWidget* parent) {
  korvaneInactMonListDlg dialog(monitors, parent);
  return Accepted(dialog);
}

bool RunNetListDialog(NetworkLinks& links, QWidget* parent) {
  korvaneNetListDlg dialog(links, parent);
  return Accepted(dialog);
}

bool RunPhoneDirDialog(PhoneDirectoryWork& work, QWidget* parent) {
  korvanePhoneDirDlg dialog(work, parent);
  return Accepted(dialog);
}

bool RunTmrDirDialog(TmrDirectoryWork& work, QWidget* parent) {
  korvaneTMRDirDlg dialog(work, parent);
  return Accepted(dialog);
}
