#pragma once
// The one seam between the link and its wire: a PC serial port or a TCP
// connection. Everything above it (frames, exchange, transfers) is
// transport-blind. Waiting is done by the operating system (poll), never by
// spinning.
#include <cstdint>
#include <string>

#include "comms/LinkCancel.h"
#include "comms/LinkTime.h"

namespace Korvane32 {

class ITransport {
 public:
  virtual ~ITransport() = default;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  // Writes every byte; false on failure, with the error in LastError().
  virtual bool Send(const std::uint8_t* data, int count) = 0;
  // Waits until at least one byte has arrived or `deadline` has passed, then
  // reads at most `max` bytes. Returns the count read: 0 at the deadline, and
  // 0 (after sleeping to the deadline) once the connection is gone. A deadline
  // already passed reads only what is there. A cancelled wait (UseCancel)
  // returns 0 at once.
  virtual int Receive(std::uint8_t* buffer, int max, Deadline deadline) = 0;
  // Drops whatever has arrived and not been read.
  virtual void DiscardInput() = 0;
  // errno of the last failure, and its text.
  virtual int LastError() const = 0;
  std::string LastErrorText() const;
  // The clock the deadlines are read on and the waits go through.
  void UseTime(LinkTime& linkTime) { time = &linkTime; }
  // What ends the waits early (the owning link's).
  void UseCancel(const LinkCancel& linkCancel) { cancel = &linkCancel; }

 protected:
  bool Cancelled() const { return cancel && cancel->Cancelled(); }
  // The waits on the link's time, ended early by a cancel.
  int Wait(int fd, short events, Deadline deadline) { return time->WaitForFd(fd, events, deadline, WakeFd()); }
  void SleepUntil(Deadline deadline) { time->SleepUntil(deadline, WakeFd()); }
  int WakeFd() const { return cancel ? cancel->WakeFd() : -1; }

  LinkTime* time = &WallLinkTime();

 private:
  const LinkCancel* cancel = nullptr;
};

// The system's text for an errno value ("" for 0).
std::string SystemErrorText(int error);

}  // namespace Korvane32
