// The dialogs of the instructions with which the RTU polls and commands
// broadcast and satellite equipment (a MIER transposer, a TANDBERG encoder, a
// Paradise Datacom SSPA, a Tandberg SM6615 modulator and TT4030 stream
// tracker), data radios (Trio E-range, spread spectrum) and Genisys slaves.
// A request and a transmission of one device share a dialog, which takes its
// caption and Command list from the command that opened it. The cell layouts
// here are the ones the code generators read.
#include <algorithm>
#include <string>
#include <vector>

#include "instructions/DeviceDialogFields.h"
#include "instructions/InstructionDialog.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/ElementCodes.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

using namespace devicefields;

constexpr int kCommand = 7576;
constexpr int kModule = 7577;
// One label control carries the register caption in the dialogs where it depends on the direction;
// their load hooks supply the text.
constexpr int kRegisterLabel = 7613;
constexpr const char* kDestinationRegister = "Invalid destination register.\nMust enter a local register.";

using Items = std::vector<std::string>;

FieldSpec RtuNumber(const char* label, const char* message = "Invalid device address.") {
  return Operand(7901, label, 0, message, {RtuNumberFits<0, 255>});
}

// A register field whose label the dialog sets for its direction.
FieldSpec RelabelledRegister(int id, int slot, const char* message) {
  // The label text is empty here because it depends on the command code; a family with this field
  // needs a load hook that calls AddLabel on kRegisterLabel, as LoadTandberg and LoadSspa do.
  FieldSpec field = Operand(id, "", slot, message, {IsLocalRegister});
  field.labelId = kRegisterLabel;
  return field;
}

// The direction is read from the command that opened the dialog. Callers treat a code other than
// `request` as the transmission, so this suits families with those two commands.
bool IsRequest(const InstructionDialog& dialog, LadderFuncCode request) { return dialog.Code() == CodeByte(request); }

// The Command list of the dialog's direction, on the position parameter 1 holds.
void OfferCommands(InstructionDialog& dialog, Items items) {
  OfferItems(dialog, kCommand, std::move(items), dialog.Context().cell->param[1].value);
}

// Stores the Command list's position in parameter 1. It does not refuse, so families without
// further checks use it directly as their finish hook, and Tandberg, SM6615 and TT4030 call it
// from theirs.
Refusal StoreCommand(InstructionDialog& dialog) {
  StoreChoice(dialog.Work().param[1], Chosen(dialog, kCommand));
  return std::nullopt;
}

// ---- MIER transposer

const Items kMierRequests = {"Transposer 1 poll", "Transposer 2 poll", "Switch Over Unit poll"};
// The position in this list is the stored command, so "Reset SOU" is 12. Inserting or reordering
// items would give existing cells another meaning; new ones belong at the end. The same goes for
// the SSPA lists below.
const Items kMierCommands = {"Set AGC Unit 1 ON",    "Set AGC Unit 2 ON",       "Set AGC Unit 1 OFF",
                             "Set AGC Unit 2 OFF",   "Set RF Unit 1 ON",        "Set RF Unit 2 ON",
                             "Reset Unit 1",         "Reset Unit 2",            "Switch SOU to Unit 1",
                             "Switch SOU to Unit 2", "Set SOU to MANUAL",       "Set SOU to AUTOMATIC",
                             "Reset SOU",            "Set SOU Supply Unit 1 ON", "Set SOU Suplly Unit 2 ON"};

void LoadMier(InstructionDialog& dialog) {
  // The same stored number means different things by direction: 1 is "Transposer 2 poll" in a
  // request and "Set AGC Unit 2 ON" in a transmission.
  OfferCommands(dialog, IsRequest(dialog, LadderFuncCode::RxMier) ? kMierRequests : kMierCommands);
}

// ---- TANDBERG encoder: each command names the module group it addresses.

struct Module {
  const char* item;
  // Stored in parameter 2 in place of the list position, since the position depends on which
  // modules the command offers.
  std::int32_t value;
};
enum class Group : std::uint8_t { Tv, Configuration, Audio, Input };

const std::vector<Module>& ModulesOf(Group group) {
  // Static, because the function returns references that callers use after it has returned.
  static const std::vector<Module> tv = {{"TV Module", 2}};
  static const std::vector<Module> configuration = {{"Configuration Module", 0}};
  static const std::vector<Module> audio = {{"TV Module", 2}, {"Audio module 1", 3}, {"Audio module 2", 4}};
  static const std::vector<Module> input = {{"Input Module", 1}};
  switch (group) {
    case Group::Tv: return tv;
    case Group::Configuration: return configuration;
    case Group::Audio: return audio;
    case Group::Input: break;
  }
  return input;
}

// A command's position in its vector is stored in parameter 1, and its group decides which modules
// are offered and stored with it. Both vectors must keep their order for existing cells: request 3
// is "Get Audio buffer filling", command 3 is "Set Priority of transport stream".
struct TandbergCommand {
  const char* item;
  Group group;
};

const std::vector<TandbergCommand> kTandbergRequests = {
    {"Get Time Since Last Packet Loss", Group::Tv},
    {"Get Video buffer filling", Group::Tv},
    {"Get Video PTS error", Group::Tv},
    {"Get Audio buffer filling", Group::Audio},
    {"Get Audio PTS error", Group::Audio},
    {"Get Bit Error Rate", Group::Input},
    {"Get Forward Error Correction Rate", Group::Input},
    {"Get Modulation Error Rate", Group::Input},
    {"Get Hierarchy Mode Status", Group::Input},
    {"Get Bit errors in MPEG-2 packet", Group::Input},
    {"Get Identifier for transport stream", Group::Configuration},
    {"Get Network Transport stream ID", Group::Configuration},
    {"Get Service Provider", Group::Audio},
    {"Get Service ID", Group::Audio},
    {"Get Service name", Group::Audio},
    {"Get Service type", Group::Audio},
    {"Get Selected service ID", Group::Audio},
    {"Get Guard Interval", Group::Input},
    {"Get Spectral Invertion Mode", Group::Input},
    {"Get Priority of transport stream", Group::Input},
    {"Get Tuner Frequency", Group::Input},
    {"Get Carrier Mode", Group::Input},
    {"Get Modulation Status", Group::Input},
    {"Get System Alarm Status", Group::Configuration},
    {"Get Input Signal Alarm Status", Group::Input},
    {"Get CA Alarm Status", Group::Audio},
    {"Get PSI/SI Alarm Status", Group::Configuration},
    {"Get Video Alarm Status", Group::Tv},
    {"Get VBI Alarm Status", Group::Tv},
    {"Get Audio Alarm Status", Group::Audio},
    {"Get Data Alarm Status", Group::Configuration},
    {"Get Config Alarm Status", Group::Configuration},
    {"Get Service Information List", Group::Audio},
};

const std::vector<TandbergCommand> kTandbergCommands = {
    {"Set Service ID", Group::Audio},
    {"Set Guard Interval", Group::Input},
    {"Set Spectral Invertion Mode", Group::Input},
    {"Set Priority of transport stream", Group::Input},
    {"Set Tuner Frequency", Group::Input},
    {"Set Carrier Mode", Group::Input},
};

const std::vector<TandbergCommand>& TandbergCommandsOf(const InstructionDialog& dialog) {
  return IsRequest(dialog, LadderFuncCode::RxTandberg) ? kTandbergRequests : kTandbergCommands;
}

const std::vector<Module>& ChosenModules(const InstructionDialog& dialog) {
  const std::vector<TandbergCommand>& commands = TandbergCommandsOf(dialog);
  // Limited at the top so that a position past the list takes the last command's group; Chosen has
  // to give 0 or more, since the result is used as an index.
  const int position = std::min(Chosen(dialog, kCommand), static_cast<int>(commands.size()) - 1);
  return ModulesOf(commands[static_cast<std::size_t>(position)].group);
}

// The Module list follows the command: its group's modules, the audio
// group's on the cell's module when it is one of them, the only one otherwise.
void OfferModules(InstructionDialog& dialog, int id) {
  // The hook is told which control changed; a new module choice must not refill the list it was
  // made in.
  if (id != kCommand) return;
  const std::vector<Module>& modules = ChosenModules(dialog);
  // Taken from the cell rather than from the list's earlier selection, so going to another command
  // and back returns to the cell's module.
  const std::int32_t cellModule = dialog.Context().cell->param[2].value;
  Items items;
  int selected = -1;
  for (const Module& module : modules) {
    // The item count before the append is the new item's position. With an audio command and cell
    // module 3, the TV item is passed over at 0 and "Audio module 1" is selected at 1.
    if (selected < 0 && module.value == cellModule) selected = static_cast<int>(items.size());
    items.emplace_back(module.item);
  }
  ConfigDialogModel::Control& list = dialog.Mutable(kModule);
  list.items = std::move(items);
  list.selection = selected < 0 ? 0 : selected;
  list.enabled = modules.size() > 1;
}

void LoadTandberg(InstructionDialog& dialog) {
  const bool request = IsRequest(dialog, LadderFuncCode::RxTandberg);
  dialog.AddLabel(kRegisterLabel, request ? "Destination" : "Source");
  Items items;
  // Just the command names go into the list; the module list is left to OfferModules, which runs
  // on a selection change.
  for (const TandbergCommand& command : TandbergCommandsOf(dialog)) items.emplace_back(command.item);
  OfferCommands(dialog, items);
}

// The module list is looked up again from the chosen command, because the list control holds a
// position and parameter 2 needs the module value. For an audio command, position 2 stores 4; for
// an input command, position 0 stores 1.
Refusal FinishTandberg(InstructionDialog& dialog) {
  StoreCommand(dialog);
  const std::vector<Module>& modules = ChosenModules(dialog);
  const int position = std::min(Chosen(dialog, kModule), static_cast<int>(modules.size()) - 1);
  StoreChoice(dialog.Work().param[2], modules[static_cast<std::size_t>(position)].value);
  return std::nullopt;
}

// ---- Trio E-range radio: the list's items carry their values.

void LoadTrio(InstructionDialog& dialog) {
  // Parameter 1 holds 1 or 2 while list positions start at 0. A value other than 2, such as 0,
  // selects the first item.
  dialog.Select(kCommand, dialog.Context().cell->param[1].value == 2 ? 1 : 0);
}

Refusal FinishTrio(InstructionDialog& dialog) {
  // Undoes the shift of LoadTrio: position 1, "Read Statistic Data", is stored as 2.
  StoreChoice(dialog.Work().param[1], Chosen(dialog, kCommand) + 1);
  return std::nullopt;
}

// A radio ID may be a constant of either size or a long register; an operand of another kind, such
// as a plain register, is refused with the rule's message.
bool RadioId(const PARAMETER& parameter, std::uint8_t) {
  return parameter.kind == kParamIntConst || parameter.kind == kParamLongRegister ||
         parameter.kind == kParamLongConst;
}

// ---- Paradise Datacom SSPA

const Items kSspaRequests = {"Get SSPA DC Current",
                             "Get Regulated DC Voltage",
                             "Get Power Supply Voltage",
                             "Get Transistor Gate Voltage",
                             "Get Present Attenuation Level",
                             "Get Present RF Power Level O/P",
                             "Get Present Temperature",
                             "Get Attenuation Level 0dB-20dB",
                             "Get Mute State",
                             "Get Summary Status",
                             "Get High Temperature Status",
                             "Get Low DC Current Status",
                             "Get Low DC Voltage Status",
                             "Get Block Up Converter Status",
                             "Get External Mute Status",
                             "Get Internal Mute Status",
                             "Get RF Switch Control 1 Status",
                             "Get RF Switch Control 2 Status",
                             "Get Unit On Line Status",
                             "Get Unit Startup State"};
const Items kSspaCommands = {"Set Attenuation Level 0dB-20dB", "Set Mute State", "Set Unit Startup State"};

void LoadSspa(InstructionDialog& dialog) {
  const bool request = IsRequest(dialog, LadderFuncCode::RxSspa);
  dialog.AddLabel(kRegisterLabel, request ? "Destination" : "Source");
  OfferCommands(dialog, request ? kSspaRequests : kSspaCommands);
}

// ---- Tandberg SM6615 modulator

constexpr int kConfigOrSource = 7902;
// Position of "Get Status" in the request list that LoadSm6615 offers; the two have to change
// together.
constexpr int kGetStatus = 1;

bool GetsStatus(const InstructionDialog& dialog) {
  // The direction is tested as well, because position 1 has this meaning in the request list
  // alone; the transmit list has one item, at 0.
  return IsRequest(dialog, LadderFuncCode::RxSm6615) && dialog.Selection(kCommand) == kGetStatus;
}

void FollowSm6615Command(InstructionDialog& dialog, int id) {
  if (id != kCommand) return;
  const bool status = GetsStatus(dialog);
  // Get Status takes no operand, so the field is emptied and disabled. Switching back enables it,
  // but the earlier text is gone.
  if (status) dialog.SetText(kConfigOrSource, "");
  dialog.Mutable(kConfigOrSource).enabled = !status;
}

void LoadSm6615(InstructionDialog& dialog) {
  const bool request = IsRequest(dialog, LadderFuncCode::RxSm6615);
  dialog.AddLabel(kRegisterLabel, request ? "Config # (0-9)" : "Source Register");
  // The field is bound as Free with no parameter slot, so this hook fills it from parameter 2 and
  // FinishSm6615 parses it back.
  dialog.SetText(kConfigOrSource, dialog.OperandText(dialog.Context().cell->param[2]));
  OfferCommands(dialog, request ? Items{"Upload Configuration", "Get Status"} : Items{"Download Configuration"});
}

// Parameter 2 depends on the command: a download needs a register, Get Status stores 0, and an
// upload needs a configuration number. The command is stored first, so parameter 1 of the work
// cell is already set when an operand is refused.
Refusal FinishSm6615(InstructionDialog& dialog) {
  FUNCTYPE& cell = dialog.Work();
  StoreCommand(dialog);
  PARAMETER& third = cell.param[2];
  if (!IsRequest(dialog, LadderFuncCode::RxSm6615)) {
    // The kind is looked at after a successful parse, so a constant, although it may parse as an
    // operand, is refused here.
    if (!dialog.ParseOperand(third, dialog.Text(kConfigOrSource), Parse::Operand) || third.kind != kParamRegister)
      return dialog.Fail("Invalid source register.\nMust enter a local register.", kConfigOrSource);
    return std::nullopt;
  }
  // Tested before parsing, since the emptied field would otherwise be parsed as a configuration
  // number.
  if (GetsStatus(dialog)) {
    StoreChoice(third, 0);
    return std::nullopt;
  }
  if (!dialog.ParseOperand(third, dialog.Text(kConfigOrSource), Parse::Operand) || !NoConstantAbove<9>(third))
    return dialog.Fail("Invalid configuration number.\nMust be between 0 and 9.", kConfigOrSource);
  return std::nullopt;
}

// ---- Tandberg TT4030 stream tracker

constexpr int kCommunity = 7902;

void LoadTt4030(InstructionDialog& dialog) { SelectOrFirst(dialog, kCommand, dialog.Context().cell->param[1].value); }

Refusal FinishTt4030(InstructionDialog& dialog) {
  // Checked before StoreCommand, so an empty name is refused with parameter 1 untouched.
  if (dialog.Text(kCommunity).empty()) return dialog.Fail("SNMP community name must be specified.", kCommunity);
  return StoreCommand(dialog);
}

// ---- Genisys master

constexpr int kStartByte = 7902;
constexpr int kControls = 7903;
// Position of "Date/Time Update" in the transmit dialog's Command list, where it has to stay
// third.
constexpr int kDateTimeUpdate = 2;
constexpr const char* kSlaveMessage = "Invalid RTU address.\nEnter a local register or constant.";

FieldSpec SlaveAddress() { return Operand(7901, "Slave Address:", 0, kSlaveMessage, {IsConstantOrRegister}); }

void FollowGenisysCommand(InstructionDialog& dialog, int id) {
  if (id != kCommand) return;
  const bool dateTime = dialog.Selection(kCommand) == kDateTimeUpdate;
  // The date and time command uses neither field, so both are emptied and disabled. Between
  // Control and Common Control the typed numbers are kept, because text is cleared for the date
  // command alone.
  for (int field : {kStartByte, kControls}) {
    if (dateTime) dialog.SetText(field, "");
    dialog.Mutable(field).enabled = !dateTime;
  }
}

void LoadGenisys(InstructionDialog& dialog) { SelectOrFirst(dialog, kCommand, dialog.Context().cell->param[1].value); }

// Builds one entry per dialog. Operand fields name the parameter slot they fill, and lists name
// none: their values reach the cell through the finish hook. A new list therefore needs a hook
// that stores it, in a slot no operand field takes.
std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;
  families.push_back({.dialog = DialogFamily::Mier, .className = "ladderMIERCommsDlg", .templateId = 7089,
                      .messageCaption = "Mier Transposer",
                      .commands = {{LadderFuncCode::RxMier, "MIER Protocol: Request Data"},
                                   {LadderFuncCode::TxMier, "MIER Protocol: Transmit Data"}},
                      .fields = {Comment(), RtuNumber("RTU # (1 - 255):"), List(kCommand, "Command:"),
                                 Operand(7902, "Destination:", 2, kDestinationRegister, {IsLocalRegister})},
                      .helpContext = 7286,
                      .hooks = {.load = LoadMier, .finish = StoreCommand}});

  // Slot 2 belongs to the module that FinishTandberg stores, which puts the register in slot 3.
  // The Module list is given no items here; OfferModules fills it.
  families.push_back({.dialog = DialogFamily::Tandberg, .className = "ladderTANDBERGCommsDlg", .templateId = 7095,
                      .messageCaption = "Tandberg",
                      .commands = {{LadderFuncCode::RxTandberg, "TANDBERG Protocol: Request Data"},
                                   {LadderFuncCode::TxTandberg, "TANDBERG Protocol: Transmit Data"}},
                      .fields = {Comment(), RtuNumber("RTU # (1-255):"), List(kCommand, "Command:"),
                                 List(kModule, "Module:"), RelabelledRegister(7902, 3, kDestinationRegister)},
                      .helpContext = 7288,
                      .hooks = {.load = LoadTandberg, .finish = FinishTandberg, .selectionChanged = OfferModules}});

  // Control ids and slots run crosswise here: 7903 fills slot 2 and 7902 fills slot 3.
  FieldSpec trioDestination = Operand(7903, "Destination Register:", 2, kDestinationRegister, {IsLocalRegister});
  FieldSpec radioId = Operand(7902, "Radio ID:", 3, "Invalid count.");
  radioId.rules = {{RadioId, "Count must be a constant or long register."}};
  // The field list has the radio ID last, while screenOrder places it between the address and the
  // command.
  families.push_back({.dialog = DialogFamily::TrioE, .className = "ladderTRIO_ECommsDlg", .templateId = 7093,
                      .messageCaption = "TRIO E-series",
                      .commands = {{LadderFuncCode::RxTrioE, "TRIO_E Protocol: Request Data"}},
                      .fields = {Comment(), RtuNumber("RTU # (1-255):"),
                                 List(kCommand, "Command:", {"Read Status Data", "Read Statistic Data"}),
                                 trioDestination, radioId},
                      .hooks = {.load = LoadTrio, .finish = FinishTrio},
                      .screenOrder = {kCommentField, 7901, 7902, kCommand, 7903}});

  families.push_back({.dialog = DialogFamily::SpreadSpectrumRadio, .className = "ladderSS_RADIOCommsDlg",
                      .templateId = 7101, .messageCaption = "SS Radio",
                      .commands = {{LadderFuncCode::RxSsRadio, "SpreadSpectrum Radio Protocol: Request Data"}},
                      .fields = {Comment(), RtuNumber("RTU # (1-255):"),
                                 Operand(7903, "Destination Register:", 1, kDestinationRegister, {IsLocalRegister})}});

  families.push_back({.dialog = DialogFamily::Sspa, .className = "ladderSER_SSPACommsDlg", .templateId = 7102,
                      .messageCaption = "SER SSPA",
                      .commands = {{LadderFuncCode::RxSspa, "SER_SSPA Protocol: Request Data"},
                                   {LadderFuncCode::TxSspa, "SER_SSPA Protocol: Transmit Data"}},
                      .fields = {Comment(), RtuNumber("RTU # (1-255):"), List(kCommand, "Command:"),
                                 RelabelledRegister(7902, 2, kDestinationRegister)},
                      .helpContext = 7298,
                      .hooks = {.load = LoadSspa, .finish = StoreCommand}});

  // The selection hook keeps the free field in step with the command, and the finish hook checks
  // it; the address is limited to 127 here instead of 255.
  families.push_back(
      {.dialog = DialogFamily::Sm6615, .className = "ladderSM6615CommsDlg", .templateId = 7103,
       .messageCaption = "SM6615",
       .commands = {{LadderFuncCode::RxSm6615, "SM6615 Protocol: Request Data"},
                    {LadderFuncCode::TxSm6615, "SM6615 Protocol: Transmit Data"}},
       .fields = {Comment(),
                  Operand(7901, "RTU # (1-127):", 0, "Invalid device address.\nMust be between 1 and 127.",
                          {RtuNumberFits<0, 127>}),
                  List(kCommand, "Command:"),
                  {.id = kConfigOrSource, .labelId = kRegisterLabel, .limit = 32, .bind = Bind::Free}},
       .helpContext = 7300,
       .hooks = {.load = LoadSm6615, .finish = FinishSm6615, .selectionChanged = FollowSm6615Command}});

  // The community string is bound as a name rather than to a parameter slot, and FinishTt4030
  // checks that it is present.
  families.push_back({.dialog = DialogFamily::Tt4030, .className = "ladderTT4030CommsDlg", .templateId = 7104,
                      .caption = "TT4030 Tandberg Stream Tracker", .messageCaption = "TT4030",
                      .commands = {{LadderFuncCode::TxTt4030, "TT4030 Tandberg Stream Tracker"}},
                      .fields = {Comment(),
                                 RtuNumber("RTU # (1-255):", "Invalid device address.\nMust be between 1 and 255."),
                                 {.id = kCommunity, .label = "Community String:", .limit = 32, .bind = Bind::Name},
                                 List(kCommand, "Command:", {"Initialise", "Poll", "Reset"})},
                      .hooks = {.load = LoadTt4030, .finish = FinishTt4030}});

  families.push_back(
      {.dialog = DialogFamily::GenisysTx, .className = "ladderTxMGENISYSCommsDlg", .templateId = 7096,
       .caption = "Genisys Master Comms: Transmit Data", .messageCaption = "Genisys Master Tx",
       .commands = {{LadderFuncCode::TxGenisys, "Genisys Master Comms: Transmit Data"}},
       .fields = {Comment(), SlaveAddress(),
                  Operand(kStartByte, "Start Byte #:", 2, "Invalid object start.", {NoConstantAbove<255>}, true),
                  Operand(kControls, "Number of Controls:", 3, "Invalid number of objects.", {NoConstantAbove<255>},
                          true),
                  List(kCommand, "Command:", {"Control", "Common Control", "Date/Time Update"})},
       .hooks = {.load = LoadGenisys, .finish = StoreCommand, .selectionChanged = FollowGenisysCommand}});

  families.push_back({.dialog = DialogFamily::GenisysRx, .className = "ladderRxMGENISYSCommsDlg", .templateId = 7097,
                      .caption = "Genisys Master Comms: Receive Data", .messageCaption = "Genisys Master Rx",
                      .commands = {{LadderFuncCode::RxGenisys, "Genisys Master Comms: Receive Data"}},
                      .fields = {Comment(), SlaveAddress(), List(kCommand, "Command:", {"Poll", "Recall"})},
                      .hooks = {.load = LoadGenisys, .finish = StoreCommand}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& BroadcastRadioCommsFamilies() {
  // Built on the first call and shared by later ones, so references into it stay valid while the
  // program runs.
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
