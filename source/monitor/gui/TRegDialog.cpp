/*
 * Shows registers as four columns of buttons with values beside them, and turns clicks, keys and
 * the wheel into calls on the grid, which decides what each cell says. A tick runs from the timer
 * through EvTimer() to the grid, whose poll listener calls EvPaint() to copy labels and values to
 * the widgets. Paging and format changes alter the grid first and then call EvPaint() themselves.
 * While the window is out of sight, a poll only sets missedPolls, and the next paintEvent()
 * catches up. The local and timer windows also replace CmClose().
 */
#include "monitor/gui/TRegDialog.h"

#include "platform/ExchangeAway.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include "monitor/gui/CascadePlacement.h"
#include "monitor/gui/DisplayListPainter.h"
#include "monitor/gui/KorvaneSetBinaryRegister.h"
#include "monitor/gui/TModuleDialog.h"
#include "monitor/gui/ValueTexts.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

// As QPointers these turn null by themselves when their window is destroyed, so a command can test
// them without being told of a close.
QPointer<korvaneLocalRegisters> theLocalRegistersWindow;
QPointer<korvaneNetworkRegisters> theNetworkRegistersWindow;
QPointer<korvaneTimerRegisters> theTimerRegistersWindow;

namespace {

// Positions are in dialog units, not pixels; Units() converts them.
constexpr int kColumnX[] = {10, 95, 179, 264};  // the cell buttons of each column
constexpr int kValueX[] = {48, 132, 216, 302};  // their value texts
constexpr int kRows = 16;

QRect Units(int x, int y, int width, int height) { return TModuleDialog::DialogRect(x, y, width, height); }

}  // namespace

// The poller is dereferenced at once and so must not be null. The timer and the grid use the same
// poller, and the grid is also given the timer.
TRegDialog::TRegDialog(const ISecurityAccess* security, LinkPoller* poller, RegDisplayFormat& format,
                       QWidget* parent, int /*resourceId*/, RegisterKind kind, int rtuNumber)
    : QDialog(parent),
      timer(*poller, kPollTimer, [this](int id) { EvTimer(id); }),
      grid(*poller, timer, security, kind, format, rtuNumber) {
  setWindowTitle(platform::gui::ToQString(grid.Caption()));
  QFont small = font();  // the resource's 8-point dialog font
  small.setPointSize(8);
  setFont(small);
  // In pixels this is 362 * 6 / 4 = 543 by 244 * 13 / 8 = 396.
  setFixedSize(TModuleDialog::DialogSize(362, 244));
  // The widgets must exist before the listeners are set and before the first EvPaint(), which
  // writes to them.
  BuildLayout();
  // A page whose values are overdue says so even while its poll is still out.
  awaiting.setSingleShot(true);
  connect(&awaiting, &QTimer::timeout, this, [this] {
    if (OutOfSight(*this))
      missedPolls = true;
    else
      EvPaint();
  });
  grid.SetActiveQuery([this] { return isActiveWindow(); });
  grid.SetBitEditor([this](int address, int rtu) { RunBitEditor(address, rtu); });
  grid.SetPollListener([this](PollingWindow::TickResult result) {
    if (!ShowsNewState(result)) return;
    if (RestoresFocus()) RestoreFocus();
    // Nothing is drawn where it cannot be seen; shown again, the window catches up.
    if (OutOfSight(*this)) {
      missedPolls = true;
      return;
    }
    EvPaint();
  });
  EvPaint();
}

TRegDialog::~TRegDialog() { timer.Kill(); }

void TRegDialog::BuildLayout() {
  std::vector<QRect> valueBoxes(kGridCells);
  for (int column = 0; column < 4; ++column) {
    auto* heading = new QLabel(QStringLiteral("Register"), this);
    heading->setGeometry(Units(kColumnX[column], 2, 36, 9));
    auto* valueHeading = new QLabel(QStringLiteral("Value"), this);
    valueHeading->setGeometry(Units(kValueX[column], 2, 36, 9));
    for (int row = 0; row < kRows; ++row) {
      // Cells are numbered from 1, down each column first: column 2, row 3 gives 2 * 16 + 3 + 1 =
      // 36. The arrays count from 0, hence the k - 1 below.
      const int k = column * kRows + row + 1;
      auto* cell = new QPushButton(this);
      cell->setObjectName(QString::number(kFirstCell + k - 1));
      cell->setAutoDefault(false);
      cell->setGeometry(Units(kColumnX[column], 12 + 12 * row, 36, 12));
      connect(cell, &QPushButton::clicked, this, [this, k] {
        // One request out at a time; a click meanwhile is not taken.
        if (!platform::Away()) grid.CmCellClicked(k);
      });
      cells[static_cast<std::size_t>(k - 1)] = cell;
      valueBoxes[static_cast<std::size_t>(k - 1)] = Units(kValueX[column], 14 + 12 * row, 46, 12);
    }
  }
  values = new ValueTexts(*this, valueBoxes, QStringLiteral("-"));
  values->setAccessibleName(QStringLiteral("Values"));

  auto* formats = new QGroupBox(QStringLiteral(" Display Format "), this);
  formats->setGeometry(Units(10, 208, 140, 32));
  formatList = new QComboBox(this);
  formatList->setObjectName(QString::number(kFormatList));
  formatList->setGeometry(Units(16, 220, 62, 14));
  // The activated signal comes from the user's choice only, so the setCurrentIndex() in
  // FillFormats() does not reach the grid as a selection.
  connect(formatList, &QComboBox::activated, this, [this](int item) {
    grid.FormatSelected(item);
    EvPaint();
  });
  reverseBytes = new QCheckBox(QStringLiteral(" Reverse Bytes"), this);
  reverseBytes->setObjectName(QString::number(kReverseBytes));
  reverseBytes->setGeometry(TModuleDialog::FittedRect(*reverseBytes, Units(82, 221, 66, 12)));
  // The clicked signal is not sent by setChecked(), so unticking the box in FillFormats() leaves
  // the grid's byte order alone.
  connect(reverseBytes, &QCheckBox::clicked, this, [this](bool ticked) { grid.ReverseByteOrder(ticked); });

  navigation = new QGroupBox(QStringLiteral(" Navigation "), this);
  navigation->setObjectName(QString::number(kNavigationGroup));
  navigation->setGeometry(Units(156, 208, 144, 32));
  auto* goTo = new QPushButton(QStringLiteral("&Goto Reg"), navigation);
  goTo->setObjectName(QStringLiteral("365"));
  goTo->setAutoDefault(false);
  // The buttons in this group are its children, so their positions count from the group's corner
  // and not from the dialog's.
  goTo->setGeometry(Units(6, 11, 38, 14));
  connect(goTo, &QPushButton::clicked, this, [this] {
    grid.GoTo();
    EvPaint();
  });
  auto* previous = new QPushButton(QStringLiteral("<<"), navigation);
  previous->setObjectName(QStringLiteral("294"));
  previous->setAutoDefault(false);
  previous->setGeometry(Units(50, 11, 18, 14));
  connect(previous, &QPushButton::clicked, this, [this] {
    grid.PrevPage();
    EvPaint();
  });
  pageLabel = new QLabel(QStringLiteral("Page"), navigation);
  pageLabel->setObjectName(QString::number(kPageLabel));
  pageLabel->setGeometry(Units(72, 13, 46, 10));
  auto* next = new QPushButton(QStringLiteral(">>"), navigation);
  next->setObjectName(QStringLiteral("295"));
  next->setAutoDefault(false);
  next->setGeometry(Units(120, 11, 18, 14));
  connect(next, &QPushButton::clicked, this, [this] {
    grid.NextPage();
    EvPaint();
  });
  navigation->setVisible(grid.HasNavigation());

  closeButton = new QPushButton(QStringLiteral("&Close"), this);
  closeButton->setObjectName(QStringLiteral("1"));
  closeButton->setDefault(true);
  closeButton->setGeometry(Units(306, 218, 46, 16));
  connect(closeButton, &QPushButton::clicked, this, [this] { CmClose(); });

  // This comes last because it reaches only the children that exist by now, those inside the group
  // boxes included.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QString TRegDialog::CellText(int k) const { return Cell(k)->text(); }
QString TRegDialog::ValueText(int k) const { return values->Text(static_cast<std::size_t>(k - 1)); }
// The box is stored relative to the ValueTexts widget; adding that widget's position gives dialog
// coordinates.
QRect TRegDialog::ValueBox(int k) const { return values->Box(static_cast<std::size_t>(k - 1)).translated(values->pos()); }
QString TRegDialog::PageText() const { return pageLabel->text(); }

void TRegDialog::Create() {
  setAttribute(Qt::WA_DeleteOnClose);
  PlaceCascaded(*this);
  show();
  // With the focus on the close button, the format list does not take the arrow keys.
  closeButton->setFocus();
}

void TRegDialog::FillFormats() {
  formatList->clear();
  for (const std::string& item : grid.FormatItems()) formatList->addItem(platform::gui::ToQString(item));
  formatList->setCurrentIndex(grid.FillFormats());
  // A window opens with the box unticked, whatever the shared flag holds.
  reverseBytes->setChecked(false);
  EvPaint();
}

// This runs on every show event, also when a minimised window returns, so the list is refilled and
// the box unticked each time.
void TRegDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FillFormats();
}

// Seen again, or for the first time, after polls it could not show: it catches up.
void TRegDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // EvPaint() clears the flag first, so the repaint it causes does not come back here for another
  // round.
  if (missedPolls) EvPaint();
}

// Writes only texts that differ from those in shownTexts, so a poll without changes costs little.
// Cell k has its label at 2 * (k - 1) and its value one after it: cell 5 uses 8 and 9. The page
// label takes the last entry.
void TRegDialog::EvPaint() {
  missedPolls = false;
  // Each cell's label and value, then the page label.
  const bool first = shownTexts.empty();
  // New entries are empty strings. Without the test of first, a text that starts out empty would
  // count as already shown and never be written.
  if (first) shownTexts.resize(2 * kGridCells + 1);
  const auto changed = [this, first](std::size_t at, const std::string& text) {
    if (!first && shownTexts[at] == text) return false;
    shownTexts[at] = text;
    return true;
  };
  for (int k = 1; k <= kGridCells; ++k) {
    const auto at = static_cast<std::size_t>(k - 1);
    QPushButton* cell = cells[at];
    if (changed(2 * at, grid.CellLabel(k))) {
      const QString label = platform::gui::ToQString(grid.CellLabel(k));
      cell->setText(label);
      values->SetName(at, label);  // a value is read with its register's name
    }
    if (changed(2 * at + 1, grid.ShownValue(k))) values->SetText(at, platform::gui::ToQString(grid.ShownValue(k)));
    // Visibility is set on each pass because shownTexts does not record it.
    cell->setVisible(grid.CellShown(k));
    values->SetShown(at, grid.CellShown(k));
  }
  if (changed(2 * kGridCells, grid.PageLabel())) pageLabel->setText(platform::gui::ToQString(grid.PageLabel()));
  values->SetGreyed(grid.Stale() || grid.AwaitingValues());
  // The extra millisecond makes the timer fire just after the values fall due: with 250 left it
  // waits 251. Starting it again replaces a wait already running.
  if (const auto until = grid.UntilAwaiting()) awaiting.start(static_cast<int>(until->count()) + 1);
}

void TRegDialog::EvTimer(int timerId) {
  grid.EvTimer(timerId);  // the poll listener shows what it read
}

void TRegDialog::RestoreFocus() {
  // An open drop-down list keeps the focus, so a poll does not disturb the user while choosing a
  // format.
  if (formatList->hasFocus() && !formatList->view()->isVisible()) closeButton->setFocus();
}

// Returns true when the key turned a page; for other keys nothing is changed or redrawn.
bool TRegDialog::PreProcessMsg(int key) {
  switch (key) {
    case Qt::Key_PageUp:
      grid.PrevPage();
      break;
    case Qt::Key_PageDown:
      grid.NextPage();
      break;
    case Qt::Key_End:
      grid.LastPage();
      break;
    case Qt::Key_Home:
      grid.FirstPage();
      break;
    default:
      return false;
  }
  EvPaint();
  return true;
}

bool TRegDialog::eventFilter(QObject* watched, QEvent* event) {
  // Seen before the control with the focus; the control still gets the key.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A key that a control ignores travels up through its parents as the same event, and the
    // filter sees it at each filtered child. Pointer and timestamp together identify it, so one
    // press turns one page; the pointer alone could match a later event at the same address.
    if (key != preProcessed.event || key->timestamp() != preProcessed.timestamp) {
      preProcessed = {key, key->timestamp()};
      PreProcessMsg(key->key());
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TRegDialog::keyPressEvent(QKeyEvent* event) {
  // A key a control passed on to the window was pre-processed already.
  const bool seen = event == preProcessed.event && event->timestamp() == preProcessed.timestamp;
  // Forgetting the event here keeps a later one from being taken for it.
  preProcessed = {};
  // A key already handled by the filter goes straight to QDialog. One that arrives with the focus
  // on the dialog itself is tried as a paging key first.
  if (seen || !PreProcessMsg(event->key())) QDialog::keyPressEvent(event);
}

void TRegDialog::wheelEvent(QWheelEvent* event) {
  // Turning the wheel away from the user goes back a page. A purely horizontal movement has a
  // delta of 0 and turns none.
  const int delta = event->angleDelta().y();
  if (delta > 0) grid.PrevPage();
  if (delta < 0) grid.NextPage();
  EvPaint();
  event->accept();
}

void TRegDialog::RunBitEditor(int address, int rtuNumber) {
  korvaneSetBinaryRegister editor(this, address, rtuNumber, korvaneSetBinaryRegister::kResourceId, grid.Poller());
  editor.Execute();
}

void TRegDialog::Close() {
  // Must be set before close(), because closeEvent() accepts the event only when this flag is set.
  closing = true;
  timer.Kill();
  close();
}

void TRegDialog::CmClose() { Close(); }

void TRegDialog::closeEvent(QCloseEvent* event) {
  if (!closing) {
    // The close box: the window's own close first (it may wait for a poll).
    event->ignore();
    CmClose();
    return;
  }
  timer.Kill();
  event->accept();
}

// ---- the three windows ----

korvaneLocalRegisters::korvaneLocalRegisters(const ISecurityAccess* security, LinkPoller* poller,
                                             RegDisplayFormat& format, QWidget* parent, int resourceId)
    : TRegDialog(security, poller, format, parent, resourceId, RegisterKind::kLocal) {}

void korvaneLocalRegisters::CmClose() {
  // Stopping the timer first keeps further ticks from starting a poll while this one finishes.
  Timer().Kill();
  // A poll under way (a dialog of the link's may run events meanwhile): close once it is done.
  if (Grid().ShowingValues()) {
    // The queued call returns to the event loop and tries again later, as often as needed. With
    // the window as its context, it is dropped if the window is destroyed meanwhile.
    QMetaObject::invokeMethod(this, [this] { CmClose(); }, Qt::QueuedConnection);
    return;
  }
  Close();
}

korvaneNetworkRegisters::korvaneNetworkRegisters(const ISecurityAccess* security, LinkPoller* poller,
                                                 RegDisplayFormat& format, int rtuNumber, QWidget* parent,
                                                 int resourceId)
    : TRegDialog(security, poller, format, parent, resourceId, NetworkKind(theNetworkRegisterKind), rtuNumber) {}

korvaneTimerRegisters::korvaneTimerRegisters(const ISecurityAccess* security, LinkPoller* poller,
                                             RegDisplayFormat& format, QWidget* parent, int resourceId)
    : TRegDialog(security, poller, format, parent, resourceId, RegisterKind::kTimers) {}

korvaneTimerRegisters::~korvaneTimerRegisters() {
  // The comparison matters because CmClose() may have released the pointer already and a newer
  // window may hold it; that one must stay registered.
  if (theTimerRegistersWindow == this) theTimerRegistersWindow = nullptr;
}

void korvaneTimerRegisters::CmClose() {
  // Released before closing, since deletion on close is deferred: a command arriving in between
  // then makes a new window instead of raising this one.
  if (theTimerRegistersWindow == this) theTimerRegistersWindow = nullptr;
  Close();
}
