#include "monitor/gui/TModuleDialog.h"

#include <QPainter>

#include "monitor/gui/DisplayListPainter.h"

using namespace Korvane32;

namespace {

// An 8-point sans-serif dialog font: 6 x 13 pixel character cells.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

int UnitsToX(int units) { return units * kBaseUnitX / 4; }
int UnitsToY(int units) { return units * kBaseUnitY / 8; }

}  // namespace

TModuleDialog::TModuleDialog(QWidget* parent, int resourceId)
    : QDialog(parent), timer(this, kModulePageTimer, [this](int id) { EvTimer(id); }), resourceId(resourceId) {
  setAttribute(Qt::WA_DeleteOnClose);
}

TModuleDialog::~TModuleDialog() { timer.Kill(); }

void TModuleDialog::Attach(ModulePage& logic) {
  page = &logic;
  page->SetActiveQuery([this] { return isActiveWindow(); });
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
  if (!page) return;
  if (page->EvTimer(timerId) == PollingWindow::TickResult::kPolled) update();
}

void TModuleDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!page) return;
  QPainter painter(this);
  PaintDisplayList(painter, page->Display(), -kClientOrigin);
}
