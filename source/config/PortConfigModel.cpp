/*
 * Edits one port of the work tables: its module, slot, type, speed, delays, protocol and security
 * level. LoadRecord turns stored codes into list positions and StoreRecord turns them back, so
 * both depend on the order of the lists filled in the constructor. Ok checks the type against the
 * port number, then the numbers, and writes to the work tables only after that. The Configure
 * button takes three steps: Configure picks the settings dialog for the selected type,
 * SettingsModel creates it, and SettingsAccepted claims the side record for the port.
 * UpdateControls must run after each change of type or protocol, as the visible controls and
 * labels follow from them.
 */
#include "config/PortConfigModel.h"

#include <array>
#include <span>
#include <string_view>

#include "config/EthernetCfgModel.h"
#include "config/PortSettingsModels.h"
#include "config/tables/PortTables.h"

namespace Korvane32 {

namespace {

constexpr const char* kCaption = "Module Port Configuration";
constexpr const char* kTmrCaption = "TMR Configuration";
constexpr const char* kPortOneCaption = "Port Configuration";
constexpr const char* kTmrPortsOnly = "Only ports one and two are available for TMR.";
constexpr const char* kPortOneTypes = "Port one must be either RS232, RS485, RS422, PSTN, GPRS or GPRS2";
constexpr const char* kNotConfigurable = "This type is not configurable.";
constexpr const char* kUserDefined = "User-Defined";
constexpr int kDefaultBaudPosition = 5;  // "  9600"

// Type list positions.
enum TypePosition : int {
  // These are positions in the Type list, not the type codes kept in a port record;
  // PortTypeCodeOfPosition converts them. They must follow the order of PortTypeChoices.
  kRadioPos = 3, kPlinePos = 4, kPstnPos = 5, kTmrPos = 6, kEthernetPos = 9,
  kY2FfskPos = 13, kGprsPos = 18, kSsRadioPos = 19, kGprs2Pos = 20,
};

// A Module list entry and the code stored for it. The code already includes the port number of the
// module, so "HB-x P1" and "HB-x P2" have codes of their own.
struct ModuleChoice {
  const char* name;
  std::uint8_t code;
};
constexpr ModuleChoice kNone{"NONE", 0};
constexpr ModuleChoice kVk1{"VK-x P1", 30}, kRw1{"RW-31 P1", 45}, kVk2{"VK-x P2", 94}, kRw2{"RW-31 P2", 109},
    kVk3{"VK-x P3", 158}, kVk4{"VK-x P4", 222};
constexpr ModuleChoice kSharedModules[] = {{"HB-x P1", 59}, {"HB-x P2", 123}, {"HB-x P3", 187}, {"MV-31", 58},
                                           {"WE-31", 57},   {"WE-32 P1", 25}, {"WE-32 P2", 89}};

// The Module list of a port, in list order.
std::vector<ModuleChoice> ModuleChoices(int port) {
  // Port 1 has no "NONE" entry, so choosing a module cannot take it out of use.
  if (port == 1) return {kVk1, kRw1};
  if (port == 2) return {kNone, kVk2, kRw2};
  std::vector<ModuleChoice> choices{kNone};
  if (port == 3) choices.push_back(kVk3);
  if (port == 4) choices.push_back(kVk4);
  choices.insert(choices.end(), std::begin(kSharedModules), std::end(kSharedModules));
  return choices;
}

// The list position that shows a stored module code (ports 5 to 16 lack the
// VK-x entry, so their positions past it are one lower).
int ModulePosition(std::uint8_t code, int port) {
  // Positions are first given as in the lists of ports 1 to 4. Code 123, "HB-x P2", is 3 on port
  // 3, after "NONE", "VK-x P3" and "HB-x P1"; on port 5 it becomes 2. A code not listed shows the
  // first entry.
  int base = 0;
  switch (code) {
    case 45: case 94: case 158: case 222: base = 1; break;
    case 59: case 109: base = 2; break;
    case 123: base = 3; break;
    case 187: base = 4; break;
    case 58: base = 5; break;
    case 57: base = 6; break;
    case 25: base = 7; break;
    case 89: base = 8; break;
    default: base = 0; break;
  }
  return port >= 5 && base > 1 ? base - 1 : base;
}

// The Module position of a port not in use: "VK-x P1", "VK-x P2", else "HB-x P2".
int DefaultModulePosition(int port) {
  if (port == 1) return 0;
  if (port == 2) return 1;
  return port <= 4 ? 3 : 2;
}

template <class Table, class Name>
std::vector<std::string> Names(const Table& table, Name name) {
  std::vector<std::string> names;
  for (const auto& entry : table) names.emplace_back(name(entry));
  return names;
}

bool PortOneType(int position) {
  switch (PortTypeCodeOfPosition(position)) {
    case kPortTypeRs232: case kPortTypeRs485: case kPortTypeRs422:
    case kPortTypePstn: case kPortTypeGprs: case kPortTypeGprs2:
      return true;
    default:
      return false;
  }
}

// Keep these types the same as the cases in Configure: a type missing here hides the button, and
// one missing there is refused as not configurable.
bool Configurable(int position) {
  switch (position) {
    case kPstnPos: case kGprsPos: case kGprs2Pos: case kSsRadioPos: case kTmrPos:
    case kRadioPos: case kPlinePos: case kEthernetPos: case kY2FfskPos:
      return true;
    default:
      return false;
  }
}

// The default covers the dialogs that SettingsModel opens on the modem record. A dialog with
// another kind of record needs its own case here.
SideRecord SideRecordOf(PortSettings settings) {
  switch (settings) {
    case PortSettings::Tmr: return SideRecord::Tmr;
    case PortSettings::Ethernet: return SideRecord::Ethernet;
    default: return SideRecord::Modem;
  }
}

}  // namespace

PortConfigModel::PortConfigModel(PortWorkTables& work, int portNumber)
    : ConfigDialogModel(kCaption), work(work), portNumber(portNumber) {
  AddReadOnly(kPort, std::to_string(portNumber));
  AddList(kModule, Names(ModuleChoices(portNumber), [](const ModuleChoice& c) { return c.name; }));
  AddNumberEdit(kSlot, kEditLimit);
  AddList(kType, Names(PortTypeChoices(), [](const PortTypeChoice& c) { return c.listName; }));
  AddButton(kConfigure, "Configure");
  AddList(kBaud, Names(BaudRateTexts(), [](const char* text) { return text; }));
  AddLabel(kPreTxLabel, "Pre Tx (msec):");
  AddNumberEdit(kPreTx, kEditLimit);
  AddLabel(kPostTxLabel, "Post Tx (msec):");
  AddNumberEdit(kPostTx, kEditLimit);
  AddList(kProtocol, Names(ProtocolDialogList(), [](const ProtocolName* p) { return p->name; }));
  AddLabel(kFrameFormatLabel, "Data Parity Stop");
  AddList(kFrameFormat, Names(FrameFormats(), [](const FrameFormat& f) { return f.listEntry; }));
  AddList(kSecurity, Names(SecurityLevelNames(), [](const char* name) { return name; }));
  // This comes last because it changes controls that must already have been added.
  UpdateControls();
}

bool PortConfigModel::IsEthernet() const { return Selection(kType) == kEthernetPos; }

// Compares the item's text and not its position, so it does not depend on the order of the
// protocol list.
bool PortConfigModel::IsUserDefined() const { return SelectedItem(kProtocol) == kUserDefined; }

void PortConfigModel::LoadRecord(const PortRecord& record) {
  // For a port not in use the stored values are ignored and the dialog starts from defaults; the
  // record itself does not change until OK.
  if (record.portType == kPortUnused) {
    SetText(kSlot, "0");
    Mutable(kType).selection = 0;
    Mutable(kModule).selection = DefaultModulePosition(portNumber);
    Mutable(kBaud).selection = kDefaultBaudPosition;
    SetText(kPreTx, "0");
    SetText(kPostTx, "0");
    SelectItemQuietly(kProtocol, "Vela 2");
    Mutable(kSecurity).selection = 0;
    UpdateControls();
    return;
  }
  SetText(kSlot, std::to_string(record.slot));
  Mutable(kType).selection = PortTypePositionOfCode(record.portType);
  Mutable(kBaud).selection = BaudRatePosition(record.baudRate);
  SetText(kPreTx, std::to_string(record.preTxMs));
  SetText(kPostTx, std::to_string(record.postTxMs));
  // A level without a name leaves the list unselected, and StoreRecord then writes level 0.
  Mutable(kSecurity).selection = record.securityLevel < SecurityLevelNames().size() ? record.securityLevel : -1;
  Mutable(kModule).selection = ModulePosition(record.moduleCode, portNumber);
  const bool userDefined = record.protocol == kUserDefinedProtocol;
  const std::string name = userDefined ? kUserDefined : PortProtocolName(record.protocol, record.protocolOptions);
  if (!SelectItemQuietly(kProtocol, name)) Mutable(kProtocol).selection = -1;
  const std::uint8_t format = record.protocolOptions[1];
  // Option byte 1 is read as a frame format only for the user-defined protocol. With other
  // protocols the list has no selection.
  Mutable(kFrameFormat).selection = userDefined && format < FrameFormats().size() ? format : -1;
  UpdateControls();
}

// The position only has meaning in this port's own list: position 1 is "RW-31 P1" on port 1, "VK-x
// P2" on port 2 and "HB-x P1" on port 5. No selection gives code 0, the same as "NONE".
std::uint8_t PortConfigModel::ModuleCodeOfSelection() const {
  const std::vector<ModuleChoice> choices = ModuleChoices(portNumber);
  const int position = Selection(kModule);
  if (position < 0 || position >= static_cast<int>(choices.size())) return 0;
  return choices[position].code;
}

// Nothing is checked here, and the casts would cut numbers that are too large, so Ok calls
// CheckNumbers first.
void PortConfigModel::StoreRecord(PortRecord& record) const {
  record.slot = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kSlot)));
  record.portType = PortTypeCodeOfPosition(Selection(kType));
  record.moduleCode = ModuleCodeOfSelection();
  // This must follow the line that stores the type, or the type would overwrite it.
  if (record.moduleCode == 0) record.portType = kPortUnused;  // a port without a module is not in use
  record.baudRate = BaudRateOfPosition(Selection(kBaud));
  record.preTxMs = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kPreTx)));
  record.postTxMs = static_cast<std::uint32_t>(ReadDecimalEntry(Text(kPostTx)));
  const int protocol = Selection(kProtocol);
  const auto list = ProtocolDialogList();
  if (protocol >= 0 && protocol < static_cast<int>(list.size())) {
    // 0xFF tells ApplyProtocol that no frame format is selected, which is the case for protocols
    // other than the user-defined one.
    const int format = Selection(kFrameFormat);
    ApplyProtocol(*list[protocol], format < 0 ? 0xFF : static_cast<std::uint8_t>(format), record.protocol,
                  record.protocolOptions);
  } else {
    record.protocol = 0;  // reads back as "Vela 2"
    record.protocolOptions[0] = 0;
  }
  record.securityLevel = static_cast<std::uint8_t>(Selection(kSecurity) < 0 ? 0 : Selection(kSecurity));
}

Refusal PortConfigModel::CheckNumbers() const {
  // The slot is a byte, the download sends both delays as 16-bit words and
  // an Ethernet port's time-out is at most 600 s.
  const FieldRanges::PortDelays delays = FieldRanges::PortDelaysOf(IsEthernet());
  // An Ethernet port uses the two delay fields for its sockets and time-out, so their ranges
  // depend on the selected type.
  const NumberRange ranges[] = {{kSlot, FieldRanges::kSlot}, {kPreTx, delays.pre}, {kPostTx, delays.post}};
  return FirstOutOfRange(*this, ranges, kCaption);
}

Refusal PortConfigModel::Ok() {
  const int type = Selection(kType);
  if (portNumber == 1 && !PortOneType(type))
    return FieldFailure{kPortOneTypes, kPortOneCaption, kType, platform::MB_ICONEXCLAMATION};
  if (type == kTmrPos && portNumber > 2)
    return FieldFailure{kTmrPortsOnly, kTmrCaption, kType, platform::MB_ICONEXCLAMATION};
  if (Refusal refused = CheckNumbers()) return refused;
  // A port that is not TMR must not keep a TMR record. Records name their port counted from 0, so
  // storing port 2 as RS232 frees the one that holds 1. Only two records are searched, as TMR is
  // limited to the first two ports.
  if (type != kTmrPos)
    for (TmrPortConfig& tmr : std::span(work.tmr).first(2))
      if (tmr.port == portNumber - 1) tmr.port = kSideRecordUnused;
  StoreRecord(work.ports[portNumber - 1]);
  return std::nullopt;
}

// Goes by the type selected now, not the stored one, so a new type can be set up before OK. The
// result is either the dialog to open or the message to show.
std::variant<PortSettings, FieldFailure> PortConfigModel::Configure() const {
  switch (Selection(kType)) {
    case kRadioPos: case kPlinePos: return PortSettings::PLine;
    case kPstnPos: case kGprsPos: case kGprs2Pos: return PortSettings::Pstn;
    case kTmrPos:
      if (portNumber > 2) return FieldFailure{kTmrPortsOnly, kTmrCaption, 0, platform::MB_ICONEXCLAMATION};
      return PortSettings::Tmr;
    case kEthernetPos: return PortSettings::Ethernet;
    case kY2FfskPos: return PortSettings::Y2Radio;
    case kSsRadioPos: return PortSettings::SsRadio;
    default: return FieldFailure{kNotConfigurable, kCaption, 0, platform::MB_ICONSTOP};
  }
}

// Expects the settings that Configure returned. Configure refuses TMR past port 2, which keeps the
// index into the TMR records at 0 or 1.
std::unique_ptr<ConfigDialogModel> PortConfigModel::SettingsModel(PortSettings settings) {
  const int index = portNumber - 1;
  switch (settings) {
    case PortSettings::PLine: return std::make_unique<PLineCfgModel>(work.modem[index]);
    // One dialog serves PSTN, GPRS and GPRS2, so it is also given the selected type position.
    case PortSettings::Pstn: return std::make_unique<PstnCfgModel>(work.modem[index], Selection(kType));
    case PortSettings::Tmr: return std::make_unique<TmrCfgModel>(work.tmr[index]);
    case PortSettings::Ethernet: return std::make_unique<EthernetCfgModel>(work.ethernet[index]);
    case PortSettings::Y2Radio: return std::make_unique<Y2RadioCfgModel>(work.modem[index]);
    case PortSettings::SsRadio: return std::make_unique<SSRadioCfgModel>(work.modem[index]);
  }
  return nullptr;
}

void PortConfigModel::SettingsAccepted(PortSettings settings) {
  ClaimSideRecord(work, portNumber - 1, SideRecordOf(settings));
}

void PortConfigModel::SelectionChanged(int id) {
  if (id == kProtocol) ProtocolSelChange();
  if (id == kType) TypeSelChange();
}

void PortConfigModel::TypeSelChange() { UpdateControls(); }

void PortConfigModel::ProtocolSelChange() {
  // The user-defined protocol starts with the first frame format, so that a valid one is stored
  // even if the user leaves the list alone.
  Mutable(kFrameFormat).selection = IsUserDefined() ? 0 : -1;
  UpdateControls();
}

void PortConfigModel::UpdateControls() {
  const bool userDefined = IsUserDefined();
  Mutable(kFrameFormat).visible = userDefined;
  Mutable(kFrameFormatLabel).visible = userDefined;
  Mutable(kConfigure).visible = Configurable(Selection(kType));
  const bool ethernet = IsEthernet();
  Mutable(kPreTxLabel).text = ethernet ? "TN sockets:" : "Pre Tx (msec):";
  Mutable(kPostTxLabel).text = ethernet ? "Timeout (secs):" : "Post Tx (msec):";
  // The speed is only disabled, not cleared: StoreRecord still writes the selected rate for an
  // Ethernet port.
  Mutable(kBaud).enabled = !ethernet;
}

}  // namespace Korvane32
