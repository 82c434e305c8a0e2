/*
 * Runs a TCP client connection, from timed connect attempts to sending and deadline-bound reading.
 * Connect closes the old socket and repeats ConnectOnce until one attempt succeeds, one says to
 * give up, or the count runs out. Receive and DiscardInput both read through ReadNow, which never
 * blocks and sets peerClosed when the stream has ended or failed. Send checks that flag too, so
 * after a close it fails until Connect or Close resets it.
 */
#include "comms/TcpTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "comms/FdWait.h"
#include "shell/ProgramLogger.h"

namespace Korvane32 {

namespace {

bool SetNonBlocking(int fd, bool on) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

}  // namespace

TcpTransport::~TcpTransport() { Close(); }

// lastError is left alone, so the reason for a failure can still be read after the socket is
// closed.
void TcpTransport::Close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  peerClosed = false;
}

// Attempts follow each other without a pause: 3 attempts at 2000 ms wait up to about 6 seconds,
// but refused connects use them up much sooner.
bool TcpTransport::Connect(const std::string& ipAddress, int port, int timeoutMs,
                           int timeoutSeconds, int attempts) {
  Close();
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (Cancelled()) return false;
    switch (ConnectOnce(ipAddress, port, timeoutMs, timeoutSeconds, attempt)) {
      case AttemptResult::kConnected:
        return true;
      case AttemptResult::kGiveUp:
        return false;
      case AttemptResult::kNextAttempt:
        break;
    }
  }
  KLOG_ERROR("Connection Failed to " << ipAddress);
  return false;
}

TcpTransport::AttemptResult TcpTransport::ConnectOnce(const std::string& ipAddress, int port,
                                                      int timeoutMs, int timeoutSeconds,
                                                      int attempt) {
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    lastError = errno;
    KLOG_ERROR("Error connecting to IP Address, " << ipAddress
                                                  << " WSAGetLastError = " << LastErrorText());
    return AttemptResult::kGiveUp;
  }
  if (!SetNonBlocking(fd, true)) {
    lastError = errno;
    KLOG_ERROR("ioctlsocket failed with error: " << lastError);
    Close();
    return AttemptResult::kGiveUp;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  KLOG_DEBUG("Attempting to connect to " << ipAddress << ", attempt # " << attempt);

  int result = -1;
  // Only a dotted IPv4 address is accepted; other text becomes EINVAL, which ends all attempts
  // because a retry would fail the same way.
  if (inet_pton(AF_INET, ipAddress.c_str(), &address.sin_addr) == 1)
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  else
    errno = EINVAL;
  if (result != 0 && errno != EINPROGRESS) {
    lastError = errno;
    KLOG_ERROR("Error connecting to IP Address, " << ipAddress
                                                  << " WSAGetLastError = " << LastErrorText());
    Close();
    return AttemptResult::kGiveUp;
  }
  if (result != 0)
    KLOG_DEBUG("Socket connection attempt would block: waiting for connection to be established");
  // The connect under way carries on after this switch. Send relies on blocking mode, since it
  // treats EAGAIN as a failure.
  if (!SetNonBlocking(fd, false)) KLOG_ERROR("ioctlsocket failed with error: " << errno);

  const int events =
      result == 0 ? POLLOUT
                  : Wait(fd, POLLOUT, time->Now() + std::chrono::milliseconds(timeoutMs));
  // Tested before events, so that a wait cut short by a cancel is not logged as a timeout or
  // followed by another attempt.
  if (Cancelled()) {
    Close();
    return AttemptResult::kGiveUp;
  }
  if (events < 0) {
    lastError = errno;
    KLOG_ERROR("Error occurred while connecting " << LastErrorText());
    Close();
    return AttemptResult::kNextAttempt;
  }
  if (events == 0) {
    KLOG_ERROR("Timeout while trying to connect. Timeout = " << timeoutSeconds << "seconds.");
    Close();
    return AttemptResult::kNextAttempt;
  }
  // A socket turns writable when its connect ends, whether it worked or not; SO_ERROR tells which.
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) {  // refused or failed: a socket that never connected is not kept
    lastError = error;
    Close();
    return AttemptResult::kNextAttempt;
  }
  // Frames are small and each waits for its reply: send them at once.
  const int noDelay = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  KLOG_DEBUG("Connected to " << ipAddress);
  return AttemptResult::kConnected;
}

bool TcpTransport::Send(const std::uint8_t* data, int count) {
  if (fd < 0) {
    lastError = ENOTCONN;
    return false;
  }
  // The peer is gone (seen by a read, or its close is waiting unread): report
  // it like the failed send it would become, so the caller reconnects now
  // rather than after a reply that can never come.
  if (!peerClosed) {
    // POLLHUP and POLLERR are reported unasked, but POLLRDHUP must be requested. The zero timeout
    // makes this a check, not a wait.
    pollfd entry{fd, POLLRDHUP, 0};
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)))
      peerClosed = true;
  }
  if (peerClosed) {
    lastError = EPIPE;
    return false;
  }
  int sent = 0;
  while (sent < count) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by default
    // ends the process. A send may take only part: if 6 of 10 bytes go, the next starts at data +
    // 6 with 4 left.
    const ssize_t n = ::send(fd, data + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError = errno;
      return false;
    }
    sent += static_cast<int>(n);
  }
  return true;
}

// Returns the byte count, 0 when nothing is waiting, or -1 once the connection is finished.
int TcpTransport::ReadNow(std::uint8_t* buffer, int max) {
  const ssize_t n = ::recv(fd, buffer, static_cast<size_t>(max), MSG_DONTWAIT);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) {
    peerClosed = true;
    return -1;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  lastError = errno;
  peerClosed = true;  // a failed socket delivers nothing more
  return -1;
}

int TcpTransport::Receive(std::uint8_t* buffer, int max, Deadline deadline) {
  if (max <= 0) return 0;
  if (fd < 0 || peerClosed) {
    SleepUntil(deadline);
    return 0;
  }
  for (;;) {
    const int n = ReadNow(buffer, max);
    if (n > 0) return n;
    if (n < 0) {
      // Sleeping out the deadline keeps a caller that polls in a loop from spinning on a dead
      // connection.
      SleepUntil(deadline);
      return 0;
    }
    if (time->Now() >= deadline || Cancelled()) return 0;
    // A hang-up also counts as an event here; the next ReadNow then meets the end of the stream
    // and sets peerClosed.
    const int events = Wait(fd, POLLIN, deadline);
    if (events == 0) return 0;
    if (events < 0) {
      lastError = errno;
      SleepUntil(deadline);
      return 0;
    }
  }
}

void TcpTransport::DiscardInput() {
  std::uint8_t scrap[256];
  while (fd >= 0 && ReadNow(scrap, sizeof scrap) > 0) {
  }
}

}  // namespace Korvane32
