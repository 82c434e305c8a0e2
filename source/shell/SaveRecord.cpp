/*
 * Writes, reads and removes the on-disk records of which files a save is changing, so that a later
 * process can tell a running save from one that died midway. WriteLockedRecord builds a record
 * under a side name, syncs it and renames it into place, and SaveRecord keeps the locked
 * descriptor open until the save is over; a record whose lock can be taken has no live owner.
 * FindDeadSaveRecords searches the folders PlacesOf gives, parses and checks what it finds there,
 * and passes each locked descriptor on to a DeadSaveRecord. For files with several hard links,
 * symbolic links in the data folder, named by device and inode, lead to the save's folder. Folder
 * listings are shared per thread while a FolderReadings lives.
 */
#include "shell/SaveRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>

#include "shell/Folders.h"
#include "shell/KeptCopy.h"
#include "shell/SafeFile.h"

namespace {

// Records of the first kind carry no digests; both are read.
constexpr std::string_view kHead = "korvane32 save record 2";
constexpr std::string_view kHeadWithoutDigests = "korvane32 save record 1";
constexpr std::string_view kEnd = "end";
constexpr const char* kPartEnd = ".part";
// Far above the record of any save the program makes.
constexpr off_t kLongestRecord = 1 << 20;

// Callers read 0 as success, so a failure that left errno at 0 is reported as EIO.
int RecordError() { return errno ? errno : EIO; }

std::string IdentityText(const FileIdentity& id) {
  return std::to_string(static_cast<unsigned long long>(id.device)) + " " +
         std::to_string(static_cast<unsigned long long>(id.inode));
}

// The trailing %c catches anything after the second number: "2049 77" converts two values and is
// taken, "2049 77x" converts three and "2049" one, and both are refused.
std::optional<FileIdentity> IdentityFromText(const std::string& text) {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%llu %llu%c", &device, &inode, &rest) != 2) return std::nullopt;
  return FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
}

// The record's bytes: NUL-ended fields, so that any path fits.
std::string RecordText(const std::vector<SavedFile>& files) {
  std::string text;
  const auto field = [&text](std::string_view value) {
    text += value;
    text += '\0';
  };
  field(kHead);
  // ParseRecord reads these fields by position, so their order and number must change together
  // with its indexes and kFieldsPerFile. A missing digest is still written, as an empty field, to
  // keep the count at nine.
  for (const SavedFile& f : files) {
    field(f.file.string());
    field(f.temporary.string());
    field(f.oldName.string());
    field(f.kept.string());
    field(f.inPlace ? "1" : "0");
    field(IdentityText(f.before));
    field(IdentityText(f.after));
    field(f.oldDigest.value_or(""));
    field(f.newDigest.value_or(""));
  }
  field(kEnd);
  return text;
}

constexpr std::size_t kFieldsWithoutDigests = 7;
constexpr std::size_t kFieldsPerFile = 9;

std::optional<std::string> DigestField(const std::string& field) {
  if (field.empty()) return std::nullopt;
  return field;
}

// Gives the files of a record of either kind, or nothing when any part of it is malformed; no
// partial list is returned.
std::optional<std::vector<SavedFile>> ParseRecord(std::string_view text) {
  std::vector<std::string> fields;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    // Each field ends in NUL, so bytes left without one mean the text was cut short.
    if (end == std::string_view::npos) return std::nullopt;
    fields.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (fields.size() < 2 || (fields.front() != kHead && fields.front() != kHeadWithoutDigests) ||
      fields.back() != kEnd)
    return std::nullopt;
  // The head decides the layout. Without head and end the fields must divide evenly: two files of
  // the second kind give 20 fields, and 18 % 9 is 0.
  const std::size_t perFile = fields.front() == kHead ? kFieldsPerFile : kFieldsWithoutDigests;
  if ((fields.size() - 2) % perFile != 0) return std::nullopt;
  std::vector<SavedFile> files;
  // Starts after the head and stops before the end field: with 20 fields, `at` is 1, then 10, and
  // 19 ends the loop.
  for (std::size_t at = 1; at + 1 < fields.size(); at += perFile) {
    const auto before = IdentityFromText(fields[at + 5]);
    const auto after = IdentityFromText(fields[at + 6]);
    if (!before || !after || fields[at].empty()) return std::nullopt;
    files.push_back({fields[at], fields[at + 1], fields[at + 2], fields[at + 3], fields[at + 4] == "1", *before,
                     *after, std::nullopt, std::nullopt});
    if (perFile == kFieldsPerFile) {
      files.back().oldDigest = DigestField(fields[at + 7]);
      files.back().newDigest = DigestField(fields[at + 8]);
    }
  }
  // A record of just head and end passes the division test, since 0 % 9 is 0, and is refused here.
  if (files.empty()) return std::nullopt;
  return files;
}

// Reads from offset 0 with pread, whatever the descriptor's own position is, and leaves that
// position alone. An interrupted read is tried again at the same offset; an empty file gives an
// empty string, a read error nothing.
std::optional<std::string> ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

// Writes `files` to a new record file that takes the name `record`, locked
// by the returned descriptor from before anyone can open it by that name,
// and syncs it with its folder entry: the descriptor, or -1 with errno set.
int WriteLockedRecord(const std::filesystem::path& record, const std::vector<SavedFile>& files) {
  // The final name appears only by the rename, after the bytes are synced, so a reader never finds
  // half a record under it. The lock belongs to the open file, not to its name, and so survives
  // the rename.
  std::filesystem::path part = record;
  part += kPartEnd;
  SaveStep();
  const int fd = CreateLocked(part, 0600);
  if (fd < 0) return -1;
  const bool written = WriteAll(fd, RecordText(files)) && (SaveStep(), ::fsync(fd) == 0);
  SaveStep();
  if (!written || std::rename(part.c_str(), record.c_str()) != 0) {
    // The reason is taken before the clean-up, because remove and close can change errno.
    const int why = RecordError();
    std::remove(part.c_str());
    ::close(fd);
    errno = why;
    return -1;
  }
  SyncFolderOf(record);
  return fd;
}

// The data folder's links from file identities to saves; none where it
// cannot be made (a user without a home of their own).
std::filesystem::path LinkFolder() {
  const std::string data = LocalAppDataPathName();
  if (data.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(data) / "saves";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The result of creating the folder is not looked at: what counts is whether a folder is there
  // now.
  return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

// The closing dash keeps inodes apart: "2049-12-" does not match a link of inode 123, which starts
// with "2049-123-".
std::string LinkPrefix(const FileIdentity& id) {
  return std::to_string(static_cast<unsigned long long>(id.device)) + "-" +
         std::to_string(static_cast<unsigned long long>(id.inode)) + "-";
}

std::filesystem::path LinkName(const std::filesystem::path& folder, const FileIdentity& id, const std::string& mark) {
  return folder / (LinkPrefix(id) + mark);
}

// Only ENOENT counts as absent. Any other failure, such as a folder that may not be searched, says
// nothing about the file, and PlacesOf must not drop a link because of it.
bool Absent(const std::filesystem::path& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) != 0 && errno == ENOENT;
}

// Whether `path` is no name, names nothing, or names a regular file (not a
// link, a folder or a device).
bool RegularOrNone(const std::filesystem::path& path) {
  struct stat facts {};
  if (path.empty()) return true;
  if (::lstat(path.c_str(), &facts) != 0) return errno == ENOENT;
  return S_ISREG(facts.st_mode);
}

// Whether the record `record`, open as `fd` and holding `files`, may be
// acted on: this user's regular file, of the save of `mark`, named after
// one of its files, every file it names a regular file (or none) of its own
// folder, each named once, and every leftover it names exactly the name a
// save of that file with that mark gives it. A record that anyone else
// could have written, or that names other files, names nothing this
// process writes over or removes.
bool Trusted(int fd, const std::filesystem::path& record, const std::string& mark,
             const std::vector<SavedFile>& files) {
  struct stat facts {};
  // Asks the open descriptor, not the name, so the owner and type are those of the very file whose
  // bytes were read.
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid()) return false;
  const std::filesystem::path folder = RecordedPath(record).parent_path();
  const bool namedAfterOne = std::any_of(files.begin(), files.end(), [&](const SavedFile& f) {
    return record.filename() == savenames::Record(f.file, mark).filename();
  });
  if (!namedAfterOne) return false;
  std::vector<std::filesystem::path> seen;
  for (const SavedFile& f : files) {
    const std::filesystem::path name = f.file.filename();
    // Rebuilding the path from the record's resolved folder and the bare name refuses relative
    // paths, other folders and spellings with extra parts.
    if (name.empty() || name == "." || name == ".." || f.file != folder / name) return false;
    if (std::find(seen.begin(), seen.end(), f.file) != seen.end()) return false;
    seen.push_back(f.file);
    // The temporary name is required, while the old name and kept copy may be empty when the save
    // had none.
    if (f.temporary != savenames::Temporary(f.file, mark)) return false;
    if (!f.oldName.empty() && f.oldName != savenames::OldName(f.file, mark)) return false;
    if (!f.kept.empty() && f.kept != savenames::KeptCopy(f.file, mark)) return false;
    for (const std::filesystem::path& p : {f.file, f.temporary, f.oldName, f.kept})
      if (!RegularOrNone(p)) return false;
  }
  return true;
}

bool Concerns(const std::vector<SavedFile>& files, const std::filesystem::path& file,
              const std::optional<FileIdentity>& id) {
  // The identity test finds the file under another hard link's name. It needs `id` to be set:
  // without that check, two files that are both missing would compare equal as empty optionals.
  return std::any_of(files.begin(), files.end(), [&](const SavedFile& f) {
    return f.file == file || (id && IdentityOf(f.file) == id);
  });
}

std::time_t ChangedAt(int fd) {
  struct stat facts {};
  return ::fstat(fd, &facts) == 0 ? facts.st_mtime : 0;
}

// Whether anything in the folder `folder` carries the save's mark `mark`.
bool MarkIn(const std::filesystem::path& folder, const std::string& mark) {
  const std::vector<std::string> names = NamesIn(folder);
  return std::any_of(names.begin(), names.end(), [&mark](const std::string& name) {
    const auto read = savenames::ReadName(name);
    return read && read->mark == mark;
  });
}

}  // namespace

// Resolves links in the folder but not in the last name, so one file gets one spelling whichever
// way its folder was reached. If /a is a link to /b, "/a/x" becomes "/b/x", even where x is itself
// a link. When resolving fails, it falls back to the plain absolute path, or to the path as given.
std::filesystem::path RecordedPath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(absolute.parent_path(), error);
  return error ? absolute.lexically_normal() : folder / absolute.filename();
}

// Whether the name still leads to the opened file, by device and inode. lstat makes a symbolic
// link at that name count as a different file.
bool IsFileAt(int fd, const std::filesystem::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

std::optional<std::string> ContentDigest(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the check below
  // then refuses whatever is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat facts {};
  const bool regular = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode);
  // sodium_init gives 1 when the library was already set up, so only a negative result is a
  // failure.
  if (!regular || ::sodium_init() < 0) {
    ::close(fd);
    return std::nullopt;
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  unsigned char buffer[65536];
  bool read = true;
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // 0 is the end of the file; a negative count is an error, and then no digest of the part
      // read so far is given out.
      read = n == 0;
      break;
    }
    crypto_generichash_update(&state, buffer, static_cast<unsigned long long>(n));
    at += n;
  }
  ::close(fd);
  if (!read) return std::nullopt;
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash_final(&state, digest, sizeof digest);
  // Two hex digits for each byte and the closing NUL: a 32-byte digest takes 65 characters.
  char hex[2 * sizeof digest + 1];
  ::sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex);
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return std::nullopt;
  return FileIdentity{facts.st_dev, facts.st_ino};
}

// Closes without removing the file: a record not ended by Remove stays on the disk unlocked, and
// so looks like a dead save's to the next search.
SaveRecord::~SaveRecord() {
  if (fd >= 0) ::close(fd);
}

// `files` must not be empty, as the record is named after the first. On failure the path is
// cleared, so that a later Remove does nothing.
int SaveRecord::Write(const std::vector<SavedFile>& files, const std::string& mark) {
  path = savenames::Record(files.front().file, mark);
  fd = WriteLockedRecord(path, files);
  if (fd < 0) {
    path.clear();
    return RecordError();
  }
  return 0;
}

void SaveRecord::Remove() {
  if (path.empty()) return;
  SaveStep();
  // The name goes before the lock does; the other way round, another process could lock the record
  // of a finished save and take it for a dead one.
  std::remove(path.c_str());
  path.clear();
  ::close(std::exchange(fd, -1));
}

// `lead` should be an absolute path whose file name carries the save's mark: PlacesOf reads the
// mark from it and deletes links that lead elsewhere. Where the link cannot be made, `link` stays
// empty and the destructor has nothing to remove.
SaveLink::SaveLink(const FileIdentity& id, const std::string& mark, const std::filesystem::path& lead) {
  const std::filesystem::path folder = LinkFolder();
  if (folder.empty()) return;  // the file is still found under the name it was saved under
  const std::filesystem::path name = LinkName(folder, id, mark);
  SaveStep();
  if (::symlink(lead.c_str(), name.c_str()) == 0) link = name;
}

SaveLink::~SaveLink() {
  if (link.empty()) return;
  SaveStep();
  std::remove(link.c_str());
}

// Builds the name just as SaveLink does, so a link can be removed without the object that made it.
void RemoveSaveLink(const FileIdentity& id, const std::string& mark) {
  if (!id.Known()) return;
  const std::filesystem::path folder = LinkFolder();
  if (folder.empty()) return;
  const std::filesystem::path name = LinkName(folder, id, mark);
  SaveStep();
  std::remove(name.c_str());
}

std::vector<SavePlace> PlacesOf(const std::filesystem::path& file, bool sweep) {
  // The file's own folder comes first and has no mark, which lets records of any save there be
  // considered.
  std::vector<SavePlace> places = {{file.parent_path(), std::nullopt, {}, {}}};
  // A file with one name is found beside it; only other hard links need
  // the data folder's way to it.
  struct stat facts {};
  const bool linked = ::stat(file.c_str(), &facts) == 0 && facts.st_nlink > 1;
  if (!linked && !sweep) return places;
  const std::filesystem::path links = LinkFolder();
  if (links.empty()) return places;
  // Link names start with the device number, so for a file with a single name the prefix "-"
  // matches none of them: the sweep then only clears old links and adds no place.
  const std::string prefix = linked ? LinkPrefix(FileIdentity{facts.st_dev, facts.st_ino}) : std::string("-");
  for (const std::string& name : NamesIn(links)) {
    const std::filesystem::path link = links / name;
    std::error_code unreadable;
    const std::filesystem::path to = std::filesystem::read_symlink(link, unreadable);
    if (unreadable) continue;
    const auto leftover = savenames::ReadName(to.filename().string());
    const bool own = name.rfind(prefix, 0) == 0;
    // Links to saves that are over (nothing left where they lead, and no
    // record of the save beside it) go, whichever file they were of; this
    // file's once what their save left is dealt with.
    const bool over = leftover && Absent(to) && !MarkIn(to.parent_path(), leftover->mark);
    if (!to.is_absolute() || !leftover || (!own && over)) {
      std::remove(link.c_str());
      continue;
    }
    // The mark limits the search in that folder to the one save this link belongs to.
    if (own) places.push_back({RecordedPath(to).parent_path(), leftover->mark, link, to});
  }
  return places;
}

namespace {
thread_local FolderReadings* readings = nullptr;
thread_local std::map<std::filesystem::path, std::vector<std::string>>* readFolders = nullptr;
}  // namespace

// Only the outermost reading makes the shared listing, and nested ones use it. They must end in
// reverse order, as scopes do, because each destructor puts its outer one back.
FolderReadings::FolderReadings() : outer(readings) {
  if (!outer) readFolders = new std::map<std::filesystem::path, std::vector<std::string>>();
  readings = this;
}

FolderReadings::~FolderReadings() {
  readings = outer;
  if (!outer) delete std::exchange(readFolders, nullptr);
}

// While a FolderReadings lives on this thread, a folder is listed once and later calls get that
// same list, even if names have changed since. A folder that cannot be read gives an empty list,
// and this is remembered too.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  if (readFolders)
    if (const auto read = readFolders->find(folder); read != readFolders->end()) return read->second;
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    names.push_back(entry->path().filename().string());
  if (readFolders) (*readFolders)[folder] = names;
  return names;
}

// Takes over `lockedFd`: the lock lasts until this object, or the one it is moved to, closes it.
DeadSaveRecord::DeadSaveRecord(std::filesystem::path recordPath, int lockedFd, std::vector<SavedFile> savedFiles,
                               std::time_t startedAt)
    : path(std::move(recordPath)), fd(lockedFd), files(std::move(savedFiles)), started(startedAt) {
  if (const auto name = savenames::ReadName(path.filename().string())) mark = name->mark;
}

DeadSaveRecord::~DeadSaveRecord() {
  if (fd >= 0) ::close(fd);
}

DeadSaveRecord::DeadSaveRecord(DeadSaveRecord&& other) noexcept
    : path(std::move(other.path)),
      mark(std::move(other.mark)),
      fd(std::exchange(other.fd, -1)),
      files(std::move(other.files)),
      started(other.started) {}

DeadSaveRecord& DeadSaveRecord::operator=(DeadSaveRecord&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    path = std::move(other.path);
    mark = std::move(other.mark);
    fd = std::exchange(other.fd, -1);
    files = std::move(other.files);
    started = other.started;
  }
  return *this;
}

// Shrinks the record to the files still to be dealt with. An empty list removes it, since
// ParseRecord refuses a record without files.
int DeadSaveRecord::KeepOnly(const std::vector<SavedFile>& rest) {
  if (rest.empty()) {
    Remove();
    return 0;
  }
  // The new record is locked before it replaces the old one, whose descriptor is closed only
  // afterwards, so the name never leads to an unlocked record. On failure the old record, its lock
  // and `files` stay.
  const int replaced = WriteLockedRecord(path, rest);
  if (replaced < 0) return RecordError();
  ::close(std::exchange(fd, replaced));
  files = rest;
  return 0;
}

// The descriptor stays open, so the lock is held until the object is destroyed.
void DeadSaveRecord::Remove() {
  if (path.empty()) return;
  SaveStep();
  std::remove(path.c_str());
  path.clear();
}

// Returns the records of dead saves that concern `file`, each locked. `busy` is only ever set to
// true here, so the caller must start it at false.
std::vector<DeadSaveRecord> FindDeadSaveRecords(const std::filesystem::path& file,
                                                const std::vector<SavePlace>& places, bool* busy) {
  const std::optional<FileIdentity> id = IdentityOf(file);
  std::vector<DeadSaveRecord> found;
  std::vector<std::filesystem::path> seen;
  for (const SavePlace& place : places) {
    for (const std::string& name : NamesIn(place.folder)) {
      const auto read = savenames::ReadName(name);
      if (!read || read->kind != savenames::Kind::kRecord || (place.mark && read->mark != *place.mark)) continue;
      const std::filesystem::path record = place.folder / name;
      // Several places can name the same folder, such as the file's own and one a link leads to,
      // so each record is looked at once.
      if (std::find(seen.begin(), seen.end(), record) != seen.end()) continue;
      seen.push_back(record);
      // A record that is a link is no record.
      const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) continue;
      struct stat facts {};
      if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size > kLongestRecord) {
        ::close(fd);
        continue;
      }
      // A failed lock is not acted on yet: the record is read first, so that `busy` is reported
      // only for a live save of this file and not for a neighbour's.
      const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      const std::optional<std::string> text = ReadAll(fd);
      const auto files = text ? ParseRecord(*text) : std::nullopt;
      if (!files || !Concerns(*files, file, id) || !Trusted(fd, record, read->mark, *files)) {
        ::close(fd);
        continue;
      }
      // Between the open and the lock, the save may have finished and removed its record, or
      // another may have replaced it. The lock would then be on a file that no longer has this
      // name, so it is passed over.
      if (!locked || !IsFileAt(fd, record)) {
        if (!locked && busy) *busy = true;
        ::close(fd);
        continue;
      }
      found.emplace_back(record, fd, *files, ChangedAt(fd));
    }
  }
  return found;
}
