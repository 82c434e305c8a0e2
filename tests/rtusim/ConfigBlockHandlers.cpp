/*
 * Turns the data bytes of six kinds of download request into typed values in RtuState::config.
 * Each handler gives Store a parsing step and a keeping step; a DataReader walks the bytes for the
 * first, and the second runs only once they have been used up exactly. Parsing steps therefore
 * need no length checks of their own and must leave the state alone. The two device requests first
 * peek at the type byte to choose a layout.
 */
#include "ConfigBlockHandlers.h"

#include <functional>
#include <string>
#include <vector>

namespace rtusim {

namespace {

// Reads a request's data (frame byte 7 up to the CRC), never past its end;
// any read beyond it marks the data as bad.
class DataReader {
 public:
  // Seven header bytes and two CRC bytes make nine the shortest frame: there pos and end are both
  // 7, and the data is empty but good. A shorter frame starts out bad. The reader keeps a
  // reference, so the frame must outlive it.
  explicit DataReader(const Bytes& frame)
      : frame(frame), pos(7), end(frame.size() >= 9 ? frame.size() - 2 : 7), ok(frame.size() >= 9) {}

  std::uint8_t U8() {
    // Past the end this gives 0 and leaves ok false for good, so a parse can run on and be checked
    // once.
    if (pos >= end) {
      ok = false;
      return 0;
    }
    return frame[pos++];
  }
  std::uint16_t U16() {
    // The high byte has a statement of its own because C++ does not fix the order of two calls
    // around |. Bytes 0x28, 0x00 give 0x2800.
    const std::uint16_t high = U8();
    return static_cast<std::uint16_t>(high << 8 | U8());
  }
  std::uint32_t U32() {
    const std::uint32_t high = U16();
    return high << 16 | U16();
  }
  std::string TextUntil(std::uint8_t terminator) {
    std::string text;
    // Testing ok ends the loop when the data runs out; the 0 that U8 then gives would not match a
    // terminator of 0xFF.
    for (std::uint8_t c = U8(); ok && c != terminator; c = U8()) text.push_back(static_cast<char>(c));
    return text;
  }
  // Braces evaluate from left to right, so the bytes keep their frame order.
  std::array<std::uint8_t, 4> Address() { return {U8(), U8(), U8(), U8()}; }
  void Refuse() { ok = false; }
  // Everything read, nothing more and nothing beyond.
  bool Whole() const { return ok && pos == end; }

 private:
  const Bytes& frame;
  std::size_t pos;
  std::size_t end;
  bool ok;
};

const Reply kAck{kSimpleAck, {}};
const Reply kNak{kNegativeAck, {}};

// Parses with `read`; only when the whole data parsed does `keep` store it.
template <typename Parsed>
std::optional<Reply> Store(const Bytes& frame, const std::function<Parsed(DataReader&)>& read,
                           const std::function<void(Parsed&)>& keep) {
  DataReader reader(frame);
  Parsed parsed = read(reader);
  // Spare bytes fail here just as missing ones do, while the state is still untouched.
  if (!reader.Whole()) return kNak;
  keep(parsed);
  return kAck;
}

using Words = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

std::optional<Reply> SetMultiData(const Bytes& frame, RtuState& state) {
  return Store<Words>(
      frame,
      [](DataReader& in) {
        // The count is one byte, so at most 255 items are made, however short the data behind it.
        Words items(in.U8());
        for (auto& [address, value] : items) {
          address = in.U16();
          value = in.U16();
        }
        return items;
      },
      [&](Words& items) {
        // An address sent twice ends with its later value; addresses not sent keep theirs.
        for (const auto& [address, value] : items) state.config.words[address] = value;
      });
}

struct DataBlock {
  std::uint8_t number = 0;
  std::vector<std::uint16_t> words;
};

// The data is a block number, a word count and the words: 0x88, 2, 0x00, 0x03, 0x1C, 0x20 stores
// 0x0003 and 0x1C20 as block 0x88. A block sent again replaces all its old words.
std::optional<Reply> SetDataBlock(const Bytes& frame, RtuState& state) {
  return Store<DataBlock>(
      frame,
      [](DataReader& in) {
        DataBlock block{in.U8(), {}};
        block.words.resize(in.U8());
        for (std::uint16_t& word : block.words) word = in.U16();
        return block;
      },
      [&](DataBlock& block) { state.config.dataBlocks[block.number] = std::move(block.words); });
}

constexpr std::uint8_t kPstnSettings = 0x04;
constexpr std::uint8_t kTmrSettings = 0x05;
constexpr std::uint8_t kEthernetSettings = 0x0A;

std::optional<Reply> SendPortDataDevice(const Bytes& frame, RtuState& state) {
  // This reader only picks the case; each parse starts afresh and so skips the type byte again.
  // Empty data reads as type 0 and is refused.
  DataReader peek(frame);
  switch (peek.U8()) {
    case kPstnSettings:
      return Store<std::pair<std::uint8_t, PstnSettings>>(
          frame,
          [](DataReader& in) {
            in.U8();
            const std::uint8_t marker = in.U8();
            std::pair<std::uint8_t, PstnSettings> settings{in.U8(), {}};
            for (std::uint16_t& value : settings.second.values) value = in.U16();
            settings.second.modemString = in.TextUntil(0xFF);
            // A wrong marker spoils an otherwise complete request, so Store drops it.
            if (marker != 0x01) in.Refuse();
            return settings;
          },
          [&](auto& settings) { state.config.pstn[settings.first] = settings.second; });
    case kTmrSettings:
      return Store<std::vector<TmrPortSettings>>(
          frame,
          [](DataReader& in) {
            in.U8();
            std::vector<TmrPortSettings> ports(in.U8());
            for (TmrPortSettings& port : ports) {
              port = {in.U8(), in.U16(), in.U16()};
              // These four bytes are not kept, but reading them moves on to the next nine-byte
              // record.
              in.U32();
            }
            return ports;
          },
          [&](auto& ports) { state.config.tmrPorts = ports; });
    case kEthernetSettings:
      return Store<std::vector<std::pair<std::uint8_t, EthernetSettings>>>(
          frame,
          [](DataReader& in) {
            in.U8();
            std::vector<std::pair<std::uint8_t, EthernetSettings>> records(in.U8());
            // Each record takes 14 bytes. Ports not sent keep their settings, whereas a TMR
            // request replaces the whole list.
            for (auto& [port, settings] : records) {
              port = in.U8();
              settings.ipAddress = in.Address();
              settings.gateway = in.Address();
              settings.subnetMask = in.Address();
              settings.ipType = in.U8();
            }
            return records;
          },
          [&](auto& records) {
            for (const auto& [port, settings] : records) state.config.ethernet[port] = settings;
          });
    default:
      return kNak;
  }
}

constexpr std::uint8_t kPhoneDirectory = 0x04;
constexpr std::uint8_t kTmrDirectory = 0x05;

std::optional<Reply> SendRtuDataDevice(const Bytes& frame, RtuState& state) {
  DataReader peek(frame);
  switch (peek.U8()) {
    case kPhoneDirectory:
      return Store<std::pair<int, PhoneNumbers>>(
          frame,
          [](DataReader& in) {
            in.U8();
            // The first byte is the entry's index, under which a later request overwrites it; the
            // second is the RTU.
            std::pair<int, PhoneNumbers> entry{in.U8(), {in.U8(), "", ""}};
            entry.second.primary = in.TextUntil(0x00);
            entry.second.secondary = in.TextUntil(0x00);
            return entry;
          },
          [&](auto& entry) { state.config.phoneDirectory[entry.first] = entry.second; });
    case kTmrDirectory:
      return Store<TmrDirectoryRecord>(
          frame,
          [](DataReader& in) {
            in.U8();
            // Records are appended, so one sent twice is kept twice.
            return TmrDirectoryRecord{in.U8(), in.U8(), in.U16()};
          },
          [&](auto& record) { state.config.tmrDirectory.push_back(record); });
    default:
      return kNak;
  }
}

std::optional<Reply> SetPhoneNumber(const Bytes& frame, RtuState& state) {
  return Store<PhoneNumbers>(
      frame,
      [](DataReader& in) {
        PhoneNumbers entry{in.U8(), "", ""};
        entry.primary = in.TextUntil(0xFF);
        entry.secondary = in.TextUntil(0xFF);
        return entry;
      },
      [&](auto& entry) { state.config.phoneNumbers.push_back(entry); });
}

constexpr int kPagerNumbers = 12;

std::optional<Reply> SendPagerInfo(const Bytes& frame, RtuState& state) {
  return Store<PagerSettings>(
      frame,
      [](DataReader& in) {
        PagerSettings pager;
        const std::uint8_t form = in.U8();
        pager.newForm = form == 0x02;
        // Any other form is read on as the older one, but the request is refused whatever follows.
        if (form != 0x01 && form != 0x02) in.Refuse();
        pager.pagerType = in.U8();
        for (int i = 0; i < kPagerNumbers; ++i) {
          if (pager.newForm)
            pager.numberTexts.push_back(in.TextUntil(0x00));
          else
            pager.numberValues.push_back(in.U32());
        }
        // Group and wait alternate, three bytes a step, so the 15 steps take 45 bytes.
        for (int step = 0; step < kPagerSteps; ++step) {
          pager.groups[step] = in.U16();
          pager.waits[step] = in.U8();
        }
        pager.password = in.TextUntil(0x00);
        return pager;
      },
      [&](PagerSettings& pager) { state.config.pager = pager; });
}

}  // namespace

void AddConfigBlockHandlers(HandlerTable& table) {
  table[kSetMultiData] = SetMultiData;
  table[kSetDataBlock] = SetDataBlock;
  table[kSendPagerInfo] = SendPagerInfo;
  table[kSendPortDataDevice] = SendPortDataDevice;
  table[kSendRtuDataDevice] = SendRtuDataDevice;
  table[kSetPhoneNumber] = SetPhoneNumber;
}

}  // namespace rtusim
