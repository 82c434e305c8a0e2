#pragma once
// The printout that prints a window by letting it paint into the printer's
// context, one paint call per page. The window's screen layout is mapped
// onto the page, and the window is resized to the page for each call.
#include <QFont>
#include <QPoint>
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
  // Sets the document's page range: first from the window's height and line
  // height, then as the window itself counts its pages when it paints page 1.
  virtual void BeginPrinting(QPainter& dc);
  virtual bool HasPage(int page);
  // `band` is in printer pixels.
  virtual void PrintPage(QPainter& dc, int page, const QRect& band, unsigned flags);

  // The window's own font, or Arial with characters 12 pixels high; always
  // sized in the window's pixels, so that it prints at its screen size on
  // the scaled page.
  static QFont PrintFont(const QWidget& window);
  // Character height plus external leading, in the window's pixels (the
  // printout's logical units, whatever device the font was set on); 10 when
  // unknown.
  static int LineHeight(const QFont& font, const QWidget* window = nullptr);
  static int LinesPerPage(int pageHeight, int lineHeight);

 private:
  void PageSetup(QPainter& dc);
  void PageRestore(QPainter& dc);
  QSize PageInScreenPixels() const;
  QRect ToScreenPixels(const QRect& band) const;
  void PaintPage(QPainter& dc, int page, const QRect& rect);
  void CountPages(const QRect& rect);

  korvanePrinter* printer;
  QWidget* window;
  korvanePrintable* printable;
  QString title;
  bool scale = true;
  QRect origRect;
  QPoint origScroll;  // a scrolled window's place, kept over a page
  QSize frameExtra;  // the window's frame around its client area
};
