#include "comms/SerialTransport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "comms/FdWait.h"

namespace Korvane32 {

namespace {

speed_t SpeedConstant(int baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
  }
}

// A read or write that fails with one of these will never succeed again on
// this handle: the device is gone or its far end hung up.
bool IsLostLineError(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

}  // namespace

SerialTransport::~SerialTransport() { Close(); }

void SerialTransport::Close() {
  if (fd >= 0) {
    ::ioctl(fd, TIOCNXCL);  // the next open, ours or another program's, may take it
    ::close(fd);
  }
  fd = -1;
  lineLost = false;
}

int SerialTransport::LoseLine() {
  lineLost = true;
  return 0;
}

SerialTransport::OpenResult SerialTransport::Open(const std::string& devicePath,
                                                  const SerialLineSettings& settings) {
  Close();
  // Non-blocking so that a modem line cannot hold the open; reads use poll.
  fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError = errno;
    return OpenResult::kCannotOpen;
  }
  // No sharing: a port another program holds is refused as busy.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    lastError = errno == EWOULDBLOCK ? EBUSY : errno;
    Close();
    return OpenResult::kCannotOpen;
  }
  ::ioctl(fd, TIOCEXCL);
  if (!Apply(settings)) {
    Close();
    return OpenResult::kSettingsFailed;
  }
  return OpenResult::kOpen;
}

bool SerialTransport::Apply(const SerialLineSettings& settings) {
  termios line{};
  if (fd < 0 || tcgetattr(fd, &line) != 0) {
    lastError = fd < 0 ? EBADF : errno;
    return false;
  }
  cfmakeraw(&line);
  line.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
  line.c_cflag |= CS8 | CLOCAL | CREAD;
  if (settings.stopBits == 2)
    line.c_cflag |= CSTOPB;
  else
    line.c_cflag &= ~CSTOPB;
  line.c_iflag &= ~(IXON | IXOFF | IXANY);
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  const speed_t speed = SpeedConstant(settings.baudRate);
  // Bytes still on their way go out at the old speed before the new one applies.
  if (cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0 ||
      tcsetattr(fd, TCSADRAIN, &line) != 0) {
    lastError = errno;
    return false;
  }
  return true;
}

bool SerialTransport::Send(const std::uint8_t* data, int count) {
  if (fd < 0) {
    lastError = EBADF;
    return false;
  }
  int written = 0;
  while (written < count) {
    const ssize_t n = ::write(fd, data + written, static_cast<size_t>(count - written));
    if (n > 0) {
      written += static_cast<int>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // Output buffer full: wait for room rather than spin.
      if (Korvane32::WaitForFd(fd, POLLOUT, LinkClock::now() + std::chrono::seconds(5), WakeFd()) <= 0) {
        lastError = EAGAIN;
        return false;
      }
    } else if (n < 0 && errno != EINTR) {
      lastError = errno;
      if (IsLostLineError(errno)) LoseLine();
      return false;
    }
  }
  return true;
}

int SerialTransport::Receive(std::uint8_t* buffer, int max, Deadline deadline) {
  if (max <= 0) return 0;
  if (fd < 0) {
    SleepUntil(deadline);
    return 0;
  }
  if (lineLost) return 0;
  for (;;) {
    // With VMIN and VTIME 0 a read gives 0 both when nothing has arrived and
    // on a line that hung up; poll tells the two apart.
    const ssize_t n = ::read(fd, buffer, static_cast<size_t>(max));
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      lastError = errno;
      if (IsLostLineError(errno)) return LoseLine();
      SleepUntil(deadline);  // a failed read adds nothing; keep the caller's timing
      return 0;
    }
    if (time->Now() >= deadline || Cancelled()) return 0;
    const int events = Wait(fd, POLLIN, deadline);
    if (events == 0) return 0;
    if (events < 0 || (events & (POLLHUP | POLLERR | POLLNVAL))) {
      // Bytes that came before the hang-up are still delivered.
      const ssize_t last = ::read(fd, buffer, static_cast<size_t>(max));
      if (last > 0) return static_cast<int>(last);
      lastError = EIO;
      return LoseLine();
    }
  }
}

void SerialTransport::DiscardInput() {
  if (fd >= 0) tcflush(fd, TCIFLUSH);
}

}  // namespace Korvane32
