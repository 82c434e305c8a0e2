#include "shell/KeptCopy.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/MessageBox.h"
#include "shell/FilePairLock.h"
#include "shell/ProgramLogger.h"
#include "shell/SafeFile.h"

namespace savenames {

namespace {
// Room for the longest addition below (a mark of two numbers of up to ten
// digits and the longest ending).
constexpr std::size_t kAddedLength = 48;
constexpr std::size_t kHashLength = 16;

std::filesystem::path Beside(const std::filesystem::path& file, const std::string& name) {
  return file.parent_path() / name;
}
}  // namespace

std::string NameHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char digits[kHashLength + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

std::string OwnPart(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  constexpr std::size_t kRoom = NAME_MAX - kAddedLength;
  if (name.size() <= kRoom) return name;
  return name.substr(0, kRoom - kHashLength - 1) + "~" + NameHash(name);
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

std::filesystem::path Record(const std::filesystem::path& file, const std::string& mark) {
  return Beside(file, "." + OwnPart(file) + "." + mark + ".save");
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

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The process of a save's own file beside the file that no one needs once
// that save is gone (new contents that never took the name, a half-made
// copy, a half-written record, an old backup's spare name); none for any
// other name.
std::optional<pid_t> LeftoverProcess(const std::string& own, std::string_view name) {
  if (!StartsWith(name, "." + own + ".")) return std::nullopt;
  name.remove_prefix(own.size() + 2);
  for (const std::string_view end : {".tmp", ".tmp.old", ".tmp.bak", ".save.part"})
    if (name.size() > end.size() && name.substr(name.size() - end.size()) == end)
      if (const auto process = MarkProcess(name.substr(0, name.size() - end.size()))) return process;
  if (StartsWith(name, "kept-") && name.size() > 10 && name.substr(name.size() - 5) == ".part")
    return MarkProcess(name.substr(5, name.size() - 10));
  return std::nullopt;
}

// A lock file left by a save of files that belong together (the first of
// them `file`): taken once and let go, it goes as it does after every save.
void TidyPairLock(const std::filesystem::path& file) {
  std::error_code missing;
  if (std::filesystem::exists(FilePairLock::LockPath(file), missing)) {
    const FilePairLock tidy(file, FilePairLock::Purpose::kRead);
  }
}

// Removes what dead saves left beside `file` that no record names.
void RemoveLeftovers(const std::filesystem::path& file) {
  const std::string own = savenames::OwnPart(file);
  const std::vector<std::filesystem::path> needed = PathsRecordedIn(file.parent_path());
  std::error_code error;
  for (std::filesystem::directory_iterator entry(file.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    const auto process = LeftoverProcess(own, entry->path().filename().string());
    if (process && !StillRunning(*process) &&
        std::find(needed.begin(), needed.end(), entry->path()) == needed.end())
      std::remove(entry->path().c_str());
  }
  TidyPairLock(file);
}

bool Exists(const std::filesystem::path& path) {
  struct stat facts {};
  return !path.empty() && ::lstat(path.c_str(), &facts) == 0;
}

// Whether the files `a` and `b` hold the same bytes.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  const int one = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int two = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = false;
  struct stat first {};
  struct stat second {};
  if (one >= 0 && two >= 0 && ::fstat(one, &first) == 0 && ::fstat(two, &second) == 0 &&
      S_ISREG(first.st_mode) && S_ISREG(second.st_mode) && first.st_size == second.st_size) {
    same = true;
    char x[65536];
    char y[65536];
    for (off_t at = 0; same && at < first.st_size;) {
      const ssize_t n = ::pread(one, x, sizeof x, at);
      const ssize_t m = n > 0 ? ::pread(two, y, static_cast<std::size_t>(n), at) : -1;
      same = n > 0 && m == n && std::memcmp(x, y, static_cast<std::size_t>(n)) == 0;
      at += n > 0 ? n : 0;
    }
  }
  if (one >= 0) ::close(one);
  if (two >= 0) ::close(two);
  return same;
}

// What a file of a dead save may be taken for: as it was before the save,
// as the save wrote it (both where the contents are alike).
struct Match {
  bool before = false;
  bool saved = false;
};

Match MatchOf(const SavedFile& f) {
  const std::optional<FileIdentity> id = IdentityOf(f.file);
  if (id && *id == f.after) return {Exists(f.oldName) && SameBytes(f.file, f.oldName), true};  // renamed over
  // The new contents leave their temporary name only once every file of
  // the save is in place.
  if (!Exists(f.temporary)) return {Exists(f.kept) && SameBytes(f.file, f.kept), true};
  const bool saved = SameBytes(f.file, f.temporary);
  // No copy of the old contents: the file was never touched.
  return {!Exists(f.kept) || SameBytes(f.file, f.kept), saved};
}

SavedState StateOf(const Match& match) {
  if (match.before) return SavedState::kAsBefore;
  return match.saved ? SavedState::kAsSaved : SavedState::kHalf;
}

int Failed(int error, const SavedFile& f, std::filesystem::path* failed) {
  if (error != 0 && failed) *failed = f.file;
  return error;
}

int RenameOrError(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The file's contents before the save, back in it.
int PutBackFile(const SavedFile& f) {
  if (Exists(f.kept)) return WriteInPlaceFrom(f.kept, f.file);
  // Renamed over: the new file takes its temporary name again first, so
  // that the record tells the truth at every step.
  if (!Exists(f.temporary) && ::link(f.file.c_str(), f.temporary.c_str()) != 0) return errno;
  if (Exists(f.oldName)) return RenameOrError(f.oldName, f.file);
  if (!f.before.Known()) return std::remove(f.file.c_str()) == 0 ? 0 : errno;  // there was none
  return ENOENT;
}

// The contents the save wrote, in the file.
int FinishFile(const SavedFile& f) {
  if (!Exists(f.temporary)) return ENOENT;
  if (!f.inPlace) return RenameOrError(f.temporary, f.file);
  // Written in place as the save did it: its old contents kept first.
  if (!Exists(f.kept))
    if (const int error = CopyFileWhole(f.file, f.kept); error != 0) return error;
  return WriteInPlaceFrom(f.temporary, f.file);
}

// Whether `saved` (a file a save names) is the recorded file `file`.
bool SameFile(const std::filesystem::path& saved, const std::filesystem::path& file) {
  if (RecordedPath(saved) == file) return true;
  const auto one = IdentityOf(saved);
  return one && one == IdentityOf(file);
}

void RemoveIfThere(const std::filesystem::path& path) {
  if (!path.empty()) std::remove(path.c_str());
}

std::string TimeText(std::time_t when) {
  std::tm local {};
  char text[32] = "";
  if (::localtime_r(&when, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

const char* StateText(SavedState state) {
  switch (state) {
    case SavedState::kAsBefore:
      return "as it was before that save";
    case SavedState::kAsSaved:
      return "as that save wrote it";
    case SavedState::kHalf:
      return "written in part";
  }
  return "";
}

std::string OfferText(const UnfinishedSave& save) {
  const std::vector<SavedFile>& files = save.Files();
  const std::vector<SavedState> states = save.States();
  const std::string when = TimeText(save.StartedAt());
  if (files.size() == 1) {
    return "A save of this file did not finish:\n" + files[0].file.string() + "\n\nThe save (" + when +
           ") left it written in part. Its contents before that save were kept in\n" + files[0].kept.string() +
           "\n\nPut those contents back into the file?\n"
           "No finishes the save instead: the file takes the contents that save was writing.";
  }
  std::string text = "A save of these files did not finish:\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    text += files[i].file.string() + "\n    " + StateText(states[i]) + "\n";
  return text + "\nThey were saved together (" + when +
         ") and belong together.\n\n"
         "Put them all back as they were before that save?\n"
         "No finishes the save instead: every file takes the contents that save was writing.";
}

constexpr const char* kCaption = "Unfinished Save";

}  // namespace

std::vector<SavedState> UnfinishedSave::States() const {
  std::vector<SavedState> states;
  for (const SavedFile& f : Files()) states.push_back(StateOf(MatchOf(f)));
  return states;
}

bool UnfinishedSave::Whole() const {
  bool before = true;
  bool saved = true;
  for (const SavedFile& f : Files()) {
    const Match match = MatchOf(f);
    before = before && match.before;
    saved = saved && match.saved;
  }
  return before || saved;
}

int UnfinishedSave::PutBack(std::filesystem::path* failed) {
  for (const SavedFile& f : Files())
    if (!MatchOf(f).before)
      if (const int error = PutBackFile(f); error != 0) return Failed(error, f, failed);
  return Discard();
}

int UnfinishedSave::Finish(std::filesystem::path* failed) {
  for (const SavedFile& f : Files())
    if (!MatchOf(f).saved)
      if (const int error = FinishFile(f); error != 0) return Failed(error, f, failed);
  return Discard();
}

int UnfinishedSave::Discard() {
  // The old contents go first and the new contents' temporary names last,
  // once the record is gone: the record stays true at every step.
  const std::vector<SavedFile> files = Files();
  for (const SavedFile& f : files) {
    RemoveIfThere(f.kept);
    RemoveIfThere(f.oldName);
  }
  record.Remove();
  for (const SavedFile& f : files) RemoveIfThere(f.temporary);
  TidyPairLock(files.front().file);
  return 0;
}

int UnfinishedSave::LetGoOf(std::span<const std::filesystem::path> saved) {
  std::vector<SavedFile> rest;
  std::vector<SavedFile> gone;
  for (const SavedFile& f : Files()) {
    const bool replaced = std::any_of(saved.begin(), saved.end(), [&](const auto& s) { return SameFile(s, f.file); });
    (replaced ? gone : rest).push_back(f);
  }
  if (gone.empty()) return 0;
  if (const int error = record.KeepOnly(rest); error != 0) return error;
  for (const SavedFile& f : gone) {
    KLOG_INFO("A save that did not finish is replaced by a new one: " << f.file.string());
    for (const std::filesystem::path& left : {f.kept, f.oldName, f.temporary}) RemoveIfThere(left);
  }
  return 0;
}

std::vector<UnfinishedSave> FindUnfinishedSaves(const std::filesystem::path& path) {
  std::vector<UnfinishedSave> saves;
  for (DeadSaveRecord& record : FindDeadSaveRecords(path)) saves.emplace_back(std::move(record));
  RemoveLeftovers(RecordedPath(FileThePathNames(path)));
  return saves;
}

int LetGoOfUnfinishedSaves(std::span<const std::filesystem::path> files) {
  return WaitForTurn([files] {
    for (const std::filesystem::path& file : files) {
      bool busy = false;
      std::vector<DeadSaveRecord> records = FindDeadSaveRecords(file, &busy);
      if (busy) return EWOULDBLOCK;
      for (DeadSaveRecord& record : records)
        if (const int error = UnfinishedSave(std::move(record)).LetGoOf(files); error != 0) return error;
    }
    return 0;
  });
}

void OfferUnfinishedSaves(const std::filesystem::path& path) {
  using namespace platform;
  for (UnfinishedSave& save : FindUnfinishedSaves(path)) {
    if (save.Whole()) {
      // Finished but for its tidying, or stopped before it changed a file.
      KLOG_INFO("Tidied what a save left: " << save.Files().front().file.string());
      save.Discard();
      continue;
    }
    std::filesystem::path failed;
    const bool back = MessageBox(OfferText(save), kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (const int error = back ? save.PutBack(&failed) : save.Finish(&failed); error != 0)
      MessageBox(SaveFailureText(back ? "The files could not be put back as they were before the save."
                                      : "The save could not be finished.",
                                 failed.empty() ? save.Files().front().file : failed, error),
                 kCaption, MB_OK | MB_ICONERROR);
  }
}
