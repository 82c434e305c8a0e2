#include "comms/KorvaneV2Comms.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "comms/FdWait.h"
#include "shell/ProgramLogger.h"

using namespace Korvane32;

korvaneV2Comms theComms;

korvaneV2Comms::korvaneV2Comms() : korvaneV2Comms(std::make_shared<AvailablePcPorts>()) {}

korvaneV2Comms::korvaneV2Comms(std::shared_ptr<IAvailablePcPorts> ports)
    : ports(std::move(ports)) {
  tcpLink.UseCancel(cancel);
  serialPort.UseCancel(cancel);
}

std::string FormatSystemError(std::int32_t errorCode) { return SystemErrorText(errorCode); }

std::string korvaneV2Comms::LongToString(long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  return text;
}

std::unique_lock<std::recursive_mutex> korvaneV2Comms::Conversation() {
  std::unique_lock lock(conversationMutex);
  // One conversation at a time: a poll's exchange under way ends first.
  if (underWay) SettleUnderWay();
  return lock;
}

std::unique_lock<std::recursive_mutex> korvaneV2Comms::TryConversation() {
  // A guard on another thread holds the lock while it keeps the flag set;
  // on this thread the flag alone tells.
  if (suspendPolling) return {};
  std::unique_lock lock(conversationMutex, std::try_to_lock);
  if (lock.owns_lock() && underWay) return {};
  return lock;
}

void korvaneV2Comms::SetSpeed(std::int32_t baud) {
  auto lock = Conversation();
  speed = baud;
  lineSettings.baudRate = baud;
}

std::string korvaneV2Comms::IpAddress() const {
  const std::lock_guard lock(ipAddressMutex);
  return ipAddress;
}

void korvaneV2Comms::SetIpAddress(std::string_view text) {
  constexpr std::size_t kMostCharacters = 31;
  // As a C string would hold it: up to the first NUL, and at most 31 characters.
  text = text.substr(0, std::min(text.find('\0'), kMostCharacters));
  const std::lock_guard lock(ipAddressMutex);
  ipAddress.assign(text);
}

void korvaneV2Comms::DiscardInput() {
  auto lock = Conversation();
  tcpLink.DiscardInput();
  serialPort.DiscardInput();
}

int korvaneV2Comms::ReplyTimeoutMs() const {
  return replyTimeoutMsOverride >= 0 ? replyTimeoutMsOverride : timeoutSeconds * 1000;
}

void korvaneV2Comms::Pause(std::chrono::milliseconds delay) {
  LinkTime& time = *linkTime;
  time.SleepUntil(time.Now() + delay, cancel.WakeFd());
}

void korvaneV2Comms::UseTime(LinkTime& time) {
  auto lock = Conversation();
  linkTime = &time;
  tcpLink.UseTime(time);
  serialPort.UseTime(time);
}

std::string korvaneV2Comms::PortName(int number) const {
  const PcPortList list = ports->GetAvailablePorts();
  const auto entry = list.find(number);
  return entry != list.end() ? entry->second : std::string();
}

ITransport& korvaneV2Comms::Active() {
  if (portNumber == 0) return tcpLink;
  return serialPort;
}

void korvaneV2Comms::NotifyPort(std::string name, std::string text, int state) {
  portStatusNotifier.Notify(PhysicalCommsStatus{std::move(name), std::move(text), state});
}

void korvaneV2Comms::SetBaudRate(std::uint32_t baud) {
  if (portNumber == 0) return;
  auto lock = Conversation();
  switch (baud) {
    case 300: case 600: case 1200: case 2400: case 4800: case 9600:
    case 19200: case 38400: case 57600: case 115200:
      break;
    default:
      baud = 9600;
  }
  lineSettings.baudRate = static_cast<int>(baud);
  speed = static_cast<std::int32_t>(baud);
  if (serialPort.IsOpen()) serialPort.Apply(lineSettings);  // the result is of no use here
  NotifyPort(PortName(portNumber), "", PhysicalCommsStatus::kOpen);
}

int korvaneV2Comms::Open() {
  auto lock = Conversation();
  inMonitorMode = false;
  // What the RTU last answered under each number before (the program's last
  // run, or the time the link was down) is not known.
  unanswered.LinkOpened();
  if (portNumber != 0) return OpenSerial();
  // A new connection: no reply to a request sent on the old one comes on it.
  unanswered.Clear();
  isOpen = EthernetConnect() ? 1 : 0;
  NotifyPort("ETH", IpAddress(), isOpen ? PhysicalCommsStatus::kOpen : PhysicalCommsStatus::kClosed);
  return isOpen ? 0 : 1;
}

int korvaneV2Comms::OpenSerial() {
  // The port's name is its device path; it is used whole (never cut short,
  // which could open another device).
  const std::string name = PortName(portNumber);
  lineSettings.baudRate = speed;
  switch (serialPort.Open(name, lineSettings)) {
    case SerialTransport::OpenResult::kCannotOpen: {
      isOpen = 0;
      const std::string error = serialPort.LastErrorText();
      KLOG_ERROR("Error opening " << name << " " << error);
      NotifyPort(name, error, PhysicalCommsStatus::kError);
      return -1;
    }
    case SerialTransport::OpenResult::kSettingsFailed:
      NotifyPort(name, "", PhysicalCommsStatus::kClosed);
      KLOG_DEBUG(name << " closed.");
      isOpen = 0;
      return -1;
    case SerialTransport::OpenResult::kOpen:
      break;
  }
  NotifyPort(name, "", PhysicalCommsStatus::kOpen);
  KLOG_DEBUG(name << " opened at " << lineSettings.baudRate);
  isOpen = 1;
  return 0;
}

void korvaneV2Comms::Close() {
  auto lock = Conversation();
  if (isOpen) {
    const bool tcp = portNumber == 0;
    const std::string name = PortName(portNumber);
    Active().Close();
    NotifyPort(tcp ? "ETH" : name, "", PhysicalCommsStatus::kClosed);
    KLOG_DEBUG(name << " closed.");
  }
  // Both, in case the port number was changed while the link was open.
  tcpLink.Close();
  serialPort.Close();
  isOpen = 0;
}

bool korvaneV2Comms::EthernetConnect() {
  auto lock = Conversation();
  const std::string address = IpAddress();
  if (address.empty()) {
    KLOG_DEBUG("PC Ethernet port IP Address is blank.");
    return false;
  }
  return tcpLink.Connect(address, tcpPort, ReplyTimeoutMs(), timeoutSeconds, retries + 1);
}

void korvaneV2Comms::Send(const std::uint8_t* data, int count) {
  auto lock = Conversation();
  Transmit(data, count, true);
}

void korvaneV2Comms::Transmit(const std::uint8_t* data, int count, bool reconnect) {
  if (!isOpen && Open() != 0) return;
  if (!Active().Send(data, count)) {
    const int error = Active().LastError();
    KLOG_ERROR("Failed to send data. Error = " << error << " (" << SystemErrorText(error) << ").");
    DropLostLine();
    if (portNumber == 0 && reconnect) {
      // A broken connection is made again and the bytes go once more.
      Close();
      Open();
      tcpLink.Send(data, count);
    } else if (portNumber == 0) {
      Close();
      lineDropped = true;
    }
  }
  analyserNotifier.Notify(data, count, 1);
}

bool korvaneV2Comms::DropLostLine() {
  if (portNumber == 0 || !serialPort.LineLost()) return false;
  KLOG_ERROR(PortName(portNumber) << " line lost: " << serialPort.LastErrorText());
  Close();
  lineDropped = true;
  return true;
}

int korvaneV2Comms::ReceiveSome(std::uint8_t* buffer, int max, Deadline deadline) {
  const int received = Active().Receive(buffer, max, deadline);
  return DropLostLine() ? -1 : received;
}

int korvaneV2Comms::ReceiveUntil(std::uint8_t* buffer, int count, Deadline deadline) {
  int received = 0;
  while (received < count && linkTime->Now() < deadline && !cancel.Cancelled()) {
    const int n = ReceiveSome(buffer + received, count - received, deadline);
    if (n < 0) break;
    received += n;
  }
  return received;
}

int korvaneV2Comms::Receive(std::uint8_t* buffer, int count, int seconds) {
  LinkExchange listen({buffer, count, std::chrono::seconds(seconds)});
  auto lock = Conversation();
  BeginExchange(listen);
  RunToEnd(listen);
  return listen.Received();
}

bool korvaneV2Comms::SendEchoChecked(const std::uint8_t* data, int count) {
  auto lock = Conversation();
  for (int i = 0; i < count; ++i) {
    // Read before sending: the deadline never starts after the echo could.
    const Deadline deadline = linkTime->Now() + std::chrono::milliseconds(ReplyTimeoutMs());
    Send(data + i, 1);
    std::uint8_t echo = 0;
    const int received = ReceiveUntil(&echo, 1, deadline);
    analyserNotifier.Notify(&echo, received, 0);
    if (received != 1 || echo != data[i]) return false;
  }
  return true;
}

int korvaneV2Comms::WaitForInput(std::chrono::milliseconds wait) {
  int fd = -1;
  {
    auto lock = Conversation();
    if (!isOpen || cancel.Cancelled()) return -1;
    const int handle = portNumber == 0 ? tcpLink.Handle() : serialPort.Handle();
    // A copy of the descriptor stays valid when another thread closes the
    // link during the wait; the wait then simply runs to its end.
    if (handle >= 0) fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  }
  if (fd < 0) return -1;
  const int events = WaitForFd(fd, POLLIN, LinkClock::now() + wait, cancel.WakeFd());
  ::close(fd);
  if (cancel.Cancelled()) return -1;
  return events > 0 ? 1 : 0;
}

int korvaneV2Comms::ReadAvailable(std::uint8_t* buffer, int offset, int count) {
  auto lock = Conversation();
  if (count <= 0) return 0;
  return std::max(0, ReceiveSome(buffer + offset, count, linkTime->Now()));
}
