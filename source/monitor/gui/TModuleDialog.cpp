#include "monitor/gui/TModuleDialog.h"

#include "platform/ExchangeAway.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "monitor/gui/DisplayListPainter.h"
#include "monitor/gui/KorvaneRTUStatus.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

namespace {

// An 8-point sans-serif dialog font: 6 x 13 pixel character cells.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
// What a drawn text may take, for sizing the window before it is painted.
constexpr int kTextCellWidth = 7;
constexpr int kTextHeight = 16;
constexpr int kMargin = 12;

int UnitsToX(int units) { return units * kBaseUnitX / 4; }
int UnitsToY(int units) { return units * kBaseUnitY / 8; }

QRect ClientRect(const PageControl& control) {
  const Rect& r = control.rect;
  if (control.dialogUnits) return TModuleDialog::DialogRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QWidget* MakeWidget(const PageControl& control, QWidget* parent) {
  const QString text = platform::gui::ToQString(control.text);
  switch (control.kind) {
    case PageControl::Kind::kButton:
    case PageControl::Kind::kDefaultButton: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);
      button->setDefault(control.kind == PageControl::Kind::kDefaultButton);
      return button;
    }
    case PageControl::Kind::kEdit:
      return new QLineEdit(text, parent);
    case PageControl::Kind::kText:
      return new QLabel(text, parent);
    case PageControl::Kind::kCentredText: {
      auto* label = new QLabel(text, parent);
      label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      return label;
    }
    case PageControl::Kind::kGroupBox:
      return new QGroupBox(text, parent);
  }
  return nullptr;
}

// `fitted`, grown from `area` for its caption, cut back where it would reach
// over another control's area (a row of value buttons whose first caption
// is a long placeholder).
QRect KeptClear(QRect fitted, const QRect& area, const std::vector<QRect>& areas) {
  for (const QRect& other : areas) {
    if (other == area || !fitted.intersects(other) || area.intersects(other)) continue;
    if (other.left() > area.left()) fitted.setRight(std::max(area.right(), other.left() - 1));
    if (other.right() < area.right()) fitted.setLeft(std::min(area.left(), other.right() + 1));
  }
  return fitted;
}

// What a button's caption needs: its text and the style's margins, without
// the least width the style gives a dialog's buttons (wider than the
// pages' small buttons, which would then cover what is drawn beside them).
int CaptionWidth(const QAbstractButton& button) {
  const QStyle& style = *button.style();
  const int margins =
      2 * (style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
           style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
  // "&&" shows one ampersand, a single one underlines the next letter.
  QString shown = button.text();
  shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return button.fontMetrics().horizontalAdvance(shown) + margins;
}

void SetWidgetText(QWidget* widget, const QString& text) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (button->text() != text) button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != text) edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text() != text) label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  }
}

}  // namespace

TModuleDialog::TModuleDialog(QWidget* parent, int resourceId, LinkPoller& poller)
    : QDialog(parent), timer(poller, kModulePageTimer, [this](int id) { EvTimer(id); }), resourceId(resourceId) {
  setAttribute(Qt::WA_DeleteOnClose);
}

TModuleDialog::~TModuleDialog() { timer.Kill(); }

void TModuleDialog::Attach(ModulePage& logic) {
  page = &logic;
  page->SetActiveQuery([this] { return isActiveWindow(); });
  page->SetPollListener([this](PollingWindow::TickResult result) {
    if (!ShowsNewState(result)) return;
    // A poll that changed nothing the window shows costs it nothing.
    if (page->Revision() == shownRevision && page->Stale() == shownStale) return;
    shownRevision = page->Revision();
    shownStale = page->Stale();
    ++shownPolls;
    ShowPageState();
    FitDrawing(page->LastPoll());
    ShowDrawing();
  });
  page->SetRtuStatusRunner([this] {
    // On the heap: closing the overview during the modal run takes it along.
    QPointer<korvaneRTUStatus> status = new korvaneRTUStatus(this, korvaneRTUStatus::kResourceId, page->Poller());
    status->Execute();
    delete status.data();
  });
  if (page->ResourceWidth() > 0) resize(DialogSize(page->ResourceWidth(), page->ResourceHeight()));
  MakeControls();
  ShowPageState();
  FitDrawing(page->StaticDisplay());
}

QRect TModuleDialog::FittedRect(const QWidget& widget, QRect rect) {
  // A caption wider than its resource rectangle in this font is not clipped:
  // a button or text grows (a centred text on both sides); edits and group
  // boxes keep their frames.
  const auto* label = qobject_cast<const QLabel*>(&widget);
  if (!label && !qobject_cast<const QAbstractButton*>(&widget)) return rect;
  // A check box or radio button also needs its indicator: its own size hint.
  const auto* push = qobject_cast<const QPushButton*>(&widget);
  const int wanted = push ? CaptionWidth(*push) : widget.sizeHint().width();
  if (wanted <= rect.width()) return rect;
  if (label && (label->alignment() & Qt::AlignHCenter)) rect.moveLeft(rect.left() - (wanted - rect.width()) / 2);
  rect.setWidth(wanted);
  return rect;
}

void TModuleDialog::MakeControls() {
  std::vector<QRect> areas;
  for (const PageControl& control : page->Controls()) areas.push_back(ClientRect(control));
  for (const PageControl& control : page->Controls()) {
    QWidget* widget = MakeWidget(control, this);
    if (!widget) continue;
    widget->setObjectName(QString::number(control.id));
    widget->setGeometry(KeptClear(FittedRect(*widget, ClientRect(control)), ClientRect(control), areas));
    const int id = control.id;
    if (auto* button = qobject_cast<QPushButton*>(widget))
      connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
      connect(edit, &QLineEdit::textEdited, this,
              [this, id](const QString& text) { page->SetControlText(id, platform::gui::FromQString(text)); });
    controls[id] = widget;
    const QRect area = widget->geometry();
    resize(std::max(width(), area.right() + kMargin), std::max(height(), area.bottom() + kMargin));
  }
}

void TModuleDialog::ShowPageState() {
  if (!page) return;
  // What a poll left as it was costs no text conversions.
  if (shownCaption != page->Caption()) {
    shownCaption = page->Caption();
    setWindowTitle(platform::gui::ToQString(shownCaption));
  }
  for (const PageControl& control : page->Controls()) {
    QWidget* widget = Control(control.id);
    if (!widget) continue;
    const auto shown = shownTexts.find(control.id);
    if (shown == shownTexts.end() || shown->second != control.text) {
      shownTexts[control.id] = control.text;
      SetWidgetText(widget, platform::gui::ToQString(control.text));
    }
    widget->setVisible(control.visible);
  }
}

void TModuleDialog::FitDrawing(const DisplayList& list) {
  int right = width();
  int bottom = height();
  for (const DisplayItem& item : list) {
    const int textWidth = static_cast<int>(item.text.size()) * kTextCellWidth;
    const int itemRight = std::max(item.rect.left + textWidth, item.rect.right);
    const int itemBottom = std::max(item.rect.top + kTextHeight, item.rect.bottom);
    right = std::max(right, itemRight - kClientOrigin.x() + kMargin);
    bottom = std::max(bottom, itemBottom - kClientOrigin.y() + kMargin);
  }
  if (right != width() || bottom != height()) resize(right, bottom);
}

QWidget* TModuleDialog::Control(int id) const {
  const auto found = controls.find(id);
  return found == controls.end() ? nullptr : found->second.data();
}

void TModuleDialog::Command(int id) {
  if (id == 1) {
    CmOk();
    return;
  }
  // One request out at a time; a click meanwhile is not taken.
  if (!page || platform::Away()) return;
  page->Command(id);
  ShowPageState();
  update();
}

void TModuleDialog::StartPolling() {
  if (page) page->StartTimer(page->PollPeriod());
}

void TModuleDialog::CmOk() {
  timer.Kill();
  close();
}

Colour TModuleDialog::ButtonFace() const {
  const QColor face = palette().color(QPalette::Button);
  return Rgb(face.red(), face.green(), face.blue());
}

QRect TModuleDialog::DialogRect(int x, int y, int width, int height) {
  return QRect(UnitsToX(x), UnitsToY(y), UnitsToX(width), UnitsToY(height));
}

QSize TModuleDialog::DialogSize(int width, int height) { return QSize(UnitsToX(width), UnitsToY(height)); }

void TModuleDialog::EvTimer(int timerId) {
  if (page) page->EvTimer(timerId);  // the poll listener shows what it read
}

DisplayList TModuleDialog::Picture() const {
  DisplayList picture = page->StaticDisplay();
  picture.insert(picture.end(), page->Display().begin(), page->Display().end());
  return picture;
}

void TModuleDialog::ShowDrawing() {
  if (!page) return;
  if (OutOfSight(*this)) {
    missedChanges = true;  // painted whole when it is seen again
    return;
  }
  if (page->Stale() || paintedStale || missedChanges) {
    update();  // the wash covers the whole window
    return;
  }
  const QRegion changed = ChangedArea(painted, Picture(), font(), shapes, -kClientOrigin);
  if (!changed.isEmpty()) update(changed);
}

void TModuleDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!page) return;
  if (missedChanges) {
    // What the window system shows again may be only part of the window.
    missedChanges = false;
    if (!(QRegion(rect()) - event->region()).isEmpty()) update();
  }
  // Every change since the last paint lies in the area painted now.
  painted = Picture();
  paintedStale = page->Stale();
  QPainter painter(this);
  PaintDisplayList(painter, painted, shapes, -kClientOrigin, event->region());
  if (page->Stale()) {
    // Values from before a poll the RTU did not answer: greyed, under what
    // the failed poll drew.
    PaintStaleWash(painter, rect(), palette().color(QPalette::Button));
    PaintDisplayList(painter, page->LastPoll(), shapes, -kClientOrigin, event->region());
  }
}
