#include "rtutools/gui/ColdStartWaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

ColdStartWaitWindow::ColdStartWaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setStyleSheet(QStringLiteral("ColdStartWaitWindow { border: 2px solid palette(dark); }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 18, 24, 18);
  layout->addWidget(new QLabel(QStringLiteral("Cold starting RTU ..."), this));
  layout->addWidget(new QLabel(QStringLiteral("Please wait while system restarts."), this));
}

void ColdStartWaitWindow::Show() {
  show();
  raise();
  // The wait that follows blocks the event loop: paint now.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  repaint();
}

void ColdStartWaitWindow::Close() { hide(); }
