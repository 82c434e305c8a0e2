#pragma once
// The main frame's client area: holds the MDI child windows, draws the
// program's background picture, counts the open document views, hands
// dropped files on to the main window, and prints, sets up the printer and
// previews the active child window.
#include <QMdiArea>
#include <memory>

#include "shell/gui/CommandTarget.h"
#include "shell/gui/KorvanePrinter.h"

class korvaneMDIChild;

class korvaneMDIClient : public QMdiArea, public ICommandTarget {
  Q_OBJECT

 public:
  // `printer` and `printing` are the application's: the printer made on
  // first use and the flag that views read to paginate for the printer.
  korvaneMDIClient(std::unique_ptr<korvanePrinter>& printer, bool& printing, QWidget* parent = nullptr);
  // Closes the children while the client is still whole: their views count
  // themselves out of viewCount as they go.
  ~korvaneMDIClient() override;

  Korvane32::ResponseTable& Responses() override { return responses; }

  // Asks every child window whether it may close (each asks its own
  // questions in its close event); true when all agree. A window decides in
  // its close event and cleans up in its destructor.
  bool CanCloseChildren();
  // Closes every child window once all have agreed; closes none and returns
  // false when one refuses.
  bool CloseChildren();

  // The size a new child window without a size of its own gets: three
  // quarters of the client area, as the window system gives it.
  QSize DefaultChildSize() const { return size() * 3 / 4; }

  void CmFilePrint();
  void CmFilePrintSetup();
  void CmFilePrintPreview();
  bool CePrint();

  // The printer, made on first use.
  korvanePrinter& Printer();
  // The window that paints the active child's pages: its client window
  // when that paints itself for the printer, else the child (which prints
  // its client's text lines); null when no child is active.
  QWidget* PrintedWindow() const;

  int viewCount = 0;  // open document views (site, project, ladder)
  std::unique_ptr<korvanePrinter>& printer;
  bool& printing;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Korvane32::ResponseTable responses;
};
