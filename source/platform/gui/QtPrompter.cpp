#include "platform/gui/QtPrompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStringList>
#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/gui/FileNameText.h"
#include "platform/gui/GuiThread.h"
#include "platform/gui/Text.h"

namespace platform::gui {
namespace {

QMessageBox::StandardButton QtButtonOf(int id) {
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

QMessageBox::Icon QtIconOf(unsigned type) {
  switch (IconOf(type)) {
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

// A text of several lines was laid out by its caller (a table padded to pixel
// widths): its lines stay whole while they fit the screen, rather than wrap at
// the box's usual width. The label's column is held open by a spacer as wide as
// the widest line.
void KeepLinesWhole(QMessageBox& box, const QString& text) {
  if (!text.contains('\n')) return;
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!label || !grid || grid->indexOf(label) < 0) return;
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  widest += metrics.horizontalAdvance(QLatin1Char(' '));  // the layout's rounding never wraps the last word
  // Qt's own limit for a message box: a small screen's width, else the screen less 480 pixels, at most 1000.
  const QScreen* screen = box.screen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1400;
  const int limit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
  grid->addItem(new QSpacerItem(std::clamp(widest, 0, std::max(limit, 0)), 0, QSizePolicy::Minimum),
                grid->rowCount(), column, 1, columns);
}

// A text whose long words (file paths) may wrap: a line may break after
// each folder separator and, inside a name too long for a line of its own,
// every few characters, so that a box narrower than a path still shows all
// of it. The break points take no room.
QString WithBreakPoints(const QString& text) {
  constexpr int kLongWord = 32;  // shorter words always fit a line
  constexpr int kLongestPiece = 24;
  const QChar breakPoint(0x200B);
  QString out;
  out.reserve(text.size() + text.size() / 8);
  for (int at = 0; at < text.size();) {
    if (text[at].isSpace()) {
      out += text[at++];
      continue;
    }
    int end = at;
    while (end < text.size() && !text[end].isSpace()) ++end;
    const bool isLong = end - at >= kLongWord;
    for (int piece = 0; at < end; ++at) {
      out += text[at];
      ++piece;
      if (isLong && at + 1 < end && (text[at] == '/' || text[at] == '\\' || piece >= kLongestPiece)) {
        out += breakPoint;
        piece = 0;
      }
    }
  }
  return out;
}

std::optional<std::filesystem::path> ChosenPath(const QString& chosen) {
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

}  // namespace

QtPrompter::QtPrompter(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

QWidget* QtPrompter::Parent() const { return parent_ ? parent_() : nullptr; }

int QtPrompter::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
  return MessageBoxWithDetails(text, {}, caption, type);
}

int QtPrompter::MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                                      unsigned type) {
  return CallOnGuiThread([&]() -> int {
    QMessageBox box(QtIconOf(type), ToQString(caption), WithBreakPoints(TextWithPathsToQString(text)),
                    QMessageBox::NoButton, Parent());
    if (!details.empty()) box.setDetailedText(TextWithPathsToQString(details));
    int count = 0;
    const int* ids = ResultIdsOf(ButtonsOf(type), &count);
    for (int i = 0; i < count; ++i) box.addButton(QtButtonOf(ids[i]));
    box.setDefaultButton(QtButtonOf(ids[DefaultButtonOf(type)]));
    KeepLinesWhole(box, box.text());
    if ((type & MB_TASKMODAL) || (type & MB_SYSTEMMODAL)) box.setWindowModality(Qt::ApplicationModal);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (int i = 0; i < count; ++i)
      if (QtButtonOf(ids[i]) == pressed) return ids[i];
    // Closed with Escape or the window's close button.
    for (int i = 0; i < count; ++i)
      if (ids[i] == IDCANCEL || ids[i] == IDNO) return ids[i];
    return ids[0];
  });
}

std::optional<std::string> QtPrompter::InputText(const InputRequest& request) {
  return CallOnGuiThread([&]() -> std::optional<std::string> {
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(ToQString(request.caption));
    dialog.setLabelText(ToQString(request.prompt));
    dialog.setTextValue(ToQString(request.initial));
    if (request.maxLength > 0) {
      if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(static_cast<int>(request.maxLength));
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FromQString(dialog.textValue());
  });
}

QString QtPrompter::QtFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    QString label = parts[i];
    if (!label.contains('(')) label += " (" + patterns + ")";
    out << label;
  }
  return out.join(";;");
}

namespace {

// The file dialog of a request, its caption, start, filter and accept text set.
void Prepare(QFileDialog& dialog, const FileRequest& request, QFileDialog::AcceptMode mode) {
  if (!request.caption.empty()) dialog.setWindowTitle(ToQString(request.caption));
  dialog.setNameFilter(QtPrompter::QtFilter(request.filter));
  if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder.string()));
  if (!request.initialName.empty()) dialog.selectFile(FileNameToQString(request.initialName));
  dialog.setAcceptMode(mode);
  if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
  if (!request.acceptLabel.empty()) dialog.setLabelText(QFileDialog::Accept, ToQString(request.acceptLabel));
}

}  // namespace

std::optional<std::filesystem::path> QtPrompter::OpenFile(const FileRequest& request) {
  return CallOnGuiThread([&]() -> std::optional<std::filesystem::path> {
    QFileDialog dialog(Parent());
    Prepare(dialog, request, QFileDialog::AcceptOpen);
    dialog.setFileMode(request.createPrompt ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    if (request.createPrompt && !QFileInfo::exists(chosen) &&
        QMessageBox::question(Parent(), ToQString(request.caption),
                              chosen + "\nThis file does not exist.\nCreate the file?") != QMessageBox::Yes)
      return std::nullopt;
    return ChosenPath(chosen);
  });
}

std::optional<std::filesystem::path> QtPrompter::SaveFile(const FileRequest& request) {
  return CallOnGuiThread([&]() -> std::optional<std::filesystem::path> {
    QFileDialog dialog(Parent());
    Prepare(dialog, request, QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return ChosenPath(dialog.selectedFiles().first());
  });
}

std::optional<std::filesystem::path> QtPrompter::ChooseFolder(const FolderRequest& request) {
  return CallOnGuiThread([&] {
    return ChosenPath(QFileDialog::getExistingDirectory(
        Parent(), ToQString(request.caption), QString::fromStdString(request.initialFolder.string())));
  });
}

}  // namespace platform::gui
