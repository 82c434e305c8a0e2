#include "shell/SaveRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

#include "shell/Folders.h"
#include "shell/KeptCopy.h"
#include "shell/SafeFile.h"

namespace {

constexpr std::string_view kHead = "korvane32 save record 1";
constexpr std::string_view kEnd = "end";
constexpr const char* kPartEnd = ".part";

int RecordError() { return errno ? errno : EIO; }

std::string IdentityText(const FileIdentity& id) {
  return std::to_string(static_cast<unsigned long long>(id.device)) + " " +
         std::to_string(static_cast<unsigned long long>(id.inode));
}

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
  for (const SavedFile& f : files) {
    field(f.file.string());
    field(f.temporary.string());
    field(f.oldName.string());
    field(f.kept.string());
    field(f.inPlace ? "1" : "0");
    field(IdentityText(f.before));
    field(IdentityText(f.after));
  }
  field(kEnd);
  return text;
}

constexpr std::size_t kFieldsPerFile = 7;

std::optional<std::vector<SavedFile>> ParseRecord(std::string_view text) {
  std::vector<std::string> fields;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    fields.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (fields.size() < 2 || fields.front() != kHead || fields.back() != kEnd ||
      (fields.size() - 2) % kFieldsPerFile != 0)
    return std::nullopt;
  std::vector<SavedFile> files;
  for (std::size_t at = 1; at + 1 < fields.size(); at += kFieldsPerFile) {
    const auto before = IdentityFromText(fields[at + 5]);
    const auto after = IdentityFromText(fields[at + 6]);
    if (!before || !after || fields[at].empty()) return std::nullopt;
    files.push_back({fields[at], fields[at + 1], fields[at + 2], fields[at + 3], fields[at + 4] == "1", *before,
                     *after});
  }
  if (files.empty()) return std::nullopt;
  return files;
}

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

std::optional<std::vector<SavedFile>> ReadRecord(const std::filesystem::path& record) {
  const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  const std::optional<std::string> text = ReadAll(fd);
  ::close(fd);
  return text ? ParseRecord(*text) : std::nullopt;
}

void SyncFolderOf(const std::filesystem::path& path) {
  const int fd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SaveStep();
  ::fsync(fd);
  ::close(fd);
}

// Writes `files` to a new record file that takes the name `record`, locked
// by the returned descriptor from before anyone can open it by that name:
// the descriptor, or -1 with errno set.
int WriteLockedRecord(const std::filesystem::path& record, const std::vector<SavedFile>& files) {
  std::filesystem::path part = record;
  part += kPartEnd;
  SaveStep();
  const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  const bool written = ::flock(fd, LOCK_EX) == 0 && WriteAll(fd, RecordText(files)) && (SaveStep(), ::fsync(fd) == 0);
  SaveStep();
  if (!written || std::rename(part.c_str(), record.c_str()) != 0) {
    const int why = RecordError();
    std::remove(part.c_str());
    ::close(fd);
    errno = why;
    return -1;
  }
  SyncFolderOf(record);
  return fd;
}

// The data folder's links to records, by the identities of their files;
// none where it cannot be made (a user without a home of their own).
std::filesystem::path LinkFolder() {
  const std::string data = LocalAppDataPathName();
  if (data.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(data) / "saves";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

std::string LinkPrefix(const FileIdentity& id) {
  return std::to_string(static_cast<unsigned long long>(id.device)) + "-" +
         std::to_string(static_cast<unsigned long long>(id.inode)) + "-";
}

// The links of the record `record` of `files`: one for each identity its
// files had or have.
std::vector<std::filesystem::path> LinksOf(const std::filesystem::path& folder, const std::filesystem::path& record,
                                           const std::vector<SavedFile>& files) {
  std::vector<std::filesystem::path> links;
  if (folder.empty()) return links;
  const std::string own = savenames::NameHash(record.string());
  for (const SavedFile& f : files)
    for (const FileIdentity& id : {f.before, f.after})
      if (id.Known()) links.push_back(folder / (LinkPrefix(id) + own));
  return links;
}

void RemoveLinks(const std::vector<std::filesystem::path>& links) {
  for (const std::filesystem::path& link : links) {
    SaveStep();
    std::remove(link.c_str());
  }
}

// Whether the record open as `fd` may be acted on: a regular file of this
// user's saves, whose every leftover lies beside the file it belongs to. A
// record another user could have written names nothing this process
// writes over or removes.
bool Trusted(int fd, const std::vector<SavedFile>& files) {
  struct stat facts {};
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid()) return false;
  return std::all_of(files.begin(), files.end(), [](const SavedFile& f) {
    const auto beside = [&f](const std::filesystem::path& p) { return p.empty() || p.parent_path() == f.file.parent_path(); };
    return f.file.is_absolute() && !f.temporary.empty() && beside(f.temporary) && beside(f.oldName) && beside(f.kept);
  });
}

bool Concerns(const std::vector<SavedFile>& files, const std::filesystem::path& file,
              const std::optional<FileIdentity>& id) {
  return std::any_of(files.begin(), files.end(), [&](const SavedFile& f) {
    return f.file == file || (id && IdentityOf(f.file) == id);
  });
}

bool IsRecordName(std::string_view name, std::string_view start) {
  constexpr std::string_view end = ".save";
  return name.size() > start.size() + end.size() && name.substr(0, start.size()) == start &&
         name.substr(name.size() - end.size()) == end;
}

// The records beside `file`, and those the data folder links to its
// identity; links to records that are gone are taken away on the way.
std::vector<std::filesystem::path> RecordsOf(const std::filesystem::path& file, const std::optional<FileIdentity>& id) {
  std::vector<std::filesystem::path> records;
  const std::string start = "." + savenames::OwnPart(file) + ".";
  std::error_code error;
  for (std::filesystem::directory_iterator entry(file.parent_path(), error), end; !error && entry != end;
       entry.increment(error))
    if (IsRecordName(entry->path().filename().string(), start)) records.push_back(entry->path());
  const std::filesystem::path links = LinkFolder();
  if (links.empty()) return records;
  const std::string prefix = id ? LinkPrefix(*id) : std::string();
  for (std::filesystem::directory_iterator entry(links, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code unreadable;
    const std::filesystem::path to = std::filesystem::read_symlink(entry->path(), unreadable);
    struct stat facts {};
    if (!unreadable && ::lstat(to.c_str(), &facts) != 0 && errno == ENOENT) std::remove(entry->path().c_str());
    else if (!prefix.empty() && entry->path().filename().string().rfind(prefix, 0) == 0 && !unreadable)
      records.push_back(to);
  }
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  return records;
}

std::time_t ChangedAt(int fd) {
  struct stat facts {};
  return ::fstat(fd, &facts) == 0 ? facts.st_mtime : 0;
}

}  // namespace

std::filesystem::path RecordedPath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(absolute.parent_path(), error);
  return error ? absolute.lexically_normal() : folder / absolute.filename();
}

bool IsFileAt(int fd, const std::filesystem::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return std::nullopt;
  return FileIdentity{facts.st_dev, facts.st_ino};
}

SaveRecord::~SaveRecord() {
  if (fd >= 0) ::close(fd);
}

int SaveRecord::Write(const std::vector<SavedFile>& files, const std::string& mark) {
  path = savenames::Record(files.front().file, mark);
  fd = WriteLockedRecord(path, files);
  if (fd < 0) {
    path.clear();
    return RecordError();
  }
  // Where the data folder cannot take a link, the record is still found by
  // the name the file was saved under.
  const std::filesystem::path folder = LinkFolder();
  for (const std::filesystem::path& link : LinksOf(folder, path, files)) {
    std::filesystem::path made = link;
    made += kPartEnd;
    SaveStep();
    std::remove(made.c_str());
    if (::symlink(path.c_str(), made.c_str()) == 0 && std::rename(made.c_str(), link.c_str()) == 0)
      links.push_back(link);
  }
  if (!links.empty()) SyncFolderOf(links.front());
  return 0;
}

void SaveRecord::Remove() {
  if (path.empty()) return;
  RemoveLinks(links);
  SaveStep();
  std::remove(path.c_str());
  SyncFolderOf(path);
  path.clear();
  ::close(std::exchange(fd, -1));
}

DeadSaveRecord::DeadSaveRecord(std::filesystem::path recordPath, int lockedFd, std::vector<SavedFile> savedFiles,
                               std::time_t startedAt)
    : path(std::move(recordPath)), fd(lockedFd), files(std::move(savedFiles)), started(startedAt) {}

DeadSaveRecord::~DeadSaveRecord() {
  if (fd >= 0) ::close(fd);
}

DeadSaveRecord::DeadSaveRecord(DeadSaveRecord&& other) noexcept
    : path(std::move(other.path)),
      fd(std::exchange(other.fd, -1)),
      files(std::move(other.files)),
      started(other.started) {}

DeadSaveRecord& DeadSaveRecord::operator=(DeadSaveRecord&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    path = std::move(other.path);
    fd = std::exchange(other.fd, -1);
    files = std::move(other.files);
    started = other.started;
  }
  return *this;
}

int DeadSaveRecord::KeepOnly(const std::vector<SavedFile>& rest) {
  if (rest.empty()) {
    Remove();
    return 0;
  }
  const std::vector<std::filesystem::path> gone = LinksOf(LinkFolder(), path, files);
  const int replaced = WriteLockedRecord(path, rest);
  if (replaced < 0) return RecordError();
  ::close(std::exchange(fd, replaced));
  files = rest;
  const std::vector<std::filesystem::path> kept = LinksOf(LinkFolder(), path, files);
  std::vector<std::filesystem::path> stale;
  for (const std::filesystem::path& link : gone)
    if (std::find(kept.begin(), kept.end(), link) == kept.end()) stale.push_back(link);
  RemoveLinks(stale);
  return 0;
}

void DeadSaveRecord::Remove() {
  if (path.empty()) return;
  RemoveLinks(LinksOf(LinkFolder(), path, files));
  SaveStep();
  std::remove(path.c_str());
  SyncFolderOf(path);
  path.clear();
}

std::vector<DeadSaveRecord> FindDeadSaveRecords(const std::filesystem::path& path, bool* busy) {
  const std::filesystem::path file = RecordedPath(FileThePathNames(path));
  const std::optional<FileIdentity> id = IdentityOf(file);
  std::vector<DeadSaveRecord> found;
  for (const std::filesystem::path& record : RecordsOf(file, id)) {
    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const std::optional<std::string> text = ReadAll(fd);
    const auto files = text ? ParseRecord(*text) : std::nullopt;
    if (!files || !Trusted(fd, *files) || !Concerns(*files, file, id)) {
      ::close(fd);
      continue;
    }
    if (!locked || !IsFileAt(fd, record)) {
      if (!locked && busy) *busy = true;
      ::close(fd);
      continue;
    }
    found.emplace_back(record, fd, *files, ChangedAt(fd));
  }
  return found;
}

std::vector<std::filesystem::path> PathsRecordedIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (!IsRecordName(entry->path().filename().string(), ".")) continue;
    for (const SavedFile& f : ReadRecord(entry->path()).value_or(std::vector<SavedFile>()))
      for (const std::filesystem::path& p : {f.temporary, f.oldName, f.kept}) paths.push_back(p);
  }
  return paths;
}
