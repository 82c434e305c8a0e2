#pragma once
// Saving that never loses the old file: the bytes go to a temporary file of
// its own in the same folder, are synced to the disk, and the file is then
// renamed over the old one; two writers never share a temporary file.
//
// The file replaced is the one the path finally names: symbolic links on
// the way are followed, so a link stays a link and its target (a shared
// file) is the one updated; a link to nothing yet is written as what it
// names. The new file is the user's file as it was besides its bytes: its
// owner where the process may set it, its group, its permission bits with
// the special ones (set-group-id, ...) and its extended attributes (ACLs
// among them); a new file takes the usual mode.
//
// Where a rename would not keep the whole file (other hard links to it, an
// attribute or owner the new file cannot take), the old contents are first
// kept in a synced copy named after the file (KeptCopy.h), and the file is
// then written in place and synced; a failure puts the old contents back
// from the copy, and a save that dies leaves the copy for the next opening
// of the file to offer back. Other names of the file so see the new bytes,
// as with the well-known editors. A file its owner made read-only is made
// writable for the write and read-only again; a file with other names the
// saver may not write is refused (EACCES), never split from them. A save
// waits only a short time for another save of the same file and then says
// the file is in use (EBUSY).
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/SaveRecord.h"


// The file a save of `path` replaces: `path` followed through every symbolic
// link (absolute or relative, chains of them) to what it names, whether
// that is there yet or not; `path` itself when it is no link. On a loop or
// a chain too long for the system the error (ELOOP) is kept in `error`, and
// the path is that of the last link reached.
std::filesystem::path FileThePathNames(const std::filesystem::path& path, int* error = nullptr);

// A failed save's or write's message for the user: `text` as it stands,
// below it on a line of its own the file (as the user named it), and below
// that the reason the system gave ("No space left on device", "Permission
// denied"), or for EBUSY that the file is in use by another save; no
// reason line when there is none.
std::string SaveFailureText(std::string_view text, const std::filesystem::path& file, int error);
// The same for a save that also keeps a backup, where the failure
// (`failed`) may be the backup's: then it names the file, and below it the
// backup as the backup that could not be kept.
std::string SaveFailureText(std::string_view text, const std::filesystem::path& file,
                            const std::filesystem::path& failed, int error);

// Runs `attempt` (0, an error, or EWOULDBLOCK while another save holds
// what it asks for) until it no longer finds the other save, for a short
// time at most: then EBUSY.
int WaitForTurn(const std::function<int()>& attempt);

// Called before each step of a save that changes something on the disk (a
// write, a truncation, a sync, a rename, a removal), so that a test can stop
// a save at any of them as a crash would; none by default.
void SetSaveStepHook(void (*hook)());
// Runs that hook: the save's own helpers call it before each such step.
void SaveStep();
// Writes every byte to the open file `fd`, each write a save step: false
// (errno set) when not all were written.
bool WriteAll(int fd, std::string_view bytes);

// Makes the new file `path` (none of that name there before: EEXIST), open
// to read and write and locked (flock) from before its name appears, so
// that no one ever finds it unlocked while its maker lives: the descriptor,
// or -1 with errno set.
int CreateLocked(const std::filesystem::path& path, mode_t mode);

// Syncs the folder holding `path`, so that the names changed in it stay
// after a power cut; a file system that cannot sync a folder is no failure.
void SyncFolderOf(const std::filesystem::path& path);

// Keeps a copy of the file `file` under `copy`: a file of its own with the
// file's bytes and all it is besides, put in place whole by a rename. Never
// a link, nor another name of the file, which a write in place would change
// too. A folder at the copy's name stays: EISDIR. 0 or the error. The copy
// is made under `through` where given (else a temporary name of its own).
int CopyFileWhole(const std::filesystem::path& file, const std::filesystem::path& copy,
                  const std::filesystem::path& through = {});

// Writes the bytes of the file `source` over the file `target` in place (so
// that every name of it sees them), cut to their length and synced; its mode
// stays. 0 or the error.
int WriteInPlaceFrom(const std::filesystem::path& source, const std::filesystem::path& target);

// Who may read a saved file: as the file it replaces allowed (a new file the
// usual mode), or its owner alone whatever the old file allowed (files that
// hold secrets).
enum class FileAccess { kAsBefore, kOwnerOnly };

// 0 when the file was written; otherwise the error code (errno) of the step
// that failed, with the old file left as it was and no temporary file left.
int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes,
                    FileAccess access = FileAccess::kAsBefore);

// Whether a save may go on when the file it replaces cannot be kept as the
// backup (no room for a copy, a file named as its own backup). A folder at
// the backup's name stops every save (EISDIR, the backup the failed file)
// and is never removed.
enum class BackupNeed { kWhenPossible, kRequired };

// The same, and a copy of the current file is kept under `backup` (a file of
// its own, never a link nor another name of the file), replacing an older
// backup only once the new bytes are safely on the disk: a failed save
// leaves both the file and its older backup as they were.
// `failedFile`, when given, is set to the file a failure concerns: `path`,
// or `backup` when a required backup could not be kept.
int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes, const std::filesystem::path& backup,
                    BackupNeed need = BackupNeed::kWhenPossible, std::filesystem::path* failedFile = nullptr);

// Files that belong together (a site file and its variables file): every one
// is written whole to its temporary file first, and only then are they all
// renamed into place, under the lock of the files (FilePairLock); a failure
// before that (a full disk) leaves every old file as it was. 0 or the error
// code of the step that failed, with the index of the file it failed on in
// `failed`. EBUSY: another save of the same files was under way, and this
// one wrote nothing.
struct SafeFileContent {
  std::filesystem::path path;
  std::string_view bytes;
};
int WriteFilesSafely(std::span<const SafeFileContent> files, std::size_t* failed = nullptr);

// The same for a file written in steps: the temporary file is made at once,
// takes the bytes as they come (or is worked on by its name), and replaces
// `path` only on Commit. Destroyed without a successful Commit, it removes
// the temporary file and the old file stays as it was.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::filesystem::path path, FileAccess access = FileAccess::kAsBefore);
  // A writer of a file to be committed together with `first`'s
  // (CommitTogether): the files of one save carry one mark.
  SafeFileWriter(std::filesystem::path path, const SafeFileWriter& first);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // 0 while every step so far succeeded; otherwise the first error (errno).
  int Error() const { return error; }
  // The file the error concerns: the path, or the backup when a required
  // backup could not be kept.
  const std::filesystem::path& FailedFile() const { return backupFailed ? backup : path; }
  const std::filesystem::path& TemporaryPath() const { return temporary; }
  // Appends; false (the error kept) when not every byte was written.
  bool Write(std::string_view bytes);
  // Keeps the file being replaced under `backup` when Commit puts the new
  // one in place (and only then).
  void KeepBackup(std::filesystem::path backupPath, BackupNeed need = BackupNeed::kWhenPossible) {
    backup = std::move(backupPath);
    backupNeed = need;
  }
  // Syncs the temporary file and puts it in the place of `path` (renamed
  // over it, or written in place where a rename would not keep the whole
  // file): 0 or the error.
  int Commit();
  // Commits writers of files that belong together as one: all in place, or
  // none, under the files' lock (the first file's). 0, EBUSY when another
  // save of them was under way, or the error, with the index of the file it
  // failed on in `failed`.
  static int CommitTogether(std::span<SafeFileWriter* const> files, std::size_t* failed = nullptr);

 private:
  // `lead`: the first file of the save it belongs to, where not itself.
  SafeFileWriter(std::filesystem::path path, FileAccess access, const std::string& wantedMark,
                 const std::filesystem::path& lead);
  // Syncs the temporary file: the data reaches the disk before the name
  // points at it, so a crash leaves the old file or the new one.
  int Finish();
  // Takes the mark of `first`, the first of the files it is saved with: 0
  // or the error.
  int TakeMark(const SafeFileWriter& first);
  // Closes the temporary file, and so lets go of its lock.
  void Close();
  // Whether a rename would not keep the whole file the path names.
  bool WritesInPlace() const;
  static std::vector<SavedFile> RecordOf(std::span<SafeFileWriter* const> files, const std::vector<bool>& inPlace);

  // Keeps `error` unless one came first.
  void Fail(int error);

  std::filesystem::path path;
  std::filesystem::path target;  // the file `path` names, links followed
  std::filesystem::path temporary;
  std::string mark;  // the save's own mark in the names of its files
  std::filesystem::path backup;
  BackupNeed backupNeed = BackupNeed::kWhenPossible;
  FileAccess access;
  // The old file's mode the temporary file took, given once more when its
  // bytes are written (a write can clear the special bits); none for a new
  // file.
  std::optional<mode_t> mode;
  bool tookAll = true;  // the temporary file took all the old file is
  // Open (and locked) until the save is over, so that no one takes the
  // temporary file for a dead save's.
  int fd = -1;
  bool synced = false;
  // Where the file has other hard links (its identity), the way from them
  // to this save.
  std::optional<FileIdentity> linked;
  std::unique_ptr<SaveLink> identityLink;
  int error = 0;
  bool committed = false;
  bool backupFailed = false;
};
