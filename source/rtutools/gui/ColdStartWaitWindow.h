#pragma once
// The window shown while a cold-started RTU restarts: no caption, two lines
// of text. The GUI thread waits for the RTU meanwhile, so it is painted once
// when shown.
#include <QDialog>

#include "rtutools/RtuControlCommands.h"

class ColdStartWaitWindow : public QDialog, public Korvane32::IWaitWindow {
  Q_OBJECT
 public:
  static constexpr int kResourceId = 16;
  explicit ColdStartWaitWindow(QWidget* parent);

  void Show() override;
  void Close() override;
};
