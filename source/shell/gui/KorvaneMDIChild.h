#pragma once
// The frame of every document view and of the terminal, analyser and
// free-form windows inside the main frame's MDI client. While printing it
// can be made page-sized, and it prints the text lines of a client window
// that is an edit control or a list box.
#include <QMdiSubWindow>
#include <memory>

#include "shell/gui/CommandTarget.h"
#include "shell/gui/MenuDescr.h"
#include "shell/gui/PrintableWindow.h"

class korvaneMDIClient;

class korvaneMDIChild : public QMdiSubWindow, public ICommandTarget, public korvanePrintable {
  Q_OBJECT

 public:
  // The child is added to `client`; it takes ownership of `clientWindow`.
  korvaneMDIChild(korvaneMDIClient& client, const QString& title, QWidget* clientWindow);

  Korvane32::ResponseTable& Responses() override { return responses; }

  void SetMenuDescr(std::shared_ptr<korvaneMenuDescr> descr) { menuDescr = std::move(descr); }
  const korvaneMenuDescr* GetMenuDescr() const { return menuDescr.get(); }

  // Prints the client window's lines for the pages FromPage..ToPage while
  // korvaneApp::printing is set; paints nothing otherwise.
  void Paint(QPainter& dc, bool erase, const QRect& rect) override;
  // 32000 while printing, so that the window can be made page-sized.
  int MaxTrackHeight() const override;

  static constexpr int kPrintingMaxSize = 32000;

 private:
  korvaneMDIClient& mdiClient;
  Korvane32::ResponseTable responses;
  std::shared_ptr<korvaneMenuDescr> menuDescr;
};
