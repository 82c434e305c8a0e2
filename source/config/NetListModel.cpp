/*
 * Edits the site's table of network links, with one dialog model for a single link and a paged
 * list over the whole table. OpenLine loads the entry behind a list line into a new dialog, whose
 * Ok checks the typed texts and keeps the resulting link. LineAccepted then copies that link into
 * the table, unless another entry already has its target and system id. The list holds a reference
 * to the caller's table, so an accepted line changes it at once. The table is then sorted and the
 * columns measured again before the page is redrawn, since the lines are drawn from both.
 */
#include "config/NetListModel.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "config/CombSort.h"
#include "config/tables/CtcssToneTable.h"
#include "shell/NumberText.h"

namespace Korvane32 {

namespace {

constexpr const char* kListCaption = "RTU Network Link List";

// The texts keep the order of the tone table, so a list position is also the tone number stored in
// a link.
std::vector<std::string> ToneTexts() {
  std::vector<std::string> texts;
  for (const CtcssTone& tone : CtcssToneTable()) texts.emplace_back(tone.text);
  return texts;
}

// Text past 63 characters is cut by snprintf. The longest text made here, an IP address or a
// route, stays far below that.
std::string Printed(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string IpText(const std::uint8_t (&ip)[4]) {
  return Printed("%u.%u.%u.%u", unsigned{ip[0]}, unsigned{ip[1]}, unsigned{ip[2]}, unsigned{ip[3]});
}

// Four numbers, each followed by at most one '.': a part left out reads 0
// ("192.168" is 192.168.0.0). False when a part is not a number from 0 to
// 255 or anything follows the fourth: never cut to a byte, never dropped.
bool ReadIpAddress(std::string_view text, std::uint8_t (&ip)[4]) {
  // "10.1" gives 10 and 1, then the text is used up and the last two parts read 0. A '.' after the
  // fourth part is also taken off, so "1.2.3.4." is accepted while "1.2.3.4.5" leaves "5" and is
  // refused.
  for (std::uint8_t& part : ip) {
    text = SkipWhiteSpace(text);
    // A leading sign is taken as part of the number, so "-1" reaches the range check as a negative
    // value and is refused there.
    std::size_t end = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
    while (end < text.size() && IsDigit(text[end])) ++end;
    const long long value = ReadDecimalEntry(text.substr(0, end));
    if (value < 0 || value > FieldRanges::kByte) return false;
    part = static_cast<std::uint8_t>(value);
    text.remove_prefix(end);
    if (text.starts_with('.')) text.remove_prefix(1);
  }
  return SkipWhiteSpace(text).empty();
}

}  // namespace

// ---- Network Link Configuration ----

korvaneNetPortCfgModel::korvaneNetPortCfgModel() : EntryDialogModel("Network Link Configuration") {
  AddRowEdit(kTarget, "Target RTU:", 3).number = true;
  AddRowEdit(kSystemId, "System ID (hex):", 4).number = true;
  AddRowList(kRoute, "Direct/Indirect:", {"Direct", "Indirect"});
  AddRowEdit(kPortOrVia, "Port # / Via RTU #:", 3).number = true;
  AddRowEdit(kRetries, "Message Retries:", 5).number = true;
  AddRowEdit(kTimeout, "Timeout (msec):", 5).number = true;
  AddRowEdit(kIpAddress, "IP Address:", 31);
  AddRowList(kTone, "CTCSS freq:", ToneTexts());
  AddRowCheck(kWakeUp, "Wake Up RTU from Power-Down mode");
}

void korvaneNetPortCfgModel::LoadRecord(const NetworkLinkEntry& entry) {
  // Target 0 marks an entry not in use, so its other fields are ignored and the defaults are shown
  // instead.
  if (entry.targetRtu == 0) {
    SetText(kTarget, "0");
    SetText(kSystemId, "ae");
    Mutable(kRoute).selection = 0;
    SetText(kPortOrVia, "2");
    SetText(kRetries, "2");
    SetText(kTimeout, "35000");
    SetText(kIpAddress, "0.0.0.0");
    Mutable(kTone).selection = 0;
    SetChecked(kWakeUp, false);
    return;
  }
  SetText(kTarget, std::to_string(entry.targetRtu));
  SetText(kSystemId, Printed("%x", static_cast<unsigned>(entry.systemId)));
  Mutable(kRoute).selection = entry.direct == 1 ? 0 : 1;
  SetText(kPortOrVia, std::to_string(entry.portOrVia));
  SetText(kRetries, std::to_string(entry.retries));
  SetText(kTimeout, std::to_string(entry.timeoutMs));
  SetText(kIpAddress, IpText(entry.ipAddress));
  // One field holds both the tone number and the wake-up flag, so each is masked out on its own. A
  // tone number past the table selects nothing instead of a wrong tone.
  const int tone = entry.ctcss & kCtcssToneMask;
  Mutable(kTone).selection = tone < kCtcssToneCount ? tone : -1;
  SetChecked(kWakeUp, (entry.ctcss & kCtcssWakeUp) != 0);
}

// Checks run one after another and the first failure is returned with the control it belongs to.
// The link is built in a local variable, so a refused OK leaves `typed` as it was, even when the
// address was already partly read.
Refusal korvaneNetPortCfgModel::Ok() {
  const NumberRange target[] = {{kTarget, FieldRanges::kTargetRtu}};
  if (Refusal refused = FirstOutOfRange(*this, target, caption)) return refused;
  // The system id is one byte: a longer number is refused, not cut.
  const long long systemId = ReadHexEntry(Text(kSystemId));
  if (!FieldRanges::kNetSystemId.Holds(systemId))
    return FieldFailure{"System Id must be a hexadecimal number from 0 to FF.", caption, kSystemId};
  const NumberRange numbers[] = {{kPortOrVia, FieldRanges::kPortOrVia},
                                 {kRetries, FieldRanges::kMessageRetries},
                                 {kTimeout, FieldRanges::kNetTimeout}};
  if (Refusal refused = FirstOutOfRange(*this, numbers, caption)) return refused;
  NetworkLinkEntry link;
  if (!ReadIpAddress(Text(kIpAddress), link.ipAddress))
    return FieldFailure{"IP Address must be four numbers from 0 to 255.", caption, kIpAddress};
  // The casts to the narrower fields rely on the range checks above, so these lines must stay
  // after them.
  link.targetRtu = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kTarget)));
  link.systemId = static_cast<std::int32_t>(systemId);
  // List position 0 is "Direct" and is stored as 1, the reverse of the position; LoadRecord turns
  // it back.
  link.direct = Selection(kRoute) == 0 ? 1 : 0;
  link.portOrVia = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kPortOrVia)));
  link.retries = static_cast<std::uint8_t>(ReadDecimalEntry(Text(kRetries)));
  link.timeoutMs = static_cast<std::int32_t>(ReadDecimalEntry(Text(kTimeout)));
  // A list without a selection gives -1, which is stored as tone 0, since a negative number would
  // upset the flag bits.
  link.ctcss = std::max(Selection(kTone), 0) + (Checked(kWakeUp) ? kCtcssWakeUp : 0);
  typed = link;
  return std::nullopt;
}

// ---- RTU Network Link List ----

korvaneNetListModel::korvaneNetListModel(NetworkLinks& links, TextMeasure measure, int stop)
    : PagedLineListModel(kListCaption, kHeading, kLinesPerPage, kPageCount, std::move(measure)),
      links(links),
      stop(stop) {
  AddPageUpDown(kPageUp, kPageDown);
  // The columns must exist before LoadList, because drawing a used line places its fields in them.
  // Both calls belong in this constructor and not in the base class's, where EntryLine would not
  // yet reach this class.
  LayOutColumns();
  LoadList();
}

std::vector<std::string> korvaneNetListModel::Captions() {
  // Captions are apart by two blanks or more ("Network Route" is one).
  std::vector<std::string> captions;
  const std::string_view heading = kHeading;
  // The first caption runs from 0 to the double blank at 3, giving "RTU", and the next one starts
  // at 8 with "SysId". After the last caption no double blank is found, so `end` becomes the
  // heading's size and the next search ends the loop.
  for (std::size_t at = heading.find_first_not_of(' '); at != std::string_view::npos;) {
    const std::size_t end = std::min(heading.find("  ", at), heading.size());
    captions.emplace_back(heading.substr(at, end - at));
    at = heading.find_first_not_of(' ', end);
  }
  return captions;
}

void korvaneNetListModel::LayOutColumns() {
  // The captions go in as the first row, so they are measured together with the fields below them.
  // Links of all pages are measured, which keeps the columns in place while paging.
  std::vector<std::vector<std::string>> rows{Captions()};
  for (const NetworkLinkEntry& link : links)
    if (link.targetRtu != 0) rows.push_back(LinkFields(link));
  columns = PortListModel::ColumnsOf(Measure(), rows, stop);
  SetHeading(PortListModel::InColumns(Measure(), columns, rows.front()));
}

// The entry at `index` is left out of the search, so a link can be accepted again unchanged.
// Target 5 may be listed twice, with system ids ae and af, but not twice with ae.
bool korvaneNetListModel::IsLinkListed(const NetworkLinkEntry& candidate, int index) const {
  if (candidate.targetRtu == 0) return false;
  for (int i = 0; i < kNetworkLinkCount; ++i)
    if (i != index && links[i].targetRtu == candidate.targetRtu && links[i].systemId == candidate.systemId)
      return true;
  return false;
}

void korvaneNetListModel::SortLinks() {
  CombSortByAddress(std::span<NetworkLinkEntry>(links), [](const NetworkLinkEntry& link) { return link.targetRtu; });
}

// The fields must stay in the order of the captions in kHeading, since both are laid out in the
// same columns by position.
std::vector<std::string> korvaneNetListModel::LinkFields(const NetworkLinkEntry& entry) {
  const int tone = entry.ctcss & kCtcssToneMask;
  return {Printed(" %3d", entry.targetRtu),
          Printed("%2x", static_cast<unsigned>(entry.systemId)),
          entry.direct ? Printed("Direct via Port %u", unsigned{entry.portOrVia})
                       : Printed("Indirect via RTU %u", unsigned{entry.portOrVia}),
          Printed("%3u", unsigned{entry.retries}),
          Printed("%5u ms", static_cast<unsigned>(entry.timeoutMs)),
          IpText(entry.ipAddress),
          tone < kCtcssToneCount ? CtcssToneTable()[tone].text : "",
          (entry.ctcss & kCtcssWakeUp) ? "Y" : "N"};
}

std::string korvaneNetListModel::FormatLinkLine(const NetworkLinkEntry& entry) const {
  if (entry.targetRtu == 0) return " ";
  return PortListModel::InColumns(Measure(), columns, LinkFields(entry));
}

// The list owns the dialog it returns. The next call replaces it, so an earlier pointer must not
// be used after that.
EntryDialogModel* korvaneNetListModel::OpenLine(int line) {
  if (line < 0 || line >= kLinesPerPage) return nullptr;
  editing = std::make_unique<korvaneNetPortCfgModel>();
  editing->LoadRecord(links[IndexOf(line)]);
  return editing.get();
}

Refusal korvaneNetListModel::LineAccepted(int line) {
  // Nothing is stored when no line was opened or the line is not on the page.
  if (!editing || line < 0 || line >= kLinesPerPage) return std::nullopt;
  NetworkLinkEntry scratch;
  editing->StoreRecord(scratch);
  // The index is worked out again from the current page, so the page must be the one on which the
  // line was opened.
  const int index = IndexOf(line);
  if (IsLinkListed(scratch, index))
    return FieldFailure{"Selected RTU is already on the network list.", kListCaption, 0,
                        platform::MB_ICONEXCLAMATION};
  links[index] = scratch;
  // Sorting can move the link to another page; the list stays on the page it was showing.
  SortLinks();
  LayOutColumns();
  ShowPage();
  return std::nullopt;
}

}  // namespace Korvane32
