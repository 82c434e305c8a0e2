/*
 * Plays the RTU's side of a firmware update in two ways. Program Flash RAM gathers an image from
 * the memory that file transfers filled, stores it by flash segment and restarts with a greeting
 * frame. The ROM monitor instead takes raw bytes through MonitorInput, which runs a classic line
 * dialogue or a compact one-character dialogue and collects the image until it reaches imageSize.
 * Both record what they received in state.firmware, and the monitor's progress lives there too, so
 * input may arrive in pieces of any length.
 */
#include "FirmwareHandlers.h"

#include "MemoryHandlers.h"

namespace rtusim {

namespace {

constexpr char kKeyword[] = "TN2MONITOR";

// Where the RTU finds an image staged at `staging`: each CPU names its
// staging area in the unit of its own memory (64 KiB pages on the paged
// CPUs, kilobytes on VK-51, real-mode paragraphs on the others).
std::uint32_t StagingLinearAddress(std::uint8_t cpuBits, std::uint16_t staging) {
  std::uint32_t segment = staging, offset = 0;
  // This narrower test must come first, because 0xA0 also passes the next one. Staging 0x1234
  // gives page 1 + 137 = 138 and offset 0x234 * 16 = 0x2340, linear 0x8A2340.
  if ((cpuBits & 0xE1) == 0xA0) {
    segment = staging / 4096u + 137;
    offset = (staging & 0xFFFu) * 16;
  } else if ((cpuBits & 0xE0) == 0xA0 || (cpuBits & 0xE0) == 0xC0) {
    segment = staging / 4096u + 65;
    offset = (staging & 0xFFFu) * 16;
  } else if ((cpuBits & 0xE0) == 0x40) {
    // Staging 130 (kilobytes) gives 130 / 64 + 9 = 11 and offset 2 * 1024 = 2048.
    segment = staging / 64u + 9;
    offset = (staging & 0x3Fu) * 1024;
  }
  return LinearAddress(cpuBits, segment, offset);
}

// seg(2) staging(2) paragraphs(2) [crc(2)]
std::optional<Reply> ProgramFlash(const Bytes& request, RtuState& state) {
  const std::size_t data = request.size() - 9;
  if (data != 6 && data != 8) return Reply{kNegativeAck, {}};
  FlashRequest flash;
  flash.destination = request[1];
  flash.segment = WordAt(request, 7);
  flash.staging = WordAt(request, 9);
  flash.paragraphs = WordAt(request, 11);
  if (data == 8) flash.crc = WordAt(request, 13);
  const std::uint32_t start = StagingLinearAddress(state.cpuBits, flash.staging);
  Bytes image(static_cast<std::size_t>(flash.paragraphs) * 16, 0);
  for (std::size_t i = 0; i < image.size(); ++i) {
    const auto kept = state.transfers.memory.find(start + static_cast<std::uint32_t>(i));
    // Bytes never written stay 0, as in ReadMemory.
    if (kept != state.transfers.memory.end()) image[i] = kept->second;
  }
  flash.imageCrc = ImageCrc(image);
  // Recorded before the reply code is looked at, so refused requests are listed too. The reply
  // follows flashReplyCode alone; both CRCs are only kept in the record.
  state.firmware.flashRequests.push_back(flash);
  Reply reply{state.firmware.flashReplyCode, {}};
  if (reply.functionCode != 0) return reply;
  // Replaces an earlier image at this segment. The move empties `image`, so its CRC has to be
  // taken before.
  state.firmware.flash[flash.segment] = std::move(image);
  ++state.firmware.flashRestarts;
  reply.followUp = RestartGreeting(state.systemId, request[3]);
  return reply;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The answer of the classic identity query: 25 bytes, the identity 21st.
Bytes IdentityAnswer(std::uint8_t identity) {
  std::string text = "\nFF00:0000 TN2 CPU";
  // The text is 18 characters long; padding to 20 puts the identity at index 20.
  text.resize(20, ' ');
  text.push_back(static_cast<char>(identity));
  text += " \n.";
  return Text(text + std::string(25 - text.size(), ' '));
}

Bytes InstalledAnswer(bool compact) {
  if (compact) return {'A'};
  std::string text = "\r\n  Download Successful";
  text += "\r\n.";
  return Text(text + std::string(28 - text.size(), ' '));
}

void Restart(RtuState& state, Bytes& out) {
  RomMonitor& m = state.firmware.monitor;
  ++m.restarts;
  m.line.clear();
  m.identityAsked = false;
  m.rCount = 0;
  // A stuck RTU stays in the monitor and sends no greeting, but its dialogue starts afresh.
  if (m.stuck) return;
  // Also ends the loop in MonitorInput, so bytes after the restart command in the same call are
  // not read.
  m.active = false;
  const Bytes greeting = RestartGreeting(state.systemId, 0);
  out.insert(out.end(), greeting.begin(), greeting.end());
}

void ClassicLine(RtuState& state, Bytes& out) {
  RomMonitor& m = state.firmware.monitor;
  const std::string line = m.line;
  m.line.clear();
  m.commands.push_back(line);
  if (line.empty()) {
    out.push_back('\n');
    out.push_back('.');
  } else if (line == "B FF00:0 2") {
    m.identityAsked = true;
    const Bytes answer = IdentityAnswer(m.identity);
    out.insert(out.end(), answer.begin(), answer.end());
  } else if (line == "G F000:FFF0") {
    Restart(state, out);
  } else {
    // A RAM fill ("B seg:off count value") or anything else: the prompt again.
    out.push_back('\n');
    out.push_back('.');
  }
}

void ImageByte(RtuState& state, std::uint8_t byte, Bytes& out) {
  RomMonitor& m = state.firmware.monitor;
  m.image.push_back(byte);
  // Completion is judged by the size of m.image, so it must be empty when a transfer starts.
  if (m.image.size() < m.imageSize) return;
  m.receivingImage = false;
  if (m.installs) {
    // Sending is not delayed here; the caller finds the wait in answerDelayMs.
    m.answerDelayMs = m.installMs;
    const Bytes answer = InstalledAnswer(m.compact);
    out.insert(out.end(), answer.begin(), answer.end());
  }
}

}  // namespace

Bytes RestartGreeting(std::uint8_t systemId, std::uint8_t destination) {
  // A whole frame, so a PC that reads only its first 7 bytes and then talks
  // on finds the rest no start byte (its number nibble is picked for that).
  for (std::uint8_t number = 0;; ++number) {
    Bytes frame = BuildFrame(systemId, destination, 'O', 'K', number, 0, {});
    // The last two bytes are the CRC, and changing the number changes them, so numbers are tried
    // until neither equals the start byte.
    if (frame[frame.size() - 2] != systemId && frame.back() != systemId) return frame;
  }
}

std::uint16_t ImageCrc(const Bytes& bytes) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  // The nine characters 123456789 give 0xB4C8 after this inversion and 0xC8B4 once the bytes are
  // exchanged; no bytes at all give 0.
  crc ^= 0xFFFF;
  return static_cast<std::uint16_t>((crc << 8) | (crc >> 8));
}

Bytes MonitorInput(RtuState& state, const std::uint8_t* bytes, std::size_t count) {
  RomMonitor& m = state.firmware.monitor;
  Bytes out;
  for (std::size_t i = 0; i < count && m.active; ++i) {
    const std::uint8_t byte = bytes[i];
    // Image bytes are handled before all else: they are not echoed, not taken as commands and do
    // not set sawFrameStart.
    if (m.receivingImage) {
      ImageByte(state, byte, out);
      continue;
    }
    if (byte == state.systemId) m.sawFrameStart = true;
    const bool lineStart = m.line.empty();
    if (lineStart && byte == ':' && m.imageSize > 0) {
      // Set before ImageByte, which clears it again if this byte already completes the image. The
      // colon itself counts as the first image byte.
      m.receivingImage = true;
      ImageByte(state, byte, out);
      continue;
    }
    if (m.compact) {
      if (byte == '\r') {
        m.commands.push_back("");
        out.insert(out.end(), {'\r', '\n', '.'});
      } else if (byte == '8') {
        m.commands.push_back("8");
        m.identityAsked = true;
        out.push_back(m.identity);
      } else if (byte == 'R') {
        // The count is kept in the state, so the three may come in separate calls.
        if (++m.rCount == 3) {
          m.commands.push_back("RRR");
          Restart(state, out);
        }
      } else if (m.identityAsked && m.imageSize > 0) {
        m.receivingImage = true;
        ImageByte(state, byte, out);
      }
      continue;
    }
    if (m.echoes) out.push_back(byte);
    if (byte == '\r')
      ClassicLine(state, out);
    else
      m.line.push_back(static_cast<char>(byte));
  }
  return out;
}

bool EndsWithMonitorKeyword(const std::string& tail) {
  const std::string keyword = kKeyword;
  // Only the end is compared, so a tail that runs on past the keyword gives false. The caller must
  // keep at least the last 10 characters; a shorter tail is refused before the subtraction can
  // wrap.
  return tail.size() >= keyword.size() && tail.compare(tail.size() - keyword.size(), keyword.size(), keyword) == 0;
}

void AddFirmwareHandlers(HandlerTable& table) { table[kProgramFlashRam] = ProgramFlash; }

}  // namespace rtusim
