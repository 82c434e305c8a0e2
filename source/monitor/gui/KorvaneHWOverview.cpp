/*
 * Shows a grid of slot buttons with module names that a poller keeps up to date. A tick reaches
 * the poller through the timer, and its listener calls FollowTick, which either shows the texts or
 * notes that a poll was missed while the window was out of sight; the next paint then catches up.
 * The poller opens module pages and the RTU status through OpenPage and RunRtuStatus. All ways of
 * closing stop the timer and clear the global pointer, and `closing` keeps this from running
 * twice.
 */
#include "monitor/gui/KorvaneHWOverview.h"

#include "platform/ExchangeAway.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "monitor/gui/DisplayListPainter.h"
#include "monitor/gui/KorvaneRTUStatus.h"
#include "monitor/gui/ModulePageFactory.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

// Cleared as soon as a window begins to close, since WA_DeleteOnClose deletes it only later.
QPointer<korvaneHWOverview> theHWOverviewWindow;

namespace {

constexpr int kSlotsPerColumn = 16;
constexpr int kSlotNameLimit = 20;

}  // namespace

korvaneHWOverview::korvaneHWOverview(const ISecurityAccess* securityAccess, QWidget* parent, int /*resourceId*/,
                                     LinkPoller& linkPoller, HardwareOverviewPoller::Clock now)
    : QDialog(parent),
      timer(linkPoller, kOverviewTimer, [this](int id) { EvTimer(id); }),
      poller(linkPoller, timer, securityAccess, std::move(now)) {
  setWindowTitle(QStringLiteral("RTU Hardware Overview"));
  BuildLayout();
  poller.SetPollListener([this](PollingWindow::TickResult result) { FollowTick(result); });
  ShowTexts();
}

korvaneHWOverview::~korvaneHWOverview() {
  timer.Kill();
  if (theHWOverviewWindow == this) theHWOverviewWindow = nullptr;
}

void korvaneHWOverview::BuildLayout() {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(1);
  for (int column = 0; column < HardwareOverviewPoller::kSlotCount / kSlotsPerColumn; ++column) {
    grid->addWidget(new QLabel(QStringLiteral("Slot"), this), 0, 2 * column);
    grid->addWidget(new QLabel(QStringLiteral("Module"), this), 0, 2 * column + 1);
    for (int row = 0; row < kSlotsPerColumn; ++row) {
      // Slots count from 1 down each column: column 2, row 3 is slot 2 * 16 + 3 + 1 = 36. The
      // control ids count from 0, hence the -1 below.
      const int slot = column * kSlotsPerColumn + row + 1;
      auto* button = new QPushButton(QString::number(slot), this);
      button->setObjectName(QString::number(HardwareOverviewPoller::kFirstSlotButton + slot - 1));
      // Without this, Enter on a focused slot button would press that button instead of Close.
      button->setAutoDefault(false);
      button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("64")) + 16);
      connect(button, &QPushButton::clicked, this, [this, slot] { ShowSlot(slot); });
      auto* name = new StaleInkLabel(staleInk, QString(), this);
      name->setObjectName(QString::number(HardwareOverviewPoller::kFirstSlotText + slot - 1));
      name->setMinimumWidth(name->fontMetrics().horizontalAdvance(QStringLiteral("QU-32/35/36")) + 4);
      slotButtons[slot] = button;
      slotNames[slot] = name;
      grid->addWidget(button, row + 1, 2 * column);
      grid->addWidget(name, row + 1, 2 * column + 1);
    }
  }
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { CmClose(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  buttons->addStretch(1);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(grid);
  whole->addLayout(buttons);
  close->setFocus();
}

void korvaneHWOverview::ShowTexts() {
  // Cleared before the early return, so that a paint after missed but unchanged polls does not
  // keep asking.
  missedPolls = false;
  // A poll whose reply repeated the last one leaves every text as it was.
  if (shownRevision == poller.Revision() && shownStale == poller.Stale()) return;
  shownRevision = poller.Revision();
  shownStale = poller.Stale();
  ++shownPolls;
  std::vector<QLabel*> names;
  for (const auto& [slot, name] : slotNames) names.push_back(name);
  staleInk.Show(*this, names, poller.Stale());
  for (int slot = 1; slot <= HardwareOverviewPoller::kSlotCount; ++slot) {
    const auto text = poller.Texts().find(HardwareOverviewPoller::kFirstSlotText + slot - 1);
    // A slot the poller has no text for keeps the name it shows.
    if (text == poller.Texts().end()) continue;
    // A view into the poller's own string, cut to 20 bytes; it is copied into `before` only when
    // it differs.
    const std::string_view shown = std::string_view(text->second).substr(0, kSlotNameLimit);
    std::string& before = shownNames[slot];
    if (before == shown) continue;  // a poll that changed nothing costs no text conversions
    before = shown;
    const QString qtext = platform::gui::ToQString(before);
    if (slotNames[slot]->text() != qtext) slotNames[slot]->setText(qtext);
  }
}

QString korvaneHWOverview::SlotText(int slot) const {
  const auto found = slotNames.find(slot);
  return found == slotNames.end() ? QString() : found->second->text();
}

QPushButton* korvaneHWOverview::SlotButton(int slot) const {
  const auto found = slotButtons.find(slot);
  return found == slotButtons.end() ? nullptr : found->second;
}

void korvaneHWOverview::FollowTick(PollingWindow::TickResult result) {
  // Nothing is drawn where it cannot be seen; shown again, the window catches up.
  if (OutOfSight(*this))
    missedPolls = true;
  else
    ShowTexts();
  // Comes last, so the window shows the final state before it closes, and it applies even when
  // nothing could be drawn.
  if (result == PollingWindow::TickResult::kStopped) CmClose();
}

void korvaneHWOverview::SetupWindow() {
  poller.PollOnce();  // the poll listener follows how it ends
}

void korvaneHWOverview::Create() {
  setAttribute(Qt::WA_DeleteOnClose);
  SetupWindow();
  // The first poll can already have closed the window through the listener; it must not be shown
  // after that.
  if (!closing) show();
}

void korvaneHWOverview::EvTimer(int timerId) { poller.EvTimer(timerId); }

void korvaneHWOverview::ShowSlot(int slot) {
  // A page asks its module as it opens: not while another request is out.
  if (!platform::Away()) poller.ShowSlot(slot, *this);
}

bool korvaneHWOverview::OpenPage(const SlotAction& action, const ModulePageArgs& args) {
  QDialog* page = OpenModulePage(action.page, this, args, poller.Poller());
  // No page for this action: false tells the poller so, and `lastPage` keeps its earlier value.
  if (!page) return false;
  lastPage = page;
  return true;
}

void korvaneHWOverview::RunRtuStatus() {
  // On the heap: closing the overview during the modal run takes it along.
  QPointer<korvaneRTUStatus> status = new korvaneRTUStatus(this, korvaneRTUStatus::kResourceId, poller.Poller());
  status->Execute();
  // If the overview took the dialog along, the QPointer is null and the delete does nothing.
  // Nothing after Execute may touch a member, as this window may be gone too.
  delete status.data();
}

void korvaneHWOverview::CmClose() {
  if (closing) return;
  // Set before close(), which runs closeEvent, so that a further call on the way returns at once.
  closing = true;
  timer.Kill();
  if (theHWOverviewWindow == this) theHWOverviewWindow = nullptr;
  close();
}

// Escape arrives here and takes the same path as the Close button, so the timer stops as well.
void korvaneHWOverview::reject() { CmClose(); }

// Seen again, or for the first time, after polls it could not show: it catches up.
void korvaneHWOverview::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // The texts set here schedule another paint; ShowTexts has cleared the flag by then, so it does
  // not repeat.
  if (missedPolls) ShowTexts();
}

void korvaneHWOverview::closeEvent(QCloseEvent* event) {
  // The title bar's close button comes here without CmClose, so the same steps are needed; after
  // CmClose they change nothing.
  closing = true;
  timer.Kill();
  if (theHWOverviewWindow == this) theHWOverviewWindow = nullptr;
  event->accept();
}
