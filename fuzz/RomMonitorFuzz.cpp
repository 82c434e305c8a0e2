// The ROM monitor's answers as the firmware downloads read them (prompt,
// identity, RAM fill, image installed) and the firmware file's identity
// character: the choice byte picks the answer, the rest is what arrived.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "rtutools/RomMonitor.h"

K32_FUZZ_TARGET(rom_monitor) {
  using namespace Korvane32;
  const std::uint8_t choice = input.Byte();
  const auto answer = input.Rest();
  switch (choice % 6) {
    case 0: (void)IsMonitorPrompt(answer); break;
    case 1: {
      const auto cpu = IdentityInAnswer(answer);
      if (cpu) (void)FirmwareSuitsCpu(answer.empty() ? 0 : answer[0], *cpu);
      break;
    }
    case 2: (void)IsRamClearDone(answer); break;
    case 3: (void)SaysImageInstalled(answer, false); break;
    case 4: (void)SaysImageInstalled(answer, true); break;
    default: {
      const auto path = Fuzz::WriteScratchFile("firmware.bin", answer);
      (void)FirmwareSuitsCpu(FirmwareIdentityCharacter(path.string()), choice);
      break;
    }
  }
}
