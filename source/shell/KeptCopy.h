#pragma once
// The files a save makes beside the file it saves, and what is left of them
// when a save died (a crash, a kill, a power cut).
//
// Every such file is named after the file saved, so that whoever finds one
// knows whose it is, and carries the save's own mark (process id and a
// running number; one for all the files of a save), so that two saves never
// share one:
//   ".<name>.<mark>.tmp"        the new contents, until they take the name
//   ".<name>.<mark>.tmp.old"    the old file, while files saved together
//                               are put in place
//   ".<name>.<mark>.tmp.bak"    the older backup, while a new one is made
//   ".<name>.kept-<mark>.part"  the old contents being copied
//   "<name>.kept-<mark>"        the old contents kept whole while the file is
//                               written in place
//   ".<name>.<mark>.save"       the save's record (SaveRecord.h), and
//   ".<name>.<mark>.save.part"  while it is written
// A name too long for all that is cut and given a digest of the whole name,
// so that two files never share these names however alike their names are.
// A save holds a lock on each of these files, or on its record, for as long
// as it needs them: one no one holds is a dead save's.
//
// After a crash the save's record says what became of each of its files,
// judged by their contents: still as before the save, as the save wrote
// it, written in part by it, or changed since. Files saved together come
// back together: all as before, or all as the save wrote them. A save any
// of whose files was changed since writes over and removes nothing: its
// files stay as they are and what it left is set aside under names the
// user sees.
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/SaveRecord.h"

namespace savenames {

// A short digest of `text` (16 hexadecimal digits).
std::string NameHash(std::string_view text);
// The name of the file `file`, cut (with the digest of the whole name) so
// that every name above fits the file system's limit.
std::string OwnPart(const std::filesystem::path& file);
std::filesystem::path Temporary(const std::filesystem::path& file, const std::string& mark);
std::filesystem::path OldName(const std::filesystem::path& file, const std::string& mark);
// The older backup's spare name, in the backup's folder `folder`.
std::filesystem::path BackupSpare(const std::filesystem::path& folder, const std::filesystem::path& file,
                                  const std::string& mark);
std::filesystem::path KeptCopy(const std::filesystem::path& file, const std::string& mark);
std::filesystem::path KeptCopyPart(const std::filesystem::path& file, const std::string& mark);
std::filesystem::path Record(const std::filesystem::path& file, const std::string& mark);
// Where the old (`old`) or new contents a dead save left of the file `file`
// are set aside for the user once the file was changed since: a name of
// its own beside the file, with the file's extension, so that files saved
// together keep names that go together ("s.old-<mark>.SDB" with
// "s.old-<mark>.VAR"); `n` counts on past names already taken. No save
// reads such a name as one of its own.
std::filesystem::path SetAside(const std::filesystem::path& file, const std::string& mark, bool old, int n = 0);

// Whether `text` is a save's mark ("<digits>-<digits>").
bool IsMark(std::string_view text);

// What a name above is.
enum class Kind { kTemporary, kOldName, kBackupSpare, kKeptCopy, kKeptCopyPart, kRecord, kRecordPart };
struct SaveName {
  std::string own;   // the file's own part
  std::string mark;  // the save's mark
  Kind kind;
};
// A name a save gives its files, read back; none for any other name.
std::optional<SaveName> ReadName(std::string_view name);

}  // namespace savenames

// What a file of a save that died holds now.
enum class SavedState {
  kAsBefore,  // its contents before the save
  kAsSaved,   // the contents the save wrote
  kHalf,      // written in part
  kChanged,   // none of these: changed since by someone else
};

// What a dead save left of a file, set aside beside it for the user.
struct SetAsideCopy {
  std::filesystem::path file;  // the file it is of
  std::filesystem::path copy;  // where it lies
  bool old = false;            // the file's contents before the save, or the save's
};

// A save that died, of one file or of files saved together, held by this
// process until it goes (so that no other process deals with it meanwhile).
class UnfinishedSave {
 public:
  explicit UnfinishedSave(DeadSaveRecord record) : record(std::move(record)) {}

  const std::vector<SavedFile>& Files() const { return record.Files(); }
  std::time_t StartedAt() const { return record.StartedAt(); }
  std::vector<SavedState> States() const;
  // Every file as before the save, or every file as the save wrote it:
  // nothing to decide.
  bool Whole() const;
  // Some file of it was changed since: it touches none of them.
  bool Changed() const;
  // Puts every file back as it was before the save, or finishes the save
  // (every file as the save wrote it); then what the save left goes. 0, or
  // the error of the first file that failed (`failed` set), with everything
  // the save left still there.
  int PutBack(std::filesystem::path* failed = nullptr);
  int Finish(std::filesystem::path* failed = nullptr);
  // Removes what the save left (the files stay as they are): 0 or the error.
  int Discard();
  // Sets what the save left of its files' contents aside under names of
  // their own (each in `copies`, where it lies now), and lets go of the
  // rest; the files stay as they are. 0, or the error, with the record
  // kept for the next opening.
  int SetAside(std::vector<SetAsideCopy>* copies);
  // A save of `saved` (every file of it replaced anew) lets go of what this
  // save left of those files; the rest of it stays for their openings.
  int LetGoOf(std::span<const std::filesystem::path> saved);

 private:
  DeadSaveRecord record;
};

// The saves of the file `path` that died (links followed; found whatever
// name of the file it is opened under), none while a save of it is under
// way. What else dead saves of it left that no record needs (a temporary
// file, a half-made copy, a spare name) is removed.
std::vector<UnfinishedSave> FindUnfinishedSaves(const std::filesystem::path& path);

// Before a save of `files` puts anything in place: what dead saves left of
// them is let go (their new contents replace it all) and removed. 0; EBUSY
// while another process holds such a save (it waits a short time).
// The save's own files carry `mark`.
int LetGoOfUnfinishedSaves(std::span<const std::filesystem::path> files, const std::string& mark);

// At the opening of `path`: a dead save that left its files whole is
// cleaned up without a word; one that left them written in part, or files
// saved together not alike, is said, naming every file of it and what each
// answer does to each, and the user chooses: Yes puts them all back as
// they were before it, No finishes it. A failure is said and leaves what
// the save left. One with a file changed since is said once, and its files
// stay as they are, its copies set aside.
void OfferUnfinishedSaves(const std::filesystem::path& path);
