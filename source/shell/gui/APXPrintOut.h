#pragma once
// The printout that prints a window by letting it paint into the printer's
// context, one paint call per page. The window's screen layout is mapped
// onto the page, and the window is resized to the page for each call.
#include <QFont>
#include <QRect>
#include <QString>

#include "shell/gui/KorvanePrinter.h"

class QPainter;
class QWidget;
class korvanePrintable;

class APXPrintOut {
 public:
  // `window` paints the pages; it must be a korvanePrintable, otherwise
  // nothing is printed.
  APXPrintOut(korvanePrinter* printer, const QString& title, QWidget* window);
  virtual ~APXPrintOut() = default;

  const QString& Title() const { return title; }

  // The print dialog offers no page range: all four numbers are 0.
  virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
  // Sets the document's page range from the window's height and line height.
  virtual void BeginPrinting(QPainter& dc);
  virtual bool HasPage(int page);
  // `band` is in printer pixels.
  virtual void PrintPage(QPainter& dc, int page, const QRect& band, unsigned flags);

  // The window's own font, or Arial with characters 12 pixels high.
  static QFont PrintFont(const QWidget& window);
  // Character height plus external leading; 10 when unknown.
  static int LineHeight(const QFont& font);
  static int LinesPerPage(int pageHeight, int lineHeight);

 private:
  void PageSetup(QPainter& dc);
  void PageRestore(QPainter& dc);
  QSize PageInScreenPixels() const;

  korvanePrinter* printer;
  QWidget* window;
  korvanePrintable* printable;
  QString title;
  bool scale = true;
  QRect origRect;
  QSize frameExtra;  // the window's frame around its client area
};
