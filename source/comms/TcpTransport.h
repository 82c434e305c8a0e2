#pragma once
// The TCP road to an RTU: a client connection made with a non-blocking
// connect and a timed wait, then a blocking socket for sending; reads wait
// with poll.
#include <string>

#include "comms/Transport.h"

namespace Korvane32 {

class TcpTransport : public ITransport {
 public:
  ~TcpTransport() override;

  // Up to `attempts` connects to ipAddress:port, each waiting up to timeoutMs;
  // every step is logged. `timeoutSeconds` is only the figure the log shows.
  bool Connect(const std::string& ipAddress, int port, int timeoutMs, int timeoutSeconds,
               int attempts);

  bool IsOpen() const override { return fd >= 0; }
  void Close() override;
  bool Send(const std::uint8_t* data, int count) override;
  int Receive(std::uint8_t* buffer, int max, Deadline deadline) override;
  void DiscardInput() override;
  int LastError() const override { return lastError; }

  // True once the peer has closed its end: nothing more can arrive.
  bool PeerClosed() const { return peerClosed; }
  int Handle() const { return fd; }

 private:
  enum class AttemptResult { kConnected, kNextAttempt, kGiveUp };
  AttemptResult ConnectOnce(const std::string& ipAddress, int port, int timeoutMs,
                            int timeoutSeconds, int attempt);
  int ReadNow(std::uint8_t* buffer, int max);

  int fd = -1;
  int lastError = 0;
  bool peerClosed = false;
};

}  // namespace Korvane32
