#pragma once
// Every question the program asks a person goes through one replaceable
// Prompter: the GUI installs one that shows real dialogs, tests install a
// scripted one. Core code never includes a GUI toolkit; it asks here.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct InputRequest {
  std::string caption;
  std::string prompt;
  std::string initial;
  std::size_t maxLength = 0;  // 0: no limit
};

// filter: "Site files (*.sdb)|*.sdb|All files (*.*)|*.*" style pairs.
struct FileRequest {
  std::string caption;
  std::string filter;
  std::filesystem::path initialFolder;
  std::string initialName;
  std::string defaultExtension;  // without the dot
  // Open: a name that does not exist may be typed; the user is asked
  // whether to create it (the caller makes the file).
  bool createPrompt = false;
  // The accept button's text when it is not the usual Open or Save.
  std::string acceptLabel;
};

struct FolderRequest {
  std::string caption;
  std::filesystem::path initialFolder;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Returns a result id of MessageBox.h.
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;
  // The same with details the user may open (a list too long for the text);
  // a prompter with no place for them shows them after the text.
  virtual int MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                                    unsigned type);
  // nullopt when the user cancels.
  virtual std::optional<std::string> InputText(const InputRequest& request) = 0;
  virtual std::optional<std::filesystem::path> OpenFile(const FileRequest& request) = 0;
  // The save question asks before overwriting an existing file.
  virtual std::optional<std::filesystem::path> SaveFile(const FileRequest& request) = 0;
  virtual std::optional<std::filesystem::path> ChooseFolder(const FolderRequest& request) = 0;
};

// The prompter in force. Before any is installed, a silent one answers every
// message box with its default button and cancels every other question.
Prompter& CurrentPrompter();
// Installs a prompter (nullptr restores the silent one); returns the previous.
Prompter* SetPrompter(Prompter* prompter);

// Installs a prompter for one scope.
class ScopedPrompter {
 public:
  explicit ScopedPrompter(Prompter& prompter) : previous_(SetPrompter(&prompter)) {}
  ~ScopedPrompter() { SetPrompter(previous_); }
  ScopedPrompter(const ScopedPrompter&) = delete;
  ScopedPrompter& operator=(const ScopedPrompter&) = delete;

 private:
  Prompter* previous_;
};

}  // namespace platform
