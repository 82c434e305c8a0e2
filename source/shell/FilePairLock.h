#pragma once
// A lock on files that belong together (a site file and its variables file,
// a memory image and its listing), shared by every process of the program.
// A save holds it while it puts its files in place, so that no reader sees
// one save's first file beside another's second, and a second save of the
// same files at that moment is refused instead of mixing with the first.
// The lock lives in a hidden file beside the first of the files; the last
// holder takes it away again, so that it leaves nothing in the folder.
#include <filesystem>

class FilePairLock {
 public:
  enum class Purpose {
    kReplace,  // a save: refused while another save holds it
    kRead,     // a reader: waits while a save puts its files in place
  };

  // Takes the lock of the files whose first is `firstFile`. A save that
  // finds another save under way does not wait, and waits for readers only
  // a short time: Held() is then false.
  FilePairLock(const std::filesystem::path& firstFile, Purpose purpose);
  ~FilePairLock();
  FilePairLock(const FilePairLock&) = delete;
  FilePairLock& operator=(const FilePairLock&) = delete;

  // False only when another save held the lock. Where no lock file can be
  // made (a read-only folder) the files are used without one.
  bool Held() const { return held; }

  // The lock file of the files whose first is `firstFile`: beside the file
  // it names when it is a symbolic link, so that every way to the files
  // takes the same lock.
  static std::filesystem::path LockPath(const std::filesystem::path& firstFile);

 private:
  std::filesystem::path lockPath;
  int fd = -1;
  bool held = false;
};
