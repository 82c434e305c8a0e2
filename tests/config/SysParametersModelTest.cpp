// The system parameters and site address dialogs: the register checks and
// their order, the RTU type list, and texts kept whole up to the edits' limits.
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
  EXPECT_EQ(model.At(M::kRtuType).items, types);
  EXPECT_EQ(model.SelectedItem(M::kRtuType), "RW-31");
  EXPECT_EQ(model.Text(M::kSystemId), " E");
  EXPECT_EQ(model.Text(M::kStatusRegister), "#R12");
  EXPECT_EQ(model.Text(M::kUpdateRegBlocks), "ALL");
}

TEST(SysParametersDialog, ChecksTheStatusRegisterThenTheDnp3BaseRegister) {
  const struct {
    const char *status, *dnp3;
    std::string result;
    const char *storedStatus = "", *storedDnp3 = "";
  } cases[] = {
      {"", "", "accepted", "", ""},
      {" #r12", "#R2048", "accepted", "#R12", "#R2048"},
      {"#R1", "  #r7", "accepted", "#R1", "#R7"},
      {"#R12abc", "", "accepted", "#R12ABC", ""},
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
    const SysParameterFields before = fields;
    M model(fields);
    Type(model, {{M::kStatusRegister, c.status}, {M::kDnp3BaseRegister, c.dnp3}});
    const Refusal refusal = model.Ok();
    EXPECT_EQ(Describe(refusal), c.result) << c.status << " / " << c.dnp3;
    if (refusal) {
      EXPECT_EQ(fields.statusRegister, before.statusRegister) << "a refused OK changes nothing";
      EXPECT_EQ(model.Text(M::kStatusRegister), c.status) << "the texts stay as typed";
      continue;
    }
    EXPECT_EQ(fields.statusRegister, c.storedStatus);
    EXPECT_EQ(fields.dnp3BaseRegister, c.storedDnp3);
  }
}

TEST(SysParametersDialog, SystemIdMustFitItsByteAndIsCheckedAfterTheRegisters) {
  constexpr const char* kId = "System Id must be a hexadecimal number from 0 to FF.";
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
      {"1ff", "#R0", Refused(kStatus, "Status Register", M::kStatusRegister)},
  };
  for (const auto& c : cases) {
    SysParameterFields fields = Loaded();
    M model(fields);
    Type(model, {{M::kSystemId, c.id}, {M::kStatusRegister, c.status}});
    const Refusal refusal = model.Ok();
    EXPECT_EQ(Describe(refusal), c.result) << c.id;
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
  EXPECT_EQ(fields.updateRegBlocks, "16#00FF");
  EXPECT_EQ(fields.updateHwBlocks, "none");

  model.SetText(M::kSystemId, longId + "2");
  EXPECT_EQ(model.Text(M::kSystemId), longId) << "the edits take 254 characters";
}

TEST(SiteAddressDialog, TakesThreeDigitsAndThirtyTwoCharactersOfDescription) {
  SiteAddressFields fields{"12", "PUMP STATION"};
  SiteAddressModel model(fields);
  EXPECT_EQ(model.Caption(), "Site Address And Description");
  EXPECT_EQ(model.Text(SiteAddressModel::kAddress), "12");
  EXPECT_EQ(model.Text(SiteAddressModel::kDescription), "PUMP STATION");
  const std::string thirtyTwo(32, 'd');
  Type(model, {{SiteAddressModel::kAddress, "2500"}, {SiteAddressModel::kDescription, (thirtyTwo + "x").c_str()}});
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(fields.address, "250");
  EXPECT_EQ(fields.description, thirtyTwo);
}

}  // namespace
