/*
 * Answers requests for the details of one loaded driver, taken by number from the list in
 * RtuState. A known number gets a full record starting with 1, another number a single 0, and a
 * request of the wrong size a Negative Ack.
 */
#include "DriverHandlers.h"

namespace rtusim {

namespace {

constexpr std::size_t kNameBytes = 13;

// Data: present(1) address(2) name(13) released(1) version(1) 0 size(2) 0 0
// stored checksum(2) computed checksum(2).
Bytes DriverRecord(const LoadedDriver& driver) {
  Bytes data{1};
  PutWord(data, driver.address);
  Bytes name(driver.name.begin(), driver.name.end());
  // Pads a short name with zeros and cuts a long one, so the fields behind it stay in place.
  name.resize(kNameBytes, 0);
  data.insert(data.end(), name.begin(), name.end());
  data.push_back(driver.released ? 1 : 0);
  data.push_back(driver.version);
  data.push_back(0);
  PutWord(data, driver.sizeBytes);
  data.insert(data.end(), {0, 0});
  PutWord(data, driver.storedChecksum);
  PutWord(data, driver.computedChecksum);
  return data;
}

// Data: the driver number, counted from 1.
std::optional<Reply> RequestDriverInfo(const Bytes& request, RtuState& state) {
  if (request.size() != 10) return Reply{kNegativeAck, {}};
  const std::size_t number = request[7];
  const auto& drivers = state.drivers.drivers;
  // Zero must be caught here, as number - 1 would wrap round to a huge index.
  if (number == 0 || number > drivers.size()) return Reply{kSendDriverInfo, {0}};
  return Reply{kSendDriverInfo, DriverRecord(drivers[number - 1])};
}

}  // namespace

void AddDriverHandlers(HandlerTable& table) { table[kRequestDriverInfo] = RequestDriverInfo; }

}  // namespace rtusim
