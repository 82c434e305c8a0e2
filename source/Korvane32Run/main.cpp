// The program's entry: builds the application and runs it.
#include <QApplication>
#include <QMainWindow>
#include <string>

#include "platform/Prompter.h"
#include "platform/gui/QtPrompter.h"
#include "shell/Folders.h"
#include "shell/ProgramLogger.h"
#include "shell/Version.h"

int main(int argc, char* argv[]) {
  // Building the data path creates the data folder when it is missing.
  const std::string recentFilesStore = GetLocalAppDataPath() + "/korvane.ini";

  QApplication application(argc, argv);
  QApplication::setApplicationName("Korvane 32");

  KLOG_INFO(std::string(45, '-'));
  KLOG_INFO("Starting Korvane 32  " << Korvane32::kVersionText);

  QMainWindow frame;
  platform::gui::QtPrompter prompter([&frame]() -> QWidget* { return &frame; });
  platform::ScopedPrompter installed(prompter);

  frame.setWindowTitle("Korvane 32");
  frame.resize(1024, 700);
  frame.show();
  KLOG_DEBUG("Korvane Initialised");
  const int exitCode = QApplication::exec();

  KLOG_INFO("Closing Korvane.");
  KLOG_INFO("...");
  return exitCode;
}
