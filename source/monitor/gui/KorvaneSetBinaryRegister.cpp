/*
 * Puts a window around a BinaryRegisterEditor, which holds the register's state and does the
 * polling. Timer ticks and bit clicks are passed to the editor; its poll listener asks for a
 * repaint, and paintEvent draws the editor's display lists. The buttons are real widgets, while
 * the state boxes beside them are only painted.
 */
#include "monitor/gui/KorvaneSetBinaryRegister.h"

#include "platform/ExchangeAway.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include "monitor/gui/DisplayListPainter.h"
#include "monitor/gui/TModuleDialog.h"
#include "platform/gui/Text.h"

using namespace Korvane32;

korvaneSetBinaryRegister::korvaneSetBinaryRegister(QWidget* parent, int address, int rtuNumber, int /*resourceId*/,
                                                   LinkPoller& poller)
    : QDialog(parent),
      timer(poller, kModulePageTimer, [this](int id) { EvTimer(id); }),
      editor(poller, timer, address, rtuNumber) {
  setWindowTitle(platform::gui::ToQString(editor.Caption()));
  QFont small = font();  // the resource's 8-point dialog font
  small.setPointSize(8);
  setFont(small);
  setFixedSize(TModuleDialog::DialogSize(229, 242));
  for (int bit = 0; bit < BinaryRegisterEditor::kBits; ++bit) {
    auto* button = new QPushButton(platform::gui::ToQString(BinaryRegisterEditor::BitLabel(bit)), this);
    button->setObjectName(QString::number(BinaryRegisterEditor::kFirstBitButton + bit));
    // Buttons in a QDialog are auto-default otherwise, and Enter would then toggle the focused bit
    // instead of pressing OK.
    button->setAutoDefault(false);
    const Rect r = BinaryRegisterEditor::ButtonRect(bit);
    button->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    connect(button, &QPushButton::clicked, this, [this, bit] { ToggleBit(bit); });
    bits[static_cast<std::size_t>(bit)] = button;
  }
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  const QSize size = TModuleDialog::DialogSize(229, 242);
  // Centred, 80 wide and 24 high, which leaves 10 pixels below it.
  ok->setGeometry(size.width() / 2 - 40, size.height() - 34, 80, 24);
  connect(ok, &QPushButton::clicked, this, [this] { CmOk(); });
  editor.SetActiveQuery([this] { return isActiveWindow(); });
  editor.SetPollListener([this](PollingWindow::TickResult result) {
    if (ShowsNewState(result)) update();
  });
}

// The editor is destroyed before the timer, so the timer is stopped first.
korvaneSetBinaryRegister::~korvaneSetBinaryRegister() { timer.Kill(); }

int korvaneSetBinaryRegister::Execute() {
  SetupWindow();
  return exec();
}

void korvaneSetBinaryRegister::SetupWindow() { editor.SetupWindow(); }

void korvaneSetBinaryRegister::EvTimer(int timerId) {
  editor.Tick(timerId);  // the poll listener repaints
}

void korvaneSetBinaryRegister::ToggleBit(int bit) {
  // One request out at a time; a click meanwhile is not taken.
  if (!platform::Away()) editor.ToggleBit(bit);
}

// Esc and the close box also arrive here through reject(), so they return Accepted just as OK
// does.
void korvaneSetBinaryRegister::CmOk() {
  editor.CmOk();
  done(QDialog::Accepted);
}

void korvaneSetBinaryRegister::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // The state boxes are placed in window coordinates, frame and caption included.
  PaintDisplayList(painter, editor.Display(), shapes, -TModuleDialog::kClientOrigin, event->region());
  // The order matters: the wash dims the whole window, boxes included, and the last poll's list
  // goes on top so that it is not dimmed.
  if (editor.Stale()) {
    PaintStaleWash(painter, rect(), palette().color(QPalette::Button));
    PaintDisplayList(painter, editor.LastPoll(), shapes, -TModuleDialog::kClientOrigin, event->region());
  }
}
