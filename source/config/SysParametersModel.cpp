/*
 * Runs the system parameters dialog on texts: the constructor creates the controls and LoadRecord
 * fills them, then Ok validates the entries before StoreRecord copies the controls into the bound
 * fields. Ok normalises and tests the two registers first, then CheckNumbers goes through the
 * numbers, and the first failure is returned with the id of its control. The bound fields change
 * only after the last check has passed, so a refused OK leaves them as they were.
 */
#include "config/SysParametersModel.h"


#include "config/tables/RtuTypes.h"
#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

// Upper-cased, without the blanks before it.
std::string Normalised(std::string_view text) {
  return UpperCased(SkipWhiteSpace(text));
}

// Expects Normalised text, since "#R" is compared in upper case. An empty text passes, so a
// register may be left out.
bool IsLocalRegister(const std::string& text) {
  if (text.empty()) return true;
  if (!text.starts_with("#R")) return false;
  return FieldRanges::kLocalRegister.Holds(ReadDecimalEntry(std::string_view(text).substr(2)));
}

// The limits in the message come from the same range that IsLocalRegister tests, so text and check
// cannot drift apart.
FieldFailure RegisterFailure(const std::string& name, int id) {
  const FieldRange& registers = FieldRanges::kLocalRegister;
  return FieldFailure{"Invalid " + name + ".\nMust specify a local register in the range #R" +
                          std::to_string(registers.lowest) + " to #R" + std::to_string(registers.highest),
                      name, id, platform::MB_ICONHAND};
}

// The decimal numbers: the three priorities, a byte for retries, 16 bits for the times.
constexpr NumberRange kDecimalsBeforeSystemId[] = {
    {SysParametersModel::kCommsPriority, FieldRanges::kCommsPriority},
    {SysParametersModel::kQuietBeforeTx, FieldRanges::kQuietBeforeTx},
    {SysParametersModel::kCommsRetries, FieldRanges::kCommsRetries},
};
// Separate from the table above because the system id, read as hexadecimal, is checked between the
// two; merging them would change which failure is reported first.
constexpr NumberRange kDecimalsAfterSystemId[] = {
    {SysParametersModel::kCommsTimeout, FieldRanges::kCommsTimeout},
    {SysParametersModel::kIoScanInterval, FieldRanges::kIoScanInterval},
    {SysParametersModel::kPowerInterval, FieldRanges::kPowerInterval},
    {SysParametersModel::kWarmUpTime, FieldRanges::kWarmUpTime},
    {SysParametersModel::kSampleTime, FieldRanges::kSampleTime},
};
constexpr NumberRange kBlockMasks[] = {
    {SysParametersModel::kUpdateRegBlocks, FieldRanges::kUpdateRegBlocks},
    {SysParametersModel::kUpdateHwBlocks, FieldRanges::kUpdateHwBlocks},
};

Refusal CheckNumbers(const SysParametersModel& model) {
  if (Refusal refused = FirstOutOfRange(model, kDecimalsBeforeSystemId, {}, platform::MB_ICONHAND)) return refused;
  // The site file and the RTU hold the system id in one byte.
  if (!FieldRanges::kSystemId.Holds(ReadHexEntry(model.Text(SysParametersModel::kSystemId))))
    return FieldFailure{"System Id must be a hexadecimal number from 0 to FF.", "System Id",
                        SysParametersModel::kSystemId, platform::MB_ICONHAND};
  if (Refusal refused = FirstOutOfRange(model, kDecimalsAfterSystemId, {}, platform::MB_ICONHAND)) return refused;
  // The masks need their own reader for the words and the 16# prefix. Its result is not limited to
  // 16 bits, so 16#1FFFF arrives as 131071 and the range refuses it.
  for (const auto& [id, mask] : kBlockMasks)
    if (!mask.Holds(ReadBlockMask(model.Text(id))))
      return FieldFailure{std::string(mask.label) + " must be NONE, ALL, 16#0 to 16#FFFF or a number from 0 to 65535.",
                          mask.label, id, platform::MB_ICONHAND};
  return std::nullopt;
}

}  // namespace

// The first letter alone decides for the words, so "n" and "None" both give 0. "16#FF" gives 255,
// while digits without the prefix are read as decimal.
long long ReadBlockMask(std::string_view text) {
  text = SkipWhiteSpace(text);
  if (!text.empty() && (text.front() == 'N' || text.front() == 'n')) return 0;
  if (!text.empty() && (text.front() == 'A' || text.front() == 'a')) return FieldRanges::kUpdateRegBlocks.highest;
  if (text.starts_with("16#")) return ReadHexEntry(text.substr(3));
  return ReadDecimalEntry(text);
}

SysParametersModel::SysParametersModel(SysParameterFields& fields)
    : ConfigDialogModel("RTU System Parameters"), fields(fields) {
  // The list keeps the order of RtuTypeChoices, so a stored rtuTypeItem is only meaningful against
  // that same order.
  std::vector<std::string> types;
  for (const RtuTypeChoice& choice : RtuTypeChoices()) types.emplace_back(choice.text);
  AddList(kRtuType, std::move(types));
  for (int id : {kCommsPriority, kQuietBeforeTx, kCommsRetries, kSystemId, kCommsTimeout, kIoScanInterval,
                 kPowerInterval, kWarmUpTime, kSampleTime, kUpdateRegBlocks, kUpdateHwBlocks, kStatusRegister,
                 kDnp3BaseRegister})
    AddNumberEdit(id, kEditLimit);
  // Must come after the controls have been added, because it sets their contents.
  LoadRecord(fields);
}

void SysParametersModel::LoadRecord(const SysParameterFields& record) {
  Mutable(kRtuType).selection = record.rtuTypeItem;
  SetText(kCommsPriority, record.commsPriority);
  SetText(kQuietBeforeTx, record.quietBeforeTx);
  SetText(kCommsRetries, record.commsRetries);
  SetText(kSystemId, record.systemId);
  SetText(kCommsTimeout, record.commsTimeout);
  SetText(kIoScanInterval, record.ioScanInterval);
  SetText(kPowerInterval, record.powerInterval);
  SetText(kWarmUpTime, record.warmUpTime);
  SetText(kSampleTime, record.sampleTime);
  SetText(kUpdateRegBlocks, record.updateRegBlocks);
  SetText(kUpdateHwBlocks, record.updateHwBlocks);
  SetText(kStatusRegister, record.statusRegister);
  SetText(kDnp3BaseRegister, record.dnp3BaseRegister);
}

// Copies the controls as they stand, with no checks of its own; Ok calls it last for that reason.
void SysParametersModel::StoreRecord(SysParameterFields& record) const {
  record.rtuTypeItem = Selection(kRtuType);
  record.commsPriority = Text(kCommsPriority);
  record.quietBeforeTx = Text(kQuietBeforeTx);
  record.commsRetries = Text(kCommsRetries);
  record.systemId = Text(kSystemId);
  record.commsTimeout = Text(kCommsTimeout);
  record.ioScanInterval = Text(kIoScanInterval);
  record.powerInterval = Text(kPowerInterval);
  record.warmUpTime = Text(kWarmUpTime);
  record.sampleTime = Text(kSampleTime);
  record.updateRegBlocks = Text(kUpdateRegBlocks);
  record.updateHwBlocks = Text(kUpdateHwBlocks);
  record.statusRegister = Text(kStatusRegister);
  record.dnp3BaseRegister = Text(kDnp3BaseRegister);
}

Refusal SysParametersModel::Ok() {
  const std::string status = Normalised(Text(kStatusRegister));
  if (!IsLocalRegister(status)) return RegisterFailure("Status Register", kStatusRegister);
  const std::string dnp3 = Normalised(Text(kDnp3BaseRegister));
  if (!IsLocalRegister(dnp3)) return RegisterFailure("DNP3 Base Register", kDnp3BaseRegister);
  if (Refusal refused = CheckNumbers(*this)) return refused;
  // Written back before StoreRecord, which reads the controls: "  #r5" is stored as "#R5".
  SetText(kStatusRegister, status);
  SetText(kDnp3BaseRegister, dnp3);
  StoreRecord(fields);
  return std::nullopt;
}

}  // namespace Korvane32
