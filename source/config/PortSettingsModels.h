#pragma once
// The settings dialogs a port type needs beyond its port record, each on the
// port's side record in the port list's work tables: PSTN/GPRS/GPRS2 dial
// settings, radio/private line attenuation, the ZN-31 radio port, the spread
// spectrum radio and the TMR port. Each loads defaults for a free record and
// writes the record only on an accepted OK.
#include "config/ConfigDialogModel.h"
#include "site/SiteRecords.h"

namespace Korvane32 {

class PstnCfgModel : public ConfigDialogModel {
 public:
  enum Id : int {
    kRetries = 40216,
    kTimeout = 40217,
    kInactivity = 40218,
    kHangUp = 40219,
    kInitString = 40220,
    kInitLabel = 601,
    kDefaultLabel = 602,
    kExternalModem = 301,
    kM34Board = 302,
    kM22Board = 303,
    kFalcomGsm = 304,
    kStringGroup = 401,
  };
  // `typePosition`: the port dialog's Type position (5 PSTN, 18 GPRS, 20 GPRS2).
  PstnCfgModel(PortModemConfig& entry, int typePosition);
  void LoadRecord(const PortModemConfig& record);
  void StoreRecord(PortModemConfig& record) const;
  bool IsGprs() const { return gprs; }
  Refusal Ok() override;
  Refusal Command(int id) override;
  // The default-string buttons (ignored for GPRS and GPRS2).
  void CmModemDefault();
  void CmOptionBoardDefault();
  void CmGsmDefault();

 private:
  PortModemConfig& entry;
  bool gprs;
};

class PLineCfgModel : public ConfigDialogModel {
 public:
  enum Id : int { kAttenuation = 40200 };
  explicit PLineCfgModel(PortModemConfig& entry);
  void StoreRecord(PortModemConfig& record) const;
  Refusal Ok() override;

 private:
  PortModemConfig& entry;
};

class Y2RadioCfgModel : public ConfigDialogModel {
 public:
  enum Id : int { kRxFrequency = 40200, kTxFrequency = 40201, kDetectLevel = 40202, kBandwidth = 250, kRadioMode = 251 };
  static constexpr std::uint32_t kBaseHz = FieldRanges::kZn31BaseHz;
  static constexpr std::uint32_t kChannelHz = FieldRanges::kZn31ChannelHz;
  static constexpr long long kLowBandHz = 380'000'000;
  static constexpr std::uint32_t kLowBandBit = 0x8000;

  explicit Y2RadioCfgModel(PortModemConfig& entry);
  void LoadRecord(const PortModemConfig& record);
  void StoreRecord(PortModemConfig& record) const;
  Refusal Ok() override;

  static std::uint32_t ChannelOf(std::uint32_t hertz) { return (hertz - kBaseHz) / kChannelHz; }
  static unsigned long long FrequencyOf(std::uint32_t channel) {
    return static_cast<unsigned long long>(channel) * kChannelHz + kBaseHz;
  }

 private:
  PortModemConfig& entry;
};

class SSRadioCfgModel : public ConfigDialogModel {
 public:
  enum Id : int {
    kDefaultString = 409,
    kVendorId = 40201,
    kDestination = 40202,
    kHopping = 40203,
    kPointToPoint = 301,
    kPointToMultipoint = 302,
    kInternational = 303,
    kRadioDefaults = 305,
  };
  explicit SSRadioCfgModel(PortModemConfig& entry);
  void LoadRecord(const PortModemConfig& record);
  void StoreRecord(PortModemConfig& record) const;
  // `ValidateFields`: vendor id, destination address, hopping pattern.
  Refusal ValidateFields() const;
  Refusal Ok() override;
  // The default-string buttons: each checks the fields first.
  Refusal Command(int id) override;
  void CmRadioDefaults();
  void CmPointToPoint();
  void CmPointToMultipoint();
  void CmInternational();

 private:
  PortModemConfig& entry;
};

class TmrCfgModel : public ConfigDialogModel {
 public:
  enum Id : int { kInactivity = 40218, kHangUp = 40219 };
  explicit TmrCfgModel(TmrPortConfig& entry);
  void StoreRecord(TmrPortConfig& record) const;
  Refusal Ok() override;

 private:
  TmrPortConfig& entry;
};

}  // namespace Korvane32
