#pragma once
// The files a save makes beside the file it saves, and what is left of them
// when a save died (a crash, a kill, a power cut).
//
// Every such file is named after the file saved, so that whoever finds one
// knows whose it is, and carries the save's own mark (process id and a
// running number), so that two saves never share one:
//   ".<name>.<mark>.tmp"        the new contents, until they take the name
//   ".<name>.kept-<mark>.part"  the old contents being copied
//   "<name>.kept-<mark>"        the old contents kept whole while the file is
//                               written in place; gone once the new
//                               contents are on the disk
// A kept copy still there after its save died holds the file as it was
// before that save, which may have left the file half written.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace savenames {

// The name of the file `file` cut so that every name above fits the file
// system's limit.
std::string OwnPart(const std::filesystem::path& file);
std::filesystem::path Temporary(const std::filesystem::path& file, const std::string& mark);
std::filesystem::path KeptCopy(const std::filesystem::path& file, const std::string& mark);
std::filesystem::path KeptCopyPart(const std::filesystem::path& file, const std::string& mark);

}  // namespace savenames

// The old contents of `file` a save that died kept.
struct KeptCopy {
  std::filesystem::path file;  // the file saved
  std::filesystem::path copy;  // its kept contents
  std::time_t keptAt = 0;      // when those contents were saved
};

// The kept copies of the file `path` (links followed) whose saves died,
// newest first; none while a save of it is under way. What else those
// saves left (a half-made copy, their new contents) is removed meanwhile:
// the file itself was never touched by them.
std::vector<KeptCopy> FindKeptCopies(const std::filesystem::path& path);

// Puts the kept contents back into the file (saved as any save is), then
// removes the copy: 0 or the error, with the copy left where it is.
int RestoreKeptCopy(const KeptCopy& kept);
// Keeps the file as it is and removes the copy: 0 or the error.
int DiscardKeptCopy(const KeptCopy& kept);

// At the opening of `path`: says of each kept copy that the save did not
// finish and offers its contents back (Yes) or keeps the file as it is
// (No); either way the copy is dealt with. A failure to restore is said
// and leaves the copy.
void OfferKeptCopies(const std::filesystem::path& path);
