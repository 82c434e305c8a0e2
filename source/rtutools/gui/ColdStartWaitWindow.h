#pragma once
// The window shown while a cold-started RTU restarts: no caption, two lines
// of text. The GUI thread waits for the RTU meanwhile, so it is painted once
// when shown. The firmware downloads on the GUI thread show the same kind of
// window with their own lines.
#include <QDialog>
#include <QStringList>

#include "rtutools/RtuControlCommands.h"

class ColdStartWaitWindow : public QDialog, public Korvane32::IWaitWindow {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 16;
  explicit ColdStartWaitWindow(QWidget* parent);
  ColdStartWaitWindow(QWidget* parent, const QStringList& lines);
  // The lines of the downloads' wait window.
  static QStringList DownloadLines();

  void Show() override;
  void Close() override;
};
