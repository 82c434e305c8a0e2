#pragma once
// The print preview: one or two pages of the active MDI child's window as
// the printer would print them, with a toolbar to step through the pages,
// switch between one and two pages, print, and close. It runs modally over
// the main frame; the page numbers live in the printer's print state
// (FromPage on the first page, ToPage on the second).
#include <QDialog>
#include <map>
#include <memory>

#include "shell/ResponseTable.h"
#include "shell/gui/APXPrintOut.h"

class QAction;
class QLabel;
class QMdiSubWindow;
class QToolBar;
class korvanePrinter;

class PreviewPage;

class PreviewWindow : public QDialog {
  Q_OBJECT

 public:
  // `layout` becomes the area that lays the pages out; the preview owns it.
  PreviewWindow(QWidget* parent, korvanePrinter* printer, QWidget* client, QMdiSubWindow* child, QWidget* layout);
  ~PreviewWindow() override;

  void CmPreviousPage();
  void CmNextPage();
  void CmOnePage();
  void CmTwoPages();
  void CmDone();
  void CmPrint();
  bool CePreviousPage() const;
  bool CeNextPage() const;
  bool CeTwoPages() const;

  // The page numbers shown (0: an empty page; -1: no second page).
  int Page1Number() const;
  int Page2Number() const;
  QString PageText() const;
  QAction* Action(int id) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetupWindow();
  void BuildToolBar();
  void LayoutPages();
  void ShowPages();
  void UpdatePageText();
  void UpdateEnablers();

  QWidget* client;
  QMdiSubWindow* child;
  korvanePrinter* printer;
  QSize printExtent;
  std::unique_ptr<APXPrintOut> printout;
  PreviewPage* page1 = nullptr;
  PreviewPage* page2 = nullptr;
  QToolBar* speedBar = nullptr;
  QWidget* layout;
  QLabel* pageText = nullptr;
  Korvane32::ResponseTable responses;
  std::map<int, QAction*> actions;
  bool setUp = false;
};
