#include "shell/gui/APXPrintOut.h"

#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "shell/gui/PrintableWindow.h"

namespace {

// The client area of a window: an MDI child's is the window it frames.
QSize ClientSize(const QWidget& window) {
  if (auto* child = qobject_cast<const QMdiSubWindow*>(&window); child && child->widget())
    return child->widget()->size();
  return window.size();
}

}  // namespace

APXPrintOut::APXPrintOut(korvanePrinter* printer, const QString& title, QWidget* window)
    : printer(printer), window(window), printable(dynamic_cast<korvanePrintable*>(window)), title(title) {}

void APXPrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = maxPage = selFromPage = selToPage = 0;
}

QFont APXPrintOut::PrintFont(const QWidget& window) {
  if (window.testAttribute(Qt::WA_SetFont)) return window.font();
  QFont arial("Arial");
  arial.setPixelSize(12);
  arial.setWeight(QFont::Normal);
  return arial;
}

int APXPrintOut::LineHeight(const QFont& font) {
  const QFontMetrics metrics(font);
  const int height = metrics.height() + metrics.leading();
  return height > 0 ? height : 10;
}

int APXPrintOut::LinesPerPage(int pageHeight, int lineHeight) {
  if (lineHeight <= 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(pageHeight) / lineHeight));
}

QSize APXPrintOut::PageInScreenPixels() const {
  const QSize extent = printer->PageExtent();
  const QPrinter& device = printer->Device();
  return QSize(extent.width() * window->logicalDpiX() / device.logicalDpiX(),
               extent.height() * window->logicalDpiY() / device.logicalDpiY());
}

void APXPrintOut::PageSetup(QPainter& dc) {
  origRect = window->geometry();
  frameExtra = window->size() - ClientSize(*window);
  dc.save();
  if (scale) {
    // Logical units become screen pixels: the window paints as on screen.
    const QPrinter& device = printer->Device();
    dc.scale(static_cast<double>(device.logicalDpiX()) / window->logicalDpiX(),
             static_cast<double>(device.logicalDpiY()) / window->logicalDpiY());
  }
  window->setUpdatesEnabled(false);
  window->resize(PageInScreenPixels() + frameExtra);
}

void APXPrintOut::PageRestore(QPainter& dc) {
  window->resize(origRect.size());
  window->setUpdatesEnabled(true);
  dc.restore();
}

void APXPrintOut::BeginPrinting(QPainter& dc) {
  if (!printable) {
    printer->State().minPage = 1;
    printer->State().maxPage = 0;
    return;
  }
  PageSetup(dc);
  const QFont font = PrintFont(*window);
  dc.setFont(font);
  const int linesPerPage = LinesPerPage(PageInScreenPixels().height(), LineHeight(font));
  PrintState& state = printer->State();
  state.minPage = 1;
  state.maxPage = linesPerPage > 0 ? printable->MaxTrackHeight() / linesPerPage + 1 : 1;
  PageRestore(dc);
}

bool APXPrintOut::HasPage(int page) {
  const PrintState& state = printer->State();
  return printable && page >= state.minPage && page <= state.maxPage;
}

void APXPrintOut::PrintPage(QPainter& dc, int page, const QRect& band, unsigned /*flags*/) {
  if (!printable) return;
  PageSetup(dc);
  QRect rect = band;
  if (scale) {
    const QPrinter& device = printer->Device();
    rect = QRect(band.x() * window->logicalDpiX() / device.logicalDpiX(),
                 band.y() * window->logicalDpiY() / device.logicalDpiY(),
                 band.width() * window->logicalDpiX() / device.logicalDpiX(),
                 band.height() * window->logicalDpiY() / device.logicalDpiY());
  }
  PrintState& state = printer->State();
  const int oldFrom = state.fromPage;
  const int oldTo = state.toPage;
  state.fromPage = state.toPage = page;
  printable->Paint(dc, false, rect);
  state.fromPage = oldFrom;
  state.toPage = oldTo;
  PageRestore(dc);
}
