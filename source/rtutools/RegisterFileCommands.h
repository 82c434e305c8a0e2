#pragma once
// Moving RTU variables between the connected RTU and a register file
// (RegisterFile.h). The upload refreshes the values of the variables an
// existing file names (keeping a ".BAK" copy of it) or writes a new file of
// the groups the user picks; the download writes a file's values into the
// RTU. Files are replaced whole through a temporary file, never rewritten in
// place; an existing file is only replaced together with its backup, and a
// write that fails leaves no backup behind. Whatever lies under the file's
// name is looked at before the RTU is asked anything.
#include <cstdint>

#include "rtutools/DirectCommand.h"

namespace Korvane32 {

// The choices of the new-file dialog: one record for the whole run, so the
// boxes show the last choice (all unticked at start).
struct korvaneReadLocalRegsXfer {
  std::uint16_t localRegisters = 0;
  std::uint16_t eventLogPointers = 0;
  std::uint16_t commsCounters = 0;
};
korvaneReadLocalRegsXfer& SharedReadLocalRegsXfer();

// The dialog korvaneReadLocalRegs: shows the record's boxes, leaves the
// ticked ones there; false unless the user chose OK.
class IReadLocalRegsDialog {
 public:
  virtual ~IReadLocalRegsDialog() = default;
  virtual bool Execute(korvaneReadLocalRegsXfer& transfer) = 0;
};

// Upload RTU Variables to file.
void CmReadLocalRegs(const RtuCommandContext& context, IReadLocalRegsDialog& dialog);
// Download RTU Variables from file.
void CmWriteLocalRegs(const RtuCommandContext& context);

}  // namespace Korvane32
