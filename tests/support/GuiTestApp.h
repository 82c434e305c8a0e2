#pragma once
// The one QApplication of a GUI test program, and a wait that keeps the
// event loop running until a condition holds or a short time-out passes.
#include <QApplication>
#include <QElapsedTimer>
#include <clocale>
#include <functional>

namespace guitest {

// QApplication takes the desktop's locale from the environment, numeric
// conventions included; the program puts those back to C's (korvaneApp), so
// a test under a German or Turkish desktop reads and writes numbers as the
// program does.
inline void NumbersAsTheProgramHasThem() { std::setlocale(LC_NUMERIC, "C"); }

// Never destroyed: tearing Qt down in the exit handlers, after its platform
// plugin has gone, crashes.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    NumbersAsTheProgramHasThem();
    return made;
  }();
  return *app;
}

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace guitest
