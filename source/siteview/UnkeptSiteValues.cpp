/*
 * Finds the values of a site that would change if it were written to its file and opened again.
 * The site is formatted as text and read into a new document, and a Comparison walks both, noting
 * each compared value that differs and, when asked to take, writing the kept value into the site.
 * The reading is repeated on its own result until nothing changes or a limit is reached, so that
 * the values named are ones the file gives back. One entry point works on a copy and only reports;
 * the other changes the site. The rest turns such findings into lines and message boxes, which the
 * range check of an opened site uses too.
 */
#include "siteview/UnkeptSiteValues.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>

#include "config/tables/CtcssToneTable.h"
#include "config/tables/ModuleTypes.h"
#include "config/tables/PagerTables.h"
#include "config/tables/PortTables.h"
#include "config/tables/RtuTypes.h"
#include "platform/MessageBox.h"
#include "platform/Prompter.h"
#include "site/KorvaneSiteDocument.h"
#include "site/SiteFileReading.h"
#include "site/SiteProject.h"
#include "site/TextField.h"
#include "siteview/DownloadModuleBlocks.h"
#include "siteview/SitePrintout.h"

namespace Korvane32 {
namespace {

// Answers every question with its default and shows nothing: reading back
// the site's own text must not ask the user about it.
class QuietPrompter : public platform::Prompter {
 public:
  // The type gives the set of buttons and the place of the default one, and the id at that place
  // is the answer. A Yes/No box whose second button is the default is thus answered with No.
  int MessageBox(const std::string&, const std::string&, unsigned type) override {
    int count = 0;
    return platform::ResultIdsOf(platform::ButtonsOf(type), &count)[platform::DefaultButtonOf(type)];
  }
  std::optional<std::string> InputText(const platform::InputRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> OpenFile(const platform::FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> SaveFile(const platform::FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFolder(const platform::FolderRequest&) override { return std::nullopt; }
};

// The lists in the window's order; the lists the window does not show come
// after its own, in the order of their commands.
enum ListRank { kTopLines, kPowerSaving, kPortList, kNetworkList, kMonitorList, kPhoneList, kMemory, kModules,
                kTmrDirectory, kPager };
// The order of ListRank carries meaning twice: Values sorts by it, and a rank below this one
// counts as shown in the window. A new list has to be put on the right side of kMemory.
constexpr ListRank kFirstListNotInWindow = kMemory;

// The port list's and the network list's columns.
enum PortColumn { kModuleColumn = 1, kSlotColumn, kTypeColumn, kBaudColumn, kProtocolColumn, kAccessColumn };
// Both enums index the fields and captions of the printout, so they must follow its column order.
// This one begins at 0, the port columns above at 1.
enum LinkColumn { kTargetColumn, kSysIdColumn, kRouteColumn, kRetriesColumn, kTimeoutColumn, kIpColumn, kToneColumn,
                  kWakeUpColumn };

constexpr int kFirstPowerSavingLine = 15;
constexpr std::size_t kLinesNamed = 10;
constexpr int kReadsAtMost = 4;

// Strips spaces and tabs at both ends; a text of nothing else gives an empty string.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string YesNo(bool yes) { return yes ? "yes" : "no"; }

// A value's numbers, where the window shows two values alike: "7, 1".
template <typename Tuple>
std::string Numbers(const Tuple& values) {
  std::string text;
  // The fold runs from left to right and puts a comma before each value but the first. The unary
  // plus promotes a byte to int, so it is written as a number.
  std::apply([&text](const auto&... value) { ((text += (text.empty() ? "" : ", ") + std::to_string(+value)), ...); },
             values);
  return text;
}

// Line `line` of the window's first lines: " SYSTEM ID\t\t: AE".
std::string TopLine(const korvaneSiteDocument& site, int line) { return PrintoutLine(site, 2 * line + 1, false); }
// The label is what stands before the first tab: " SYSTEM ID\t\t: AE" gives "SYSTEM ID". Without a
// tab the whole line is the label.
std::string TopLabel(const korvaneSiteDocument& site, int line) {
  const std::string text = TopLine(site, line);
  return Trimmed(std::string_view(text).substr(0, text.find('\t')));
}
// The value is what follows the first ": ", "AE" in the same line; a line without one gives an
// empty text.
std::string TopValue(const korvaneSiteDocument& site, int line) {
  const std::string text = TopLine(site, line);
  const std::size_t colon = text.find(": ");
  return colon == std::string::npos ? std::string() : Trimmed(std::string_view(text).substr(colon + 2));
}

std::string NumberedName(const char* what, int number) { return std::string(what) + " " + std::to_string(number); }

// Compares what the site holds with what its file keeps, value by value,
// noting each that differs where it stands; when taking, the site takes the
// kept value.
class Comparison {
 public:
  // With `take` false the walk only reports and leaves both documents as they are; with `take`
  // true it writes to the held one as it goes.
  explicit Comparison(bool take) : take(take) {}

  // For callers that note a difference themselves and then have to copy a whole record or a single
  // member.
  bool Taking() const { return take; }

  // The values compared next belong to this entry of this list; the window
  // shows the fields of its own lists until OutOfWindow says otherwise.
  void At(ListRank rank, std::string list, int number = 0, std::string entry = {}) {
    // Replaces the whole place, so an OutOfWindow said for the previous entry ends here. At must
    // come before the first value of each entry, since Note copies the place as it stands.
    place = {rank, number, rank < kFirstListNotInWindow, std::move(list), std::move(entry)};
  }
  // The entry's fields compared next are not shown in the site window.
  void OutOfWindow() { place.inWindow = false; }

  // `seen`: the site window shows the value differently before and after.
  void Note(std::string field, std::string held, std::string kept, bool seen = true) {
    // Only records the difference. Changing the held value is up to the caller, which must make
    // its texts before it does so.
    found.push_back({place.rank, place.number, place.inWindow && seen,
                     {place.list, place.entry, std::move(field), std::move(held), std::move(kept)}});
  }

  // A value made of the members `members` gives (a std::tie), shown as
  // `show` shows it; where that shows both alike, `detail` tells them apart.
  template <typename Record, typename Members, typename Show, typename Detail>
  void Field(std::string name, Record& held, const Record& kept, Members members, Show show, Detail detail) {
    // With std::tie this is a tuple of references into `held`: the comparison reads through them,
    // and the assignment at the end writes through them into the site.
    auto heldValue = members(held);
    const auto keptValue = members(kept);
    if (heldValue == keptValue) return;
    std::string heldText = show(held);
    std::string keptText = show(kept);
    const bool seen = heldText != keptText;
    // Two different values can look the same in the window. If 7 and 1 both show as "X", the line
    // reads "X (7) becomes X (1)", and being unseen it is sorted behind the visible changes.
    if (!seen) {
      heldText += " (" + detail(held) + ")";
      keptText += " (" + detail(kept) + ")";
    }
    Note(std::move(name), std::move(heldText), std::move(keptText), seen);
    // Comes last, because `show` and `detail` read the held record itself and would otherwise
    // describe the new value.
    if (take) heldValue = keptValue;
  }
  template <typename Record, typename Members, typename Show>
  void Field(std::string name, Record& held, const Record& kept, Members members, Show show) {
    // Without a `detail` of its own, a value is told apart by the plain numbers of its members.
    Field(std::move(name), held, kept, members, show, [members](const Record& r) { return Numbers(members(r)); });
  }
  // A value shown as its numbers.
  template <typename Record, typename Members>
  void Number(std::string name, Record& held, const Record& kept, Members members) {
    const auto numbers = [members](const Record& r) { return Numbers(members(r)); };
    Field(std::move(name), held, kept, members, numbers, numbers);
  }

  template <std::size_t N>
  void Text(std::string name, char (&held)[N], const char (&kept)[N]) {
    // Text fields are compared through FieldText and not as raw arrays, so only a difference in
    // the text counts.
    if (FieldText(held) == FieldText(kept)) return;
    Note(std::move(name), Quoted(FieldText(held)), Quoted(FieldText(kept)));
    if (take) CopyField(held, FieldText(kept));
  }

  // The bits `mask` of a word, shown as `show` shows the word.
  template <typename Word, typename Show>
  void Bits(std::string name, Word& held, const Word& kept, Word mask, Show show) {
    // Bits outside the mask are neither compared nor taken. `show` is given the whole word, so it
    // has to mask out what it does not mean to show.
    if ((held & mask) == (kept & mask)) return;
    std::string heldText = show(held);
    std::string keptText = show(kept);
    const bool seen = heldText != keptText;
    if (!seen) {
      heldText += " (" + std::to_string(held & mask) + ")";
      keptText += " (" + std::to_string(kept & mask) + ")";
    }
    Note(std::move(name), std::move(heldText), std::move(keptText), seen);
    // Puts the kept bits into the held word and leaves the others. With mask 3, held 13 and kept 6
    // give (13 & ~3) | (6 & 3) = 12 | 2 = 14.
    if (take) held = static_cast<Word>((held & ~mask) | (kept & mask));
  }

  // What the site window shows changed first, then the rest; each part in
  // the window's order: list by list, entry by entry.
  std::vector<UnkeptValue> Values() {
    // `seen` is swapped between the two sides so that true sorts first, while rank and number sort
    // upwards. The sort is stable, so the fields of one entry keep the order in which they were
    // noted.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
      return std::tie(b.seen, a.rank, a.number) < std::tie(a.seen, b.rank, b.number);
    });
    std::vector<UnkeptValue> values;
    // The texts are moved out, so only the first call on a Comparison returns them whole.
    for (Found& f : found) values.push_back(std::move(f.value));
    return values;
  }

 private:
  // Where the values being compared stand; At sets it, and each Found takes over what it needs of
  // it.
  struct Place {
    ListRank rank = kTopLines;
    int number = 0;
    bool inWindow = true;
    std::string list;
    std::string entry;
  };
  struct Found {
    ListRank rank;
    int number;
    bool seen;  // in the site window, shown differently before and after
    UnkeptValue value;
  };

  bool take;
  Place place;
  std::vector<Found> found;
};

using Site = korvaneSiteDocument;

void CompareTopLines(Comparison& c, Site& held, const Site& kept) {
  // Label and shown value come from the printout line, the comparison from the member. The two
  // arguments must belong together, or a change would be reported under another value's name.
  const auto top = [&](int line, auto member) {
    c.Field(TopLabel(held, line), held, kept, [member](auto& site) { return std::tie(site.*member); },
            [line](const Site& site) { return TopValue(site, line); });
  };
  // List and entry stay empty here, so such a line begins with the field's own label.
  c.At(kTopLines, "");
  // With a project open, name, address and description are the project's.
  if (OpenProject() == nullptr) {
    c.Text(TopLabel(held, 0), held.siteName, kept.siteName);
    c.Text(TopLabel(held, 1), held.description, kept.description);
    top(2, &Site::siteAddress);
  }
  top(3, &Site::systemId);
  top(4, &Site::commsPriority);
  top(5, &Site::commsRetries);
  top(6, &Site::commsTimeout);
  top(7, &Site::quietBeforeTx);
  top(8, &Site::ioScanInterval);
  top(9, &Site::updateRegBlocks);
  top(10, &Site::updateHwBlocks);
  top(11, &Site::statusRegister);
  top(12, &Site::dnp3BaseRegister);
  c.Field("RTU TYPE", held, kept, [](auto& site) { return std::tie(site.rtuType); },
          [](const Site& site) { return std::string(RtuTypeFileName(site.rtuType)); });
  c.At(kPowerSaving, "I/O POWER SAVING CONTROL");
  // The number of the entry and its line run together; the lambdas copy both, as each turn
  // compares another one.
  for (int i = 0; i < 3; ++i) {
    const int line = kFirstPowerSavingLine + i;
    c.Field(TopLabel(held, line), held, kept, [i](auto& site) { return std::tie(site.powerSaving[i]); },
            [line](const Site& site) { return TopValue(site, line); });
  }
}

void CompareMemory(Comparison& c, MemoryConfig& held, const MemoryConfig& kept) {
  using M = MemoryConfig;
  const auto yesNo = [](std::int32_t word) { return YesNo(word & M::kFlagBit); };
  const auto number = [](std::int32_t word) { return std::to_string(static_cast<std::uint32_t>(word)); };
  c.At(kMemory, "RTU Memory Configuration");
  c.Number("Event Logs", held, kept, [](auto& m) { return std::tie(m.eventLogSize); });
  // Only the flag in the start word is compared. A start address that differs is not reported, and
  // the site keeps its own.
  c.Bits("Event Logs ZN31/32/33 Exp. Memory", held.eventLogStart, kept.eventLogStart, M::kFlagBit, yesNo);
  c.Number("Compiled Logic", held, kept, [](auto& m) { return std::tie(m.logicSize); });
  // networkSize holds a size and a flag in one word. The two calls use opposite masks, so each
  // part has its own line, and taking both gives the whole kept word.
  c.Bits("Network Reg Blocks", held.networkSize, kept.networkSize, ~M::kFlagBit,
         [number](std::int32_t word) { return number(word & ~M::kFlagBit); });
  c.Bits("Optimize for Speed", held.networkSize, kept.networkSize, M::kFlagBit, yesNo);
  c.Number("Image Buffer", held, kept, [](auto& m) { return std::tie(m.imageSize); });
  c.Bits("Image Buffer ZN31/32/33 Exp. Memory", held.imageStart, kept.imageStart, M::kFlagBit, yesNo);
  c.Number("Firmware Drivers", held, kept, [](auto& m) { return std::tie(m.driversSize); });
  // The file says only whether there are source files; a download works out their size.
  if ((held.sourceSize != 0) != (kept.sourceSize != 0)) {
    c.Note("Store ladder logic source files (.LL) in RTU", YesNo(held.sourceSize != 0), YesNo(kept.sourceSize != 0));
    // Only a change between none and some gets this far. Two different sizes that are both above
    // zero count as the same, and the site keeps its own.
    if (c.Taking()) held.sourceSize = kept.sourceSize;
  }
}

// The Protocol column's name; a code without one shows the RTU's number.
std::string ProtocolText(const PortRecord& port, int index) {
  const std::string text = Trimmed(PrintoutPortFields(port, index)[kProtocolColumn]);
  return text == kUnnamedProtocol ? text + " (" + NumberedName("protocol", port.protocol) + ")" : text;
}

std::string PortTypeText(const PortRecord& port, int index) {
  // An unused port is answered before the printout is asked, and a type whose column is blank is
  // given by its number, so the line does not end in nothing.
  if (port.portType == kPortUnused) return "not in use";
  const std::string text = Trimmed(PrintoutPortFields(port, index)[kTypeColumn]);
  return text.empty() ? NumberedName("type", port.portType) : text;
}

void ComparePort(Comparison& c, PortRecord& held, const PortRecord& kept, int index,
                 const std::vector<std::string>& captions) {
  // Makes the function that shows one column of this port. It copies index and column, so it stays
  // usable after this lambda has returned.
  const auto window = [index](int column) {
    return [index, column](const PortRecord& port) { return Trimmed(PrintoutPortFields(port, index)[column]); };
  };
  // If the port is in use on one side only, its other fields have nothing to be compared with. One
  // line on the type stands for the whole record.
  if ((held.portType == kPortUnused) != (kept.portType == kPortUnused)) {
    c.Note(captions[kTypeColumn], PortTypeText(held, index), PortTypeText(kept, index));
    if (c.Taking()) {
      // The options the file has no place for stay the site's.
      const PortRecord before = held;
      // The whole record is copied first, and then the options from the fifth on are put back from
      // `before`. The copy has to be made earlier, because this assignment overwrites them.
      held = kept;
      std::copy(std::begin(before.protocolOptions) + 4, std::end(before.protocolOptions), held.protocolOptions + 4);
    }
    return;
  }
  c.Field(captions[kModuleColumn], held, kept, [](auto& p) { return std::tie(p.moduleCode); }, window(kModuleColumn));
  c.Field(captions[kSlotColumn], held, kept, [](auto& p) { return std::tie(p.slot); }, window(kSlotColumn));
  c.Field(captions[kTypeColumn], held, kept, [](auto& p) { return std::tie(p.portType); },
          [index](const PortRecord& port) { return PortTypeText(port, index); });
  c.Field(captions[kBaudColumn], held, kept, [](auto& p) { return std::tie(p.baudRate); }, window(kBaudColumn));
  c.Field(
      captions[kProtocolColumn], held, kept,
      [](auto& p) {
        // The protocol and its first four options are one value: a change in any of them gives one
        // line, and taking writes all five. Where the name stays the same, the detail reads like
        // "protocol 7, options 1, 0, 0, 0".
        return std::tie(p.protocol, p.protocolOptions[0], p.protocolOptions[1], p.protocolOptions[2],
                        p.protocolOptions[3]);
      },
      [index](const PortRecord& port) { return ProtocolText(port, index); },
      [](const PortRecord& p) {
        return NumberedName("protocol", p.protocol) + ", options " +
               Numbers(std::tie(p.protocolOptions[0], p.protocolOptions[1], p.protocolOptions[2], p.protocolOptions[3]));
      });
  c.Field(captions[kAccessColumn], held, kept, [](auto& p) { return std::tie(p.securityLevel); },
          window(kAccessColumn));
  // From here on the values count as not shown in the window and are listed behind the visible
  // changes; the next At ends this.
  c.OutOfWindow();
  c.Number("Pre Tx", held, kept, [](auto& p) { return std::tie(p.preTxMs); });
  c.Number("Post Tx", held, kept, [](auto& p) { return std::tie(p.postTxMs); });
}

// A port's Ethernet, modem or TMR settings, each named with the port.
template <typename Record, typename CompareFields>
void CompareSideRecords(Comparison& c, const char* what, Record (&held)[kPortCount],
                        const Record (&kept)[kPortCount], CompareFields compareFields) {
  // The port is stored counting from 0, so a record with port 2 reads "those of Port 3".
  const auto owner = [](const Record& record) {
    return record.port == kSideRecordUnused ? std::string("none") : NumberedName("those of Port", record.port + 1);
  };
  for (int i = 0; i < kPortCount; ++i) {
    Record& h = held[i];
    const Record& k = kept[i];
    if (h.port == kSideRecordUnused && k.port == kSideRecordUnused) continue;
    c.At(kPortList, "PORT LIST", i + 1, NumberedName("Port", i + 1));
    c.OutOfWindow();
    // Records of different ports, or one used and one not, are not compared field by field. The
    // owner is named on both sides and the whole record is taken.
    if (h.port != k.port) {
      c.Note(what, owner(h), owner(k));
      if (c.Taking()) h = k;
      continue;
    }
    compareFields(h, k);
  }
}

void ComparePorts(Comparison& c, Site& held, const Site& kept) {
  const std::vector<std::string> captions = [] {
    std::vector<std::string> names;
    for (const std::string& caption : PrintoutTableCaptions(PrintoutTable::kPorts)) names.push_back(Trimmed(caption));
    return names;
  }();
  for (int i = 0; i < kPortCount; ++i) {
    // A port unused on both sides is passed over, so what is left in its record gives no lines.
    if (held.ports[i].portType == kPortUnused && kept.ports[i].portType == kPortUnused) continue;
    c.At(kPortList, "PORT LIST", i + 1, NumberedName("Port", i + 1));
    ComparePort(c, held.ports[i], kept.ports[i], i, captions);
  }
  CompareSideRecords(c, "Ethernet settings", held.ethernetConfigs, kept.ethernetConfigs,
                     [&c](EthernetPortConfig& h, const EthernetPortConfig& k) {
                       c.Text("IP Address", h.ipAddress, k.ipAddress);
                       c.Text("Gateway", h.gateway, k.gateway);
                       c.Text("Subnet Mask", h.subnetMask, k.subnetMask);
                       // Any code but kIpTypeUdp shows as TCP/IP. Two such codes that differ look
                       // alike and are told apart by their numbers.
                       c.Field("IP Type", h, k, [](auto& e) { return std::tie(e.ipType); },
                               [](const EthernetPortConfig& e) { return e.ipType == kIpTypeUdp ? "UDP/IP" : "TCP/IP"; });
                     });
  CompareSideRecords(c, "Modem settings", held.portModemConfigs, kept.portModemConfigs,
                     [&c](PortModemConfig& h, const PortModemConfig& k) {
                       c.Number("Retries", h, k, [](auto& m) { return std::tie(m.value1); });
                       c.Number("Timeout", h, k, [](auto& m) { return std::tie(m.value2); });
                       c.Number("Inactivity", h, k, [](auto& m) { return std::tie(m.value3); });
                       c.Number("Hang Up", h, k, [](auto& m) { return std::tie(m.value4); });
                       c.Text("Init String", h.initString, k.initString);
                     });
  CompareSideRecords(c, "TMR settings", held.tmrPortConfigs, kept.tmrPortConfigs,
                     [&c](TmrPortConfig& h, const TmrPortConfig& k) {
                       c.Number("TMR Inactivity", h, k, [](auto& t) { return std::tie(t.inactivity); });
                       c.Number("TMR Hang Up", h, k, [](auto& t) { return std::tie(t.hangUp); });
                     });
}

// The entries of a list in use, each with the entry the file's rows give it
// back as: the reader fills its entries in row order from the first. An
// entry the file gives back no row for is left out of the list.
template <typename Entry, std::size_t N, typename InUse, typename Place, typename CompareEntry>
void ComparePairs(Comparison& c, Entry (&held)[N], const Entry (&kept)[N], InUse inUse, Place place,
                  CompareEntry compareEntry) {
  // Counts the entries in use, not the places in the array: used entries at places 0, 2 and 5 are
  // held against the kept ones at 0, 1 and 2.
  std::size_t next = 0;
  for (Entry& h : held) {
    if (!inUse(h)) continue;
    // Must come before the comparison, which may overwrite the very number the entry is named by.
    place(h);
    // Pairs go by order, not by RTU or port. If the site lists RTUs 5, 6 and 7 and the file gives
    // back 5 and 7, then 6 is compared with 7 and the third entry is left out; taking that leaves
    // 5 and 7.
    const Entry* k = next < N && inUse(kept[next]) ? &kept[next] : nullptr;
    ++next;
    if (k) {
      compareEntry(h, *k);
      continue;
    }
    c.Note("", "listed", "left out");
    if (c.Taking()) h = Entry{};
  }
}

std::string RouteText(const NetworkLinkEntry& link) {
  std::string text = Trimmed(PrintoutLinkFields(link)[kRouteColumn]);
  // A route byte above 1 is added as a number, so that it can be told from a plain 1.
  if (link.direct > 1) text += " (route byte " + std::to_string(link.direct) + ")";
  return text;
}

void CompareNetworkList(Comparison& c, Site& held, const Site& kept) {
  std::vector<std::string> captions;
  for (const std::string& caption : PrintoutTableCaptions(PrintoutTable::kNetwork)) captions.push_back(Trimmed(caption));
  const auto window = [](int column) {
    return [column](const NetworkLinkEntry& link) { return Trimmed(PrintoutLinkFields(link)[column]); };
  };
  const auto tone = [](std::int32_t ctcss) {
    // The tone is a row number in the low part of the word. A row past the end of the table is
    // shown as its number and not looked up.
    const int row = ctcss & kCtcssToneMask;
    return row < kCtcssToneCount ? std::string(CtcssToneTable()[row].text) : std::to_string(row);
  };
  ComparePairs(
      c, held.networkLinks, kept.networkLinks, [](const NetworkLinkEntry& link) { return link.targetRtu != 0; },
      [&c](const NetworkLinkEntry& link) {
        c.At(kNetworkList, "NETWORK LIST", link.targetRtu, NumberedName("RTU", link.targetRtu));
      },
      [&](NetworkLinkEntry& h, const NetworkLinkEntry& k) {
        c.Number(captions[kTargetColumn], h, k, [](auto& l) { return std::tie(l.targetRtu); });
        c.Field(captions[kSysIdColumn], h, k, [](auto& l) { return std::tie(l.systemId); }, window(kSysIdColumn));
        // Direct or via and the port or RTU behind it make up one route, so they are compared and
        // taken together.
        c.Field(captions[kRouteColumn], h, k, [](auto& l) { return std::tie(l.direct, l.portOrVia); }, RouteText);
        c.Number(captions[kRetriesColumn], h, k, [](auto& l) { return std::tie(l.retries); });
        c.Number(captions[kTimeoutColumn], h, k, [](auto& l) { return std::tie(l.timeoutMs); });
        c.Field(captions[kIpColumn], h, k,
                [](auto& l) { return std::tie(l.ipAddress[0], l.ipAddress[1], l.ipAddress[2], l.ipAddress[3]); },
                window(kIpColumn));
        // The ctcss word holds the tone and the wake-up flag, each compared under its own mask.
        // Should bits differ that `tone` masks away, both sides show the same tone and Bits adds
        // the numbers.
        c.Bits(captions[kToneColumn], h.ctcss, k.ctcss, ~kCtcssWakeUp, tone);
        c.Bits(captions[kWakeUpColumn], h.ctcss, k.ctcss, kCtcssWakeUp,
               [](std::int32_t ctcss) { return std::string(ctcss & kCtcssWakeUp ? "Y" : "N"); });
      });
}

// Both lists use the number that names an entry, port or target RTU, as the mark of use: 0 means a
// free entry.
void CompareMonitorsAndPhones(Comparison& c, Site& held, const Site& kept) {
  ComparePairs(
      c, held.inactivityMonitors, kept.inactivityMonitors,
      [](const InactivityMonitorEntry& monitor) { return monitor.port != 0; },
      [&c](const InactivityMonitorEntry& monitor) {
        c.At(kMonitorList, "INACTIVITY MONITOR LIST", monitor.port, NumberedName("Port", monitor.port));
      },
      [&c](InactivityMonitorEntry& h, const InactivityMonitorEntry& k) {
        c.Number("Target Port", h, k, [](auto& m) { return std::tie(m.port); });
        c.Number("Inactivity Time", h, k, [](auto& m) { return std::tie(m.time); });
        c.Field("Units", h, k, [](auto& m) { return std::tie(m.units); },
                [](const InactivityMonitorEntry& m) { return std::string(InactivityUnitsName(m.units)); });
      });
  ComparePairs(
      c, held.phoneDirectory, kept.phoneDirectory, [](const PhoneDirectoryEntry& entry) { return entry.rtu != 0; },
      [&c](const PhoneDirectoryEntry& entry) {
        c.At(kPhoneList, "PHONE DIRECTORY", entry.rtu, NumberedName("RTU", entry.rtu));
      },
      [&c](PhoneDirectoryEntry& h, const PhoneDirectoryEntry& k) {
        c.Number("Target RTU", h, k, [](auto& e) { return std::tie(e.rtu); });
        c.Text("Primary Phone #", h.primary, k.primary);
        c.Text("Secondary Phone #", h.secondary, k.secondary);
      });
}

// The parameter bytes a download sends are compared; a module type that is
// sent none has no parameters the site could lose.
constexpr int kParameterBytesSent = 20;

void CompareModules(Comparison& c, Site& held, const Site& kept) {
  // The count is held between 0 and the capacity, so a wrong one in the site cannot lead the loop
  // past the array.
  const int count = std::clamp(held.ioModuleCount, 0, kIoModuleCapacity);
  for (int i = 0; i < count; ++i) {
    // Modules are paired by their place, not by counting used ones: the list is as long as its
    // count says and has no free entries to skip.
    IOModuleRecord& h = held.ioModules[i];
    const IOModuleRecord& k = kept.ioModules[i];
    c.At(kModules, "IO Modules", h.slot + 1, NumberedName("Slot", h.slot + 1));
    // The file gave back fewer modules. The rest are only noted here; they leave the list when the
    // count is lowered after the loop.
    if (i >= kept.ioModuleCount) {
      c.Note("", "listed", "left out");
      continue;
    }
    // Slots are stored counting from 0 and shown counting from 1.
    c.Field("Slot", h, k, [](auto& m) { return std::tie(m.slot); },
            [](const IOModuleRecord& m) { return std::to_string(m.slot + 1); });
    c.Field("Type", h, k, [](auto& m) { return std::tie(m.moduleType); },
            [](const IOModuleRecord& m) { return Trimmed(ModuleListLineName(m.moduleType)); });
    c.Number("Scan Priority", h, k, [](auto& m) { return std::tie(m.scanPriority); });
    // When taking, the type has already been replaced by the kept one, so this test goes by the
    // new type; when only reporting, it goes by the site's own.
    if (!HasParameterWords(h.moduleType)) continue;
    // Each byte is a value of its own, so a module may add up to twenty lines, "Parameter byte 1"
    // to "Parameter byte 20".
    for (int b = 0; b < kParameterBytesSent; ++b)
      c.Number(NumberedName("Parameter byte", b + 1), h, k, [b](auto& m) { return std::tie(m.params[b]); });
  }
  // Done after the loop and only downwards. The records above the new count stay in the array but
  // no longer belong to the list.
  if (c.Taking() && kept.ioModuleCount < count) held.ioModuleCount = kept.ioModuleCount;
}

void CompareTmrDirectory(Comparison& c, Site& held, const Site& kept) {
  ComparePairs(
      c, held.tmrDirectory, kept.tmrDirectory, [](const TmrDirectoryEntry& entry) { return entry.rtu != 0; },
      [&c](const TmrDirectoryEntry& entry) {
        c.At(kTmrDirectory, "Site TMR Directory", entry.rtu, NumberedName("RTU", entry.rtu));
      },
      [&c](TmrDirectoryEntry& h, const TmrDirectoryEntry& k) {
        c.Number("Target RTU", h, k, [](auto& e) { return std::tie(e.rtu); });
        c.Number("TMR Prefix", h, k, [](auto& e) { return std::tie(e.prefix); });
        c.Number("TMR Identity", h, k, [](auto& e) { return std::tie(e.identity); });
      });
}

// Without a pager the site keeps no pager settings, nor does its file.
void ComparePager(Comparison& c, PagerConfig& held, const PagerConfig& kept) {
  c.At(kPager, "Pager");
  // Type 0 reads "none", while a type without a name reads "(none)"; the null test keeps a missing
  // name out of the string.
  c.Field("Pager Type", held, kept, [](auto& p) { return std::tie(p.pagerType); }, [](const PagerConfig& p) {
    const char* name = PagerTypeName(p.pagerType);
    return std::string(p.pagerType == 0 ? "none" : name ? name : "(none)");
  });
  // With no pager on either side there is nothing further to compare. When taking, the held type
  // is already the kept one here.
  if (held.pagerType == 0 || kept.pagerType == 0) return;
  c.Text("Password", held.password, kept.password);
  c.Field("Routing", held, kept, [](auto& p) { return std::tie(p.routing); },
          [](const PagerConfig& p) { return std::string(p.routing == 0 ? "Direct" : "Indirect"); });
  c.Number("Via", held, kept, [](auto& p) { return std::tie(p.via); });
  c.Text("Phone", held.phone, kept.phone);
  for (int n = 0; n < kPagerNumberCount; ++n) c.Text(NumberedName("Pager Number", n + 1), held.numbers[n], kept.numbers[n]);
  for (int s = 0; s < kPagerSequenceCount; ++s) {
    for (int call = 0; call < kPagerCallsPerSequence; ++call) {
      // Sequence index 1 and call index 2 give "Sequence 2, Group 3"; the minutes of that call are
      // named "Sequence 2, Group 3 Wait".
      const std::string name = NumberedName("Sequence", s + 1) + NumberedName(", Group", call + 1);
      PagerCall& h = held.sequences[s][call];
      const PagerCall& k = kept.sequences[s][call];
      c.Text(name, h.group, k.group);
      c.Number(name + " Wait", h, k, [](auto& p) { return std::tie(p.waitMinutes); });
    }
  }
}

// The order of the lists in the result comes from their ranks, not from these calls. Within one
// list and number the order of noting stays, so a port's own fields come before its Ethernet,
// modem and TMR settings.
void Compare(Comparison& c, Site& held, const Site& kept) {
  CompareTopLines(c, held, kept);
  ComparePorts(c, held, kept);
  CompareNetworkList(c, held, kept);
  CompareMonitorsAndPhones(c, held, kept);
  CompareMemory(c, held.memoryConfig, kept.memoryConfig);
  CompareModules(c, held, kept);
  CompareTmrDirectory(c, held, kept);
  ComparePager(c, held.pagerConfig, kept.pagerConfig);
}

// What File > Open gives back of the site's file: its text read into a new
// document, from the defaults, without a word to the user. A value the
// reader refuses keeps the new document's default.
std::unique_ptr<Site> AsItsFileKeepsIt(const Site& site) {
  auto reread = std::make_unique<Site>();
  QuietPrompter quiet;
  // In force until the function returns, and so during the reading below. `quiet` is declared
  // first and is therefore destroyed after the scope that uses it.
  const platform::ScopedPrompter scope(quiet);
  // The defaults must be in place before the text is read: they are what remains where the reader
  // takes nothing.
  reread->SetNewSiteDefaults();
  reread->LoadSiteText(site.FormatSite_INIFormat());
  return reread;
}

// The site and what its file keeps, with the side settings the site holds
// for another kind of port dropped first: the RTU reports port 2's address
// items whatever port 2 is, and a site keeps no such settings by design.
std::vector<UnkeptValue> CompareWithItsFile(Site& site, bool take) {
  // This changes the site even when `take` is false, which is why the reporting entry point passes
  // a copy.
  SiteFileReading::DropSideRecordsOfOtherPorts(site);
  std::unique_ptr<Site> kept = AsItsFileKeepsIt(site);
  Comparison first(false);
  Compare(first, site, *kept);
  // If the first reading gives back the same values, the site is left as it is and no further
  // reading is made.
  if (first.Values().empty()) return {};
  // What the reader puts in place of a value it refuses may itself be one
  // the file cannot keep (an unknown protocol becomes "Vela 2" with an
  // option that name does not give): read again until nothing changes.
  for (int round = 1; round < kReadsAtMost; ++round) {
    std::unique_ptr<Site> again = AsItsFileKeepsIt(*kept);
    Comparison check(false);
    Compare(check, *kept, *again);
    if (check.Values().empty()) break;
    kept = std::move(again);
  }
  // The site is compared afresh with the final reading, so the lines name the value it will end up
  // with and not one from a round between. Only here can anything be taken.
  Comparison comparison(take);
  Compare(comparison, site, *kept);
  return comparison.Values();
}

}  // namespace

std::vector<UnkeptValue> ValuesTheSiteFileCannotKeep(const korvaneSiteDocument& site) {
  // Works on a copy, since the comparison drops side settings from the document it is given.
  auto own = std::make_unique<Site>(site);
  return CompareWithItsFile(*own, false);
}

// The list of differences is not passed on; a caller that wants to name them has to ask
// ValuesTheSiteFileCannotKeep before this call.
void TakeWhatTheSiteFileKeeps(korvaneSiteDocument& site) { CompareWithItsFile(site, true); }

std::string UnkeptValueLine(const UnkeptValue& value) {
  std::string line;
  // Empty parts are left out together with their comma. A full line reads "PORT LIST, Port 3, Pre
  // Tx: 70000 becomes 100"; an entry that is dropped has no field and reads "NETWORK LIST, RTU 5:
  // listed becomes left out".
  for (const std::string* part : {&value.list, &value.entry, &value.field}) {
    if (part->empty()) continue;
    if (!line.empty()) line += ", ";
    line += *part;
  }
  return line + ": " + value.held + " becomes " + value.kept;
}

// Writes out every value however many there are; UnkeptValuesInBox is the one that cuts the text
// to fit a message box.
std::string UnkeptValuesText(const std::string& heading, const std::vector<UnkeptValue>& values,
                             const std::string& closing) {
  std::string text = heading;
  for (const UnkeptValue& value : values) text += "\n" + UnkeptValueLine(value);
  return text + "\n" + closing;
}

UnkeptValuesBox UnkeptValuesInBox(const std::string& heading, const std::vector<UnkeptValue>& values,
                                  const std::string& closing) {
  std::vector<std::string> lines;
  for (const UnkeptValue& value : values) lines.push_back(UnkeptValueLine(value));
  return LinesInBox(heading, lines, closing);
}

UnkeptValuesBox LinesInBox(const std::string& heading, const std::vector<std::string>& lines,
                           const std::string& closing) {
  // Joins the heading, the first `named` lines and an ending; `named` must not be larger than the
  // number of lines.
  const auto text = [&](std::size_t named, const std::string& end) {
    std::string joined = heading;
    for (std::size_t i = 0; i < named; ++i) joined += "\n" + lines[i];
    return joined + "\n" + end;
  };
  // Up to ten lines are all shown and the details stay empty. With eleven, ten are shown, followed
  // by "and 1 more, all listed under Details". The subtraction below relies on this test, as the
  // sizes are unsigned.
  if (lines.size() <= kLinesNamed) return {text(lines.size(), closing), {}};
  const std::string more = "and " + std::to_string(lines.size() - kLinesNamed) + " more, all listed under Details";
  std::string details;
  // The details repeat the lines already shown, so they hold the whole list and not just the
  // remainder.
  for (const std::string& line : lines) details += (details.empty() ? "" : "\n") + line;
  return {text(kLinesNamed, more + "\n" + closing), details};
}

}  // namespace Korvane32
