/*
 * Turns the parameter bytes of an I/O module record into dialog controls and back, with a dialog
 * class for each family of modules. MakeModuleConfigModel picks the class by module type, and its
 * constructor fills the controls from the record. The shared Ok then runs CheckParameters, writes
 * slot and scan priority, and has StoreParameters write the family's own bytes, so a refusal
 * leaves the entry as it was. Slots count from 1 in the dialogs and from 0 in the record. The add
 * dialog stands apart and builds a fresh entry from its controls.
 */
#include "config/IOModuleConfigModels.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

constexpr int kSlotLimit = 3;
constexpr int kSlotByteRange = 256;
constexpr std::uint8_t kFailsafeBit = 0x80;

std::vector<std::string> Texts(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }

std::vector<std::string> ScanPriorityItems() { return {std::begin(kScanPriorities), std::end(kScanPriorities)}; }

// The items follow ModuleTypeList() one for one, because a selection is later used as an index
// into that same list.
std::vector<std::string> TypeListItems() {
  std::vector<std::string> items;
  for (const ModuleType* type : ModuleTypeList()) items.emplace_back(type->typeListName);
  return items;
}

// The type list position of a code; -1 for a code the list does not offer.
int TypeListPosition(std::uint8_t code) {
  const ModuleType* type = FindModuleType(code == kModuleVkR ? kModuleVk : code);
  return type ? type->typeListPosition : -1;
}

// ---- QA-40 ranges: list position -> the byte each channel gets.
constexpr std::uint8_t kQa40RangeBytes[] = {0x80, 0x89, 0x81, 0x82, 0x83, 0x84};
constexpr std::uint8_t kLiveZeroBit = 0x08;
constexpr std::uint8_t kRangeCodeMask = 0x07;
constexpr int kQa40Channels = 8;

// Bit 3 alone decides position 1, so 0x89 gives 1. Otherwise the low three bits count, skipping
// that position: 0x80 gives 0, 0x81 gives 2 and 0x84 gives 5. 0x85 would give 6, past the table,
// and so returns -1.
int Qa40Position(std::uint8_t range) {
  if (range & kLiveZeroBit) return 1;
  const int code = range & kRangeCodeMask;
  const int position = code == 0 ? 0 : code + 1;
  return position < static_cast<int>(std::size(kQa40RangeBytes)) ? position : -1;
}

// ---- FY-4x/5x capacities in tenths of an ampere-hour, by list position.
constexpr std::uint8_t kCapacities[] = {65, 70, 100, 120, 170, 180, 250};
constexpr std::uint8_t kSealedLeadAcid = 1;

// Position 0 doubles as the fallback, which is why the search starts at 1: 100 gives 2, while 65
// and a value not in the table both give 0.
int CapacityPosition(std::uint8_t capacity) {
  for (std::size_t i = 1; i < std::size(kCapacities); ++i)
    if (kCapacities[i] == capacity) return static_cast<int>(i);
  return 0;
}

// ---- QD-40-x.
constexpr const char* kQd40Caption = "Configure QD-40 Module";
constexpr int kQd40Channels = 16;
constexpr int kQd40Counters = 7;
constexpr int kQd40RegisterTexts = 8;
constexpr int kHighestRegister = 2048;
constexpr int kFirstCounterByte = 6;
constexpr int kLogByte = 13;
// User type and priority share the log byte, five bits and three bits. At both limits 31 + 7 * 32
// = 255 just fills it.
constexpr int kHighestUserType = 31;
constexpr int kHighestPriority = 7;

// An item's position is the value stored in a filter's four bits, so the order of these texts is
// part of the record format.
std::vector<std::string> FilterItems() {
  return Texts({"None", "1 mS", "3 mS", "10 mS", "30 mS", "100 mS", "250 mS", "AC Filter"});
}
std::vector<std::string> CounterTypeItems() { return Texts({"None", "Freq Count", "Pulse Count", "Quad Count"}); }
std::vector<std::string> MappingItems() { return Texts({"None", "TN", "DNP-3"}); }

std::string RegisterText(int number) {
  return number >= 1 && number <= kHighestRegister ? "#R" + std::to_string(number) : std::string();
}

// Words are kept high byte first, unlike the two channel masks in bytes 0 to 3, which are kept low
// byte first.
int Word(const IOModuleRecord& record, int at) { return record.params[at] << 8 | record.params[at + 1]; }

void PutWord(IOModuleRecord& record, int at, int value) {
  record.params[at] = static_cast<std::uint8_t>(value >> 8);
  record.params[at + 1] = static_cast<std::uint8_t>(value);
}

int PositionOr0(int position) { return position < 0 ? 0 : position; }

}  // namespace

int ReadSlotNumber(std::string_view text) {
  const long long number = ReadDecimalEntry(text);
  // Slot 256 may also be typed as 0: (0 + 255) % 256 + 1 = 256, and 256 gives (256 + 255) % 256 +
  // 1 = 256 as well. The numbers 1 to 255 come back unchanged.
  if (number >= 0 && number <= kSlotByteRange) return static_cast<int>((number + kSlotByteRange - 1) % kSlotByteRange) + 1;
  // Out of every slot's range; bounded so that it stays an int.
  return number < 0 ? -1 : static_cast<int>(number > 99999 ? 99999 : number);
}

IOModuleEntry EntryOf(const IOModuleRecord& record) { return {record, record.slot + 1}; }

// ---- Add.

IOModuleAddModel::IOModuleAddModel() : ConfigDialogModel("Add I/O Module") {
  AddNumberEdit(kSlot, kSlotLimit);
  AddList(kType, TypeListItems(), 0);
  AddList(kScanPriority, ScanPriorityItems(), 0);
}

// The slot is not range-checked here. For 300, slotNumber stays 300 while record.slot is narrowed
// from 299 to 43, so only slotNumber shows that the input was out of range.
IOModuleEntry IOModuleAddModel::Entry() const {
  IOModuleEntry entry;
  entry.slotNumber = ReadSlotNumber(Text(kSlot));
  entry.record.slot = static_cast<std::uint8_t>(entry.slotNumber - 1);
  const auto types = ModuleTypeList();
  const int position = Selection(kType);
  if (position >= 0 && position < static_cast<int>(types.size())) entry.record.moduleType = types[position]->code;
  entry.record.scanPriority = static_cast<std::uint8_t>(PositionOr0(Selection(kScanPriority)));
  return entry;
}

// ---- Common to the configuration dialogs.

IOModuleConfigModel::IOModuleConfigModel(std::string caption, int resource, IOModuleEntry& entry)
    : ConfigDialogModel(std::move(caption)), entry(entry), resource(resource) {}

// Each constructor has to call this, since Ok reads the slot field and the list named by
// priorityId. A stored priority above 2 shows as no selection.
void IOModuleConfigModel::AddSlotAndPriority(int id) {
  priorityId = id;
  AddNumberEdit(kSlot, kSlotLimit, std::to_string(entry.slotNumber));
  AddList(id, ScanPriorityItems(), entry.record.scanPriority <= 2 ? entry.record.scanPriority : -1);
}

Refusal IOModuleConfigModel::Ok() {
  // This check must come before the first write to the entry. It covers the family's parameters
  // only; an out-of-range slot number is passed on in slotNumber.
  if (Refusal refused = CheckParameters()) return refused;
  entry.slotNumber = ReadSlotNumber(Text(kSlot));
  entry.record.slot = static_cast<std::uint8_t>(entry.slotNumber - 1);
  // With nothing selected the stored priority is kept, so a value the list cannot show survives an
  // OK.
  if (Selection(priorityId) >= 0) entry.record.scanPriority = static_cast<std::uint8_t>(Selection(priorityId));
  StoreParameters(entry.record);
  return std::nullopt;
}

// ---- Generic.

IOModuleGenericConfigModel::IOModuleGenericConfigModel(IOModuleEntry& entry)
    : IOModuleConfigModel("Configure I/O Module", kResource, entry) {
  // Disabled because the type is only shown here, not chosen. A code missing from the list gives
  // position -1, no selection.
  AddList(kType, TypeListItems(), TypeListPosition(entry.record.moduleType)).enabled = false;
  AddSlotAndPriority(kScanPriority);
}

void IOModuleGenericConfigModel::StoreParameters(IOModuleRecord& record) {
  // A code the list does not offer keeps its code.
  const auto types = ModuleTypeList();
  const int position = Selection(kType);
  if (position >= 0 && position < static_cast<int>(types.size())) record.moduleType = types[position]->code;
}

// ---- QA-31/34.

QA34ModuleConfigModel::QA34ModuleConfigModel(IOModuleEntry& entry)
    : IOModuleConfigModel("Configure QA-31/34 Module", kResource, entry) {
  AddNumberEdit(kScanRate, 3, std::to_string(entry.record.params[0]));
  AddSlotAndPriority(kScanPriority);
}

Refusal QA34ModuleConfigModel::CheckParameters() {
  const long long rate = ReadDecimalEntry(Text(kScanRate));
  // Keeps the narrowing in StoreParameters exact; 256 would otherwise be stored as 0.
  if (rate < 0 || rate > 255) return RangeFailure({"Scan Rate", 0, 255}, Caption(), kScanRate);
  return std::nullopt;
}

void QA34ModuleConfigModel::StoreParameters(IOModuleRecord& record) {
  record.params[0] = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kScanRate)));
}

// ---- Output modules.

QU32ModuleConfigModel::QU32ModuleConfigModel(IOModuleEntry& entry)
    : IOModuleConfigModel("Configure Output Module", kResource, entry) {
  AddCheck(kFailsafe, "Failsafe outputs", (entry.record.params[0] & kFailsafeBit) != 0);
  AddSlotAndPriority(kScanPriority);
}

void QU32ModuleConfigModel::StoreParameters(IOModuleRecord& record) {
  // The byte is replaced as a whole, so its other seven bits become 0.
  record.params[0] = Checked(kFailsafe) ? kFailsafeBit : 0;
}

// ---- QA-40.

QA40ModuleConfigModel::QA40ModuleConfigModel(IOModuleEntry& entry)
    : IOModuleConfigModel("Configure QA-40 Module", kResource, entry) {
  AddSlotAndPriority(kScanPriority);
  // The texts must stay in the order of kQa40RangeBytes. Only the first channel's byte decides
  // what is shown, whereas a stored choice goes to all eight channels.
  AddList(kRange, Texts({"(none)", "4-20 mA", "0-20 mA", "+/-10V", "+/-5V, 20mA", "+/-2.5V, 10mA"}),
          Qa40Position(entry.record.params[0]));
}

void QA40ModuleConfigModel::StoreParameters(IOModuleRecord& record) {
  // A range the list does not show (read from a site file) stays as it was
  // unless the user chooses one.
  const int position = Selection(kRange);
  if (position < 0 || position >= static_cast<int>(std::size(kQa40RangeBytes))) return;
  for (int channel = 0; channel < kQa40Channels; ++channel) record.params[channel] = kQa40RangeBytes[position];
}

// ---- FY-4x/5x.

FY41ModuleConfigModel::FY41ModuleConfigModel(IOModuleEntry& entry)
    : IOModuleConfigModel("Configure FY-4x Module", kResource, entry) {
  AddSlotAndPriority(kScanPriority);
  AddList(kBatteryType, Texts({"Sealed Lead-Acid"}), 0);
  // The texts must match kCapacities position by position, because StoreParameters uses the
  // selection as an index into that table.
  AddList(kCapacity, Texts({"6.5 AH", "7 AH", "10 AH", "12 AH", "17 AH", "18 AH", "25 AH"}),
          CapacityPosition(entry.record.params[1]));
}

void FY41ModuleConfigModel::StoreParameters(IOModuleRecord& record) {
  record.params[0] = kSealedLeadAcid;
  record.params[1] = kCapacities[PositionOr0(Selection(kCapacity))];
}

// ---- QD-40-x.

namespace {

// What stands before the first digit ("#R") is skipped; from there on the
// text must be the whole number. An empty text, or "#R" alone, is none (0);
// another text without a digit ("abc") is no register.
long long QD40RegisterNumber(std::string_view text) {
  // For "#R12" the first digit is at index 2, so "12" is read and gives 12.
  const std::size_t digit = text.find_first_of("0123456789");
  if (digit != std::string_view::npos) return ReadDecimalEntry(text.substr(digit));
  text = SkipWhiteSpace(text);
  if (text.starts_with("#R") || text.starts_with("#r")) text.remove_prefix(2);
  return ReadDecimalEntry(text);
}

// 0 counts as valid because it stands for no register.
bool IsQD40Register(long long number) { return number >= 0 && number <= kHighestRegister; }

}  // namespace

// Turns an unusable number into 0, the same as none. CheckParameters refuses such text first, so
// on the way through Ok nothing typed is dropped silently.
int ReadQD40Register(std::string_view text) {
  const long long number = QD40RegisterNumber(text);
  return IsQD40Register(number) ? static_cast<int>(number) : 0;
}

// Packs without checking, so the numbers must already have passed CheckParameters; a larger one
// would run into the neighbouring bits. LoadControls is the inverse, and the two must change
// together.
void StoreQD40Transfer(const QD40ConfigTransfer& transfer, IOModuleRecord& record) {
  std::uint16_t soe = 0;
  std::uint16_t inversion = 0;
  for (int channel = 0; channel < kQd40Channels; ++channel) {
    // Channel index 0 takes the lowest bit, so the ninth channel, index 8, ends up as bit 0 of
    // params[1].
    if (transfer.soe[channel]) soe |= 1u << channel;
    if (transfer.inversion[channel]) inversion |= 1u << channel;
  }
  record.params[0] = static_cast<std::uint8_t>(soe);
  record.params[1] = static_cast<std::uint8_t>(soe >> 8);
  record.params[2] = static_cast<std::uint8_t>(inversion);
  record.params[3] = static_cast<std::uint8_t>(inversion >> 8);
  // Two filters share a byte, the even-numbered one in the low half: filters[0] = 3 and filters[1]
  // = 2 give 2 * 16 + 3 = 35.
  record.params[4] = static_cast<std::uint8_t>(transfer.filters[1] * 16 + transfer.filters[0]);
  record.params[5] = static_cast<std::uint8_t>(transfer.filters[3] * 16 + transfer.filters[2]);
  // Channels 1 to 16 are stored as 0 to 15 to fit four bits, with the type above them. Channel 5
  // with type 2 gives 5 + 32 - 1 = 36, or 0x24; channel 16 still fits as 15.
  for (int k = 0; k < kQd40Counters; ++k)
    record.params[kFirstCounterByte + k] = static_cast<std::uint8_t>(
        ReadDecimalEntry(transfer.counterChannels[k]) + transfer.counterTypes[k] * 16 - 1);
  record.params[kLogByte] =
      static_cast<std::uint8_t>(ReadDecimalEntry(transfer.userType) + ReadDecimalEntry(transfer.priority) * 32);
  // The mapping sits above the low 12 bits, which are wide enough for register 2048. Mapping 2
  // with #R100 gives 8192 + 100 = 8292, or 0x2064.
  PutWord(record, 14, transfer.mapping * 4096 + ReadQD40Register(transfer.baseRegister));
  PutWord(record, 16, ReadQD40Register(transfer.onRegister));
  PutWord(record, 18, ReadQD40Register(transfer.offRegister));
}

QD40ModuleConfigModel::QD40ModuleConfigModel(IOModuleEntry& entry)
    : IOModuleConfigModel(kQd40Caption, kResource, entry) {
  AddSlotAndPriority(kScanPriority);
  // Control ids run consecutively from each first id, and every loop over channels relies on this
  // to find a check box by adding the index.
  for (int channel = 0; channel < kQd40Channels; ++channel) {
    const std::string name = "Ch." + std::to_string(channel + 1);
    AddCheck(kFirstInversion + channel, name, false);
    AddCheck(kFirstSoe + channel, name, false);
  }
  AddButton(kInvertAllOn, "All ON");
  AddButton(kInvertAllOff, "All OFF");
  AddButton(kSoeAllOn, "All ON");
  AddButton(kSoeAllOff, "All OFF");
  for (int i = 0; i < 4; ++i) AddList(kFirstFilter + i, FilterItems(), 0);
  for (int k = 0; k < kQd40Counters; ++k) {
    AddList(kFirstCounterType + k, CounterTypeItems(), 0);
    AddNumberEdit(kFirstCounterChannel + k, 3);
  }
  for (int i = 0; i < kQd40RegisterTexts; ++i) AddLabel(kFirstRegisterText + i, {});
  AddNumberEdit(kUserType, 3);
  AddNumberEdit(kPriority, 3);
  AddNumberEdit(kBaseRegister, 7);
  AddList(kMapping, MappingItems(), 0);
  AddNumberEdit(kOnRegister, 7);
  AddNumberEdit(kOffRegister, 7);
  // Both calls need the controls added above: LoadControls overwrites their initial states, and
  // SlotChanged reads the slot text to fill the register labels.
  LoadControls();
  SlotChanged();
}

void QD40ModuleConfigModel::LoadControls() {
  const IOModuleRecord& record = entry.record;
  const int soe = record.params[0] | record.params[1] << 8;
  const int inversion = record.params[2] | record.params[3] << 8;
  for (int channel = 0; channel < kQd40Channels; ++channel) {
    SetChecked(kFirstSoe + channel, (soe >> channel & 1) != 0);
    SetChecked(kFirstInversion + channel, (inversion >> channel & 1) != 0);
  }
  Mutable(kFirstFilter).selection = record.params[4] & 0x0F;
  Mutable(kFirstFilter + 1).selection = record.params[4] >> 4;
  Mutable(kFirstFilter + 2).selection = record.params[5] & 0x0F;
  Mutable(kFirstFilter + 3).selection = record.params[5] >> 4;
  // Four bits can hold 0 to 15 but the list has eight items, so a stored 8 or more is shown as no
  // selection.
  for (int i = 0; i < 4; ++i)
    if (Selection(kFirstFilter + i) >= static_cast<int>(FilterItems().size())) Mutable(kFirstFilter + i).selection = -1;
  for (int k = 0; k < kQd40Counters; ++k) {
    const std::uint8_t counter = record.params[kFirstCounterByte + k];
    // Undoes the offset used when storing: 0x24 shows as channel 5, type 2.
    Mutable(kFirstCounterChannel + k).text = std::to_string((counter & 0x0F) + 1);
    const int type = counter >> 4;
    Mutable(kFirstCounterType + k).selection = type < static_cast<int>(CounterTypeItems().size()) ? type : -1;
  }
  Mutable(kUserType).text = std::to_string(record.params[kLogByte] & 0x1F);
  Mutable(kPriority).text = std::to_string(record.params[kLogByte] >> 5);
  // Bits 4 and 5 of the high byte are bits 12 and 13 of the word. The value 3 has no item and
  // shows as no selection.
  const int mapping = record.params[14] >> 4 & 0x03;
  Mutable(kMapping).selection = mapping < static_cast<int>(MappingItems().size()) ? mapping : -1;
  // The mask removes the mapping bits from the shared word. RegisterText leaves the field empty
  // for 0 and for numbers above 2048.
  Mutable(kBaseRegister).text = RegisterText(Word(record, 14) & 0x0FFF);
  Mutable(kOnRegister).text = RegisterText(Word(record, 16));
  Mutable(kOffRegister).text = RegisterText(Word(record, 18));
}

void QD40ModuleConfigModel::TextChanged(int id) {
  if (id == kSlot) SlotChanged();
}

// Uses the slot text just as typed, without reading it as a number: "4" gives "#AI4.1" to
// "#AI4.8".
void QD40ModuleConfigModel::SlotChanged() {
  for (int i = 0; i < kQd40RegisterTexts; ++i)
    Mutable(kFirstRegisterText + i).text = "#AI" + Text(kSlot) + "." + std::to_string(i + 1);
}

void QD40ModuleConfigModel::SetAll(int firstId, bool checked) {
  for (int channel = 0; channel < kQd40Channels; ++channel) SetChecked(firstId + channel, checked);
}

// The buttons only tick or clear boxes; the record changes when OK is accepted.
Refusal QD40ModuleConfigModel::Command(int id) {
  switch (id) {
    case kInvertAllOn: CmInvertAllOn(); break;
    case kInvertAllOff: CmInvertAllOff(); break;
    case kSoeAllOn: CmSoeAllOn(); break;
    case kSoeAllOff: CmSoeAllOff(); break;
    default: break;
  }
  return std::nullopt;
}

// Takes numbers as raw text, leaving the reading to StoreQD40Transfer, and turns a list without a
// selection into position 0. Slot and scan priority are carried along, but StoreQD40Transfer does
// not write them; the shared Ok does.
QD40ConfigTransfer QD40ModuleConfigModel::Transfer() const {
  QD40ConfigTransfer transfer;
  transfer.slot = Text(kSlot);
  for (int k = 0; k < kQd40Counters; ++k) {
    transfer.counterChannels[k] = Text(kFirstCounterChannel + k);
    transfer.counterTypes[k] = PositionOr0(Selection(kFirstCounterType + k));
  }
  transfer.userType = Text(kUserType);
  transfer.priority = Text(kPriority);
  transfer.baseRegister = Text(kBaseRegister);
  transfer.onRegister = Text(kOnRegister);
  transfer.offRegister = Text(kOffRegister);
  transfer.scanPriority = PositionOr0(Selection(kScanPriority));
  for (int i = 0; i < 4; ++i) transfer.filters[i] = PositionOr0(Selection(kFirstFilter + i));
  transfer.mapping = PositionOr0(Selection(kMapping));
  for (int channel = 0; channel < kQd40Channels; ++channel) {
    transfer.soe[channel] = Checked(kFirstSoe + channel);
    transfer.inversion[channel] = Checked(kFirstInversion + channel);
  }
  return transfer;
}

// Numbers that do not fit their bits are refused rather than spilling into
// the neighbouring field.
Refusal QD40ModuleConfigModel::CheckParameters() {
  for (int k = 0; k < kQd40Counters; ++k) {
    const long long channel = ReadDecimalEntry(Text(kFirstCounterChannel + k));
    // Channel 0 has to be refused because storing subtracts 1: with type 1 it would give 0 + 16 -
    // 1 = 15, which reads back as type 0, channel 16.
    if (channel < 1 || channel > kQd40Channels)
      return RangeFailure({"DI Channel", 1, kQd40Channels}, kQd40Caption, kFirstCounterChannel + k);
  }
  const long long userType = ReadDecimalEntry(Text(kUserType));
  if (userType < 0 || userType > kHighestUserType)
    return RangeFailure({"User Type", 0, kHighestUserType}, kQd40Caption, kUserType);
  const long long priority = ReadDecimalEntry(Text(kPriority));
  if (priority < 0 || priority > kHighestPriority)
    return RangeFailure({"Priority", 0, kHighestPriority}, kQd40Caption, kPriority);
  // A register past #R2048, or with text after its number, would be stored
  // as none.
  for (const auto& [id, label] : {std::pair{+kBaseRegister, "Base Reg"}, {+kOnRegister, "ON Status Reg"},
                                  {+kOffRegister, "OFF Status Reg"}})
    if (!IsQD40Register(QD40RegisterNumber(Text(id))))
      return FieldFailure{std::string(label) + " must be empty or a register from #R1 to #R2048.", kQd40Caption, id};
  return std::nullopt;
}

void QD40ModuleConfigModel::StoreParameters(IOModuleRecord& record) { StoreQD40Transfer(Transfer(), record); }

// ---- Choosing the dialog.

std::unique_ptr<IOModuleConfigModel> MakeModuleConfigModel(IOModuleEntry& entry) {
  // Types without a dialog of their own leave the switch and get the generic one, which offers
  // only slot and scan priority for editing.
  switch (ModuleDialogOf(entry.record.moduleType)) {
    case ModuleDialog::Qa34: return std::make_unique<QA34ModuleConfigModel>(entry);
    case ModuleDialog::Output: return std::make_unique<QU32ModuleConfigModel>(entry);
    case ModuleDialog::Qa40: return std::make_unique<QA40ModuleConfigModel>(entry);
    case ModuleDialog::Fy41: return std::make_unique<FY41ModuleConfigModel>(entry);
    case ModuleDialog::Qd40: return std::make_unique<QD40ModuleConfigModel>(entry);
    case ModuleDialog::Generic: break;
  }
  return std::make_unique<IOModuleGenericConfigModel>(entry);
}

}  // namespace Korvane32
