#include "shell/gui/APXPrintOut.h"

#include <QFontMetrics>
#include <QAbstractScrollArea>
#include <QMdiSubWindow>
#include <QPicture>
#include <QScrollBar>
#include <QPainter>
#include <QWidget>
#include <algorithm>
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
  if (!window.testAttribute(Qt::WA_SetFont)) {
    QFont arial("Arial");
    arial.setPixelSize(12);
    arial.setWeight(QFont::Normal);
    return arial;
  }
  // A font sized in points would be sized again for the printer's
  // resolution and then scaled with the page: it keeps its screen pixels.
  QFont font = window.font();
  if (font.pixelSize() <= 0)
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * window.logicalDpiY() / 72.0))));
  return font;
}

int APXPrintOut::LineHeight(const QFont& font, const QWidget* window) {
  const QFontMetrics metrics = window ? QFontMetrics(font, window) : QFontMetrics(font);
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

QRect APXPrintOut::ToScreenPixels(const QRect& band) const {
  const QPrinter& device = printer->Device();
  return QRect(band.x() * window->logicalDpiX() / device.logicalDpiX(),
               band.y() * window->logicalDpiY() / device.logicalDpiY(),
               band.width() * window->logicalDpiX() / device.logicalDpiX(),
               band.height() * window->logicalDpiY() / device.logicalDpiY());
}

void APXPrintOut::PageSetup(QPainter& dc) {
  origRect = window->geometry();
  frameExtra = window->size() - ClientSize(*window);
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(window))
    origScroll = QPoint(scrolled->horizontalScrollBar()->value(), scrolled->verticalScrollBar()->value());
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
  // A page-sized window had nothing to scroll: the user's place comes back.
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(window)) {
    scrolled->horizontalScrollBar()->setValue(origScroll.x());
    scrolled->verticalScrollBar()->setValue(origScroll.y());
  }
  window->setUpdatesEnabled(true);
  dc.restore();
}

void APXPrintOut::BeginPrinting(QPainter& dc) {
  PrintState& state = printer->State();
  if (!printable) {
    state.minPage = 1;
    state.maxPage = 0;
    return;
  }
  PageSetup(dc);
  const QSize page = PageInScreenPixels();
  const int linesPerPage = LinesPerPage(page.height(), LineHeight(PrintFont(*window), window));
  state.minPage = 1;
  state.maxPage = linesPerPage > 0 ? printable->MaxTrackHeight() / linesPerPage + 1 : 1;
  CountPages(QRect(QPoint(0, 0), page));
  PageRestore(dc);
}

// The window tells its true page count when it paints a page; page 1,
// painted aside, gives it before any page is printed or previewed.
void APXPrintOut::CountPages(const QRect& rect) {
  QPicture scratch;
  QPainter dc(&scratch);
  PaintPage(dc, 1, rect);
}

void APXPrintOut::PaintPage(QPainter& dc, int page, const QRect& rect) {
  // The font chosen when printing began stays in the context for every page.
  dc.setFont(PrintFont(*window));
  PrintState& state = printer->State();
  const int oldFrom = state.fromPage;
  const int oldTo = state.toPage;
  state.fromPage = state.toPage = page;
  printable->Paint(dc, false, rect);
  state.fromPage = oldFrom;
  state.toPage = oldTo;
}

bool APXPrintOut::HasPage(int page) {
  const PrintState& state = printer->State();
  return printable && page >= state.minPage && page <= state.maxPage;
}

void APXPrintOut::PrintPage(QPainter& dc, int page, const QRect& band, unsigned /*flags*/) {
  if (!printable) return;
  PageSetup(dc);
  PaintPage(dc, page, scale ? ToScreenPixels(band) : band);
  PageRestore(dc);
}
