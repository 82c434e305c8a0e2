/*
 * Builds a frameless dialog with one label per text line and shows it without a nested event loop,
 * so the caller keeps the GUI thread and calls Close itself when its wait ends.
 */
#include "rtutools/gui/ColdStartWaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

ColdStartWaitWindow::ColdStartWaitWindow(QWidget* parent)
    : ColdStartWaitWindow(parent, {QStringLiteral("Cold starting RTU ..."),
                                   QStringLiteral("Please wait while system restarts.")}) {}

ColdStartWaitWindow::ColdStartWaitWindow(QWidget* parent, const QStringList& lines)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  // The class selector keeps the border off the labels inside.
  setStyleSheet(QStringLiteral("ColdStartWaitWindow { border: 2px solid palette(dark); }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 18, 24, 18);
  for (const QString& line : lines) layout->addWidget(new QLabel(line, this));
}

QStringList ColdStartWaitWindow::DownloadLines() {
  return {QStringLiteral("Downloading code to RTU..."), QStringLiteral("This may take a few minutes."),
          QStringLiteral(" - please be patient.")};
}

void ColdStartWaitWindow::Show() {
  show();
  raise();
  // The wait that follows blocks the event loop: paint now.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
}

// Only hides: the owner still destroys the window and may show it again.
void ColdStartWaitWindow::Close() { hide(); }
