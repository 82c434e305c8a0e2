#include "shell/gui/KorvaneMDIClient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

#include "shell/CommandIds.h"
#include "shell/gui/APXPrintOut.h"
#include "shell/gui/KorvaneMDIChild.h"
#include "shell/gui/PreviewWindow.h"
#include "shell/gui/ShellResources.h"

using namespace Korvane32;

korvaneMDIClient::korvaneMDIClient(std::unique_ptr<korvanePrinter>& printer, bool& printing, QWidget* parent)
    : QMdiArea(parent), printer(printer), printing(printing) {
  InitShellResources();
  setBackground(QBrush(Qt::white));
  // Files dropped on the background are not taken here: the drop goes on
  // to the main window, which opens them.
  setAcceptDrops(false);
  auto printEnabler = [this] { return CePrint(); };
  responses.Add(CM_FILEPRINT, [this] { CmFilePrint(); }, printEnabler);
  responses.Add(CM_FILEPRINTERSETUP, [this] { CmFilePrintSetup(); }, printEnabler);
  responses.Add(CM_FILEPRINTPREVIEW, [this] { CmFilePrintPreview(); }, printEnabler);
  auto haveChildren = [this] { return !subWindowList().isEmpty(); };
  responses.Add(CM_CASCADECHILDREN, [this] { cascadeSubWindows(); }, haveChildren);
  responses.Add(CM_TILECHILDREN, [this] { tileSubWindows(); }, haveChildren);
  responses.Add(CM_CLOSECHILDREN, [this] { CloseChildren(); }, haveChildren);
}

korvaneMDIClient::~korvaneMDIClient() {
  for (QMdiSubWindow* child : subWindowList()) delete child;
}

bool korvaneMDIClient::CanCloseChildren() {
  for (QMdiSubWindow* child : subWindowList()) {
    QWidget* window = child->widget();
    if (!window) continue;
    // The window's close event asks its questions; it is only a question
    // here, nothing closes yet.
    QCloseEvent question;
    QCoreApplication::sendEvent(window, &question);
    if (!question.isAccepted()) return false;
  }
  return true;
}

bool korvaneMDIClient::CloseChildren() {
  if (!CanCloseChildren()) return false;
  // Every window has agreed: none is asked again.
  for (QMdiSubWindow* child : subWindowList()) delete child;
  return true;
}

korvanePrinter& korvaneMDIClient::Printer() {
  if (!printer) printer = std::make_unique<korvanePrinter>();
  return *printer;
}

bool korvaneMDIClient::CePrint() {
  if (!activeSubWindow()) return false;
  return !Printer().HasError();
}

QWidget* korvaneMDIClient::PrintedWindow() const {
  QMdiSubWindow* active = activeSubWindow();
  if (!active) return nullptr;
  if (dynamic_cast<korvanePrintable*>(active->widget())) return active->widget();
  return dynamic_cast<korvanePrintable*>(active) ? active : nullptr;
}

void korvaneMDIClient::CmFilePrint() {
  korvanePrinter& device = Printer();
  QWidget* printed = PrintedWindow();
  APXPrintOut printout(&device, windowTitle(), printed);
  // A print started from the preview leaves the flag set for the preview.
  const bool wasPrinting = printing;
  printing = true;
  device.Print(QApplication::activeWindow(), printout, true);
  printing = wasPrinting;
  if (printed) printed->update();
}

void korvaneMDIClient::CmFilePrintSetup() { Printer().Setup(this); }

void korvaneMDIClient::CmFilePrintPreview() {
  korvanePrinter& device = Printer();
  QWidget* printed = PrintedWindow();
  printing = true;
  auto preview = std::make_unique<PreviewWindow>(window(), &device, printed, activeSubWindow(), new QWidget);
  preview->exec();
  // The flag goes before the preview uncovers the window, which then paints
  // for the screen again.
  printing = false;
  preview.reset();
  if (printed) printed->update();
}

void korvaneMDIClient::paintEvent(QPaintEvent* event) {
  QMdiArea::paintEvent(event);
  QPainter painter(viewport());
  painter.drawPixmap(0, 0, QPixmap(QStringLiteral(":/bitmaps/1004.png")));
}

