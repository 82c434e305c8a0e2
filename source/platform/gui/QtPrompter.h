#pragma once
// Shows the program's questions as Qt dialogs, always on the GUI thread; a
// question from a worker blocks that worker until the user has answered.
#include <QWidget>
#include <functional>

#include "platform/Prompter.h"

namespace platform::gui {

class QtPrompter final : public Prompter {
 public:
  // parent: returns the window to centre dialogs on (may be null).
  explicit QtPrompter(std::function<QWidget*()> parent = {});

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
  int MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                            unsigned type) override;
  std::optional<std::string> InputText(const InputRequest& request) override;
  std::optional<std::filesystem::path> OpenFile(const FileRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileRequest& request) override;
  std::optional<std::filesystem::path> ChooseFolder(const FolderRequest& request) override;

  // "Site files (*.sdb)|*.sdb|All files|*.*" -> "Site files (*.sdb);;All files (*.*)".
  static QString QtFilter(const std::string& filter);

 private:
  QWidget* Parent() const;
  std::function<QWidget*()> parent_;
};

}  // namespace platform::gui
