// One port's dialog: loading, storing, its refusals, what it shows and hides,
// and the settings dialogs its Configure button opens.
#include <gtest/gtest.h>

#include <string>

#include "ModelTestSupport.h"
#include "config/PortConfigModel.h"
#include "config/tables/PortTables.h"

using namespace Korvane32;
using namespace configtest;
using Id = PortConfigModel::Id;

namespace {

// Holds the work tables that the port dialogs load from and store into. A test prepares a record,
// opens the port and reads the record again after Ok(). Ports are numbered from 1 while the tables
// are indexed from 0.
class PortDialog : public testing::Test {
 protected:
  PortDialog() {
    for (int n = 0; n < kPortCount; ++n) {
      // Start with all ports unused and no side record claimed, so that a claimed TMR, modem or
      // Ethernet record in a test comes from that test.
      work.ports[n].portType = kPortUnused;
      FreeSideRecords(work, n);
    }
  }
  // The dialog of `port` loaded from its work record.
  std::unique_ptr<PortConfigModel> Open(int port) {
    auto model = std::make_unique<PortConfigModel>(work, port);
    // Building the model only sets up the port's lists; the stored values arrive with this call.
    // The module list test can therefore do without it.
    model->LoadRecord(work.ports[port - 1]);
    return model;
  }
  PortWorkTables work;
};

TEST_F(PortDialog, NewPortOpensWithItsDefaults) {
  const struct {
    int port;
    const char* module;
  } cases[] = {{1, "VK-x P1"}, {2, "VK-x P2"}, {3, "HB-x P2"}, {4, "HB-x P2"}, {5, "HB-x P2"}, {16, "HB-x P2"}};
  for (const auto& c : cases) {
    auto model = Open(c.port);
    EXPECT_EQ(model->SelectedItem(Id::kModule), c.module) << "port " << c.port;
    EXPECT_EQ(model->Text(Id::kSlot), "0");
    EXPECT_EQ(model->SelectedItem(Id::kType), "RS-232");
    // Baud items are padded on the left to six characters, and Choose and SelectedItem work with
    // the padded text.
    EXPECT_EQ(model->SelectedItem(Id::kBaud), "  9600");
    EXPECT_EQ(model->Text(Id::kPreTx), "0");
    EXPECT_EQ(model->Text(Id::kPostTx), "0");
    EXPECT_EQ(model->SelectedItem(Id::kProtocol), "Vela 2");
    EXPECT_EQ(model->SelectedItem(Id::kSecurity), "Level 0 (Unlimited)");
    // No frame format is selected because the default protocol is not "User-Defined".
    EXPECT_EQ(model->Selection(Id::kFrameFormat), -1);
  }
}

TEST_F(PortDialog, ModuleListsDependOnThePort) {
  // Port 1 has no "NONE" item, as its module cannot be removed. The other ports checked here offer
  // it first.
  EXPECT_EQ(PortConfigModel(work, 1).At(Id::kModule).items, (std::vector<std::string>{"VK-x P1", "RW-31 P1"}));
  EXPECT_EQ(PortConfigModel(work, 2).At(Id::kModule).items,
            (std::vector<std::string>{"NONE", "VK-x P2", "RW-31 P2"}));
  EXPECT_EQ(PortConfigModel(work, 4).At(Id::kModule).items,
            (std::vector<std::string>{"NONE", "VK-x P4", "HB-x P1", "HB-x P2", "HB-x P3", "MV-31", "WE-31",
                                      "WE-32 P1", "WE-32 P2"}));
  EXPECT_EQ(PortConfigModel(work, 9).At(Id::kModule).items,
            (std::vector<std::string>{"NONE", "HB-x P1", "HB-x P2", "HB-x P3", "MV-31", "WE-31", "WE-32 P1",
                                      "WE-32 P2"}));
}

TEST_F(PortDialog, LoadShowsTheStoredRecord) {
  // Some rows hold values that the lists cannot show. A speed of 14400 appears as 300, a module
  // the port does not offer as "NONE", and an unnamed protocol leaves the list without a
  // selection. For protocol 57 the second option picks the frame format, here 7 for "8 Even 2".
  const struct {
    int port;
    std::uint8_t module, type, protocol, o1, o2;
    std::uint32_t speed;
    const char *moduleItem, *typeItem, *baudItem, *protocolItem, *formatItem;
  } cases[] = {
      {3, 158, kPortTypeY2Ffsk, 57, 1, 7, 600, "VK-x P3", "ZN-31 FFSK P3", "   600", "User-Defined", "8 Even 2"},
      {5, 59, 19, 38, 4, 0, 14400, "HB-x P1", "RS-232", "   300", "DNP-3 No Relay", ""},
      {6, 89, kPortTypeGprs2, 3, 0, 0, 115200, "WE-32 P2", "GPRS2", "115200", "", ""},  // unnamed protocol
      {2, 109, kPortTypeRs485, 129, 2, 0, 300, "RW-31 P2", "RS-485", "   300", "Mbus SCADA&parity", ""},
      {7, 30, kPortTypeRs232, 0, 2, 0, 9600, "NONE", "RS-232", "  9600", "Vela 2", ""},  // VK-x not offered
  };
  for (const auto& c : cases) {
    PortRecord& record = work.ports[c.port - 1];
    record.moduleCode = c.module;
    record.portType = c.type;
    record.protocol = c.protocol;
    record.protocolOptions[0] = c.o1;
    record.protocolOptions[1] = c.o2;
    record.baudRate = c.speed;
    auto model = Open(c.port);
    // The braces turn the byte into an int, as a std::uint8_t would be printed as a character.
    EXPECT_EQ(model->SelectedItem(Id::kModule), c.moduleItem) << int{c.module};
    EXPECT_EQ(model->SelectedItem(Id::kType), c.typeItem);
    EXPECT_EQ(model->SelectedItem(Id::kBaud), c.baudItem);
    EXPECT_EQ(model->SelectedItem(Id::kProtocol), c.protocolItem);
    EXPECT_EQ(model->SelectedItem(Id::kFrameFormat), c.formatItem);
    EXPECT_EQ(model->Visible(Id::kFrameFormat), std::string(c.protocolItem) == "User-Defined");
  }
}

// One round through the dialog: the items to choose and the texts to type, followed by the values
// expected in the port record.
struct StoreCase {
  const char* what;
  int port;
  const char *module, *type, *baud, *protocol;
  Typed fields;
  std::uint8_t moduleCode, portType;
  std::uint32_t speed, preTx, postTx;
  std::uint8_t protocolCode, o1, o2, o3;
};

TEST_F(PortDialog, OkStoresTheFieldsIntoThePortRecord) {
  // A protocol item is stored as a code plus options. "DNP-3" and "DNP-3 Local" share code 38 and
  // differ in their options, and "Vela 2" and "Mbus slave, V2" share code 0 in the same way. With
  // module "NONE" the port becomes unused whatever type is chosen. An empty slot is accepted, and
  // blanks around a number are ignored.
  const StoreCase cases[] = {
      {"the two-port site's port 3", 3, "HB-x P2", "RS-485", " 19200", "Mbus slave, V2",
       {{Id::kSlot, "5"}, {Id::kPreTx, "10"}, {Id::kPostTx, "20"}}, 123, kPortTypeRs485, 19200, 10, 20, 0, 2, 0, 1},
      {"no module: not in use", 7, "NONE", "RS-485", "  9600", "Vela 2", {}, 0, kPortUnused, 9600, 0, 0, 0, 1, 0, 0},
      {"port 2 without module though a type is chosen", 2, "NONE", "PSTN", "  9600", "Vela 2", {}, 0, kPortUnused,
       9600, 0, 0, 0, 1, 0, 0},
      {"Ethernet time-out of 600", 3, "HB-x P1", "Ethernet", "  9600", "DNP-3", {{Id::kPostTx, "600"}}, 59,
       kPortTypeEther, 9600, 0, 600, 38, 0, 0, 0},
      {"serial post Tx 900 stays", 3, "HB-x P1", "RS-232", "  4800", "DNP-3 Local", {{Id::kPostTx, "900"}}, 59,
       kPortTypeRs232, 4800, 0, 900, 38, 3, 38, 3},
      {"user-defined with its first format", 4, "VK-x P4", "RS-232", "  9600", "User-Defined",
       {{Id::kSlot, ""}, {Id::kPreTx, " 12 "}}, 222, kPortTypeRs232, 9600, 12, 0, 57, 1, 0, 0},
      {"port 1's second module", 1, "RW-31 P1", "GPRS2", "115200", "ALERT", {}, 45, kPortTypeGprs2, 115200, 0, 0,
       71, 0, 0, 0},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Several rows use port 3, so the record is put back first. Otherwise the dialog would load
    // what the row before had stored.
    work.ports[c.port - 1] = PortRecord{};
    work.ports[c.port - 1].portType = kPortUnused;
    auto model = Open(c.port);
    Choose(*model, Id::kModule, c.module);
    Choose(*model, Id::kType, c.type);
    // This works for the Ethernet row too, although that type disables the baud list; the chosen
    // speed is stored all the same.
    Choose(*model, Id::kBaud, c.baud);
    Choose(*model, Id::kProtocol, c.protocol);
    Type(*model, c.fields);
    ASSERT_EQ(Describe(model->Ok()), "accepted");
    const PortRecord& record = work.ports[c.port - 1];
    EXPECT_EQ(record.moduleCode, c.moduleCode);
    EXPECT_EQ(record.portType, c.portType);
    EXPECT_EQ(record.baudRate, c.speed);
    EXPECT_EQ(record.preTxMs, c.preTx);
    EXPECT_EQ(record.postTxMs, c.postTx);
    EXPECT_EQ(record.protocol, c.protocolCode);
    EXPECT_EQ(record.protocolOptions[0], c.o1);
    EXPECT_EQ(record.protocolOptions[1], c.o2);
    EXPECT_EQ(record.protocolOptions[2], c.o3);
  }
}

TEST_F(PortDialog, SlotAndSecurityAreStored) {
  auto model = Open(3);
  // The table of store cases types slots but does not compare them, so the stored slot is checked
  // here.
  Type(*model, {{Id::kSlot, "5"}});
  Choose(*model, Id::kSecurity, "Level 4");
  ASSERT_FALSE(model->Ok());
  EXPECT_EQ(work.ports[2].slot, 5);
  EXPECT_EQ(work.ports[2].securityLevel, 4);
}

TEST_F(PortDialog, UnnamedProtocolStoresCodeZeroThatReadsVela2) {
  work.ports[2].portType = kPortTypeRs232;
  work.ports[2].moduleCode = 59;
  // Code 3 has no item in the protocol list. Saving without a choice is accepted, but it replaces
  // the code by 0 and clears the options, so the port then reads as "Vela 2". Choosing "Vela 2" by
  // hand stores option 1 instead of 0.
  work.ports[2].protocol = 3;
  work.ports[2].protocolOptions[0] = 9;
  auto model = Open(3);
  ASSERT_EQ(model->Selection(Id::kProtocol), -1);
  ASSERT_FALSE(model->Ok());
  EXPECT_EQ(work.ports[2].protocol, 0);
  EXPECT_EQ(work.ports[2].protocolOptions[0], 0);
  EXPECT_STREQ(PortProtocolName(work.ports[2].protocol, work.ports[2].protocolOptions), "Vela 2");
}

TEST_F(PortDialog, OkRefusals) {
  constexpr const char* kPortOne = "Port one must be either RS232, RS485, RS422, PSTN, GPRS or GPRS2";
  // The type also decides the limits and the field names in the messages. Post Tx may reach 65535
  // on a serial port, but on Ethernet the same field is a time-out of at most 600, and Pre Tx is
  // called "TN sockets". The value 4294967296 is 2 to the power of 32 and would wrap to 0 in 32
  // bits, so the range check has to see the number before it is narrowed.
  const struct {
    int port;
    const char* type;
    Typed fields;
    std::string result;
  } cases[] = {
      {1, "RADIO", {}, Refused(kPortOne, "Port Configuration", Id::kType)},
      {1, "Ethernet", {}, Refused(kPortOne, "Port Configuration", Id::kType)},
      {1, "GPRS2", {}, "accepted"},
      {1, "RS-422", {}, "accepted"},
      {3, "TMR", {}, Refused("Only ports one and two are available for TMR.", "TMR Configuration", Id::kType)},
      {2, "TMR", {}, "accepted"},
      // Numbers that do not fit the record are refused, never cut.
      {3, "RS-232", {{Id::kSlot, "256"}},
       Refused("Slot must be a number from 0 to 255.", "Module Port Configuration", Id::kSlot)},
      {3, "RS-232", {{Id::kSlot, "-1"}},
       Refused("Slot must be a number from 0 to 255.", "Module Port Configuration", Id::kSlot)},
      // The download sends both delays as 16-bit words.
      {3, "RS-232", {{Id::kPreTx, "65536"}},
       Refused("Pre Tx must be a number from 0 to 65535.", "Module Port Configuration", Id::kPreTx)},
      {3, "RS-232", {{Id::kPreTx, "4294967296"}},
       Refused("Pre Tx must be a number from 0 to 65535.", "Module Port Configuration", Id::kPreTx)},
      {3, "RS-232", {{Id::kPostTx, "-1"}},
       Refused("Post Tx must be a number from 0 to 65535.", "Module Port Configuration", Id::kPostTx)},
      {3, "Ethernet", {{Id::kPreTx, "99999999999999999999999"}},
       Refused("TN sockets must be a number from 0 to 65535.", "Module Port Configuration", Id::kPreTx)},
      {3, "RS-232", {{Id::kSlot, "255"}, {Id::kPreTx, "65535"}, {Id::kPostTx, "65535"}}, "accepted"},
      // An Ethernet port's time-out is refused past 600 s, never kept as 600.
      {3, "Ethernet", {{Id::kPostTx, "601"}},
       Refused("Timeout (secs) must be a number from 0 to 600.", "Module Port Configuration", Id::kPostTx)},
      {3, "Ethernet", {{Id::kPostTx, "-5"}},
       Refused("Timeout (secs) must be a number from 0 to 600.", "Module Port Configuration", Id::kPostTx)},
      {3, "RS-232", {{Id::kPostTx, "900"}}, "accepted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.port) + " " + c.type);
    work.ports[c.port - 1] = PortRecord{};
    work.ports[c.port - 1].portType = kPortUnused;
    auto model = Open(c.port);
    Choose(*model, Id::kType, c.type);
    Type(*model, c.fields);
    // Taken after the choices and the typing but before Ok(), the only step that may write the
    // record.
    const PortRecord before = work.ports[c.port - 1];
    const Refusal refusal = model->Ok();
    EXPECT_EQ(Describe(refusal), c.result);
    // Accepted rows do change the type, so the comparison applies to refusals only.
    if (refusal) {
      EXPECT_EQ(work.ports[c.port - 1].portType, before.portType) << "a refused OK stored the record";
    }
  }
}

TEST_F(PortDialog, LeavingTmrFreesTheTmrRecordButLeavingPstnKeepsTheModemRecord) {
  work.ports[0].portType = kPortTypeTmr;
  work.ports[0].moduleCode = 30;
  // A side record holds the port's index counted from 0, so 0 means that port 1 owns it. A free
  // record is marked by kSideRecordUnused, never by 0.
  work.tmr[0].port = 0;
  auto tmrPort = Open(1);
  Choose(*tmrPort, Id::kType, "PSTN");
  ASSERT_FALSE(tmrPort->Ok());
  EXPECT_EQ(work.tmr[0].port, kSideRecordUnused);

  // Port 1 was stored as PSTN above, so the dialog opened next really does leave PSTN. Unlike the
  // TMR record, the modem record must still belong to the port afterwards.
  work.modem[0].port = 0;
  auto pstnPort = Open(1);
  Choose(*pstnPort, Id::kType, "RS-232");
  ASSERT_FALSE(pstnPort->Ok());
  EXPECT_EQ(work.modem[0].port, 0);
}

TEST_F(PortDialog, TypeDecidesConfigureAndTheDelayLabels) {
  // Only Ethernet changes the labels and disables the baud list, so baudEnabled also selects the
  // expected Post Tx label. The two ZN-31 types differ: FFSK can be configured and FSK cannot.
  const struct {
    const char* type;
    bool configure;
    const char* preLabel;
    bool baudEnabled;
  } cases[] = {
      {"RS-232", false, "Pre Tx (msec):", true},     {"ZN-31 FSK P3", false, "Pre Tx (msec):", true},
      {"ZN-31 FFSK P3", true, "Pre Tx (msec):", true}, {"PSTN", true, "Pre Tx (msec):", true},
      {"GPRS", true, "Pre Tx (msec):", true},        {"GPRS2", true, "Pre Tx (msec):", true},
      {"SS_RADIO", true, "Pre Tx (msec):", true},    {"TMR", true, "Pre Tx (msec):", true},
      {"RADIO", true, "Pre Tx (msec):", true},       {"PLINE", true, "Pre Tx (msec):", true},
      {"Ethernet", true, "TN sockets:", false},      {"RADIO_HOT", false, "Pre Tx (msec):", true},
  };
  // One model serves all rows, so each row is a change from the type before. The last row follows
  // Ethernet and shows that the labels and the baud list come back.
  auto model = Open(3);
  for (const auto& c : cases) {
    Choose(*model, Id::kType, c.type);
    EXPECT_EQ(model->Visible(Id::kConfigure), c.configure) << c.type;
    EXPECT_EQ(model->Text(Id::kPreTxLabel), c.preLabel) << c.type;
    EXPECT_EQ(model->Text(Id::kPostTxLabel), c.baudEnabled ? "Post Tx (msec):" : "Timeout (secs):") << c.type;
    EXPECT_EQ(model->Enabled(Id::kBaud), c.baudEnabled) << c.type;
  }
}

TEST_F(PortDialog, UserDefinedShowsTheFrameFormatsFromTheFirst) {
  auto model = Open(3);
  EXPECT_FALSE(model->Visible(Id::kFrameFormat));
  Choose(*model, Id::kProtocol, "User-Defined");
  EXPECT_TRUE(model->Visible(Id::kFrameFormat));
  EXPECT_TRUE(model->Visible(Id::kFrameFormatLabel));
  // Choosing the protocol selects the first format at once, so saving without touching the list
  // stores format 0.
  EXPECT_EQ(model->SelectedItem(Id::kFrameFormat), "8 None 1");
  // The blanks inside the item are part of its text. This format is stored as 11 in the second
  // option, while the first option stays 1 for "User-Defined".
  Choose(*model, Id::kFrameFormat, "7 Odd   2");
  ASSERT_FALSE(model->Ok());
  EXPECT_EQ(work.ports[2].protocol, 57);
  EXPECT_EQ(work.ports[2].protocolOptions[0], 1);
  EXPECT_EQ(work.ports[2].protocolOptions[1], 11);

  // Another protocol hides the format list and also drops its selection, so no old format stays
  // behind in the hidden control.
  Choose(*model, Id::kProtocol, "Hart");
  EXPECT_FALSE(model->Visible(Id::kFrameFormat));
  EXPECT_EQ(model->Selection(Id::kFrameFormat), -1);
}

// Several types share a settings dialog: RADIO and PLINE use one, and PSTN, GPRS and GPRS2
// another. A refusal here carries control id 0, whereas Ok() refuses TMR on port 3 with the same
// text but points to the type list.
TEST_F(PortDialog, ConfigureChoosesTheSettingsDialogOfTheType) {
  const struct {
    int port;
    const char* type;
    std::variant<PortSettings, std::string> result;
  } cases[] = {
      {3, "RADIO", PortSettings::PLine},
      {3, "PLINE", PortSettings::PLine},
      {3, "PSTN", PortSettings::Pstn},
      {3, "GPRS", PortSettings::Pstn},
      {3, "GPRS2", PortSettings::Pstn},
      {2, "TMR", PortSettings::Tmr},
      {3, "TMR", Refused("Only ports one and two are available for TMR.", "TMR Configuration", 0)},
      {3, "Ethernet", PortSettings::Ethernet},
      {3, "ZN-31 FFSK P3", PortSettings::Y2Radio},
      {3, "SS_RADIO", PortSettings::SsRadio},
      {3, "RS-232", Refused("This type is not configurable.", "Module Port Configuration", 0)},
  };
  for (const auto& c : cases) {
    auto model = Open(c.port);
    Choose(*model, Id::kType, c.type);
    using Result = std::variant<PortSettings, std::string>;
    const auto target = model->Configure();
    const auto* refused = std::get_if<FieldFailure>(&target);
    // Configure returns either a dialog to open or a failure. The failure is turned into its text,
    // so one comparison covers both outcomes.
    const Result result = refused ? Result(Describe(*refused)) : Result(std::get<PortSettings>(target));
    EXPECT_TRUE(result == c.result) << c.type;
  }
}

TEST_F(PortDialog, AcceptedSettingsClaimTheirRecordAndFreeTheOtherTwo) {
  // Port 2 claims its TMR and Ethernet records beforehand, with its index 1. The constructor left
  // them free, so without this the last two checks would prove nothing.
  work.tmr[1].port = 1;
  work.ethernet[1].port = 1;
  auto model = Open(2);
  Choose(*model, Id::kType, "PSTN");
  auto settings = model->SettingsModel(PortSettings::Pstn);
  // The settings dialog has to accept first, and SettingsAccepted then moves the claim to the
  // modem record. The port dialog's own Ok() is not called, so the claim does not wait for it.
  ASSERT_FALSE(settings->Ok());
  model->SettingsAccepted(PortSettings::Pstn);
  EXPECT_EQ(work.modem[1].port, 1);
  EXPECT_EQ(work.modem[1].value2, 45u);
  EXPECT_EQ(work.tmr[1].port, kSideRecordUnused);
  EXPECT_EQ(work.ethernet[1].port, kSideRecordUnused);
}

}  // namespace
