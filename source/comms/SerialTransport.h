#pragma once
// The serial road to an RTU: a PC serial port (or any terminal device, such
// as one end of a pseudo-terminal pair) at 300 to 115200 baud, 8 data bits,
// no parity, two stop bits, no flow control, raw bytes. Reads wait with poll.
#include <string>

#include "comms/Transport.h"

namespace Korvane32 {

// The port's line settings, kept between opens.
struct SerialLineSettings {
  int baudRate = 0;
  int dataBits = 8;
  bool parity = false;
  int stopBits = 2;
};

class SerialTransport : public ITransport {
 public:
  enum class OpenResult { kOpen, kCannotOpen, kSettingsFailed };

  ~SerialTransport() override;

  // Opens the device exclusively and applies `settings`. On kCannotOpen the
  // error is in LastError(); on kSettingsFailed the port is closed again.
  OpenResult Open(const std::string& devicePath, const SerialLineSettings& settings);
  // Applies the settings to the open port; false when they cannot be applied.
  bool Apply(const SerialLineSettings& settings);

  bool IsOpen() const override { return fd >= 0; }
  void Close() override;
  bool Send(const std::uint8_t* data, int count) override;
  // On a lost line (below) returns 0 at once: the caller closes the port.
  int Receive(std::uint8_t* buffer, int max, Deadline deadline) override;
  void DiscardInput() override;
  int LastError() const override { return lastError; }

  // True once the far end hung up or the device went away (a pseudo-terminal
  // closed, a USB adapter unplugged): nothing more will pass until the port
  // is opened again.
  bool LineLost() const { return lineLost; }
  int Handle() const { return fd; }

 private:
  int LoseLine();

  int fd = -1;
  int lastError = 0;
  bool lineLost = false;
};

}  // namespace Korvane32
