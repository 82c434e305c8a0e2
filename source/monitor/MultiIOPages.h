#pragma once
// The multi-I/O board pages: XT-33 and TJX (types 12, 13) and XT-35 (type
// 50) with four analogue inputs, an analogue output and four digital inputs
// and outputs (the XT-35 also two counters); and the XT-34 (type 14) with two
// analogue inputs, eight digital inputs, two digital outputs and the
// two-point scaling of its analogue channel 1.
#include <cstdint>
#include <string>

#include "monitor/ModulePage.h"

namespace Korvane32 {

class XT33ModulePage : public ModulePage {
 public:
  static constexpr int kPercentButton = 101;
  static constexpr int kHexButton = 102;
  static constexpr int kFirstOutputButton = 103;
  static constexpr int kRtuStatusButton = 107;

  // Type 50 makes the XT-35 page.
  XT33ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);

  void Command(int id) override;
  bool AskPercent();
  bool AskHex();
  // The output value to the analogue output (word 5).
  void SendAnalogOutput();
  // Digital output `n` (0 to 3): bit 8 + n of word 0.
  void ToggleOutput(int n);

 protected:
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  bool IsXT35() const;
  std::uint16_t outputValue = 0;
};

// The two-point scaling of the XT-34's channel 1: the raw values for 0 %
// and 100 % from two readings at known percentages.
struct Xt34Scaling {
  enum class Status { kOk, kNoDifference, kMinimumOutOfRange, kMaximumOutOfRange };
  Status status = Status::kOk;
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};
Xt34Scaling ScaleTwoPoints(float percent1, std::uint16_t raw1, float percent2, std::uint16_t raw2);

class XT34ModulePage : public ModulePage {
 public:
  static constexpr int kOutput1Button = 412;
  static constexpr int kOutput2Button = 408;
  static constexpr int kCalibrateButton = 248;
  static constexpr int kAcceptPoint1Button = 300;
  static constexpr int kAcceptPoint2Button = 238;
  static constexpr int kResetButton = 245;
  static constexpr int kEnableButton = 106;
  static constexpr int kSetMinimumButton = 103;
  static constexpr int kSetMaximumButton = 104;
  static constexpr int kOldResetButton = 105;
  static constexpr int kPoint1Edit = 40200;
  static constexpr int kPoint2Edit = 40201;

  XT34ModulePage(LinkPoller& poller, IPollTimer& timer, const ModulePageArgs& args, Colour buttonFace);

  bool NewCalibration() const { return newCalibration; }
  bool Calibrating() const { return calibrating; }
  void Command(int id) override;

  void ToggleOutput(int n);
  void CmCalibrate();
  void CmAcceptPoint1() { AcceptPoint(0); }
  void CmAcceptPoint2() { AcceptPoint(1); }
  void CmResetCalibration();
  void CmEnableCalibration();
  // True only for a positive acknowledgement.
  bool SendScaleCommand(int subCommand, std::uint16_t valueB);
  void SendChannel1Command(int subCommand);

  // The point texts, shared by every XT-34 page of the program run.
  static std::string& PointText(int point);

 protected:
  void DrawStatic(PageCanvas& dc) const override;
  void DrawFailure(PageCanvas& dc) override;
  void DrawAbsent(PageCanvas& dc) override;
  void DrawValues(PageCanvas& dc) override;

 private:
  void AcceptPoint(int point);
  void ShowCalibrationControls(bool shown);
  void SendScaling();

  bool newCalibration;
  bool calibrating = false;
  std::uint16_t pointRaw[2] = {0, 0};
};

}  // namespace Korvane32
