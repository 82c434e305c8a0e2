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
// A record is found by the file itself, whatever name it is opened under:
// it lies beside the first file, named after it, and the user's data folder
// holds a link to it named after the identity (device and inode) of each
// of its files, old and new, so that every hard link of a file leads to it.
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

// One file of a save, by absolute paths.
struct SavedFile {
  std::filesystem::path file;       // the file saved (its links followed)
  std::filesystem::path temporary;  // its new contents, until they are in place
  std::filesystem::path oldName;    // the old file's second name while it is renamed over
  std::filesystem::path kept;       // a copy of the old contents while it is written in place
  bool inPlace = false;             // written in place (other names share it)
  FileIdentity before;              // the old file; unknown for a new one
  FileIdentity after;               // the new file, the temporary one
};

// The record of a save under way, held by the save.
class SaveRecord {
 public:
  SaveRecord() = default;
  ~SaveRecord();
  SaveRecord(const SaveRecord&) = delete;
  SaveRecord& operator=(const SaveRecord&) = delete;

  // Writes the record of the save marked `mark` of `files`, synced, beside
  // the first file, and links it from the data folder: 0 or the error.
  int Write(const std::vector<SavedFile>& files, const std::string& mark);
  // Takes the record and its links away (the save is over).
  void Remove();

 private:
  std::filesystem::path path;
  std::vector<std::filesystem::path> links;
  int fd = -1;
};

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
  std::time_t StartedAt() const { return started; }
  // Keeps only `rest` of its files (the others were saved anew): 0 or the
  // error. With none left the record goes.
  int KeepOnly(const std::vector<SavedFile>& rest);
  // Takes the record and its links away.
  void Remove();

 private:
  std::filesystem::path path;
  int fd = -1;
  std::vector<SavedFile> files;
  std::time_t started = 0;
};

// The records of dead saves that concern the file `path` (links followed):
// those beside it and those its identity leads to. `busy` is set when a
// record of it is held by someone else (a save under way, or another
// process dealing with it).
std::vector<DeadSaveRecord> FindDeadSaveRecords(const std::filesystem::path& path, bool* busy = nullptr);

// Every path that a record in the folder `folder` names, locked or not.
std::vector<std::filesystem::path> PathsRecordedIn(const std::filesystem::path& folder);
