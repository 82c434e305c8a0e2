// The pager dialog: loading, the checks in their order over all fifteen
// calls, storing the pager record and the RTU 250 entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CommsTestSupport.h"
#include "ModelTestSupport.h"
#include "config/PagerCfgModel.h"
#include "site/KorvaneSiteDocument.h"
#include "site/TextField.h"

using namespace Korvane32;
using namespace configtest;
using M = PagerCfgModel;

namespace {

// Gives each test its own site with the new-site defaults. The model works directly on this site,
// so a test changes the site first, builds the model to load it, and looks at the site again after
// Ok().
class PagerDialog : public testing::Test {
 protected:
  PagerDialog() { site.SetNewSiteDefaults(); }

  // Every field valid for a pager type: Via 2, groups "1", waits 5.
  void FillValid(M& model) {
    // Choosing a real pager type matters: with "(none)" Ok() skips the dialog's checks, so a test
    // that spoils one field afterwards would not be refused for it.
    Choose(model, M::kPagerType, "GSM SMS");
    Type(model, {{M::kVia, "2"}, {M::kPhone, "0400 123 456"}, {M::kPassword, "s3cret"}});
    // Sequences count from 1 and calls from 0, as GroupId and WaitId take them. The stored table
    // counts both from 0, so sequence 4, call 0 is sequences[3][0].
    for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
      for (int call = 0; call < kPagerCallsPerSequence; ++call) {
        model.SetText(M::GroupId(sequence, call), "1");
        model.SetText(M::WaitId(sequence, call), "5");
      }
  }

  korvaneSiteDocument site;
};

// The ids step by ten per sequence and by two per call, with the wait one above its group.
// WaitId(5, 2) is 40210 + 4 * 10 + 2 * 2 + 1 = 40255.
TEST_F(PagerDialog, ControlIdsFollowTheSequenceGrid) {
  EXPECT_EQ(M::GroupId(1, 0), 40210);
  EXPECT_EQ(M::WaitId(1, 0), 40211);
  EXPECT_EQ(M::GroupId(1, 2), 40214);
  EXPECT_EQ(M::WaitId(5, 2), 40255);
  M model(site);
  EXPECT_EQ(model.At(M::kFirstPagerNumber + 11).limit, 14u);
  EXPECT_EQ(model.At(M::kPassword).limit, 15u);
  // Thirteen characters plus the terminator make the 14 bytes that the pager group parser and
  // formatter tests use as their buffer.
  EXPECT_EQ(model.At(M::GroupId(3, 1)).limit, 13u);
}

TEST_F(PagerDialog, OkWithAPagerTypeCreatesTheRtu250Entries) {
  // An entry whose RTU is 0 counts as free. Taking entry 0 of both lists here forces the new RTU
  // 250 entries into index 1, which shows that the first free entry is used and an occupied one is
  // left alone.
  site.networkLinks[0].targetRtu = 7;
  site.networkLinks[1].retries = 9;  // a free entry's leftovers are cleared
  site.networkLinks[1].timeoutMs = 800;
  site.networkLinks[1].ctcss = 3;
  site.phoneDirectory[0].rtu = 7;
  M model(site);
  FillValid(model);
  Choose(model, M::kRouting, "Indirect");
  ASSERT_EQ(Describe(model.Ok()), "accepted");

  const NetworkLinkEntry& link = site.networkLinks[1];
  EXPECT_EQ(link.targetRtu, 250);
  EXPECT_EQ(link.systemId, 0xAE);
  // Indirect is stored with different values in the two places: the link's direct flag becomes 0,
  // while the pager record's routing becomes 1.
  EXPECT_EQ(link.direct, 0);
  EXPECT_EQ(link.portOrVia, 2);
  EXPECT_EQ(link.retries, 0);
  EXPECT_EQ(link.timeoutMs, 0);
  EXPECT_EQ(link.ctcss, 0);
  const PhoneDirectoryEntry& phone = site.phoneDirectory[1];
  EXPECT_EQ(phone.rtu, 250);
  // The phone is typed as "0400 123 456" and loses its blanks before it is stored. The same digits
  // go to both directory numbers and to the pager record.
  EXPECT_STREQ(phone.primary, "0400123456");
  EXPECT_STREQ(phone.secondary, "0400123456");
  EXPECT_STREQ(site.pagerConfig.phone, "0400123456");
  EXPECT_EQ(site.pagerConfig.pagerType, 7);
  EXPECT_EQ(site.pagerConfig.routing, 1);
  EXPECT_EQ(site.pagerConfig.via, 2);
  EXPECT_STREQ(site.pagerConfig.password, "s3cret");
}

// An RTU 250 entry that exists already must be found before a free one is looked for. Indexes 0
// are free in both lists and come earlier, so a search in the wrong order would fill them and
// leave two entries for RTU 250.
TEST_F(PagerDialog, ExistingRtu250EntriesAreUpdatedAndLoaded) {
  // The values read back below are direct 0, via 9 and retries 3. Saving replaces the route and
  // the system id but not the retries, unlike a newly made entry, whose retries are cleared.
  site.networkLinks[5] = NetworkLinkEntry{250, 0, 9, 3, 100, 0x12, 4, {}};
  site.phoneDirectory[3].rtu = 250;
  CopyField(site.phoneDirectory[3].primary, "5551234");
  M model(site);
  EXPECT_EQ(model.Text(M::kVia), "9");
  EXPECT_EQ(model.SelectedItem(M::kRouting), "Indirect");
  EXPECT_EQ(model.Text(M::kPhone), "5551234");
  FillValid(model);
  Choose(model, M::kRouting, "Direct");
  ASSERT_FALSE(model.Ok());
  EXPECT_EQ(site.networkLinks[0].targetRtu, 0) << "a second entry was made";
  EXPECT_EQ(site.networkLinks[5].direct, 1);
  EXPECT_EQ(site.networkLinks[5].portOrVia, 2);
  EXPECT_EQ(site.networkLinks[5].systemId, 0xAE);
  EXPECT_EQ(site.networkLinks[5].retries, 3) << "an existing entry keeps its retries";
  EXPECT_STREQ(site.phoneDirectory[3].primary, "0400123456");
  EXPECT_EQ(site.phoneDirectory[0].rtu, 0);
}

TEST_F(PagerDialog, WithoutRtu250EntriesRouteAndPhoneStartEmptyAndDirect) {
  // The pager record holds a via and a phone of its own, but loading ignores them. Both fields
  // come from the RTU 250 entries, and without those they stay empty.
  site.pagerConfig.via = 4;
  CopyField(site.pagerConfig.phone, "999");
  M model(site);
  EXPECT_EQ(model.Text(M::kVia), "");
  EXPECT_EQ(model.Text(M::kPhone), "");
  EXPECT_EQ(model.SelectedItem(M::kRouting), "Direct");
}

TEST_F(PagerDialog, EveryWaitIsCheckedAlsoOfEmptyGroups) {
  // The text depends on the call alone, so the control id in the refusal is what tells the five
  // sequences apart. The texts are compared exactly, capitals included.
  constexpr const char* kWaitMessages[] = {"Invalid wait field for first call.", "Invalid Wait Field for second call.",
                                           "Invalid wait field for third call."};
  for (int sequence = 1; sequence <= kPagerSequenceCount; ++sequence)
    for (int call = 0; call < kPagerCallsPerSequence; ++call) {
      // Each of the fifteen rounds needs its own site, so that the checks after the refusal see
      // untouched defaults and not something an earlier round left behind.
      korvaneSiteDocument fresh;
      fresh.SetNewSiteDefaults();
      M model(fresh);
      FillValid(model);
      // An empty group is valid in itself, so the wait of 0 is the only possible cause of the
      // refusal.
      model.SetText(M::GroupId(sequence, call), "");
      model.SetText(M::WaitId(sequence, call), "0");
      EXPECT_EQ(Describe(model.Ok()), Refused(kWaitMessages[call], "Pager", M::WaitId(sequence, call)))
          << "sequence " << sequence << " call " << call + 1;
      EXPECT_EQ(fresh.networkLinks[0].targetRtu, 0) << "a refused OK wrote the site";
      EXPECT_EQ(fresh.pagerConfig.pagerType, 0);
    }
}

TEST_F(PagerDialog, ChecksRunInTheDialogsOrder) {
  // Rows with two bad fields fix the order: Via before a group, a wait in sequence 1 before a
  // group in sequence 2, and an earlier group before a later one. The other rows mark the limits,
  // such as a wait of 255 accepted and 256 refused.
  const struct {
    Typed fields;
    std::string result;
  } cases[] = {
      {{{M::kVia, "0"}, {M::GroupId(1, 0), "13"}}, Refused("Invalid Via.", "Pager", M::kVia)},
      {{{M::kVia, "x"}}, Refused("Invalid Via.", "Pager", M::kVia)},
      {{{M::kVia, "256"}}, Refused("Invalid Via.", "Pager", M::kVia)},
      {{{M::kVia, "-1"}}, Refused("Invalid Via.", "Pager", M::kVia)},
      {{{M::GroupId(2, 1), "0"}, {M::WaitId(1, 2), "0"}},
       Refused("Invalid wait field for third call.", "Pager", M::WaitId(1, 2))},
      {{{M::GroupId(2, 0), "13"}, {M::GroupId(2, 1), "#R0"}},
       Refused("Invalid 1st pager group.", "Pager", M::GroupId(2, 0))},
      {{{M::GroupId(3, 1), "#R1025"}}, Refused("Invalid 2nd pager group.", "Pager", M::GroupId(3, 1))},
      {{{M::GroupId(5, 2), "1,2,x13"}}, Refused("Invalid 3rd pager group.", "Pager", M::GroupId(5, 2))},
      {{{M::WaitId(4, 0), "256"}}, Refused("Invalid wait field for first call.", "Pager", M::WaitId(4, 0))},
      {{{M::WaitId(4, 0), "255"}, {M::GroupId(4, 0), "#r5"}, {M::GroupId(4, 1), "none"}}, "accepted"},
  };
  for (const auto& c : cases) {
    korvaneSiteDocument fresh;
    fresh.SetNewSiteDefaults();
    M model(fresh);
    FillValid(model);
    // Typed after FillValid, so a row names only the fields it changes and the rest stay valid.
    Type(model, c.fields);
    EXPECT_EQ(Describe(model.Ok()), c.result);
  }
}

TEST_F(PagerDialog, GroupsAreStoredInUpperCaseAsChecked) {
  M model(site);
  FillValid(model);
  // The group check upper-cases its text in place, so "#r5" must appear as "#R5" both in the
  // record and in the open dialog. The pager number loses its blanks on the way to the record.
  Type(model, {{M::GroupId(4, 0), "#r5"}, {M::WaitId(4, 0), "255"}, {M::kFirstPagerNumber + 2, "12 34 5"}});
  ASSERT_FALSE(model.Ok());
  EXPECT_STREQ(site.pagerConfig.sequences[3][0].group, "#R5");
  EXPECT_EQ(model.Text(M::GroupId(4, 0)), "#R5");
  EXPECT_EQ(site.pagerConfig.sequences[3][0].waitMinutes, 255);
  EXPECT_STREQ(site.pagerConfig.numbers[2], "12345");
}

TEST_F(PagerDialog, NoPagerTypeStoresWithoutTheChecksAndLeavesRtu250Alone) {
  M model(site);
  FillValid(model);
  Choose(model, M::kPagerType, "(none)");
  // Each of these values would be refused with a pager type chosen. Without one they are stored as
  // typed, even group 13, which the parser rejects.
  Type(model, {{M::GroupId(4, 1), ""}, {M::WaitId(4, 1), "0"}, {M::kVia, "0"}, {M::GroupId(1, 0), "13"}});
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(site.pagerConfig.pagerType, 0);
  EXPECT_EQ(site.pagerConfig.sequences[3][1].waitMinutes, 0);
  EXPECT_STREQ(site.pagerConfig.sequences[0][0].group, "13");
  EXPECT_EQ(site.networkLinks[0].targetRtu, 0);
  EXPECT_EQ(site.phoneDirectory[0].rtu, 0);

  // Numbers that do not fit their byte are refused even so.
  M again(site);
  // This model loads type 0 from the save above, so the dialog's checks are still off. A wait is
  // kept in one byte, where 300 would turn into 300 - 256 = 44, so the range has to be checked
  // regardless of type.
  Type(again, {{M::WaitId(2, 2), "300"}});
  EXPECT_EQ(Describe(again.Ok()), Refused("Invalid wait field for third call.", "Pager", M::WaitId(2, 2)));
}

TEST_F(PagerDialog, PagerTypesLoadAndStoreByTheirCodes) {
  // Codes 8 and 9 both show as "PET SMS", but only 9 is written back. Opening and saving a site
  // with code 8 therefore changes it to 9.
  const struct {
    std::uint8_t stored;
    const char* shown;
    std::uint8_t storedBack;
  } cases[] = {{9, "PET SMS", 9}, {8, "PET SMS", 9}, {0, "(none)", 0}, {1, "PET Protocol (TAP)", 1},
               {6, "POCSAG Protocol", 6}};
  for (const auto& c : cases) {
    site.pagerConfig.pagerType = c.stored;
    M model(site);
    EXPECT_EQ(model.SelectedItem(M::kPagerType), c.shown);
    FillValid(model);
    // FillValid has just switched the type to "GSM SMS", so the loaded one must be chosen again
    // before saving.
    Choose(model, M::kPagerType, c.shown);
    ASSERT_FALSE(model.Ok());
    EXPECT_EQ(site.pagerConfig.pagerType, c.storedBack);
  }
}

TEST_F(PagerDialog, FullListsRefuseOkAndChangeNothing) {
  // With RTU 3 in each link there is neither an entry for RTU 250 nor a free one to take.
  for (NetworkLinkEntry& link : site.networkLinks) link.targetRtu = 3;
  M model(site);
  FillValid(model);
  EXPECT_EQ(Describe(model.Ok()),
            Refused("The Network List is full: no entry is left for RTU #250.", "Pager", M::kRouting));
  EXPECT_EQ(site.pagerConfig.pagerType, 0);

  // The network list now has room and only the directory is full. Link 200 must still be free
  // afterwards, which requires that both entries are found before either is written.
  site.networkLinks[200].targetRtu = 0;
  for (PhoneDirectoryEntry& entry : site.phoneDirectory) entry.rtu = 4;
  EXPECT_EQ(Describe(model.Ok()),
            Refused("The Phone Directory is full: no entry is left for RTU #250.", "Pager", M::kPhone));
  EXPECT_EQ(site.networkLinks[200].targetRtu, 0);
}

TEST_F(PagerDialog, LoadShowsPagerNumbersWithoutBlanksAndTheWaits) {
  CopyField(site.pagerConfig.numbers[0], "12 345");
  CopyField(site.pagerConfig.sequences[1][2].group, "1,3");
  site.pagerConfig.sequences[1][2].waitMinutes = 17;
  CopyField(site.pagerConfig.password, "pw");
  M model(site);
  EXPECT_EQ(model.Text(M::kFirstPagerNumber), "12345");
  EXPECT_EQ(model.Text(M::GroupId(2, 2)), "1,3");
  EXPECT_EQ(model.Text(M::WaitId(2, 2)), "17");
  EXPECT_EQ(model.Text(M::kPassword), "pw");
}

TEST_F(PagerDialog, ThePasswordIsNeverLogged) {
  // Capture starts before the first model is built, so loading, saving and the refusal all fall
  // within it.
  commstest::LogCapture log;
  M model(site);
  FillValid(model);
  Type(model, {{M::kPassword, "Zq9pagerPW"}});
  ASSERT_FALSE(model.Ok());
  M refused(site);
  // Via 0 together with a pager type guarantees a refusal, which the dereference of Ok() below
  // depends on.
  Type(refused, {{M::kPassword, "Zq9pagerPW"}, {M::kVia, "0"}});
  Choose(refused, M::kPagerType, "Pagenet");
  ShowFailure(*refused.Ok());
  for (const commstest::LogLine& line : log.Lines())
    EXPECT_EQ(line.message.find("Zq9pagerPW"), std::string::npos) << line.message;
}

}  // namespace
