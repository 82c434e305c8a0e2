#include "shell/KeptCopy.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/MessageBox.h"
#include "shell/FilePairLock.h"
#include "shell/SafeFile.h"

namespace savenames {

namespace {
// Room for the longest addition below (two numbers of up to ten digits).
constexpr std::size_t kAddedLength = 48;

std::filesystem::path Beside(const std::filesystem::path& file, const std::string& name) {
  return file.parent_path() / name;
}
}  // namespace

std::string OwnPart(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  return name.substr(0, NAME_MAX - kAddedLength);
}

std::filesystem::path Temporary(const std::filesystem::path& file, const std::string& mark) {
  return Beside(file, "." + OwnPart(file) + "." + mark + ".tmp");
}

std::filesystem::path KeptCopy(const std::filesystem::path& file, const std::string& mark) {
  return Beside(file, OwnPart(file) + ".kept-" + mark);
}

std::filesystem::path KeptCopyPart(const std::filesystem::path& file, const std::string& mark) {
  return Beside(file, "." + OwnPart(file) + ".kept-" + mark + ".part");
}

}  // namespace savenames

namespace {

// The process id of a save's mark "<pid>-<n>"; none when `text` is no mark.
std::optional<pid_t> MarkProcess(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == text.size()) return std::nullopt;
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(text.substr(0, dash)) || !digits(text.substr(dash + 1)) || dash > 9) return std::nullopt;
  return static_cast<pid_t>(std::stol(std::string(text.substr(0, dash))));
}

bool StillRunning(pid_t process) {
  return process == ::getpid() || ::kill(process, 0) == 0 || errno == EPERM;
}

// What a save's own file beside the file is, by its name.
enum class Leftover { kNone, kKeptCopy, kHalfCopy, kTemporary };

struct Named {
  Leftover kind = Leftover::kNone;
  pid_t process = 0;
};

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

Named Classify(const std::string& own, std::string_view name) {
  const std::string kept = own + ".kept-";
  if (StartsWith(name, kept)) {
    if (const auto process = MarkProcess(name.substr(kept.size()))) return {Leftover::kKeptCopy, *process};
    return {};
  }
  if (!StartsWith(name, "." + own + ".")) return {};
  name.remove_prefix(own.size() + 2);
  for (const std::string_view end : {".tmp", ".tmp.old", ".tmp.bak"})
    if (name.size() > end.size() && name.substr(name.size() - end.size()) == end)
      if (const auto process = MarkProcess(name.substr(0, name.size() - end.size())))
        return {Leftover::kTemporary, *process};
  if (StartsWith(name, "kept-") && name.size() > 10 && name.substr(name.size() - 5) == ".part")
    if (const auto process = MarkProcess(name.substr(5, name.size() - 10))) return {Leftover::kHalfCopy, *process};
  return {};
}

// The time the file's contents were last saved.
std::time_t SavedAt(const std::filesystem::path& file) {
  struct stat facts {};
  return ::stat(file.c_str(), &facts) == 0 ? facts.st_mtime : 0;
}

// Holds the file's save lock for a moment: false while a save of it (in
// this process or another) writes it in place. Only a regular file is
// looked at (a FIFO would block the opening).
class NoSaveUnderWay {
 public:
  explicit NoSaveUnderWay(const std::filesystem::path& file)
      : fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    struct stat facts {};
    free = fd < 0 || ::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) == 0 ||
           errno != EWOULDBLOCK;
  }
  ~NoSaveUnderWay() {
    if (fd >= 0) ::close(fd);
  }
  NoSaveUnderWay(const NoSaveUnderWay&) = delete;
  NoSaveUnderWay& operator=(const NoSaveUnderWay&) = delete;
  bool Free() const { return free; }

 private:
  int fd;
  bool free = false;
};

std::string TimeText(std::time_t when) {
  std::tm local {};
  char text[32] = "";
  if (::localtime_r(&when, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

constexpr const char* kCaption = "Unfinished Save";

}  // namespace

std::vector<KeptCopy> FindKeptCopies(const std::filesystem::path& path) {
  const std::filesystem::path file = FileThePathNames(path);
  const NoSaveUnderWay lock(file);
  std::vector<KeptCopy> found;
  if (!lock.Free()) return found;
  const std::string own = savenames::OwnPart(file);
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const Named named = Classify(own, name);
    const std::filesystem::path there = file.parent_path() / name;
    switch (named.kind) {
      case Leftover::kKeptCopy:
        if (entry->is_regular_file()) found.push_back({file, there, SavedAt(there)});
        break;
      case Leftover::kHalfCopy:
      case Leftover::kTemporary:
        if (!StillRunning(named.process)) std::remove(there.c_str());
        break;
      case Leftover::kNone:
        break;
    }
  }
  // A lock file left by a save of files that belong together: taken once
  // and let go, it goes as it does after every save.
  std::error_code missing;
  if (std::filesystem::exists(FilePairLock::LockPath(file), missing)) {
    const FilePairLock tidy(file, FilePairLock::Purpose::kRead);
  }
  std::sort(found.begin(), found.end(), [](const KeptCopy& a, const KeptCopy& b) { return a.keptAt > b.keptAt; });
  return found;
}

int RestoreKeptCopy(const KeptCopy& kept) {
  std::ifstream from(kept.copy, std::ios::binary);
  if (!from) return errno ? errno : EIO;
  SafeFileWriter file(kept.file);
  char buffer[65536];
  while (from.read(buffer, sizeof buffer) || from.gcount() > 0)
    if (!file.Write(std::string_view(buffer, static_cast<std::size_t>(from.gcount())))) return file.Error();
  if (from.bad()) return EIO;
  if (const int error = file.Commit(); error != 0) return error;
  return DiscardKeptCopy(kept);
}

int DiscardKeptCopy(const KeptCopy& kept) { return std::remove(kept.copy.c_str()) == 0 ? 0 : errno; }

void OfferKeptCopies(const std::filesystem::path& path) {
  using namespace platform;
  for (const KeptCopy& kept : FindKeptCopies(path)) {
    const std::string text = "A save of this file did not finish:\n" + kept.file.string() +
                             "\n\nThe file as it was before that save (" + TimeText(kept.keptAt) +
                             ") was kept in\n" + kept.copy.string() +
                             "\n\nPut the kept contents back into the file?\n"
                             "No keeps the file as it is now and removes the kept copy.";
    if (MessageBox(text, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      if (const int error = RestoreKeptCopy(kept); error != 0)
        MessageBox(SaveFailureText("The kept contents could not be put back into the file.", kept.file, error),
                   kCaption, MB_OK | MB_ICONERROR);
    } else if (const int error = DiscardKeptCopy(kept); error != 0) {
      MessageBox(SaveFailureText("The kept copy could not be removed.", kept.copy, error), kCaption,
                 MB_OK | MB_ICONERROR);
    }
  }
}
