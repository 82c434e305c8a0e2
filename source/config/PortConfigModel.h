#pragma once
// The port configuration dialog ("Module Port Configuration") of one port:
// module and slot, type, baud rate, transmit delays, protocol with the frame
// format of the user-defined protocol, and port security. Its Configure
// button opens the settings dialog of the chosen type, which edits the port
// list's work tables at once.
#include <memory>
#include <optional>
#include <variant>

#include "config/ConfigDialogModel.h"
#include "config/PortWorkTables.h"

namespace Korvane32 {

// The settings dialogs Configure opens, by port type.
enum class PortSettings { PLine, Pstn, Tmr, Ethernet, Y2Radio, SsRadio };

class PortConfigModel : public ConfigDialogModel {
 public:
  enum Id : int {
    kPort = 40216,
    kModule = 250,
    kSlot = 40217,
    kType = 251,
    kConfigure = 301,
    kBaud = 252,
    kPreTx = 40219,
    kPreTxLabel = 601,
    kPostTx = 40220,
    kPostTxLabel = 602,
    kProtocol = 253,
    kFrameFormat = 255,
    kFrameFormatLabel = 603,
    kSecurity = 254,
  };
  static constexpr std::size_t kEditLimit = 254;

  // Edits `work.ports[portNumber - 1]`; the settings dialogs edit the port's
  // side records in `work`.
  PortConfigModel(PortWorkTables& work, int portNumber);

  // Fills the controls from a record (defaults for a port not in use).
  void LoadRecord(const PortRecord& record);
  // Writes the controls into a record.
  void StoreRecord(PortRecord& record) const;

  // Port 1's types, TMR only on ports 1 and 2, values that fit their fields;
  // then frees the port's TMR record unless it is a TMR port and stores the
  // record.
  Refusal Ok() override;

  // `CmConfigure`: the settings dialog of the selected type, or the refusal
  // to show instead.
  std::variant<PortSettings, FieldFailure> Configure() const;
  // The model of that settings dialog on the port's side record.
  std::unique_ptr<ConfigDialogModel> SettingsModel(PortSettings settings);
  // After the settings dialog closed with OK: the side record is the port's.
  void SettingsAccepted(PortSettings settings);

  int PortNumber() const { return portNumber; }
  bool IsEthernet() const;

 protected:
  void SelectionChanged(int id) override;

 private:
  // The list reactions: a new type relabels and shows or hides; a new
  // protocol shows the frame formats of "User-Defined" from the first.
  void TypeSelChange();
  void ProtocolSelChange();
  void UpdateControls();
  bool IsUserDefined() const;
  std::uint8_t ModuleCodeOfSelection() const;
  Refusal CheckNumbers() const;

  PortWorkTables& work;
  int portNumber;
};

}  // namespace Korvane32
