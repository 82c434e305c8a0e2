// The site's list dialogs (inactivity monitors, network links, phone and TMR
// directories): line formats, the duplicate checks, the order after an edit,
// paging with its key-repeat rule, and numbers that must fit their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

#include "ModelTestSupport.h"
#include "config/CombSort.h"
#include "config/DirectoryListModels.h"
#include "config/InactMonListModel.h"
#include "config/NetListModel.h"

using namespace Korvane32;
using namespace configtest;

namespace {

// Opens a line's dialog, types into it and presses OK there; then the list
// takes the entry. Returns the list's refusal, or the entry dialog's own.
using Fields = std::vector<std::pair<int, const char*>>;

// Fields left out of the list keep what OpenLine loaded into the dialog, so a test types only what
// it changes. The entry dialog's Ok must succeed before LineAccepted runs; when Ok refuses, the
// list is not asked at all, and the returned text carries the entry dialog's caption instead of
// the list's.
std::string Edit(LineListModel& list, int line, const Fields& fields) {
  EntryDialogModel* entry = list.OpenLine(line);
  // A line without a dialog, such as the fifth inactivity line, yields a null entry. Returning a
  // text makes the calling expectation fail with a readable message instead of dereferencing null.
  if (!entry) return "no dialog";
  for (const auto& [id, text] : fields) entry->SetText(id, text);
  if (Refusal refused = entry->Ok()) return Describe(refused);
  return Describe(list.LineAccepted(line));
}

std::string Line(const LineListModel& list, int line) { return list.Text(LineListModel::kFirstLine + line); }
std::string PageText(const LineListModel& list) { return list.Text(LineListModel::kPageText); }

// ---- Inactivity monitors ----

using Monitor = korvaneInactMonPortCfgModel;

TEST(InactMonList, FormatsAMonitorLineWithItsFixedBlanks) {
  // The port is right-aligned in two characters, but the time is not padded, so the unit's column
  // depends on the time's digits: 13 + 2 + 43 + 2 + 38 puts "Minutes" at column 98, while the
  // one-digit time below puts "Hours" at 97.
  EXPECT_EQ(korvaneInactMonListModel::FormatMonitorLine(3, 10, 1),
            std::string(13, ' ') + " 3" + std::string(43, ' ') + "10" + std::string(38, ' ') + "Minutes");
  EXPECT_EQ(korvaneInactMonListModel::FormatMonitorLine(12, 5, 2),
            std::string(13, ' ') + "12" + std::string(43, ' ') + "5" + std::string(38, ' ') + "Hours");
  // Port 0 marks an unused monitor, so its time and unit are left out and the line is a single
  // blank.
  EXPECT_EQ(korvaneInactMonListModel::FormatMonitorLine(0, 10, 1), " ");
  EXPECT_EQ(korvaneInactMonListModel::FormatMonitorLine(4, 7, -1),
            std::string(13, ' ') + " 4" + std::string(43, ' ') + "7" + std::string(38, ' '))
      << "a monitor saved without a unit shows none";
}

TEST(InactMonList, RefusesAPortAnotherMonitorWatchesAndKeepsTheEntry) {
  InactivityMonitors monitors{};
  monitors[0] = {3, 10, 1};
  // Entries 1 and 2 stay empty between the two monitors in use. A duplicate check that stopped at
  // the first empty entry would miss this one.
  monitors[3] = {7, 1, 0};
  // The list works on the caller's array: the expectations below read accepted edits straight out
  // of monitors, so the array must outlive the list.
  korvaneInactMonListModel list(monitors);
  const std::string taken = Refused("Selected port is already on the list.", "Port Inactivity Monitor List", 0);

  // Port and time are both in range, so the entry dialog accepts them and the refusal comes from
  // LineAccepted, under the list's own caption.
  EXPECT_EQ(Edit(list, 1, {{Monitor::kPort, "3"}, {Monitor::kTime, "20"}}), taken);
  EXPECT_EQ(Edit(list, 1, {{Monitor::kPort, "7"}, {Monitor::kTime, "20"}}), taken) << "the fourth monitor counts";
  // A refusal by the list must leave the table as it was. The entry dialog has already accepted
  // its fields by then, so its values may reach the table only after the duplicate check.
  EXPECT_EQ(monitors[1].port, 0);
  EXPECT_EQ(Line(list, 1), " ");

  // The duplicate check has to skip the line being edited; otherwise changing only the time of
  // port 3 would be refused because of port 3 itself.
  EXPECT_EQ(Edit(list, 0, {{Monitor::kPort, "3"}, {Monitor::kTime, "15"}}), "accepted") << "its own port again";
  EXPECT_EQ(monitors[0].time, 15u);
  EXPECT_EQ(monitors[0].units, 1) << "the unit loaded from the entry stays chosen";
  EXPECT_EQ(Line(list, 0), korvaneInactMonListModel::FormatMonitorLine(3, 15, 1));

  EXPECT_EQ(Edit(list, 0, {{Monitor::kPort, "0"}}), "accepted") << "port 0 clears a monitor";
  EXPECT_EQ(Line(list, 0), " ");
}

TEST(InactMonList, LinesFiveToSixteenOnlySayThereAreFourMonitors) {
  InactivityMonitors monitors{};
  korvaneInactMonListModel list(monitors);
  // Lines count from 0 here, so 4 is the fifth line, the first one without a monitor behind it.
  EXPECT_EQ(list.OpenLine(4), nullptr);
  // The line commands run on from 301: 305 is the fifth line and 316 the sixteenth, the two ends
  // of the refused range. Command 304, the fourth line, is still accepted below.
  for (int id : {305, 316})
    EXPECT_EQ(Describe(list.Command(id)), Refused("Only four monitors are available.", "Port Inactivity Monitor List", 0));
  // A line without a monitor is an empty text, whereas an unused monitor shows one blank.
  EXPECT_EQ(Line(list, 15), "");
  EXPECT_EQ(Describe(list.Command(304)), "accepted");
}

TEST(InactMonList, ANewMonitorStartsEmptyAndNumbersMustFitTheEntry) {
  InactivityMonitors monitors{};
  korvaneInactMonListModel list(monitors);
  EntryDialogModel* entry = list.OpenLine(2);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Caption(), "Monitor Port Configuration");
  EXPECT_EQ(entry->Text(Monitor::kPort), "");
  // Selection -1 means that no unit is chosen. The stored units are indexes into the item list
  // checked next: 1 is Minutes and 2 is Hours.
  EXPECT_EQ(entry->Selection(Monitor::kUnits), -1);
  EXPECT_EQ(entry->At(Monitor::kUnits).items, (std::vector<std::string>{"Seconds", "Minutes", "Hours"}));
  // 4294967296 is 2^32, one more than a 32-bit unsigned time can hold. Cut to 32 bits it would
  // become 0, so the refusal has to come before any narrowing.
  EXPECT_EQ(Edit(list, 2, {{Monitor::kPort, "2"}, {Monitor::kTime, "4294967296"}}),
            Refused("Inactivity Time must be a number from 0 to 4294967295.", "Monitor Port Configuration",
                    Monitor::kTime));
  EXPECT_EQ(Edit(list, 2, {{Monitor::kPort, "-2"}, {Monitor::kTime, "1"}}),
            Refused("Target Port must be a number from 0 to 255.", "Monitor Port Configuration", Monitor::kPort));
  EXPECT_EQ(Edit(list, 2, {{Monitor::kPort, "256"}, {Monitor::kTime, "1"}}),
            Refused("Target Port must be a number from 0 to 255.", "Monitor Port Configuration", Monitor::kPort));
  // After three refused edits the entry is still unused, so none of the typed values leaked into
  // it.
  EXPECT_EQ(monitors[2].port, 0);
}

// ---- Network links ----

using Link = korvaneNetPortCfgModel;

// Apart from the target, these are the values a new link's dialog offers, as the next test shows.
// The target must lie in 0 to 255 because the cast keeps only the low byte.
NetworkLinkEntry LinkTo(int target, int systemId = 0xAE) {
  NetworkLinkEntry link;
  link.targetRtu = static_cast<std::uint8_t>(target);
  link.systemId = systemId;
  link.direct = 1;
  link.portOrVia = 2;
  link.retries = 2;
  link.timeoutMs = 35000;
  return link;
}

TEST(NetList, ANewLinkOffersTheDefaultsAndUnchangedStaysEmpty) {
  NetworkLinks links{};
  korvaneNetListModel list(links);
  EntryDialogModel* entry = list.OpenLine(0);
  ASSERT_NE(entry, nullptr);
  // Target 0 is what marks an entry as empty. The other fields already hold usable defaults, so
  // typing a target alone is enough to make a link, as later tests do.
  EXPECT_EQ(entry->Text(Link::kTarget), "0");
  EXPECT_EQ(entry->Text(Link::kSystemId), "ae");
  EXPECT_EQ(entry->SelectedItem(Link::kRoute), "Direct");
  EXPECT_EQ(entry->Text(Link::kPortOrVia), "2");
  EXPECT_EQ(entry->Text(Link::kRetries), "2");
  EXPECT_EQ(entry->Text(Link::kTimeout), "35000");
  EXPECT_EQ(entry->Text(Link::kIpAddress), "0.0.0.0");
  EXPECT_EQ(entry->SelectedItem(Link::kTone), "Not Used");
  // The item's index is the stored tone number: 0 is "Not Used", followed by 39 tones, with 1 for
  // 67.0 Hz and 39 for 250.3 Hz.
  EXPECT_EQ(entry->At(Link::kTone).items.size(), 40u);
  // Nothing is typed, so the dialog is accepted with target 0. The defaults it showed must not
  // turn the entry into a link.
  EXPECT_EQ(Edit(list, 0, {}), "accepted");
  EXPECT_EQ(links[0].targetRtu, 0);
  EXPECT_EQ(Line(list, 0), " ");
}

TEST(NetList, StoresEveryFieldAndShowsItAgain) {
  NetworkLinks links{};
  korvaneNetListModel list(links);
  // The steps are done by hand instead of through Edit, which only sets texts and would open the
  // line again after the route, tone and check box had been chosen.
  EntryDialogModel* entry = list.OpenLine(0);
  Choose(*entry, Link::kRoute, "Indirect");
  Choose(*entry, Link::kTone, "100.0 Hz");
  entry->SetChecked(Link::kWakeUp, true);
  Type(*entry, {{Link::kTarget, "12"}, {Link::kSystemId, "1f"}, {Link::kPortOrVia, "40"}, {Link::kRetries, "3"},
                {Link::kTimeout, "1500"}, {Link::kIpAddress, "10.1.2.3"}});
  ASSERT_EQ(Describe(entry->Ok()), "accepted");
  ASSERT_EQ(Describe(list.LineAccepted(0)), "accepted");
  const NetworkLinkEntry& link = links[0];
  EXPECT_EQ(link.targetRtu, 12);
  EXPECT_EQ(link.systemId, 0x1F);
  EXPECT_EQ(link.direct, 0);
  EXPECT_EQ(link.portOrVia, 40);
  EXPECT_EQ(link.retries, 3);
  EXPECT_EQ(link.timeoutMs, 1500);
  EXPECT_EQ(std::vector<int>(link.ipAddress, link.ipAddress + 4), (std::vector<int>{10, 1, 2, 3}));
  // Tone and wake-up share one number: "100.0 Hz" is item 13 and the check box adds kCtcssWakeUp.
  // Reading the entry back has to separate the two, which the reopened dialog checks below.
  EXPECT_EQ(link.ctcss, 13 + kCtcssWakeUp);

  // Opening the line again loads the dialog from the stored link, so these checks cover the way
  // back: 0x1F to "1f", direct 0 to "Indirect", four bytes to a dotted address.
  EntryDialogModel* again = list.OpenLine(0);
  EXPECT_EQ(again->Text(Link::kSystemId), "1f");
  EXPECT_EQ(again->SelectedItem(Link::kRoute), "Indirect");
  EXPECT_EQ(again->SelectedItem(Link::kTone), "100.0 Hz");
  EXPECT_TRUE(again->Checked(Link::kWakeUp));
  EXPECT_EQ(again->Text(Link::kIpAddress), "10.1.2.3");
}

TEST(NetList, NumbersThatDoNotFitTheirBytesAreRefusedNotCut) {
  struct Case {
    Fields typed;
    std::string result;
  };
  const std::string caption = "Network Link Configuration";
  // The expected texts also fix the order of the checks: with target 300 and system id 1ff both
  // out of range, only the target is reported. An empty system id or IP address is accepted and
  // stored as zero, which the edits after the loop confirm.
  std::vector<Case> cases = {
      {{{Link::kTarget, "5"}, {Link::kSystemId, "5"}}, "accepted"},
      {{{Link::kTarget, "5"}, {Link::kSystemId, ""}}, "accepted"},
      {{{Link::kTarget, "5"}, {Link::kSystemId, "1ff"}},
       Refused("System Id must be a hexadecimal number from 0 to FF.", caption, Link::kSystemId)},
      {{{Link::kTarget, "300"}, {Link::kSystemId, "1ff"}},
       Refused("Target RTU must be a number from 0 to 255.", caption, Link::kTarget)},
      {{{Link::kTarget, "5"}, {Link::kPortOrVia, "256"}},
       Refused("Port # / Via RTU # must be a number from 0 to 255.", caption, Link::kPortOrVia)},
      {{{Link::kTarget, "5"}, {Link::kRetries, "-1"}},
       Refused("Message Retries must be a number from 0 to 255.", caption, Link::kRetries)},
      {{{Link::kTarget, "5"}, {Link::kSystemId, "5z"}},
       Refused("System Id must be a hexadecimal number from 0 to FF.", caption, Link::kSystemId)},
      {{{Link::kTarget, "5"}, {Link::kSystemId, "-1"}},
       Refused("System Id must be a hexadecimal number from 0 to FF.", caption, Link::kSystemId)},
      {{{Link::kTarget, "5"}, {Link::kRetries, "2abc"}},
       Refused("Message Retries must be a number from 0 to 255.", caption, Link::kRetries)},
      {{{Link::kTarget, "5"}, {Link::kIpAddress, " 10.1.2.3 "}}, "accepted"},
      {{{Link::kTarget, "5"}, {Link::kIpAddress, ""}}, "accepted"},
  };
  // An address is four numbers apart by dots (one left out reads 0); a part
  // past a byte, or anything after the fourth, is refused, never cut or
  // dropped.
  for (const char* ip : {"10.1.2.300", "10.1.2.3x", "10,1,2,3", "10.1.2.3.4", "10.1.2.-3", "1 0.1.2.3",
                         "10.1.2.99999999999999999999", "x"})
    cases.push_back({{{Link::kTarget, "5"}, {Link::kIpAddress, ip}},
                     Refused("IP Address must be four numbers from 0 to 255.", caption, Link::kIpAddress)});
  // Each case gets a fresh table, because target 5 is typed in all of them and an accepted link
  // would otherwise remain for the next case to meet.
  for (const Case& c : cases) {
    NetworkLinks links{};
    korvaneNetListModel list(links);
    EXPECT_EQ(Edit(list, 0, c.typed), c.result);
    if (c.result != "accepted") {
      EXPECT_EQ(links[0].targetRtu, 0) << "a refused link changes nothing";
    }
  }
  NetworkLinks links{};
  korvaneNetListModel list(links);
  // Blanks around the address are dropped and "000" is read as decimal 0, giving 192.168.0.7. The
  // empty system id replaces the default ae with 0.
  Edit(list, 0, {{Link::kTarget, "5"}, {Link::kSystemId, ""}, {Link::kIpAddress, " 192.168.000.7 "}});
  EXPECT_EQ(links[0].systemId, 0);
  EXPECT_EQ(std::vector<int>(links[0].ipAddress, links[0].ipAddress + 4), (std::vector<int>{192, 168, 0, 7}));
  // Only the address is typed, so target 5 comes from the stored link and the entry stays in use.
  // Emptying the field sets all four parts to 0 and does not keep the old address.
  Edit(list, 0, {{Link::kIpAddress, ""}});
  EXPECT_EQ(std::vector<int>(links[0].ipAddress, links[0].ipAddress + 4), (std::vector<int>{0, 0, 0, 0}));
  // A missing part reads 0 wherever it stands: "192.168" lacks the last two and "10.1..3" the
  // third. A blank or plus sign before a part's digits is allowed, although the table above
  // refuses a minus sign and a blank between digits.
  const std::pair<const char*, std::vector<int>> partsLeftOut[] = {
      {"192.168", {192, 168, 0, 0}}, {"10.1..3", {10, 1, 0, 3}}, {"10. 1.2.+3", {10, 1, 2, 3}}};
  for (const auto& [typed, address] : partsLeftOut) {
    EXPECT_EQ(Edit(list, 0, {{Link::kIpAddress, typed}}), "accepted") << typed;
    EXPECT_EQ(std::vector<int>(links[0].ipAddress, links[0].ipAddress + 4), address) << typed;
  }
}

TEST(NetList, ATargetAndSystemIdListedElsewhereAreRefused) {
  NetworkLinks links{};
  links[0] = LinkTo(12, 0xAE);
  korvaneNetListModel list(links);
  // Target and system id together form the key. The same target 12 with system id af is accepted
  // at the end of this test, so comparing targets alone would refuse too much.
  EXPECT_EQ(Edit(list, 1, {{Link::kTarget, "12"}, {Link::kSystemId, "ae"}}),
            Refused("Selected RTU is already on the network list.", "RTU Network Link List", 0));
  EXPECT_EQ(links[1].targetRtu, 0);
  EXPECT_EQ(Edit(list, 0, {{Link::kTarget, "12"}, {Link::kSystemId, "ae"}}), "accepted") << "its own entry";
  EXPECT_EQ(Edit(list, 1, {{Link::kTarget, "12"}, {Link::kSystemId, "af"}}), "accepted");
}

TEST(NetList, AnEditedLinkSortsAfterLowerTargetsAndBeforeTheEmptyEntries) {
  NetworkLinks links{};
  // The table starts unsorted and with a gap at entry 2, the line edited below. Opening this list
  // leaves that order alone, unlike the phone directory, which sorts as it opens.
  links[0] = LinkTo(250);
  links[1] = LinkTo(7);
  links[3] = LinkTo(40);
  korvaneNetListModel list(links);
  EXPECT_EQ(links[0].targetRtu, 250) << "the stored order until the first change";
  EXPECT_EQ(Edit(list, 2, {{Link::kTarget, "200"}}), "accepted");
  std::vector<int> targets;
  for (int i = 0; i < 6; ++i) targets.push_back(links[i].targetRtu);
  EXPECT_EQ(targets, (std::vector<int>{7, 40, 200, 250, 0, 0}));
  EXPECT_EQ(Line(list, 2).substr(0, 4), " 200");
  EXPECT_EQ(Line(list, 4), " ");

  EXPECT_EQ(Edit(list, 0, {{Link::kTarget, "0"}}), "accepted") << "a link cleared goes to the end";
  EXPECT_EQ(links[0].targetRtu, 40);
  EXPECT_EQ(links[3].targetRtu, 0);
}

TEST(CombSort, OrdersAnyTableAscendingWithEmptyEntriesLast) {
  // The fixed seed repeats the same fifty tables on every run, so a failure can be reproduced.
  std::mt19937 random(25);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::uint8_t> table(1 + random() % 300);
    // About a quarter of the addresses are forced to 0 so that empty entries turn up throughout
    // the table. Tables run from 1 to 300 entries, and bytes repeat, so equal addresses are
    // covered as well.
    for (std::uint8_t& address : table) address = random() % 4 == 0 ? 0 : static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> expected = table;
    // Subtracting 1 and comparing as unsigned sends 0 to the end without a special case: 1 becomes
    // 0, 255 becomes 254, and 0 wraps to the largest unsigned value.
    std::sort(expected.begin(), expected.end(), [](int a, int b) { return unsigned(a - 1) < unsigned(b - 1); });
    CombSortByAddress(std::span<std::uint8_t>(table), [](std::uint8_t a) { return a; });
    EXPECT_EQ(table, expected);
  }
}

// Fields starting at pixel columns in the fixed-pitch stand-in (7 pixels a
// character).
std::string AtColumns(const std::vector<int>& columns, const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A pixel column becomes a character position: 56 / 7 = 8, so "RTU" is padded to eight
    // characters before "SysId" follows. The max keeps resize from cutting a line that already
    // runs past the next column; such a line then fails the comparison instead of losing text.
    line.resize(std::max(line.size(), static_cast<std::size_t>(columns[i] / 7)), ' ');
    line += fields[i];
  }
  return line;
}

// The heading's captions and every link's fields stand in the same columns,
// laid out as the site window lays out its lists: each starts on the first
// stop past the widest text before it in the list, on every page.
TEST(NetList, FieldsStandUnderTheirCaptionsOnEveryPage) {
  NetworkLinks links{};
  links[0] = LinkTo(12, 0xAE);
  links[0].ctcss = 1 + kCtcssWakeUp;
  links[0].ipAddress[0] = 10;
  links[1] = LinkTo(9, 0x1);
  links[20] = LinkTo(250, 0xFF);  // page 2: the widest entry
  links[20].direct = 0;
  links[20].portOrVia = 255;
  links[20].timeoutMs = 65535;
  links[20].ctcss = 39;
  for (std::uint8_t& part : links[20].ipAddress) part = 255;
  korvaneNetListModel list(links);  // stops every 56 pixels
  const std::vector<std::string> captions = korvaneNetListModel::Captions();
  EXPECT_EQ(captions, (std::vector<std::string>{"RTU", "SysId", "Network Route", "Retries", "Timeout", "IP Address",
                                                "CTCSS freq", "WakeUp?"}));
  // "Indirect via RTU 255" ends at 259 pixels and "255.255.255.255" at
  // 616, on a stop: their next columns move on a stop.
  std::vector<int> columns = {0, 56, 112, 280, 392, 504, 672, 784};
  // Reckoned as in the note above, a text takes one character more than its length. "Retries"
  // starts at 280 and its 49 + 7 pixels reach 336, which is itself a stop, so "Timeout" moves on
  // to 392.
  EXPECT_EQ(list.Heading(), AtColumns(columns, captions));
  const std::string first = Line(list, 0);
  EXPECT_EQ(first, AtColumns(columns, {"  12", "ae", "Direct via Port 2", "  2", "35000 ms", "10.0.0.0", "67.0 Hz", "Y"}));
  EXPECT_EQ(Line(list, 1), AtColumns(columns, {"   9", " 1", "Direct via Port 2", "  2", "35000 ms", "0.0.0.0", "Not Used", "N"}));
  list.NextPage();
  EXPECT_EQ(Line(list, 4), AtColumns(columns, {" 250", "ff", "Indirect via RTU 255", "  2", "65535 ms",
                                               "255.255.255.255", "250.3 Hz", "N"}));
  // Coming back must give the identical line, which holds only if the columns are measured over
  // the whole list and not over the page being shown.
  list.PreviousPage();
  EXPECT_EQ(Line(list, 0), first);

  // An accepted edit lays the list out again: without the widest entry the
  // columns close up.
  list.ShowPageNumber(2);
  // Clearing entry 20 removes the 15-character address. The widest text in that column is then the
  // caption "IP Address", ending at 504 + 70 + 7 = 581, so the tone column closes up from 672 to
  // 616 and the wake-up column from 784 to 728.
  ASSERT_EQ(Edit(list, 4, {{Link::kTarget, "0"}}), "accepted");
  columns = {0, 56, 112, 280, 392, 504, 616, 728};
  EXPECT_EQ(list.Heading(), AtColumns(columns, captions));
  list.ShowPageNumber(1);
  EXPECT_EQ(Line(list, 0), AtColumns(columns, {"   9", " 1", "Direct via Port 2", "  2", "35000 ms", "0.0.0.0", "Not Used", "N"}))
      << "sorted by target";
}

TEST(NetList, PagesByButtonsKeysAndWheelWithinOneToSixteen) {
  NetworkLinks links{};
  for (int i = 0; i < kNetworkLinkCount; ++i) links[i] = LinkTo(i + 1);
  korvaneNetListModel list(links);
  EXPECT_EQ(PageText(list), "1/16");
  // Paging stops at both ends instead of wrapping round: a step back from page 1 stays there, and
  // a step on from page 16 does too.
  list.Command(korvaneNetListModel::kPageUp);
  EXPECT_EQ(PageText(list), "1/16");
  list.Command(korvaneNetListModel::kPageDown);
  EXPECT_EQ(PageText(list), "2/16");
  // Page 2 starts at entry 16, whose target is 17 because the targets were filled in as index + 1.
  EXPECT_EQ(Line(list, 0).substr(0, 4), "  17");
  EXPECT_TRUE(list.PagingKey(PageKey::End, false));
  EXPECT_EQ(PageText(list), "16/16");
  list.Command(korvaneNetListModel::kPageDown);
  EXPECT_EQ(PageText(list), "16/16");
  list.Wheel(120);
  EXPECT_EQ(PageText(list), "15/16") << "turned away from the user: the previous page";
  list.Wheel(-120);
  EXPECT_EQ(PageText(list), "16/16");
  EXPECT_TRUE(list.PagingKey(PageKey::Home, false));
  EXPECT_EQ(PageText(list), "1/16");
}

TEST(NetList, AHeldPageKeyMovesFromItsFourthRepeatAndItsReleaseCountsAsOneMore) {
  NetworkLinks links{};
  korvaneNetListModel list(links);
  // PagingKey returns whether it used the key. Its second argument is true for a repeat and also
  // for the release, so the list cannot tell those two apart, and the release counts as one more
  // repeat.
  std::vector<bool> used;
  used.push_back(list.PagingKey(PageKey::PageDown, false));                    // press: page 2
  for (int i = 0; i < 5; ++i) used.push_back(list.PagingKey(PageKey::PageDown, true));  // repeats 1-5: 3, 4
  used.push_back(list.PagingKey(PageKey::PageDown, true));                     // release: 5
  EXPECT_EQ(used, (std::vector<bool>{true, false, false, false, true, true, true}));
  EXPECT_EQ(list.CurrentPage(), 5);

  list.PagingKey(PageKey::PageUp, false);  // a short press and its release
  // The new press started the count again, so this release is only the first repeat and is not
  // used. Had the count run on from the held key above, the page would have moved to 3.
  EXPECT_FALSE(list.PagingKey(PageKey::PageUp, true));
  EXPECT_EQ(list.CurrentPage(), 4);
}

// ---- Phone directory ----

using Phone = korvanePhoneDirCfgModel;

PhoneDirectoryEntry PhoneOf(int rtu, const char* primary) {
  PhoneDirectoryEntry entry;
  entry.rtu = static_cast<std::uint8_t>(rtu);
  std::strcpy(entry.primary, primary);
  return entry;
}

TEST(PhoneDir, OpeningSortsTheSitesOwnDirectory) {
  PhoneDirectoryEntry directory[kPhoneDirectorySize] = {};
  directory[0] = PhoneOf(7, "7");
  directory[2] = PhoneOf(3, "3");
  directory[9] = PhoneOf(5, "5");
  // The work record refers to the caller's array and holds no copy, so the sort done when the
  // model is built shows up in directory itself.
  PhoneDirectoryWork work{directory, 1};
  korvanePhoneDirModel list(work);
  EXPECT_EQ(directory[0].rtu, 3);
  EXPECT_EQ(directory[1].rtu, 5);
  EXPECT_EQ(directory[2].rtu, 7);
  EXPECT_EQ(directory[3].rtu, 0);
  EXPECT_EQ(Line(list, 0).substr(0, 1), "3");
  EXPECT_EQ(PageText(list), "1/16");
  list.PagingKey(PageKey::End, false);
  EXPECT_EQ(PageText(list), "16/16");
}

TEST(PhoneDir, NumbersLoseTheirBlanksAndATargetListedElsewhereIsRefused) {
  PhoneDirectoryEntry directory[kPhoneDirectorySize] = {};
  directory[0] = PhoneOf(3, "111");
  PhoneDirectoryWork work{directory, 1};
  korvanePhoneDirModel list(work);
  EXPECT_EQ(Edit(list, 1, {{Phone::kTarget, "9"}, {Phone::kPrimary, "01 234 5678"}, {Phone::kSecondary, " 9 9"}}),
            "accepted");
  EXPECT_STREQ(directory[1].primary, "012345678");
  EXPECT_STREQ(directory[1].secondary, "99");
  const std::string line = Line(list, 1);
  EXPECT_EQ(line.substr(0, 1), "9");
  EXPECT_NE(line.find("012345678"), std::string::npos);

  EXPECT_EQ(Edit(list, 1, {{Phone::kTarget, "3"}}),
            Refused("Selected RTU is already in the list.", "Site Phone Directory", 0));
  EXPECT_EQ(directory[1].rtu, 9);
  EXPECT_EQ(Edit(list, 0, {{Phone::kTarget, "3"}, {Phone::kPrimary, "222"}}), "accepted") << "its own entry";
  EXPECT_STREQ(directory[0].primary, "222");

  EXPECT_EQ(Edit(list, 0, {{Phone::kTarget, "0"}}), "accepted") << "target 0 clears the entry";
  EXPECT_EQ(directory[0].rtu, 9) << "the cleared entry sorts to the end";
  EXPECT_EQ(directory[1].rtu, 0);
  EXPECT_EQ(Edit(list, 1, {{Phone::kTarget, "256"}}),
            Refused("Target RTU must be a number from 0 to 255.", "Phone Directory Configuration", Phone::kTarget));
}

// ---- TMR directory ----

using Tmr = korvaneTMRDirCfgModel;

TEST(TmrDir, PrefixStartsAtColumn30AndIdentityAtColumn70) {
  TmrDirectoryEntry entry;
  entry.rtu = 12;
  entry.prefix = 3;
  entry.identity = 4567;
  // The target is right-aligned in the first 7 characters, and 7 + 23 blanks put the prefix at
  // column 30. The one-digit prefix and 39 blanks then put the identity at column 70.
  EXPECT_EQ(korvaneTMRDirModel::FormatTmrLine(entry),
            "     12" + std::string(23, ' ') + "3" + std::string(39, ' ') + "4567");
  EXPECT_EQ(korvaneTMRDirModel::FormatTmrLine(TmrDirectoryEntry{}), " ");
}

TEST(TmrDir, RefusesTheSitesOwnAddressAndATargetListedOnEitherPage) {
  TmrDirectoryWork work{};
  work.siteAddress = 12;
  // This entry is on page 1, while the duplicate below is typed on page 2, so the check has to
  // search the whole table and not just the visible lines.
  work.entries[1].rtu = 7;
  korvaneTMRDirModel list(work);
  EXPECT_EQ(Edit(list, 0, {{Tmr::kTarget, "12"}}), Refused("Cannot dial this site.", "Site TMR Directory", 0));
  list.TogglePage();
  EXPECT_EQ(PageText(list), "2/2");
  EXPECT_EQ(Edit(list, 2, {{Tmr::kTarget, "7"}}),
            Refused("Selected RTU is already on the list.", "Site TMR Directory", 0));
  EXPECT_EQ(Edit(list, 2, {{Tmr::kTarget, "8"}, {Tmr::kPrefix, "3"}, {Tmr::kIdentity, "4567"}}), "accepted");
  EXPECT_EQ(work.entries[17].rtu, 8) << "line 3 of page 2";
  EXPECT_EQ(work.entries[17].identity, 4567);
  EXPECT_EQ(Line(list, 2), korvaneTMRDirModel::FormatTmrLine(work.entries[17]));
  EXPECT_EQ(Edit(list, 2, {{Tmr::kTarget, "8"}, {Tmr::kPrefix, "300"}}),
            Refused("TMR Prefix must be a number from 0 to 255.", "TMR Directory Configuration", Tmr::kPrefix));
}

TEST(TmrDir, AnEntryIsClearedEvenOnASiteWithAddressZero) {
  TmrDirectoryWork work{};
  work.siteAddress = 0;
  work.entries[0].rtu = 9;
  korvaneTMRDirModel list(work);
  EntryDialogModel* entry = list.OpenLine(0);
  EXPECT_EQ(entry->Text(Tmr::kTarget), "9");
  // The empty target reads as 0, which is also this site's address. The check against dialling the
  // site itself has to let 0 through, or entries on such a site could not be cleared.
  EXPECT_EQ(Edit(list, 0, {{Tmr::kTarget, ""}, {Tmr::kPrefix, ""}, {Tmr::kIdentity, ""}}), "accepted");
  EXPECT_EQ(work.entries[0].rtu, 0);
  EXPECT_EQ(list.OpenLine(0)->Text(Tmr::kTarget), "") << "an empty entry shows empty fields";
}

TEST(TmrDir, TogglesAndPagesBetweenItsTwoPages) {
  TmrDirectoryWork work{};
  korvaneTMRDirModel list(work);
  EXPECT_EQ(PageText(list), "1/2");
  // The same command goes forward from page 1 and back from page 2, so two presses return to the
  // start.
  list.Command(korvaneTMRDirModel::kTogglePage);
  EXPECT_EQ(PageText(list), "2/2");
  list.Command(korvaneTMRDirModel::kTogglePage);
  EXPECT_EQ(PageText(list), "1/2");
  list.PagingKey(PageKey::PageDown, false);
  EXPECT_EQ(PageText(list), "2/2");
  list.PagingKey(PageKey::Home, false);
  EXPECT_EQ(PageText(list), "1/2");
  list.Wheel(-120);
  EXPECT_EQ(PageText(list), "2/2");
}

}  // namespace
