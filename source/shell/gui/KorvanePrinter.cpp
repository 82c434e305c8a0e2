/*
 * Runs print jobs on one Qt printer, from the dialog through the page loop to the error report.
 * Print asks the user if told to, then PrintPages paints page after page, starting at the shared
 * state's minPage.
 */
#include "shell/gui/KorvanePrinter.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>

#include "platform/MessageBox.h"
#include "shell/ProgramLogger.h"
#include "shell/gui/APXPrintOut.h"

korvanePrinter::korvanePrinter() : device(QPrinter::HighResolution) {
  printDialog = [](QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    // The printouts offer no page range.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
  };
  setupDialog = [](QPrinter& printer, QWidget* owner) {
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
  };
}

QSize korvanePrinter::PageExtent() const { return QSize(device.width(), device.height()); }

bool korvanePrinter::Print(QWidget* owner, APXPrintOut& printout, bool prompt) {
  if (prompt && !printDialog(device, owner)) return false;
  if (PrintPages(printout)) return true;
  // A cancelled dialog says nothing; a printer that fails says so.
  platform::MessageBox("Printer error", "Print Error", platform::MB_OK | platform::MB_ICONSTOP);
  KLOG_WARN("Printer error: " << printout.Title().toStdString());
  return false;
}

bool korvanePrinter::PrintPages(APXPrintOut& printout) {
  QPainter dc;
  // Beginning the painter already opens the first page, so newPage is called only before the later
  // ones.
  if (!dc.begin(&device)) return false;
  printout.BeginPrinting(dc);
  const QRect band(QPoint(0, 0), PageExtent());
  bool pagesGo = true;
  // minPage is read only after BeginPrinting, and HasPage is asked again before each page. A
  // failed page change ends the loop.
  for (int page = state.minPage; pagesGo && printout.HasPage(page); ++page) {
    if (page > state.minPage) pagesGo = device.newPage();
    if (pagesGo) printout.PrintPage(dc, page, band, 0);
  }
  // dc.end() stands first so that the painter is finished even when a page change failed.
  return dc.end() && pagesGo && device.printerState() != QPrinter::Error;
}

void korvanePrinter::Setup(QWidget* owner) { setupDialog(device, owner); }
