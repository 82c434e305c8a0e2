/*
 * Edits the pager record of the site and keeps the entries of the paging service in two other site
 * tables in step with it. The fields load from the pager record, but route and phone come from the
 * network link and phone directory entries of that RTU. Ok first checks the fields and, with a
 * pager type chosen, that both tables have room; only then does it write anything. StoreRecord has
 * to run before StoreRtu250Entries, which takes route and phone from the stored record and not
 * from the controls.
 */
#include "config/PagerCfgModel.h"

#include <algorithm>
#include <iterator>

#include "config/tables/PagerTables.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

namespace Korvane32 {

namespace {

// One character less than the stored field, which leaves a byte for the end of the text.
constexpr std::size_t kGroupLength = sizeof(PagerCall::group) - 1;
constexpr std::size_t kNumberLength = 14;
constexpr std::uint8_t kPagerSystemId = 0xAE;

// The messages for one call of a sequence, indexed by the call's number from 0 to 2. All five
// sequences share them, so the focus id alone tells which sequence was refused.
struct CallMessages {
  const char* group;
  const char* wait;
};
constexpr CallMessages kCallMessages[kPagerCallsPerSequence] = {
    {"Invalid 1st pager group.", "Invalid wait field for first call."},
    {"Invalid 2nd pager group.", "Invalid Wait Field for second call."},
    {"Invalid 3rd pager group.", "Invalid wait field for third call."},
};

FieldFailure Refuse(const char* message, int focus) {
  return FieldFailure{message, PagerCfgModel::kCaption, focus};
}

// Gives the existing entry if there is one, so its retries, time-out and tone are kept. Otherwise
// it takes the first free entry and sets those three to 0, as StoreRtu250Entries does not write
// them. Null means the table is full.
NetworkLinkEntry* Rtu250Link(korvaneSiteDocument& site) {
  auto& links = site.networkLinks;
  auto found = std::find_if(std::begin(links), std::end(links), [](auto& l) { return l.targetRtu == kPagerRtu; });
  if (found != std::end(links)) return &*found;
  found = std::find_if(std::begin(links), std::end(links), [](auto& l) { return l.targetRtu == 0; });
  if (found == std::end(links)) return nullptr;
  found->retries = 0;
  found->timeoutMs = 0;
  found->ctcss = 0;
  return &*found;
}

// The same search as for the link: the existing entry first, then the first free one, and null
// when the directory is full.
PhoneDirectoryEntry* Rtu250Phone(korvaneSiteDocument& site) {
  auto& entries = site.phoneDirectory;
  auto found = std::find_if(std::begin(entries), std::end(entries), [](auto& e) { return e.rtu == kPagerRtu; });
  if (found == std::end(entries))
    found = std::find_if(std::begin(entries), std::end(entries), [](auto& e) { return e.rtu == 0; });
  return found == std::end(entries) ? nullptr : &*found;
}

// Accepts just the entries that the two searches above can return, an existing one or a free one.
// Change them together, or CheckRoom could pass and the entry would then be silently left out.
bool HasRoom(const auto& table, auto key) {
  return std::any_of(std::begin(table), std::end(table),
                     [&](const auto& entry) { return key(entry) == kPagerRtu || key(entry) == 0; });
}

}  // namespace

PagerCfgModel::PagerCfgModel(korvaneSiteDocument& site) : ConfigDialogModel("Pager Configuration"), site(site) {
  const auto types = PagerTypeChoices();
  AddList(kPagerType, std::vector<std::string>(types.begin(), types.end()), 0);
  AddEdit(kPhone, 29);
  AddList(kRouting, {"Direct", "Indirect"}, 0);
  AddNumberEdit(kVia, 3);
  AddEdit(kPassword, 15);
  for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
    for (int call = 0; call < kPagerCallsPerSequence; ++call) {
      AddEdit(GroupId(sequence, call), kGroupLength);
      AddNumberEdit(WaitId(sequence, call), 3);
    }
  for (int n = 0; n < kPagerNumberCount; ++n) AddEdit(kFirstPagerNumber + n, kNumberLength);
  // Loading sets the texts of the controls, so it comes after all of them have been added.
  LoadRecord();
}

void PagerCfgModel::LoadRecord() {
  const PagerConfig& pager = site.pagerConfig;
  Mutable(kPagerType).selection = ChoiceOfPagerType(pager.pagerType);
  for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
    for (int call = 0; call < kPagerCallsPerSequence; ++call) {
      // Sequences count from 1 in the control ids but from 0 in the record. Call 1 of sequence 2
      // has group id 40200 + 20 + 2 = 40222 and wait id 40223, and is stored in sequences[1][1].
      const PagerCall& stored = pager.sequences[sequence - 1][call];
      SetText(GroupId(sequence, call), FieldText(stored.group));
      SetText(WaitId(sequence, call), std::to_string(stored.waitMinutes));
    }
  for (int n = 0; n < kPagerNumberCount; ++n) SetText(kFirstPagerNumber + n, WithoutBlanks(FieldText(pager.numbers[n])));
  SetText(kPassword, FieldText(pager.password));
  // Route and phone come from the RTU 250 entries; without them the fields
  // start empty and on "Direct".
  for (const NetworkLinkEntry& link : site.networkLinks)
    if (link.targetRtu == kPagerRtu) {
      Mutable(kRouting).selection = link.direct != 0 ? 0 : 1;
      SetText(kVia, std::to_string(link.portOrVia));
      break;
    }
  for (const PhoneDirectoryEntry& entry : site.phoneDirectory)
    if (entry.rtu == kPagerRtu) {
      SetText(kPhone, FieldText(entry.primary));
      break;
    }
}

Refusal PagerCfgModel::CheckFields(bool paging) {
  // Every number must fit its byte; with a pager type Via must not be 0, the
  // groups must parse and every wait, also of an empty group, be at least 1.
  if (!FieldRanges::PagerRange(FieldRanges::kPagerVia, paging).Holds(ReadDecimalEntry(Text(kVia))))
    return Refuse("Invalid Via.", kVia);
  for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
    for (int call = 0; call < kPagerCallsPerSequence; ++call) {
      if (paging) {
        const int groupId = GroupId(sequence, call);
        char group[sizeof(PagerCall::group)];
        // The group is parsed in a buffer of the stored field's size, so the check sees what the
        // record can hold. The text is put back even when the group is refused.
        CopyField(group, Text(groupId));
        const int value = ParsePagerGroup(group);
        SetText(groupId, group);  // the group stays in upper case
        if (value == -1) return Refuse(kCallMessages[call].group, groupId);
      }
      if (!FieldRanges::PagerRange(FieldRanges::kPagerWait, paging).Holds(ReadDecimalEntry(Text(WaitId(sequence, call)))))
        return Refuse(kCallMessages[call].wait, WaitId(sequence, call));
    }
  return std::nullopt;
}

Refusal PagerCfgModel::CheckRoom() const {
  if (!HasRoom(site.networkLinks, [](const NetworkLinkEntry& e) { return e.targetRtu; }))
    return Refuse("The Network List is full: no entry is left for RTU #250.", kRouting);
  if (!HasRoom(site.phoneDirectory, [](const PhoneDirectoryEntry& e) { return e.rtu; }))
    return Refuse("The Phone Directory is full: no entry is left for RTU #250.", kPhone);
  return std::nullopt;
}

// List position 0 means no pager type. The field ranges are then looser, the groups are not
// parsed, and the RTU 250 entries stay as they are.
Refusal PagerCfgModel::Ok() {
  const bool paging = Selection(kPagerType) > 0;
  if (Refusal refused = CheckFields(paging)) return refused;
  if (paging)
    if (Refusal refused = CheckRoom()) return refused;
  StoreRecord();
  if (paging) StoreRtu250Entries();
  return std::nullopt;
}

// The byte casts of Via and the waits rely on CheckFields having passed. Blanks are taken out of
// the phone and pager numbers but kept in the password.
void PagerCfgModel::StoreRecord() {
  PagerConfig& pager = site.pagerConfig;
  pager.pagerType = PagerTypeOfChoice(Selection(kPagerType));
  pager.routing = static_cast<std::uint8_t>(Selection(kRouting) == 1 ? 1 : 0);
  pager.via = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kVia)));
  CopyField(pager.phone, WithoutBlanks(Text(kPhone)));
  for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
    for (int call = 0; call < kPagerCallsPerSequence; ++call) {
      PagerCall& stored = pager.sequences[sequence - 1][call];
      CopyField(stored.group, Text(GroupId(sequence, call)));
      stored.waitMinutes = static_cast<std::uint8_t>(ReadDecimalEntry(Text(WaitId(sequence, call))));
    }
  for (int n = 0; n < kPagerNumberCount; ++n) CopyField(pager.numbers[n], WithoutBlanks(Text(kFirstPagerNumber + n)));
  CopyField(pager.password, Text(kPassword));
}

void PagerCfgModel::StoreRtu250Entries() {
  const PagerConfig& pager = site.pagerConfig;
  if (NetworkLinkEntry* link = Rtu250Link(site)) {
    // Writing the target is what turns a free entry into a used one.
    link->targetRtu = kPagerRtu;
    link->systemId = kPagerSystemId;
    // The two records store the route the opposite way round: routing 0 is "Direct" in the pager
    // record, while the link has direct 1.
    link->direct = pager.routing == 0 ? 1 : 0;
    link->portOrVia = pager.via;
  }
  if (PhoneDirectoryEntry* entry = Rtu250Phone(site)) {
    entry->rtu = kPagerRtu;
    CopyField(entry->primary, FieldText(pager.phone));
    // Both numbers of the directory entry are set to the same phone; LoadRecord reads back only
    // the primary one.
    CopyField(entry->secondary, FieldText(pager.phone));
  }
}

}  // namespace Korvane32
