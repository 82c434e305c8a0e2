// The system parameters and site address dialogs: the register checks and
// their order, the RTU type list, every number's range, and numbers kept
// whole however long.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "config/SiteAddressModel.h"
#include "config/SysParametersModel.h"

using namespace Korvane32;
using namespace configtest;
using M = SysParametersModel;

namespace {

constexpr const char* kStatus = "Invalid Status Register.\nMust specify a local register in the range #R1 to #R2048";
constexpr const char* kDnp3 = "Invalid DNP3 Base Register.\nMust specify a local register in the range #R1 to #R2048";

// These values differ from most of what the tests type, so a record that a refused OK should have
// left alone can be told from one that was overwritten. Item 7 is "RW-31", counting from 0.
SysParameterFields Loaded() {
  SysParameterFields fields;
  fields.rtuTypeItem = 7;
  fields.systemId = " E";
  fields.statusRegister = "#R12";
  fields.updateRegBlocks = "ALL";
  return fields;
}

TEST(SysParametersDialog, ListsTheRtuTypesInTheirOwnOrderAndLoadsTheTexts) {
  SysParameterFields fields = Loaded();
  M model(fields);
  EXPECT_EQ(model.Caption(), "RTU System Parameters");
  const std::vector<std::string> types{"VK-31", "VK-40/41", "VK-42",  "VK-51", "OLM pico", "ZN-31/32/33",
                                       "Pico-34", "RW-31",  "TJ-31", "TJX",   "other"};
  // The record stores the type as an index into this list, so the order is part of the data:
  // inserting or moving a name would change what a stored number means.
  EXPECT_EQ(model.At(M::kRtuType).items, types);
  EXPECT_EQ(model.SelectedItem(M::kRtuType), "RW-31");
  // The leading blank is loaded as it stands. The dialog does not tidy a stored system id just by
  // being opened.
  EXPECT_EQ(model.Text(M::kSystemId), " E");
  EXPECT_EQ(model.Text(M::kStatusRegister), "#R12");
  EXPECT_EQ(model.Text(M::kUpdateRegBlocks), "ALL");
}

TEST(SysParametersDialog, ChecksTheStatusRegisterThenTheDnp3BaseRegister) {
  // Accepted registers are stored with leading blanks dropped and the letter in upper case, so "
  // #r12" becomes "#R12", but a trailing blank or tab is kept. Anything else after the digits is
  // refused, as are numbers outside 1 to 2048. An empty register is allowed and stored empty.
  const struct {
    const char *status, *dnp3;
    std::string result;
    const char *storedStatus = "", *storedDnp3 = "";
  } cases[] = {
      {"", "", "accepted", "", ""},
      {" #r12", "#R2048", "accepted", "#R12", "#R2048"},
      {"#R1", "  #r7", "accepted", "#R1", "#R7"},
      {"#R12 ", "#R7\t", "accepted", "#R12 ", "#R7\t"},
      {"#R12abc", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R1,5", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R3 4", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R12", "#R7x", Refused(kDnp3, "DNP3 Base Register", M::kDnp3BaseRegister)},
      {"#R0", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R2049", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"R12", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#X5", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R-3", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R99999999999999999999", "", Refused(kStatus, "Status Register", M::kStatusRegister)},
      {"#R12", "#R0", Refused(kDnp3, "DNP3 Base Register", M::kDnp3BaseRegister)},
      {"", "12", Refused(kDnp3, "DNP3 Base Register", M::kDnp3BaseRegister)},
      // Two bad fields: only the status register is reported.
      {"#R0", "#R0", Refused(kStatus, "Status Register", M::kStatusRegister)},
  };
  for (const auto& c : cases) {
    SysParameterFields fields = Loaded();
    // The copy is taken before the model gets hold of the record, so it still has the loaded
    // values whatever OK does.
    const SysParameterFields before = fields;
    M model(fields);
    // Both registers are set in every case. An empty status text therefore clears the loaded
    // "#R12", and what is stored comes from the case alone.
    Type(model, {{M::kStatusRegister, c.status}, {M::kDnp3BaseRegister, c.dnp3}});
    const Refusal refusal = model.Ok();
    EXPECT_EQ(Describe(refusal), c.result) << c.status << " / " << c.dnp3;
    if (refusal) {
      EXPECT_EQ(fields.statusRegister, before.statusRegister) << "a refused OK changes nothing";
      EXPECT_EQ(model.Text(M::kStatusRegister), c.status) << "the texts stay as typed";
      // The stored texts in the table are filled in only for accepted cases; refused ones leave
      // them at their empty defaults, which must not be compared.
      continue;
    }
    EXPECT_EQ(fields.statusRegister, c.storedStatus);
    EXPECT_EQ(fields.dnp3BaseRegister, c.storedDnp3);
  }
}

TEST(SysParametersDialog, SystemIdMustFitItsByteAndIsCheckedAfterTheRegisters) {
  constexpr const char* kId = "System Id must be a hexadecimal number from 0 to FF.";
  // Most cases leave the status register empty so that its check passes and the system id is
  // reached. The last one makes both bad and expects the register's message, which fixes the order
  // of the checks.
  const struct {
    const char *id, *status;
    std::string result;
  } cases[] = {
      {"FF", "", "accepted"},
      {" e", "", "accepted"},
      {"", "", "accepted"},
      {"1ff", "", Refused(kId, "System Id", M::kSystemId)},  // never cut to 0x1F or 0xFF
      {"100", "", Refused(kId, "System Id", M::kSystemId)},
      {"FFFFFFFFFFFFFFFFFFFF", "", Refused(kId, "System Id", M::kSystemId)},
      {"ffz", "", Refused(kId, "System Id", M::kSystemId)},  // never 0xFF
      {"1 f", "", Refused(kId, "System Id", M::kSystemId)},
      {"0x1", "", Refused(kId, "System Id", M::kSystemId)},
      {"-1", "", Refused(kId, "System Id", M::kSystemId)},   // never 0
      {"+1", "", Refused(kId, "System Id", M::kSystemId)},
      {"1ff", "#R0", Refused(kStatus, "Status Register", M::kStatusRegister)},
  };
  for (const auto& c : cases) {
    SysParameterFields fields = Loaded();
    M model(fields);
    Type(model, {{M::kSystemId, c.id}, {M::kStatusRegister, c.status}});
    const Refusal refusal = model.Ok();
    EXPECT_EQ(Describe(refusal), c.result) << c.id;
    // An accepted id is handed back exactly as typed: " e" keeps its blank and small letter, and
    // an empty one stays empty instead of becoming 0. A refused one leaves the loaded " E".
    EXPECT_EQ(fields.systemId, refusal ? " E" : c.id);
  }
}

TEST(SysParametersDialog, OkHandsBackEveryTextWholeAndTheChosenType) {
  SysParameterFields fields = Loaded();
  M model(fields);
  Choose(model, M::kRtuType, "VK-42");
  const std::string longId(254, '1');
  Type(model, {{M::kSystemId, "ff"}, {M::kCommsPriority, "2"}, {M::kQuietBeforeTx, "15"}, {M::kCommsRetries, "3"},
               {M::kCommsTimeout, "2000"}, {M::kIoScanInterval, "100"}, {M::kPowerInterval, "60"},
               {M::kWarmUpTime, "5"}, {M::kSampleTime, "7"}, {M::kUpdateRegBlocks, "16#00FF"},
               {M::kUpdateHwBlocks, "none"}});
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  // "VK-42" is the third name in the list, so the item stored is 2.
  EXPECT_EQ(fields.rtuTypeItem, 2);
  EXPECT_EQ(fields.systemId, "ff");
  EXPECT_EQ(fields.commsPriority, "2");
  EXPECT_EQ(fields.quietBeforeTx, "15");
  EXPECT_EQ(fields.commsRetries, "3");
  EXPECT_EQ(fields.commsTimeout, "2000");
  EXPECT_EQ(fields.ioScanInterval, "100");
  EXPECT_EQ(fields.powerInterval, "60");
  EXPECT_EQ(fields.warmUpTime, "5");
  EXPECT_EQ(fields.sampleTime, "7");
  // Block masks come back as text, not as a converted number: the leading zeros of "16#00FF" and
  // the small letters of "none" are kept.
  EXPECT_EQ(fields.updateRegBlocks, "16#00FF");
  EXPECT_EQ(fields.updateHwBlocks, "none");

  // With one more digit the text is 255 characters long, one past the edit's limit. Only the
  // dialog's text is checked here; OK is not pressed again.
  model.SetText(M::kSystemId, longId + "2");
  EXPECT_EQ(model.Text(M::kSystemId), longId + "2") << "a number is never cut to the edit's 254 characters";
}

// Each number at the ends of what the RTU takes of it is kept; one past them,
// however far, typed or pasted, is refused at that field naming it, and
// nothing is handed back.
TEST(SysParametersDialog, EveryNumberKeepsItsRangeAndRefusesWhatIsPastIt) {
  // The highest value differs by field: 2 for the priority, 255 for the retries and 65535 for the
  // others. A field with a new range needs its row changed here, since the expected message is
  // built from the label and this number.
  const struct {
    int id;
    const char* label;
    long long highest;
  } fields[] = {{M::kCommsPriority, "Comms Priority", 2},         {M::kQuietBeforeTx, "Quiet Time before Tx", 65535},
                {M::kCommsRetries, "Global Retries", 255},        {M::kCommsTimeout, "Global Timeout", 65535},
                {M::kIoScanInterval, "I/O Scan Interval", 65535}, {M::kPowerInterval, "Power Saving Interval", 65535},
                {M::kWarmUpTime, "Warmup time", 65535},           {M::kSampleTime, "Sample Time", 65535}};
  for (const auto& field : fields)
    for (const configtest::Entry entry : kEntries) {
      SCOPED_TRACE(std::string(field.label) + " " + EntryName(entry));
      // Each text gets its own record and model, so one accepted number cannot influence the next.
      // The text is checked before OK as well, to show that entering it changed nothing, even when
      // it is out of range.
      const auto outcome = [&](const std::string& text) {
        SysParameterFields record = Loaded();
        M model(record);
        Enter(model, field.id, text, entry);
        EXPECT_EQ(model.Text(field.id), text);
        const Refusal refusal = model.Ok();
        if (refusal) {
          EXPECT_EQ(record.commsRetries, Loaded().commsRetries) << "nothing is handed back";
        }
        return Describe(refusal);
      };
      for (const long long kept : {0LL, field.highest}) EXPECT_EQ(outcome(std::to_string(kept)), "accepted") << kept;
      EXPECT_EQ(outcome(" " + std::to_string(field.highest) + " "), "accepted") << "blanks around the number";
      EXPECT_EQ(outcome(""), "accepted") << "only an empty field reads 0";
      const std::string refused = Refused(std::string(field.label) + " must be a number from 0 to " +
                                              std::to_string(field.highest) + ".",
                                          field.label, field.id);
      // Several of these would look valid if they were cut instead of checked: the low 16 bits of
      // 65536 are 0 and those of 4294967295 are 65535. The twenty-digit number does not fit even
      // 64 bits. The others test that digits followed or preceded by other characters are not read
      // in part.
      for (const std::string& text : {std::to_string(field.highest + 1), std::string("-1"), std::string("65536"),
                                     std::string("2147483648"), std::string("4294967295"),
                                     std::string("-2147483649"), std::string("99999999999999999999"),
                                     std::to_string(field.highest) + "abc", std::string("1,5"),
                                     std::string("1.5"), std::string("3 4"), std::string("-1x"),
                                     std::string("abc"), std::string("x5"), std::string("-")})
        EXPECT_EQ(outcome(text), refused) << text;
    }
}

TEST(SysParametersDialog, BlockMasksMustFitSixteenBits) {
  const std::string regBlocks = Refused(
      "Update Register Blocks must be NONE, ALL, 16#0 to 16#FFFF or a number from 0 to 65535.",
      "Update Register Blocks", M::kUpdateRegBlocks);
  const std::string hwBlocks = Refused(
      "Update Hardware Blocks must be NONE, ALL, 16#0 to 16#FFFF or a number from 0 to 65535.",
      "Update Hardware Blocks", M::kUpdateHwBlocks);
  // Each refused case has one bad mask, so the expected message also shows which field was blamed.
  // The hexadecimal and decimal forms share one limit: 16#10000 is 65536, the first value past
  // sixteen bits. Blanks are allowed around the number and after "16#", but not between digits.
  const struct {
    const char *reg, *hw;
    std::string result;
  } cases[] = {
      {"ALL", "none", "accepted"},       {"16#FFFF", "65535", "accepted"}, {"16#0", "0", "accepted"},
      {"16#10000", "NONE", regBlocks},   {"65536", "NONE", regBlocks},     {"-1", "NONE", regBlocks},
      {"NONE", "16#FFFFFFFF", hwBlocks}, {"NONE", "4294967295", hwBlocks},
      {" 255 ", "16# FF ", "accepted"}, {"12abc", "NONE", regBlocks},   {"1,5", "NONE", regBlocks},
      {"3 4", "NONE", regBlocks},        {"NONE", "16#FFz", hwBlocks},  {"NONE", "16#-1", hwBlocks},
  };
  for (const auto& c : cases) {
    SysParameterFields fields = Loaded();
    M model(fields);
    Type(model, {{M::kUpdateRegBlocks, c.reg}, {M::kUpdateHwBlocks, c.hw}});
    EXPECT_EQ(Describe(model.Ok()), c.result) << c.reg << " / " << c.hw;
  }
}

TEST(SiteAddressDialog, TakesTheWholeAddressAndThirtyTwoCharactersOfDescription) {
  SiteAddressFields fields{"12", "PUMP STATION"};
  SiteAddressModel model(fields);
  EXPECT_EQ(model.Caption(), "Site Address And Description");
  EXPECT_EQ(model.Text(SiteAddressModel::kAddress), "12");
  EXPECT_EQ(model.Text(SiteAddressModel::kDescription), "PUMP STATION");
  const std::string thirtyTwo(32, 'd');
  // The description typed is 33 characters long, one more than is kept. The temporary string
  // behind c_str() lives until the whole Type call has ended, so the pointer stays valid while it
  // is used.
  Type(model, {{SiteAddressModel::kAddress, "2500"}, {SiteAddressModel::kDescription, (thirtyTwo + "x").c_str()}});
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(fields.address, "2500") << "the address is handed back whole for the command to refuse";
  // The 33rd character is dropped without a refusal, unlike an address that is too large, which is
  // handed on uncut.
  EXPECT_EQ(fields.description, thirtyTwo);
}

}  // namespace
