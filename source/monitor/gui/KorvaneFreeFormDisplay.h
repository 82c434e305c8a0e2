#pragma once
// The free-form display window: a read-only multi-line text in a fixed-pitch
// font, inside an MDI child "Freeform Display", showing one page of its
// template with the live values its Korvane32::FreeFormDisplay polled on
// timer 50. Page Up, Page Down and the mouse wheel move between pages;
// typing changes nothing.
#include <QColor>
#include <QPlainTextEdit>

#include "monitor/FreeFormDisplay.h"
#include "monitor/PollerTimer.h"

class korvaneFreeFormDisplay : public QPlainTextEdit {
  Q_OBJECT
 public:
  korvaneFreeFormDisplay(const std::filesystem::path& templatePath, const Korvane32::AppSettings* app,
                         Korvane32::LinkPoller& poller);
  ~korvaneFreeFormDisplay() override;

  // The font, page 0 and its text.
  void SetupWindow();
  void EvTimer(int timerId);
  Korvane32::FreeFormDisplay& Display() { return display; }
  Korvane32::PollerTimer& Timer() { return timer; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void ShowText();

  Korvane32::PollerTimer timer;
  Korvane32::FreeFormDisplay display;
  QColor normalInk;
  bool greyed = false;
};
