#pragma once
// The comms terminals' window: a fixed-pitch text control that shows what
// the device says and hands every typed character to its terminal. In
// VT100 mode it shows the whole 26 x 80 screen with the caret at the
// screen's cursor; otherwise received text goes in at the caret, wherever
// the user put it. Keys without a character (arrows, page keys) move the
// caret as in any text control.
#include <QPlainTextEdit>
#include <deque>

#include "rtutools/TerminalSession.h"

class TerminalScreenWidget : public QPlainTextEdit, public Korvane32::ITerminalDisplay {
  Q_OBJECT
 public:
  TerminalScreenWidget(QWidget* parent, bool vt100);

  void InsertText(const std::uint8_t* bytes, int count) override;
  void ShowScreen(const Korvane32::TerminalScreen& screen) override;

  // Room for the whole 26 x 80 screen.
  QSize sizeHint() const override;

  // A typed character: the terminal sends it.
  virtual void EvChar(std::uint8_t c) = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The window's screen before any byte came: 26 blank rows in VT100 mode.
  void SetupScreen(const Korvane32::TerminalScreen& screen);

 private:
  // Typed characters go out one after the other, in order: those typed
  // while one is out, or while another window's exchange is, wait here.
  void SendTyped();

  bool lastWasCr = false;  // the last byte put in was a CR
  std::deque<std::uint8_t> typed;
  bool sending = false;
};
