#pragma once
// A window that can paint itself onto the printer page by page. The same
// code paints the screen; while korvaneApp::printing is set it paints the
// pages FromPage..ToPage of the printer's print state and corrects MaxPage.
#include <QPainter>
#include <QRect>

class korvanePrintable {
 public:
  virtual ~korvanePrintable() = default;
  virtual void Paint(QPainter& dc, bool erase, const QRect& rect) = 0;
  // The largest height the window may be given (its size limits), in
  // screen pixels; the printout takes it as the document's height.
  virtual int MaxTrackHeight() const = 0;
};
