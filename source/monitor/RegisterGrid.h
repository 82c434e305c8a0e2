#pragma once
// The register grids' logic, Qt-free (the windows are TRegDialog and its
// three subclasses): one page of 64 cells, polled with one Get Data Blocks
// request per tick of timer 50 (re-armed form), shown in the shared display
// format, with the paging, the format choice and the write of one register
// by a click on its cell.
//
// One class serves the local, network (registers, digitals, analogs) and
// timer windows; what differs between them is a row of the kind table in
// RegisterGrid.cpp (labels, pages, blocks, addresses, access, captions).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monitor/PollingWindow.h"
#include "monitor/RegisterFormat.h"
#include "shell/ISecurityAccess.h"

namespace Korvane32 {

enum class RegisterKind {
  kLocal,             // the destination RTU's 2048 registers
  kNetworkRegisters,  // a network RTU's registers
  kNetworkDigitals,   // a network RTU's 64 digital module words
  kNetworkAnalogs,    // a network RTU's analog values, 8 per slot
  kTimers,            // the destination RTU's 64 timers
};

// The kind a network window shows, as the chooser's radio buttons number it.
enum NetworkRegisterKind : std::uint8_t { kNetworkKindRegisters = 1, kNetworkKindDigitals = 2, kNetworkKindAnalogs = 3 };
RegisterKind NetworkKind(int chosen);

// The network RTU chooser's number: 1 to 249, as its label says; nothing otherwise.
std::optional<int> NetworkRtuNumber(const std::string& text);
inline constexpr const char* kNetworkRtuRangeMessage = "The network RTU number must be from 1 to 249.";

// The network opener writes the kind chosen last here.
extern std::uint8_t theNetworkRegisterKind;

// The address a write or the bit editor sends for number `n` of a kind.
int RegisterAddressOf(RegisterKind kind, int n);

class RegisterGrid : public PollingWindow {
 public:
  static constexpr int kValueBlank = 24;  // blanks in a value text of a new page

  // `format` is the display format the grid shares with the other register
  // windows; it outlives the grid.
  RegisterGrid(LinkPoller& poller, IPollTimer& timer, const ISecurityAccess* security, RegisterKind kind,
               RegDisplayFormat& format, int rtuNumber = 0);

  std::string Caption() const;
  RegisterKind Kind() const { return kind; }
  int RtuNumber() const { return rtuNumber; }
  int Page() const { return page; }
  int Pages() const;
  // The timer window hides its navigation.
  bool HasNavigation() const { return kind != RegisterKind::kTimers; }
  // True while a reply's values are being shown (a dialog of the link's may
  // run events meanwhile): the window waits for it before it closes.
  bool ShowingValues() const { return showingValues; }

  // Texts of cell k (1..64): its label, its value and whether it is shown.
  const std::string& CellLabel(int k) const { return labels[Index(k)]; }
  const std::string& ValueText(int k) const { return values[Index(k)]; }
  // What cell k shows: its value text, or kWaiting while AwaitingValues():
  // a page that waits is never shown empty.
  const std::string& ShownValue(int k) const;
  static inline const std::string kWaiting = "waiting";
  // The page has had no values yet and waits for them: the window's values
  // are stale (it waits for a number of its own, or the RTU does not
  // answer), or it was turned to StaleAge() ago or longer.
  bool AwaitingValues() const;
  // How long until AwaitingValues() holds for want of time alone; nothing
  // where it holds already or the page has values.
  std::optional<std::chrono::milliseconds> UntilAwaiting() const;
  bool CellShown(int k) const { return shown[Index(k)]; }
  const std::string& PageLabel() const { return pageLabel; }

  // ---- display format ----
  // The format list's items ("Unsigned" .. "ASCII"; the timer window the first four).
  std::vector<std::string> FormatItems() const;
  // The window is shown: the item to select, already applied to the shared format.
  int FillFormats();
  // The item of the first set flag among the items offered (0 when none).
  int SelectFormat() const;
  // The list's choice (-1: none, counts as item 0) becomes the shared format; relabels.
  void FormatSelected(int item);
  // The " Reverse Bytes" box was clicked.
  void ReverseByteOrder(bool ticked);
  int Format() const { return SelectedFormat(format); }

  // ---- paging (each a no-op where the kind has no pages) ----
  void PrevPage();
  void NextPage();
  void GoTo();
  void FirstPage();
  void LastPage();
  // A new page: blank values, new labels; the values come with the next poll.
  void ShowPage();
  // Relabels the cells and the page for the page and format shown.
  void EvPaint();

  // ---- cells ----
  void CmCellClicked(int k) { SetRegister(k); }
  // Writes the register of cell k, asking the user for the value.
  void SetRegister(int k);

  // ---- polling ----
  // The words of a reply into the value texts.
  void ShowValues(const std::uint8_t* reply, int received);

  // The window tells whether it is the active one (paging keys act only then).
  void SetActiveQuery(std::function<bool()> query) { isActive = std::move(query); }
  // Runs the bit editor modally for `address` of RTU `rtuNumber` (0: the destination).
  void SetBitEditor(std::function<void(int address, int rtuNumber)> editor) { bitEditor = std::move(editor); }

 protected:
  // One Get Data Blocks request for the shown page's block.
  PollJob StartPoll() override;

 private:
  struct KindInfo;
  const KindInfo& Info() const;
  static std::size_t Index(int k) { return static_cast<std::size_t>(k < 1 || k > kGridCells ? 0 : k - 1); }
  bool IsActive() const { return !isActive || isActive(); }
  int AccessLevel() const;
  bool Refused() const;  // says "Access not allowed."
  bool MaySeePage(int wanted) const;
  bool MayWrite() const;
  std::string Label(int n) const;
  // The register number cell k stands for in the shown format.
  int NumberOfCell(int k) const;
  void AskAndWrite(int n);
  bool SendWrite(int address, const RegisterValue& value);

  RegisterKind kind;
  int rtuNumber;
  RegDisplayFormat& format;
  const ISecurityAccess* security;
  int page = 1;
  std::array<std::string, kGridCells> labels;
  std::array<std::string, kGridCells> values;
  bool pageRead = false;  // a reply's values are shown for the page
  std::chrono::steady_clock::time_point pageShownAt = Now();
  std::array<bool, kGridCells> shown{};
  std::string pageLabel;
  int labelledFormat = kFormatUnsigned;  // the format the labels were made for
  std::function<bool()> isActive;
  std::function<void(int, int)> bitEditor;
  bool showingValues = false;
};

}  // namespace Korvane32
