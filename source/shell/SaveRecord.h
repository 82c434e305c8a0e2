#pragma once
// The record a save keeps while it changes files otherwise than by one
// rename (a file written in place, files put in place together): which
// files, where their new contents wait and where their old ones are kept.
// It is synced before the first file changes and removed only once every
// file is in place and its old contents are let go, so that after a crash
// whoever opens one of the files can put them all back, or finish the save.
// The saving process holds a lock on the record while it lives: a record
// no one holds is a dead save's.
//
// A record lies beside its files, all of which lie in its folder, and
// carries the save's mark (KeptCopy.h), as every file the save made does.
// A file with other hard links is found from each of them through the
// user's data folder: while a save of it lives, a link there named after
// the file's identity (device and inode) leads to the new contents of the
// save's first file, and so to the folder and mark of the save.
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool Known() const { return inode != 0; }
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (links followed); none when there
// is none.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Whether the open file `fd` is still the one named `path` (not a link to
// it): one taken away and made anew meanwhile is another.
bool IsFileAt(int fd, const std::filesystem::path& path);

// `path` as records name it: absolute, with every link and dot on the way
// to its folder resolved (the name itself is not followed).
std::filesystem::path RecordedPath(const std::filesystem::path& path);

// The names in the folder `folder` (one reading of it).
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// While one lives on a thread, NamesIn reads each folder once: for a run of
// look-ups (a save's) where a name gone meanwhile is merely not found.
class FolderReadings {
 public:
  FolderReadings();
  ~FolderReadings();
  FolderReadings(const FolderReadings&) = delete;
  FolderReadings& operator=(const FolderReadings&) = delete;

 private:
  FolderReadings* outer;
};

// One file of a save, by absolute paths.
struct SavedFile {
  std::filesystem::path file;       // the file saved (its links followed)
  std::filesystem::path temporary;  // its new contents, until they are in place
  std::filesystem::path oldName;    // the old file's second name while it is renamed over
  std::filesystem::path kept;       // a copy of the old contents while it is written in place
  bool inPlace = false;             // written in place (other names share it)
  FileIdentity before;              // the old file; unknown for a new one
  FileIdentity after;               // the new file, the temporary one
  // Digests (ContentDigest) of the old contents and of the new, taken
  // before the first change; none in a record written before they were
  // kept, and no old one for a new file.
  std::optional<std::string> oldDigest;
  std::optional<std::string> newDigest;
};

// A digest of the bytes of the file `path` (hexadecimal), or none when it
// cannot be read: files are told apart by it, never by their times.
std::optional<std::string> ContentDigest(const std::filesystem::path& path);

// The record of a save under way, held by the save.
class SaveRecord {
 public:
  SaveRecord() = default;
  ~SaveRecord();
  SaveRecord(const SaveRecord&) = delete;
  SaveRecord& operator=(const SaveRecord&) = delete;

  // Writes the record of the save marked `mark` of `files`, synced with its
  // folder entry, beside the first file: 0 or the error.
  int Write(const std::vector<SavedFile>& files, const std::string& mark);
  // Takes the record away (the save is over); the caller syncs the folder
  // where it needs the removal kept.
  void Remove();

 private:
  std::filesystem::path path;
  int fd = -1;
};

// While a save of a file with other hard links lives: the data folder's
// link, named after the file's identity and the save's mark `mark`, to the
// new contents `lead` of the save's first file (beside which the save's
// record and lock lie).
class SaveLink {
 public:
  SaveLink(const FileIdentity& id, const std::string& mark, const std::filesystem::path& lead);
  ~SaveLink();
  SaveLink(const SaveLink&) = delete;
  SaveLink& operator=(const SaveLink&) = delete;

 private:
  std::filesystem::path link;
};

// Takes away the data folder's link from `id` to the save of `mark`, if any.
void RemoveSaveLink(const FileIdentity& id, const std::string& mark);

// A folder where saves of a file may have left something: the file's own,
// or one a link of its identity leads to (then only the save of `mark`
// concerns it, `link` is that link and `leadsTo` what it leads to).
struct SavePlace {
  std::filesystem::path folder;
  std::optional<std::string> mark;
  std::filesystem::path link;
  std::filesystem::path leadsTo;
};

// Where saves of the file `file` (a recorded path) may have left something:
// its folder and, for a file with other hard links, the folders the data
// folder's links lead to. Links that lead nowhere any more go (with
// `sweep`, whatever the file).
std::vector<SavePlace> PlacesOf(const std::filesystem::path& file, bool sweep);

// The record of a save that died, locked by this process until it goes, so
// that no one else deals with it meanwhile.
class DeadSaveRecord {
 public:
  DeadSaveRecord(std::filesystem::path recordPath, int lockedFd, std::vector<SavedFile> savedFiles,
                 std::time_t startedAt);
  ~DeadSaveRecord();
  DeadSaveRecord(DeadSaveRecord&& other) noexcept;
  DeadSaveRecord& operator=(DeadSaveRecord&& other) noexcept;
  DeadSaveRecord(const DeadSaveRecord&) = delete;
  DeadSaveRecord& operator=(const DeadSaveRecord&) = delete;

  const std::vector<SavedFile>& Files() const { return files; }
  const std::filesystem::path& Path() const { return path; }
  // The mark of the save, which every file it made carries.
  const std::string& Mark() const { return mark; }
  std::time_t StartedAt() const { return started; }
  // Keeps only `rest` of its files (the others were saved anew): 0 or the
  // error. With none left the record goes.
  int KeepOnly(const std::vector<SavedFile>& rest);
  // Takes the record away.
  void Remove();

 private:
  std::filesystem::path path;
  std::string mark;
  int fd = -1;
  std::vector<SavedFile> files;
  std::time_t started = 0;
};

// The records of dead saves in `places` that concern the file `file` (a
// recorded path). A record is acted on only where it is this user's
// regular file, every file it names lies in its own folder and is a regular
// file or none, and every leftover it names carries exactly the name a save
// of that file with the record's mark makes; any other is left alone.
// `busy` is set when a record of the file is held by someone else (a save
// under way, or another process dealing with it).
std::vector<DeadSaveRecord> FindDeadSaveRecords(const std::filesystem::path& file,
                                                const std::vector<SavePlace>& places, bool* busy = nullptr);
