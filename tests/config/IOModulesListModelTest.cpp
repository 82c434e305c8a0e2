// The I/O module list: lines, Add/Delete/Configure on the working copy, the
// slot checks of OK, and reading the list from the simulated RTU.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "ModelTestSupport.h"
#include "ScriptedPrompter.h"
#include "config/IOModulesListModel.h"
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"

using namespace Korvane32;
using configtest::Describe;
using configtest::Refused;
using L = IOModulesListModel;

namespace {

// Drives IOModulesListModel through Add, Configure, Delete, OK and the import from the RTU, with
// the child dialogs replaced by callbacks that fill in fields and report true for OK or false for
// Cancel. The model takes its entries from a site document and edits them apart from it; an
// accepted OK writes them back, after the slot range and uniqueness checks. Import runs over a
// link to a simulated RTU, asks through a scripted prompter before replacing a filled list, and
// keeps that list when the exchange fails. Outcomes are compared as one text through Describe.
constexpr const char* kFull = "Cannot add new I/O Module.\nMaximum number of modules reached.";
constexpr const char* kDuplicate = "Cannot add new I/O Module.\nDuplicate address.";
constexpr const char* kUnique = "Module slot numbers must be unique.";
constexpr const char* kRange = "Module slot numbers must be between 1 and 64.";

// Answers the add dialog with a slot text, a type and a priority position;
// any other dialog with Cancel.
ModuleDialogRun AddAs(std::string slot, std::string type = "QO-32", int priority = 0) {
  // The captures are copies because the callback runs after AddAs has returned and its parameters
  // are gone.
  return [=](ConfigDialogModel& model, int resource) {
    if (resource != IOModuleAddModel::kResource) return false;
    model.SetText(IOModuleAddModel::kSlot, slot);
    // A type name the box does not hold ends the run as a cancelled dialog, with nothing
    // confirmed.
    if (!model.SelectItem(IOModuleAddModel::kType, type)) return false;
    model.Select(IOModuleAddModel::kScanPriority, priority);
    // Ok() returns an empty Refusal when it accepts, so the negation is true for a dialog closed
    // with OK and false for one that refused.
    return !model.Ok();
  };
}

// Configures the selected entry by typing a slot and pressing OK.
ModuleDialogRun ConfigureSlot(std::string slot) {
  return [=](ConfigDialogModel& model, int) {
    model.SetText(IOModuleConfigModel::kSlot, slot);
    return !model.Ok();
  };
}

IOModuleEntry EntryWith(std::uint8_t code, int slotNumber, std::initializer_list<std::uint8_t> params = {}) {
  IOModuleEntry entry;
  entry.record.moduleType = code;
  // The record counts slots from 0 while slotNumber counts from 1, so slot 12 is stored as 11. The
  // cast keeps one byte: 256 still fits as 255, but 257 would be stored as 0.
  entry.record.slot = static_cast<std::uint8_t>(slotNumber - 1);
  entry.slotNumber = slotNumber;
  int i = 0;
  // The index is not checked, so the list must not be longer than record.params. Parameters left
  // out keep the value a new record gives them.
  for (std::uint8_t p : params) entry.record.params[i++] = p;
  return entry;
}

class ModuleList : public testing::Test {
 protected:
  std::vector<std::string> Lines(const L& model) { return model.At(L::kList).items; }

  korvaneSiteDocument site;
  commstest::LinkToSimulator link;
  testsupport::ScriptedPrompter prompter;
  // Members are built in this order and destroyed in reverse, so the prompter exists before it is
  // installed and outlives its installation.
  platform::ScopedPrompter installed{prompter};
};

TEST(ModuleDescription, Lines) {
  // For type 9 the expected texts fit a channel counted from 0 in the low four bits of params 6
  // and 7, with its letter in the upper four: 0x23 reads P4, 0x3F reads Q16 and 0x4F a bare 16.
  // For type 95 the second parameter is in tenths, so 65 reads 6.5AH, and 0 leaves the figure out.
  const struct {
    IOModuleEntry entry;
    std::string line;
  } cases[] = {
      {EntryWith(1, 2, {2}), " 2       QA-31/34      ScanRate=2 secs"},
      {EntryWith(1, 2, {0}), " 2       QA-31/34      "},
      {EntryWith(19, 12, {0x09}), " 12      QA-40         Range=4-20mA"},
      {EntryWith(19, 12, {0x01}), " 12      QA-40         Range=0-20mA"},
      {EntryWith(19, 12, {0x05}), " 12      QA-40         Range= +/-1.25V, 5mA"},
      {EntryWith(19, 12, {0x06}), " 12      QA-40         "},
      {EntryWith(95, 64, {1, 65}), " 64      FY-4x/5x      Batt=SLA,6.5AH"},
      {EntryWith(95, 64, {1, 0}), " 64      FY-4x/5x      Batt=SLA"},
      {EntryWith(9, 1, {0x00, 0x01, 0, 0, 0, 0, 0x10, 0x23}), " 1       QD-40-x       SOE,F1,P4,"},
      {EntryWith(9, 1, {0, 0, 0, 0, 0, 0, 0x4F, 0x3F}), " 1       QD-40-x       16,Q16,"},
      {EntryWith(8, 5, {0x80}), " 5       QU-32/35/36   FailSafe"},
      {EntryWith(46, 5, {}), " 5       VK42          "},
      {EntryWith(29, 5, {}), " 5       VK-x          "},
      {EntryWith(77, 256, {}), " 256      ???          "},
  };
  for (const auto& c : cases) EXPECT_EQ(L::ModuleDescription(c.entry), c.line);
}

TEST_F(ModuleList, AddKeepsSlotOrderAndSelectsTheNewLine) {
  L model(site, *link.link);
  // Slots arrive as 5, 2, 9, so the order 2, 5, 9 found below can come only from inserting by slot
  // number.
  for (const char* slot : {"5", "2", "9"}) EXPECT_EQ(Describe(model.CmAddModule(AddAs(slot))), "accepted");
  // Fatal on a wrong count, because the lines below index the entries.
  ASSERT_EQ(model.Entries().size(), 3u);
  EXPECT_EQ(model.Entries()[0].slotNumber, 2);
  EXPECT_EQ(model.Entries()[1].slotNumber, 5);
  EXPECT_EQ(model.Entries()[2].slotNumber, 9);
  EXPECT_EQ(Lines(model)[1], " 5       QO-32         ");
  // Slot 7 lands between 5 and 9, at index 2, and the selection goes there. AddAs types no scan
  // rate, so the 2 secs in the line comes with the new entry itself.
  ASSERT_EQ(Describe(model.CmAddModule(AddAs("7", "QA-31/34", 1))), "accepted");
  EXPECT_EQ(model.Selection(L::kList), 2);
  EXPECT_EQ(Lines(model)[2], " 7       QA-31/34      ScanRate=2 secs");
  EXPECT_EQ(model.Entries()[2].record.scanPriority, 1);
  EXPECT_TRUE(model.Modified());
  EXPECT_EQ(site.ioModuleCount, 0);  // the site waits for OK
}

TEST_F(ModuleList, AFullListAndADuplicateSlotAreRefused) {
  L model(site, *link.link);
  EXPECT_EQ(Describe(model.CmAddModule(AddAs("4"))), "accepted");
  // The second module has another type and is still refused: the slot number alone makes a
  // duplicate.
  EXPECT_EQ(Describe(model.CmAddModule(AddAs("4", "QA-32"))), Refused(kDuplicate, "Add IO Module", 0));
  EXPECT_EQ(model.Entries().size(), 1u);
  // Slot 4 is taken already, so the loop adds the other 63 and brings the list to its limit of 64.
  for (int slot = 1; slot <= 64; ++slot)
    if (slot != 4) {
      ASSERT_EQ(Describe(model.CmAddModule(AddAs(std::to_string(slot)))), "accepted");
    }
  bool dialogOpened = false;
  // The callback would set the flag if it ran. The flag stays false, which shows that the limit is
  // tested before the dialog opens.
  const auto refused = model.CmAddModule([&](ConfigDialogModel&, int) { return dialogOpened = true; });
  EXPECT_EQ(Describe(refused), Refused(kFull, "Add IO Module", 0));
  EXPECT_FALSE(dialogOpened);
  EXPECT_EQ(model.Entries().size(), 64u);
}

TEST_F(ModuleList, SlotsOutsideOneTo64AreKeptUntilOkRefusesThem) {
  const struct {
    const char* slot;
    const char* line;
  } cases[] = {{"0", " 256     QO-32         "}, {"300", " 300     QO-32         "},
               {"65", " 65      QO-32         "}, {"999", " 999     QO-32         "}};
  // A new site and model for each row keep the entry of one row out of the next, so the line
  // looked at is always index 0.
  for (const auto& c : cases) {
    korvaneSiteDocument fresh;
    L model(fresh, *link.link);
    ASSERT_EQ(Describe(model.CmAddModule(AddAs(c.slot))), "accepted");
    // A typed 0 is listed as 256, while 65, 300 and 999 keep the number typed. All four lie
    // outside 1 to 64, so OK gives the same range refusal and the site stays empty.
    EXPECT_EQ(Lines(model)[0], c.line);
    EXPECT_EQ(Describe(model.Ok()), Refused(kRange, "IO Modules", 0)) << c.slot;
    EXPECT_EQ(fresh.ioModuleCount, 0);
  }
}

TEST_F(ModuleList, ConfigureKeepsThePlaceAndOkRefusesTheDuplicate) {
  L model(site, *link.link);
  for (const char* slot : {"2", "5"}) ASSERT_EQ(Describe(model.CmAddModule(AddAs(slot))), "accepted");
  model.Select(L::kList, 0);
  // Configure accepts a slot another entry holds, and the entry keeps its place instead of being
  // sorted again. The clash may stand in the working copy until OK.
  model.CmConfigureModule(ConfigureSlot("5"));
  EXPECT_EQ(Lines(model)[0], " 5       QO-32         ");
  EXPECT_EQ(model.Selection(L::kList), 0);
  EXPECT_EQ(Describe(model.Ok()), Refused(kUnique, "IO Modules", 0));
  // The refused OK leaves the dialog usable and the first entry selected, so this run changes the
  // same entry from 5 to 9.
  model.CmConfigureModule(ConfigureSlot("9"));
  EXPECT_EQ(Lines(model)[0], " 9       QO-32         ");
  EXPECT_EQ(Describe(model.Ok()), "accepted");
  ASSERT_EQ(site.ioModuleCount, 2);
  // Stored slots count from 0: 9 is written as 8 and 5 as 4.
  EXPECT_EQ(site.ioModules[0].slot, 8);  // the list order stays as it was
  EXPECT_EQ(site.ioModules[1].slot, 4);
}

TEST_F(ModuleList, CancelledConfigureChangesNothing) {
  // The site is filled before the model is built, because the model takes its entries from it. The
  // slot is left at its initial 0, which the model shows as slot 1.
  site.ioModules[0].moduleType = 2;
  site.ioModuleCount = 1;
  L model(site, *link.link);
  model.CmConfigureModule([](ConfigDialogModel& m, int) {
    m.SetText(IOModuleConfigModel::kSlot, "9");
    // False stands for Cancel, so the 9 typed into the child dialog must not reach the entry.
    return false;
  });
  EXPECT_EQ(model.Entries()[0].slotNumber, 1);
  EXPECT_FALSE(model.Modified());
}

TEST_F(ModuleList, DeleteSelectsTheLineAtTheSamePlace) {
  L model(site, *link.link);
  for (const char* slot : {"1", "2", "3"}) ASSERT_EQ(Describe(model.CmAddModule(AddAs(slot))), "accepted");
  model.Select(L::kList, 1);
  model.CmDeleteModule();
  EXPECT_EQ(Lines(model), (std::vector<std::string>{" 1       QO-32         ", " 3       QO-32         "}));
  // Slot 3 has moved up to index 1 and is selected there. The next delete removes the last line,
  // so the selection falls back to index 0, and emptying the list gives -1.
  EXPECT_EQ(model.Selection(L::kList), 1);
  model.CmDeleteModule();
  EXPECT_EQ(model.Selection(L::kList), 0);
  model.CmDeleteModule();
  EXPECT_EQ(model.Selection(L::kList), -1);
  model.CmDeleteModule();  // nothing selected: nothing happens
  EXPECT_TRUE(model.Entries().empty());
}

TEST_F(ModuleList, OkWritesTheCopyAndTheModifiedFlagOnly) {
  site.ioModules[0] = EntryWith(1, 3, {5}).record;
  site.ioModules[1] = EntryWith(9, 4, {1, 2, 3}).record;
  site.ioModuleCount = 2;
  site.modified = 0;
  {
    L model(site, *link.link);
    EXPECT_EQ(Lines(model)[0], " 3       QA-31/34      ScanRate=5 secs");
    // Slot 1 sorts to the front, so index 2 selected next is the former second module, in slot 4.
    ASSERT_EQ(Describe(model.CmAddModule(AddAs("1", "QU-31"))), "accepted");
    model.Select(L::kList, 2);
    model.CmDeleteModule();
  }  // Cancel: the site is as it was
  EXPECT_EQ(site.ioModuleCount, 2);
  EXPECT_EQ(site.ioModules[0].moduleType, 1);
  EXPECT_EQ(site.modified, 0);

  L model(site, *link.link);
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(site.modified, 0);  // nothing changed in the dialog
  ASSERT_EQ(Describe(model.CmAddModule(AddAs("1", "QU-31"))), "accepted");
  // The same model can be confirmed again after an accepted OK. The list now differs from the
  // site, so this time the modified flag is set.
  ASSERT_EQ(Describe(model.Ok()), "accepted");
  EXPECT_EQ(site.modified, 1);
  ASSERT_EQ(site.ioModuleCount, 3);
  EXPECT_EQ(site.ioModules[0].moduleType, 7);
  EXPECT_EQ(site.ioModules[0].slot, 0);
  // The module from slot 4 moved from index 1 to index 2, and its parameters 1, 2, 3 moved with
  // it.
  EXPECT_EQ(site.ioModules[2].params[2], 3);
}

// ---- Reading the list from the RTU.

class ModuleImport : public ModuleList {
 protected:
  // Sets what the simulated RTU will report. The position of a module in the list stands for its
  // slot, the first one being slot 1.
  void Report(std::vector<rtusim::HardwareModule> modules, std::uint8_t number = 0) {
    link.sim.WithState([&](rtusim::RtuState& s) {
      s.hardwareModules = modules;
      s.monitor.moduleBlockNumber = number;
    });
  }
  // The frames of one function code the RTU received.
  std::vector<rtusim::Bytes> Sent(std::uint8_t code) {
    std::vector<rtusim::Bytes> frames;
    // Byte 6 holds the function code, as the request checked below shows with 0x0C for 12. Frames
    // too short to have that byte are skipped before it is read.
    for (const auto& frame : link.FramesReceived())
      if (frame.size() > 6 && frame[6] == code) frames.push_back(frame);
    return frames;
  }
  // The acknowledgements, once one has arrived (it is sent without waiting).
  std::vector<rtusim::Bytes> Acks() {
    for (;;) {
      // Waiting for one frame more than this snapshot holds means a frame that arrives in between
      // already satisfies the wait. If none comes within the limit, the result is whatever Sent(0)
      // finds, and the caller's count check fails.
      const auto frames = link.FramesReceived();
      const bool acked = std::any_of(frames.begin(), frames.end(),
                                     [](const rtusim::Bytes& f) { return f.size() > 6 && f[6] == 0; });
      if (acked || !link.sim.WaitForFrames(frames.size() + 1, 10000)) return Sent(0);
    }
  }
};

TEST_F(ModuleImport, TypesAreMappedAndUnknownCodesLeaveTheirSlotOut) {
  // Eight modules are reported and five are listed. The fourth to sixth pairs map to no type, and
  // the last two keep slots 7 and 8 instead of moving up. The pairs {31, 10} and {31, 11} become
  // different types, so the second number counts too.
  Report({{30, 1}, {31, 10}, {31, 11}, {4, 0}, {16, 0}, {95, 1}, {9, 2}, {29, 0}}, 0x27);
  L model(site, *link.link);
  EXPECT_EQ(Describe(model.ImportFromRtu()), "accepted");
  EXPECT_TRUE(prompter.Questions().empty());  // an empty list asks nothing
  EXPECT_EQ(Lines(model), (std::vector<std::string>{
                              " 1       VK-x          ", " 2       FY-31/40      ", " 3       FY-4x/5x      Batt=SLA",
                              " 7       QD-40-x       ", " 8       VK-x          "}));
  EXPECT_EQ(model.Entries()[2].record.moduleType, 95);
  EXPECT_EQ(model.Entries()[2].record.slot, 2);
  EXPECT_EQ(model.Selection(L::kList), 0);
  EXPECT_TRUE(model.Modified());

  const auto requests = Sent(12);
  ASSERT_EQ(requests.size(), 1u);
  const rtusim::Bytes& request = requests[0];
  ASSERT_EQ(request.size(), 12u);
  // Byte 5 is compared with itself and the last two bytes are left out, so their values stay open.
  // Byte 2 is one less than the frame size: 0x0B, or 11, in these 12 bytes and 8 in the 9-byte
  // acknowledgement.
  EXPECT_EQ(rtusim::Bytes(request.begin(), request.begin() + 10),
            (rtusim::Bytes{0xAE, 0, 0x0B, 254, 0, request[5], 0x0C, 0x01, 0x00, 0x84}));
  const auto acks = Acks();
  ASSERT_EQ(acks.size(), 1u);
  ASSERT_EQ(acks[0].size(), 9u);
  EXPECT_EQ(acks[0], rtusim::Bytes({0xAE, 0, 8, 254, 0, 0x70, 0, acks[0][7], acks[0][8]}));
  // The two bytes left open in the comparison above are covered here. The acknowledgement is the
  // last frame of the import, and Acks() has waited for it, so back() is that frame.
  EXPECT_TRUE(link.sim.Received().back().crcOk);
}

// Another kind of reply answers no module-list request: as a failed exchange.
TEST_F(ModuleImport, AReplyOfAnotherKindKeepsTheList) {
  site.ioModules[0] = EntryWith(2, 6).record;
  site.ioModuleCount = 1;
  link.sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) { return rtusim::Reply{0, {}}; });
  // The list is not empty, so the import will ask before sending; the answer has to be queued
  // first.
  prompter.Answer(platform::IDYES);
  L model(site, *link.link);
  // A failed exchange is not a refusal: the command still reads as accepted, and the unchanged
  // list shows that nothing was imported.
  EXPECT_EQ(Describe(model.ImportFromRtu()), "accepted");
  EXPECT_EQ(link.link->Statistics().frameErrors.notThisReply, 1u);
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "This will overwrite the existing I/O Module List.\nDo you want to do this?");
  EXPECT_EQ(prompter.Questions()[0].caption, "Import I/O Module List");
  EXPECT_EQ(prompter.Questions()[0].buttons, platform::Buttons::YesNo);
  EXPECT_EQ(Lines(model), std::vector<std::string>{" 6       QO-32         "});
  EXPECT_FALSE(model.Modified());
}

TEST_F(ModuleImport, NoKeepsTheListAndSendsNothing) {
  site.ioModules[0] = EntryWith(2, 6).record;
  site.ioModuleCount = 1;
  prompter.Answer(platform::IDNO);
  L model(site, *link.link);
  EXPECT_EQ(Describe(model.ImportFromRtu()), "accepted");
  EXPECT_TRUE(link.FramesReceived().empty());
  EXPECT_EQ(model.Entries().size(), 1u);
}

TEST_F(ModuleImport, AFailedExchangeIsSilentAndKeepsTheList) {
  site.ioModules[0] = EntryWith(2, 6).record;
  site.ioModules[1] = EntryWith(2, 8).record;
  site.ioModuleCount = 2;
  prompter.Answer(platform::IDYES);
  L model(site, *link.link);
  model.Select(L::kList, 1);
  // An empty optional in place of a reply leaves the request unanswered.
  link.sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) { return std::optional<rtusim::Reply>(); });
  EXPECT_EQ(Describe(model.ImportFromRtu()), "accepted");
  EXPECT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(model.Entries().size(), 2u);
  // The entries survive, but the selection goes back from the second line to the first.
  EXPECT_EQ(model.Selection(L::kList), 0);
  EXPECT_FALSE(model.Modified());
}

// A list claiming more slots than it carries is no reply: no module is
// taken from bytes it does not hold.
TEST_F(ModuleImport, ACountBeyondTheFrameIsNoReply) {
  link.sim.SetHandler(12, [](const rtusim::Bytes&, rtusim::RtuState&) {
    // The third byte is the count, followed by two pairs, {2, 0} and {5, 0}. Reading 200 pairs
    // would take 400 bytes where 4 are present, so even the two complete pairs are not taken.
    return rtusim::Reply{13, {1, 0, 200, 2, 0, 5, 0}};  // claims 200 slots, carries 2
  });
  L model(site, *link.link);
  EXPECT_EQ(Describe(model.ImportFromRtu()), "accepted");
  EXPECT_TRUE(Lines(model).empty());
  EXPECT_FALSE(model.Modified());
}

}  // namespace
