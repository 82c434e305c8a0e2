#include "shell/KeptCopy.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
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
#include "shell/SystemReason.h"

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

std::filesystem::path OldName(const std::filesystem::path& file, const std::string& mark) {
  return Beside(file, "." + OwnPart(file) + "." + mark + ".tmp.old");
}

std::filesystem::path BackupSpare(const std::filesystem::path& folder, const std::filesystem::path& file,
                                  const std::string& mark) {
  return folder / ("." + OwnPart(file) + "." + mark + ".tmp.bak");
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

std::filesystem::path SetAside(const std::filesystem::path& file, const std::string& mark, bool old, int n) {
  const std::string name = file.filename().string();
  std::string ending = file.extension().string();
  if (ending.size() > kHashLength) ending.clear();
  std::string stem = name.substr(0, name.size() - ending.size());
  const std::string added = (old ? ".old-" : ".new-") + mark + (n > 0 ? "." + std::to_string(n) : std::string());
  const std::size_t room = NAME_MAX - added.size() - ending.size();
  if (stem.size() > room) stem = stem.substr(0, room - kHashLength - 1) + "~" + NameHash(name);
  return Beside(file, stem + added + ending);
}

bool IsMark(std::string_view text) {
  const std::size_t dash = text.find('-');
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 10 &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string_view::npos && digits(text.substr(0, dash)) && digits(text.substr(dash + 1));
}

std::optional<SaveName> ReadName(std::string_view name) {
  const auto endsWith = [&name](std::string_view end) {
    return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
  };
  // "<own>" and "<mark>" split at `separator`, the last one in `body`.
  const auto split = [](std::string_view body, std::string_view separator, Kind kind) -> std::optional<SaveName> {
    const std::size_t at = body.rfind(separator);
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    const std::string_view mark = body.substr(at + separator.size());
    if (!IsMark(mark)) return std::nullopt;
    return SaveName{std::string(body.substr(0, at)), std::string(mark), kind};
  };
  if (name.empty()) return std::nullopt;
  if (name.front() != '.') return split(name, ".kept-", Kind::kKeptCopy);
  const std::string_view hidden = name.substr(1);
  static constexpr struct {
    std::string_view end;
    Kind kind;
  } kEnds[] = {{".save.part", Kind::kRecordPart}, {".tmp.old", Kind::kOldName}, {".tmp.bak", Kind::kBackupSpare},
               {".save", Kind::kRecord},          {".tmp", Kind::kTemporary}};
  for (const auto& [end, kind] : kEnds)
    if (endsWith(end)) return split(hidden.substr(0, hidden.size() - end.size()), ".", kind);
  if (endsWith(".part")) return split(hidden.substr(0, hidden.size() - 5), ".kept-", Kind::kKeptCopyPart);
  return std::nullopt;
}

}  // namespace savenames

namespace {

// A lock file left by a save of files that belong together (the first of
// them `file`): taken once and let go, it goes as it does after every save.
void TidyPairLock(const std::filesystem::path& file) {
  std::error_code missing;
  if (std::filesystem::exists(FilePairLock::LockPath(file), missing)) {
    const FilePairLock tidy(file, FilePairLock::Purpose::kRead);
  }
}

bool Exists(const std::filesystem::path& path) {
  struct stat facts {};
  return !path.empty() && ::lstat(path.c_str(), &facts) == 0;
}

void RemoveStep(const std::filesystem::path& path) {
  if (path.empty()) return;
  SaveStep();
  std::remove(path.c_str());
}

// Removes the regular file `path` unless a save holds its lock (it lives).
void RemoveIfDead(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat facts {};
  if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsFileAt(fd, path))
    RemoveStep(path);
  ::close(fd);
}

bool Among(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes what dead saves left in `folder` of the files whose own parts
// are `owns`, or with one of the marks `marks`: new contents that never
// took their name, spare and half-made names. The other files of such a
// save carry its mark and go too. What a save with a record there left
// stays for that record, which says what it is. With `tidyLocks` (never
// while this process holds a pair lock: a save), the lock a save of files
// together leaves beside the first goes before that file's leftovers.
// Whether a record of one of `marks` is there. What the save of `saving`
// (the one running here) made is its own.
bool RemoveDeadLeftovers(const std::filesystem::path& folder, const std::vector<std::string>& owns,
                         std::vector<std::string> marks, bool tidyLocks, const std::string& last = {},
                         const std::string& saving = {}) {
  std::vector<std::string> recorded;
  std::vector<std::pair<std::string, savenames::SaveName>> found;
  for (const std::string& name : NamesIn(folder)) {
    const auto read = savenames::ReadName(name);
    if (!read) continue;
    if (read->kind == savenames::Kind::kRecord) recorded.push_back(read->mark);
    else if (read->kind != savenames::Kind::kKeptCopy && read->mark != saving) found.emplace_back(name, *read);
  }
  for (const auto& [name, read] : found)
    if (Among(owns, read.own)) marks.push_back(read.mark);
  // The file's own leftovers go last, and `last` (what the data folder
  // leads to) the very last: they lead to the others of their save, should
  // this be cut.
  std::stable_partition(found.begin(), found.end(), [&owns](const auto& f) { return !Among(owns, f.second.own); });
  std::stable_partition(found.begin(), found.end(), [&last](const auto& f) { return f.first != last; });
  std::vector<std::string> tidied;
  std::vector<std::pair<FileIdentity, std::string>> links;
  for (const auto& [name, read] : found) {
    if (!(Among(owns, read.own) || Among(marks, read.mark)) || Among(recorded, read.mark)) continue;
    if (tidyLocks && !Among(tidied, read.own)) {
      TidyPairLock(folder / read.own);
      tidied.push_back(read.own);
    }
    RemoveIfDead(folder / name);
    // A file with other hard links was led to from the data folder; that
    // way goes once nothing is left for it to lead to.
    if (read.kind == savenames::Kind::kTemporary && !Exists(folder / name))
      if (const auto id = IdentityOf(folder / read.own)) links.emplace_back(*id, read.mark);
  }
  for (const auto& [id, mark] : links) RemoveSaveLink(id, mark);
  return std::any_of(marks.begin(), marks.end(), [&recorded](const std::string& m) { return Among(recorded, m); });
}

// What dead saves of the file `file` (a recorded path) left in `places`
// that no record needs goes (`tidyLocks` as above); so do the data folder's
// links that lead to nothing any more.
void RemoveLeftovers(const std::filesystem::path& file, const std::vector<SavePlace>& places, bool tidyLocks,
                     const std::string& saving = {}) {
  for (const SavePlace& place : places) {
    if (!place.mark) {
      RemoveDeadLeftovers(place.folder, {savenames::OwnPart(file)}, {}, tidyLocks, {}, saving);
      continue;
    }
    // The link leads to the save's first file, beside which its lock lies.
    if (const auto lead = savenames::ReadName(place.leadsTo.filename().string()); lead && tidyLocks)
      TidyPairLock(place.folder / lead->own);
    // A link stays while its save's record is there to be dealt with.
    const bool recorded =
        RemoveDeadLeftovers(place.folder, {}, {*place.mark}, tidyLocks, place.leadsTo.filename().string(), saving);
    if (!recorded && !Exists(place.leadsTo)) std::remove(place.link.c_str());
  }
}

// Whether `a` and `b` name one file (one inode; links are not followed).
bool SameInode(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat one {};
  struct stat two {};
  return ::lstat(a.c_str(), &one) == 0 && ::lstat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

// An open file, read in blocks from any place.
class BlockReader {
 public:
  explicit BlockReader(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat facts {};
    if (fd >= 0 && ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) size = facts.st_size;
  }
  ~BlockReader() {
    if (fd >= 0) ::close(fd);
  }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  bool Open() const { return size >= 0; }
  off_t Size() const { return size; }
  // The bytes from `at` up to `length` of them (fewer at the end): false
  // when they cannot be read.
  bool Read(off_t at, std::size_t length, std::string& bytes) const {
    bytes.resize(at >= size ? 0 : std::min<std::size_t>(length, static_cast<std::size_t>(size - at)));
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd;
  off_t size = -1;
};

// Whether the file `file` is made of the bytes of `a` and of `b` alone,
// each in its place, as one written over the other in place from the start
// leaves it when cut part way (a save, or the putting back or finishing of
// one, cut again and again): every byte is the one either holds there, and
// its length lies between theirs.
bool MadeOf(const std::filesystem::path& file, const std::filesystem::path& a, const std::filesystem::path& b) {
  const BlockReader f(file);
  const BlockReader x(a);
  const BlockReader y(b);
  if (!f.Open() || !x.Open() || !y.Open() || f.Size() < std::min(x.Size(), y.Size()) ||
      f.Size() > std::max(x.Size(), y.Size()))
    return false;
  constexpr std::size_t kBlock = 65536;
  std::string fb;
  std::string xb;
  std::string yb;
  for (off_t at = 0; at < f.Size(); at += static_cast<off_t>(kBlock)) {
    if (!f.Read(at, kBlock, fb) || !x.Read(at, kBlock, xb) || !y.Read(at, kBlock, yb)) return false;
    for (std::size_t i = 0; i < fb.size(); ++i)
      if (!(i < xb.size() && fb[i] == xb[i]) && !(i < yb.size() && fb[i] == yb[i])) return false;
  }
  return true;
}

// One of a file's two contents in a save (the old or the new): its digest,
// taken from the record where it carries one, and the file that still holds
// them apart from the file itself, if any. A leftover whose bytes are not
// the recorded ones holds no contents of the save.
struct Side {
  std::optional<std::string> digest;
  std::filesystem::path copy;
};

Side SideOf(const std::optional<std::string>& recorded, const std::filesystem::path& leftover,
            const std::filesystem::path& file) {
  Side side{recorded, {}};
  if (!Exists(leftover) || SameInode(leftover, file)) return side;
  const std::optional<std::string> digest = ContentDigest(leftover);
  if (!digest || (recorded && recorded != digest)) return side;
  return {digest, leftover};
}

// Where the old contents of a file of a save lie apart from it: the copy
// kept before it was written in place, or the old file under its second
// name once the new one was renamed over it.
const std::filesystem::path& OldLeftover(const SavedFile& f) { return Exists(f.kept) ? f.kept : f.oldName; }

// What a file of a dead save may be taken for, judged by its contents: as
// it was before the save, as the save wrote it (both where the contents
// are alike), or written in part by that save. None of them: it was
// changed since.
struct Match {
  bool before = false;
  bool saved = false;
  bool half = false;
};

Match MatchOf(const SavedFile& f) {
  const Side old = SideOf(f.oldDigest, OldLeftover(f), f.file);
  const Side fresh = SideOf(f.newDigest, f.temporary, f.file);
  const std::optional<std::string> digest = Exists(f.file) ? ContentDigest(f.file) : std::nullopt;
  // A file the save made: only its own contents are the save's.
  if (!f.before.Known()) return {!Exists(f.file), digest && fresh.digest && digest == fresh.digest, false};
  if (!digest) return {};
  Match match;
  // A record from before digests were kept, with nothing left to compare
  // with: the file's identity stands in.
  const std::optional<FileIdentity> id = IdentityOf(f.file);
  match.before = old.digest ? digest == old.digest : id == f.before;
  match.saved = fresh.digest ? digest == fresh.digest : f.after.Known() && id == f.after;
  match.half = !match.before && !match.saved && f.inPlace && !old.copy.empty() && !fresh.copy.empty() &&
               MadeOf(f.file, old.copy, fresh.copy);
  return match;
}

SavedState StateOf(const Match& match) {
  if (match.before) return SavedState::kAsBefore;
  if (match.saved) return SavedState::kAsSaved;
  return match.half ? SavedState::kHalf : SavedState::kChanged;
}

int Failed(int error, const SavedFile& f, std::filesystem::path* failed) {
  if (error != 0 && failed) *failed = f.file;
  return error;
}

int RenameOrError(const std::filesystem::path& from, const std::filesystem::path& to) {
  SaveStep();
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The file's contents before the save, back in it.
int PutBackFile(const SavedFile& f) {
  if (Exists(f.kept)) return WriteInPlaceFrom(f.kept, f.file);
  // Renamed over: the new file takes its temporary name again first, so
  // that the record tells the truth at every step.
  if (!Exists(f.temporary) && (SaveStep(), ::link(f.file.c_str(), f.temporary.c_str()) != 0)) return errno;
  if (Exists(f.oldName)) return RenameOrError(f.oldName, f.file);
  if (!f.before.Known()) return (SaveStep(), std::remove(f.file.c_str()) == 0) ? 0 : errno;  // there was none
  return ENOENT;
}

// The contents the save of `mark` wrote, in the file.
int FinishFile(const SavedFile& f, const std::string& mark) {
  if (!Exists(f.temporary)) return ENOENT;
  if (!f.inPlace) return RenameOrError(f.temporary, f.file);
  // Written in place as the save did it: its old contents kept first.
  if (!Exists(f.kept))
    if (const int error = CopyFileWhole(f.file, f.kept, savenames::KeptCopyPart(f.file, mark)); error != 0)
      return error;
  return WriteInPlaceFrom(f.temporary, f.file);
}

// Whether `saved` (a file a save names) is the recorded file `file`.
bool SameFile(const std::filesystem::path& saved, const std::filesystem::path& file) {
  if (RecordedPath(saved) == file) return true;
  const auto one = IdentityOf(saved);
  return one && one == IdentityOf(file);
}

// The own parts of the files of a save.
std::vector<std::string> OwnParts(const std::vector<SavedFile>& files) {
  std::vector<std::string> owns;
  for (const SavedFile& f : files) owns.push_back(savenames::OwnPart(f.file));
  return owns;
}

// Every name but the record's that the save of `mark` gives the file `f`
// while it still needs its old contents: what it kept of them, its spare
// and half-made names.
std::vector<std::filesystem::path> OldContentsNames(const SavedFile& f, const std::string& mark) {
  return {f.kept, f.oldName, savenames::KeptCopyPart(f.file, mark),
          savenames::BackupSpare(f.file.parent_path(), f.file, mark)};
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
    case SavedState::kChanged:
      return "changed since that save";
  }
  return "";
}

// What Yes (the files put back) does to the file `f`, found `state`.
std::string PutBackText(const SavedFile& f, SavedState state) {
  if (state == SavedState::kAsBefore) return "stays as it is";
  if (!f.before.Known()) return "is deleted: there was no such file before that save";
  return "takes back its contents from before that save";
}

// What No (the save finished) does to a file found `state`.
std::string FinishText(SavedState state) {
  return state == SavedState::kAsSaved ? "stays as it is" : "takes the contents that save was writing";
}

// The files of a save, each with what it holds.
std::string FilesText(const std::vector<SavedFile>& files, const std::vector<SavedState>& states) {
  std::string text;
  for (std::size_t i = 0; i < files.size(); ++i)
    text += files[i].file.string() + "\n    " + StateText(states[i]) + "\n";
  return text;
}

std::string OfferText(const UnfinishedSave& save, const std::vector<SavedState>& states) {
  const std::vector<SavedFile>& files = save.Files();
  const std::string when = TimeText(save.StartedAt());
  if (files.size() == 1) {
    return "A save of this file did not finish:\n" + files[0].file.string() + "\n\nThe save (" + when +
           ") left it written in part. Its contents before that save were kept in\n" + files[0].kept.string() +
           "\n\nPut those contents back into the file?\n"
           "No finishes the save instead: the file takes the contents that save was writing.";
  }
  std::string text = "A save of these files did not finish:\n" + FilesText(files, states) +
                     "\nThey were saved together (" + when +
                     ") and belong together.\n\n"
                     "Put them all back as they were before that save?\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    text += "    " + files[i].file.string() + " " + PutBackText(files[i], states[i]) + "\n";
  text += "No finishes the save instead: every file takes the contents that save was writing.\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    text += "    " + files[i].file.string() + " " + FinishText(states[i]) + "\n";
  return text;
}

// The message of a save with a file changed since: every file of it left
// as it is, and where what it left now lies.
std::string ChangedText(const UnfinishedSave& save, const std::vector<SavedState>& states,
                        const std::vector<SetAsideCopy>& copies, int error) {
  const std::vector<SavedFile>& files = save.Files();
  std::string text;
  if (files.size() == 1) {
    text = "A save of this file did not finish, and the file was changed since:\n" + files[0].file.string() +
           "\n\nThe file is left as it is.";
  } else {
    text = "A save of these files did not finish:\n" + FilesText(files, states) + "\nThey were saved together (" +
           TimeText(save.StartedAt()) + "). Since a file was changed after that save, every file is left as it is.";
  }
  if (copies.empty()) return text + "\nNothing else of that save is left.";
  text += error == 0 ? "\n\nWhat that save left is kept beside it, to open and compare:\n"
                     : "\n\nWhat that save left could not all be given names of its own, and stays where it is:\n";
  for (const SetAsideCopy& copy : copies)
    text += copy.copy.string() + "\n    " + (copy.old ? "the contents of " : "the contents that save was writing to ") +
            copy.file.filename().string() + (copy.old ? " before that save\n" : "\n");
  if (error != 0) text += SystemReason(error);
  return text;
}

constexpr const char* kCaption = "Unfinished Save";

// Gives the leftover `leftover` (a file of its own) one of the names
// savenames::SetAside makes for `file` in place of its own: a second name
// first, so that a cut anywhere leaves it under one of them. `placed` is
// where it lies then. 0 or the error.
int MoveAside(const std::filesystem::path& leftover, const std::filesystem::path& file, const std::string& mark,
              bool old, std::filesystem::path& placed) {
  constexpr int kNames = 100;
  for (int n = 0; n < kNames; ++n) {
    const std::filesystem::path name = savenames::SetAside(file, mark, old, n);
    SaveStep();
    if (::link(leftover.c_str(), name.c_str()) != 0 && (errno != EEXIST || !SameInode(name, leftover))) {
      if (errno == EEXIST) continue;
      return errno;
    }
    placed = name;
    RemoveStep(leftover);
    return 0;
  }
  return EEXIST;
}

}  // namespace

std::vector<SavedState> UnfinishedSave::States() const {
  std::vector<SavedState> states;
  for (const SavedFile& f : Files()) states.push_back(StateOf(MatchOf(f)));
  return states;
}

bool UnfinishedSave::Changed() const {
  const std::vector<SavedState> states = States();
  return std::find(states.begin(), states.end(), SavedState::kChanged) != states.end();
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
  if (Changed()) return ECANCELED;
  for (const SavedFile& f : Files())
    if (!MatchOf(f).before)
      if (const int error = PutBackFile(f); error != 0) return Failed(error, f, failed);
  return Discard();
}

int UnfinishedSave::Finish(std::filesystem::path* failed) {
  if (Changed()) return ECANCELED;
  for (const SavedFile& f : Files())
    if (!MatchOf(f).saved)
      if (const int error = FinishFile(f, record.Mark()); error != 0) return Failed(error, f, failed);
  return Discard();
}

int UnfinishedSave::Discard() {
  // The files' names as they now stand are kept before anything of the
  // save goes. The old contents go first and the new contents' temporary
  // names last, once the record is gone: the record stays true at every
  // step, so that an opening after a cut anywhere here finishes the job.
  const std::vector<SavedFile> files = Files();
  const std::string mark = record.Mark();
  const std::filesystem::path folder = record.Path().parent_path();
  SyncFolderOf(files.front().file);
  TidyPairLock(files.front().file);
  for (const SavedFile& f : files)
    for (const std::filesystem::path& left : OldContentsNames(f, mark)) RemoveStep(left);
  std::filesystem::path part = record.Path();
  part += ".part";
  RemoveStep(part);
  record.Remove();
  // The data folder's links last: they lead here from other names.
  for (const SavedFile& f : files) RemoveStep(f.temporary);
  for (const SavedFile& f : files) RemoveSaveLink(f.before, mark);
  RemoveDeadLeftovers(folder, OwnParts(files), {mark}, true);
  return 0;
}

int UnfinishedSave::SetAside(std::vector<SetAsideCopy>* copies) {
  int error = 0;
  for (const SavedFile& f : Files()) {
    // A copy of the old contents cut before it took its name is one where
    // it holds them whole, as the record's digest says.
    const std::filesystem::path part = savenames::KeptCopyPart(f.file, record.Mark());
    const bool partWhole = f.oldDigest && Exists(part) && ContentDigest(part) == f.oldDigest;
    const std::pair<std::filesystem::path, bool> leftovers[] = {
        {OldLeftover(f), true}, {partWhole ? part : std::filesystem::path(), true}, {f.temporary, false}};
    for (const auto& [leftover, old] : leftovers) {
      // Another name of the file itself holds no contents of the save.
      if (!Exists(leftover) || SameInode(leftover, f.file)) continue;
      std::filesystem::path placed = leftover;
      if (error == 0) error = MoveAside(leftover, f.file, record.Mark(), old, placed);
      copies->push_back({f.file, placed, old});
    }
  }
  return error != 0 ? error : Discard();
}

int UnfinishedSave::LetGoOf(std::span<const std::filesystem::path> saved) {
  std::vector<SavedFile> rest;
  std::vector<SavedFile> gone;
  for (const SavedFile& f : Files()) {
    const bool replaced = std::any_of(saved.begin(), saved.end(), [&](const auto& s) { return SameFile(s, f.file); });
    (replaced ? gone : rest).push_back(f);
  }
  if (gone.empty()) return 0;
  const std::string mark = record.Mark();
  if (const int error = record.KeepOnly(rest); error != 0) return error;
  for (const SavedFile& f : gone) {
    KLOG_INFO("A save that did not finish is replaced by a new one: " << f.file.string());
    for (const std::filesystem::path& left : OldContentsNames(f, mark)) RemoveStep(left);
    RemoveStep(f.temporary);
    RemoveSaveLink(f.before, mark);
  }
  return 0;
}

std::vector<UnfinishedSave> FindUnfinishedSaves(const std::filesystem::path& path) {
  const std::filesystem::path file = RecordedPath(FileThePathNames(path));
  const std::vector<SavePlace> places = PlacesOf(file, true);
  std::vector<UnfinishedSave> saves;
  for (DeadSaveRecord& record : FindDeadSaveRecords(file, places)) saves.emplace_back(std::move(record));
  TidyPairLock(file);
  RemoveLeftovers(file, places, true);
  return saves;
}

int LetGoOfUnfinishedSaves(std::span<const std::filesystem::path> files, const std::string& mark) {
  std::vector<std::filesystem::path> recorded;
  for (const std::filesystem::path& file : files) recorded.push_back(RecordedPath(file));
  std::vector<std::vector<SavePlace>> places;
  for (const std::filesystem::path& file : recorded) places.push_back(PlacesOf(file, false));
  const int error = WaitForTurn([&] {
    const FolderReadings once;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      bool busy = false;
      std::vector<DeadSaveRecord> records = FindDeadSaveRecords(recorded[i], places[i], &busy);
      if (busy) return EWOULDBLOCK;
      for (DeadSaveRecord& record : records)
        if (const int error = UnfinishedSave(std::move(record)).LetGoOf(files); error != 0) return error;
    }
    return 0;
  });
  if (error == 0) {
    const FolderReadings once;
    for (std::size_t i = 0; i < recorded.size(); ++i) RemoveLeftovers(recorded[i], places[i], false, mark);
  }
  return error;
}

namespace {

// Tells that a file of `save` was changed since, once: its files stay as
// they are and what it left is set aside.
void TellChanged(UnfinishedSave& save) {
  using namespace platform;
  const std::vector<SavedState> states = save.States();
  std::vector<SetAsideCopy> copies;
  const int error = save.SetAside(&copies);
  KLOG_WARN("A save that did not finish found a file changed since; left as it is: "
            << save.Files().front().file.string());
  MessageBox(ChangedText(save, states, copies, error), kCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace

void OfferUnfinishedSaves(const std::filesystem::path& path) {
  using namespace platform;
  for (UnfinishedSave& save : FindUnfinishedSaves(path)) {
    if (save.Changed()) {
      TellChanged(save);
      continue;
    }
    if (save.Whole()) {
      // Finished but for its tidying, or stopped before it changed a file.
      KLOG_INFO("Tidied what a save left: " << save.Files().front().file.string());
      save.Discard();
      continue;
    }
    std::filesystem::path failed;
    const bool back = MessageBox(OfferText(save, save.States()), kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    // Changed while the question was open: the answer no longer fits.
    if (save.Changed()) {
      TellChanged(save);
      continue;
    }
    if (const int error = back ? save.PutBack(&failed) : save.Finish(&failed); error != 0)
      MessageBox(SaveFailureText(back ? "The files could not be put back as they were before the save."
                                      : "The save could not be finished.",
                                 failed.empty() ? save.Files().front().file : failed, error),
                 kCaption, MB_OK | MB_ICONERROR);
  }
}
