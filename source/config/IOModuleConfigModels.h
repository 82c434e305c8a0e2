#pragma once
// The small dialogs that add one I/O module entry or configure it, and how
// each module type keeps its settings in the entry's 32 parameter bytes. The
// module list picks the dialog by the entry's type code; every dialog loads
// from the entry and writes slot, scan priority and parameters back on OK.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/ConfigDialogModel.h"
#include "config/tables/ModuleTypes.h"
#include "site/SiteRecords.h"

namespace Korvane32 {

// One module entry while the list edits it: the record and the slot number as
// the user entered it. Numbers 1 to 64 are slots; the list's OK refuses the
// rest, which never wrap into that range.
struct IOModuleEntry {
  IOModuleRecord record;
  int slotNumber = 1;
};

// The slot edit's text as the list holds it. The slot byte keeps the number
// minus one, so 0 stands for 256; numbers beyond a byte are kept as they are.
int ReadSlotNumber(std::string_view text);
// An entry for a record of the site (slot byte + 1).
IOModuleEntry EntryOf(const IOModuleRecord& record);

inline constexpr const char* kScanPriorities[] = {"High", "Medium", "Low"};

// "Add I/O Module" (resource 65): slot, type and scan priority of a new entry.
class IOModuleAddModel : public ConfigDialogModel {
 public:
  static constexpr int kResource = 65;
  enum Id { kSlot = 40200, kType = 250, kScanPriority = 251 };
  IOModuleAddModel();
  // The entry the dialog describes: no parameters yet.
  IOModuleEntry Entry() const;
  Refusal Ok() override { return std::nullopt; }
};

// The configuration dialogs: each edits `entry` and writes it on OK.
class IOModuleConfigModel : public ConfigDialogModel {
 public:
  static constexpr int kSlot = 40200;
  IOModuleConfigModel(std::string caption, int resource, IOModuleEntry& entry);
  int Resource() const { return resource; }
  Refusal Ok() override;

 protected:
  // The slot edit and the scan priority list, loaded from the entry.
  void AddSlotAndPriority(int priorityId);
  // The parameters (and for the generic dialog the type), after the common
  // fields have been stored; a refusal leaves the entry untouched.
  virtual Refusal CheckParameters() { return std::nullopt; }
  virtual void StoreParameters(IOModuleRecord& record) {}

  IOModuleEntry& entry;

 private:
  int resource;
  int priorityId = 0;
};

// "Configure I/O Module" (73): every type without a dialog of its own.
class IOModuleGenericConfigModel : public IOModuleConfigModel {
 public:
  static constexpr int kResource = 73;
  enum Id { kType = 250, kScanPriority = 251 };
  explicit IOModuleGenericConfigModel(IOModuleEntry& entry);

 private:
  void StoreParameters(IOModuleRecord& record) override;
};

// "Configure QA-31/34 Module" (83): the scan rate in seconds.
class QA34ModuleConfigModel : public IOModuleConfigModel {
 public:
  static constexpr int kResource = 83;
  enum Id { kScanRate = 40201, kScanPriority = 250 };
  explicit QA34ModuleConfigModel(IOModuleEntry& entry);

 private:
  Refusal CheckParameters() override;
  void StoreParameters(IOModuleRecord& record) override;
};

// "Configure Output Module" (86): failsafe outputs.
class QU32ModuleConfigModel : public IOModuleConfigModel {
 public:
  static constexpr int kResource = 86;
  enum Id { kFailsafe = 201, kScanPriority = 250 };
  explicit QU32ModuleConfigModel(IOModuleEntry& entry);

 private:
  void StoreParameters(IOModuleRecord& record) override;
};

// "Configure QA-40 Module" (87): one range for all eight channels.
class QA40ModuleConfigModel : public IOModuleConfigModel {
 public:
  static constexpr int kResource = 87;
  enum Id { kScanPriority = 250, kRange = 251 };
  explicit QA40ModuleConfigModel(IOModuleEntry& entry);

 private:
  void StoreParameters(IOModuleRecord& record) override;
};

// "Configure FY-4x Module" (85): battery type and capacity.
class FY41ModuleConfigModel : public IOModuleConfigModel {
 public:
  static constexpr int kResource = 85;
  enum Id { kScanPriority = 250, kBatteryType = 251, kCapacity = 252 };
  explicit FY41ModuleConfigModel(IOModuleEntry& entry);

 private:
  void StoreParameters(IOModuleRecord& record) override;
};

// What the QD-40 dialog hands over on OK: its texts, list positions and
// check states.
struct QD40ConfigTransfer {
  std::string slot;
  std::array<std::string, 7> counterChannels;
  std::string userType;
  std::string priority;
  std::string baseRegister;
  std::string onRegister;
  std::string offRegister;
  int scanPriority = 0;
  std::array<int, 4> filters{};
  std::array<int, 7> counterTypes{};
  int mapping = 0;
  std::array<bool, 16> soe{};
  std::array<bool, 16> inversion{};
};

// The parameter bytes of a QD-40-x from the dialog's transfer (slot and scan
// priority excepted).
void StoreQD40Transfer(const QD40ConfigTransfer& transfer, IOModuleRecord& record);
// A register text: the decimal number from its first digit to the end; 0
// without a digit, and 0 for one above 2048 or with text after its number,
// which the dialog refuses.
int ReadQD40Register(std::string_view text);

// "Configure QD-40 Module" (74).
class QD40ModuleConfigModel : public IOModuleConfigModel {
 public:
  static constexpr int kResource = 74;
  enum Id {
    kScanPriority = 262,
    kFirstInversion = 201,  // channels 1-16: 201-216
    kFirstSoe = 217,        // channels 1-16: 217-232
    kInvertAllOn = 301,
    kInvertAllOff = 302,
    kSoeAllOn = 303,
    kSoeAllOff = 304,
    kFirstFilter = 250,        // 250-253
    kFirstCounterType = 254,   // counters 1-7: 254-260
    kMapping = 261,
    kFirstCounterChannel = 40201,  // 40201-40207
    kUserType = 40208,
    kPriority = 40209,
    kBaseRegister = 40210,
    kOnRegister = 40211,
    kOffRegister = 40212,
    kFirstRegisterText = 32101,  // 32101-32108
  };
  explicit QD40ModuleConfigModel(IOModuleEntry& entry);

  // The controls from the entry.
  void LoadControls();
  // The dialog's controls as its OK hands them over.
  QD40ConfigTransfer Transfer() const;
  // The "All ON" / "All OFF" buttons of the two columns of check boxes.
  void CmInvertAllOn() { SetAll(kFirstInversion, true); }
  void CmInvertAllOff() { SetAll(kFirstInversion, false); }
  void CmSoeAllOn() { SetAll(kFirstSoe, true); }
  void CmSoeAllOff() { SetAll(kFirstSoe, false); }
  Refusal Command(int id) override;

 private:
  void TextChanged(int id) override;
  // The eight register texts follow the slot edit.
  void SlotChanged();
  void SetAll(int firstId, bool checked);
  Refusal CheckParameters() override;
  void StoreParameters(IOModuleRecord& record) override;
};

// The configuration dialog of an entry's type, loaded from it.
std::unique_ptr<IOModuleConfigModel> MakeModuleConfigModel(IOModuleEntry& entry);

}  // namespace Korvane32
