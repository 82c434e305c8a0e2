#include "shell/gui/KorvanePrinter.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>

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
  QPainter dc;
  if (!dc.begin(&device)) return false;
  printout.BeginPrinting(dc);
  const QRect band(QPoint(0, 0), PageExtent());
  for (int page = state.minPage; printout.HasPage(page); ++page) {
    if (page > state.minPage) device.newPage();
    printout.PrintPage(dc, page, band, 0);
  }
  return dc.end() && !HasError();
}

void korvanePrinter::Setup(QWidget* owner) { setupDialog(device, owner); }
