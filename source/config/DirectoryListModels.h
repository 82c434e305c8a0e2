#pragma once
// The site's two directories: "Site Phone Directory" (256 entries, 16 a page,
// edited in the site's own table) with "Phone Directory Configuration", and
// "Site TMR Directory" (30 entries, 15 a page on two pages) with "TMR
// Directory Configuration".
#include <memory>
#include <string>

#include "config/EntryDialogModel.h"
#include "config/PagedLineListModel.h"
#include "config/SiteTables.h"

namespace Korvane32 {

class korvanePhoneDirCfgModel : public EntryDialogModel {
 public:
  enum Id : int { kTarget = 40224, kPrimary = 40217, kSecondary = 40221 };
  static constexpr std::size_t kNumberLimit = 29;

  korvanePhoneDirCfgModel();
  void LoadRecord(const PhoneDirectoryEntry& entry);
  // The target must fit its byte.
  Refusal Ok() override;
  void StoreRecord(PhoneDirectoryEntry& entry) const { entry = typed; }

 private:
  PhoneDirectoryEntry typed;
};

class korvanePhoneDirModel : public PagedLineListModel {
 public:
  static constexpr int kPageUp = 318;
  static constexpr int kPageDown = 319;
  static constexpr int kPageCount = 16;
  static constexpr int kLinesPerPage = 16;
  static constexpr const char* kHeading =
      "          Target RTU              Primary Phone #                       Secondary Phone #";

  // Sorts the site's directory, as the dialog does on opening.
  korvanePhoneDirModel(PhoneDirectoryWork& work, TextMeasure measure = FixedPitchWidth);

  // Sorts the directory and shows the current page.
  void ShowPage() override;
  void SortEntries();
  // The RTU, then both numbers without blanks, at their pixel columns.
  std::string FormatEntryLine(const PhoneDirectoryEntry& entry) const;
  // True when the address is not 0 and another entry has it.
  bool IsRtuListed(int rtu, int index) const;

  EntryDialogModel* OpenLine(int line) override;
  Refusal LineAccepted(int line) override;

 protected:
  std::string EntryLine(int index) const override { return FormatEntryLine(entries[index]); }

 private:
  PhoneDirectoryEntry* entries;
  std::unique_ptr<korvanePhoneDirCfgModel> editing;
};

class korvaneTMRDirCfgModel : public EntryDialogModel {
 public:
  enum Id : int { kTarget = 40224, kPrefix = 40217, kIdentity = 40221 };

  korvaneTMRDirCfgModel();
  void LoadRecord(const TmrDirectoryEntry& entry);
  // Target and prefix must fit their bytes.
  Refusal Ok() override;
  const TmrDirectoryEntry& Typed() const { return typed; }

 private:
  TmrDirectoryEntry typed;
};

class korvaneTMRDirModel : public PagedLineListModel {
 public:
  static constexpr int kTogglePage = 318;
  static constexpr int kLinesPerPage = 15;
  static constexpr int kPageCount = 2;
  static constexpr const char* kHeading =
      "          Target RTU              TMR Prefix                            TMR Identity";

  explicit korvaneTMRDirModel(TmrDirectoryWork& work);

  void LoadList() { ShowPageNumber(1); }
  void TogglePage() { ShowPageNumber(CurrentPage() == 1 ? 2 : 1); }
  // The RTU, the prefix from column 30 and the identity from column 70.
  static std::string FormatTmrLine(const TmrDirectoryEntry& entry);
  // Why an entry for `rtu` at `index` cannot be taken, if it cannot.
  Refusal IsEntryRefused(int rtu, int index) const;

  EntryDialogModel* OpenLine(int line) override;
  Refusal LineAccepted(int line) override;
  // "Page &Up/Down" turns to the other page.
  Refusal Command(int id) override;

 protected:
  std::string EntryLine(int index) const override { return FormatTmrLine(work.entries[index]); }

 private:
  TmrDirectoryWork& work;
  std::unique_ptr<korvaneTMRDirCfgModel> editing;
};

}  // namespace Korvane32
