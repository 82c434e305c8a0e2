// The image capture dialogs: configure a capture slot, capture an image, read
// the image buffer's statistics into registers, receive an image from another
// RTU or module and transmit one to another RTU. Every operand is a small
// constant in its range or a local register that holds it at run time.
#include <string>

#include "instructions/InstructionDialog.h"
#include "ladder/ElementCodes.h"
#include "instructions/InstructionFamilies.h"
#include "ladder/LadderRecords.h"

namespace Korvane32 {

namespace {

constexpr int kUnreadImagesField = 7907;

bool IsLocalRegister(const PARAMETER& parameter, std::uint8_t) { return parameter.kind == kParamRegister; }

// A constant from `lowest` to `highest`, or a local register.
template <int lowest, int highest>
bool ConstantOrLocal(const PARAMETER& parameter, std::uint8_t code) {
  if (parameter.kind == kParamIntConst) return parameter.value >= lowest && parameter.value <= highest;
  return IsLocalRegister(parameter, code);
}

FieldSpec Comment() { return {.id = kCommentField, .label = "Comment:", .limit = 13, .bind = Bind::Text}; }

// An operand read with destination 0 and refused with one message whether it
// does not parse or is of the wrong kind or range.
FieldSpec Operand(int id, const char* label, FieldRule::Accepts accepts, const char* message, const char* note = "") {
  return {.id = id, .label = label, .limit = 32, .bind = Bind::Param, .slot = id - kFirstOperandField,
          .parse = Parse::Operand, .message = message, .rules = {{accepts, message}}, .note = note};
}

FieldSpec SlotAddress(const char* note = "") {
  return Operand(7901, "Slot Address:", ConstantOrLocal<0, 64>, "Invalid slot address.", note);
}

// A statistics register: blank leaves the value undelivered.
FieldSpec Statistic(int id, const char* label, const char* message) {
  FieldSpec field = Operand(id, label, IsLocalRegister, message);
  field.optional = true;
  return field;
}

// The older statistics element has no unread-images register: its cell opens
// with that field empty and is written back in the newer form.
void LoadStatistics(InstructionDialog& dialog) {
  if (dialog.Context().cell->code != LadderFuncCode::ImageStats7) dialog.SetText(kUnreadImagesField, "");
}

std::vector<InstructionFamily> MakeFamilies() {
  std::vector<InstructionFamily> families;

  families.push_back(
      {.dialog = DialogFamily::ConfigImage, .className = "ladderConfigPicDlg", .templateId = 7059, .caption = "Configure Image Capture Parameters",
       .messageCaption = "PIC Configuration",
       .commands = {{LadderFuncCode::ConfigImage, "Configure Image Capture Parameters"}},
       .fields = {Comment(), SlotAddress("(0 for CPU daughterboard)"),
                  Operand(7902, "Channel Number:", ConstantOrLocal<1, 4>, "Invalid channel number.",
                          "(1-2 for port 2, 3-4 for port 3)"),
                  Operand(7903, "Image Format and Size:", ConstantOrLocal<0, 255>, "Invalid image format.",
                          "(0=PAL,large 1=PAL,medium 2=PAL,small)\n(16=NTSC,large 17=NTSC,medium 18=NTSC,small)"),
                  Operand(7904, "Quality Factor:", ConstantOrLocal<1, 32768>, "Invalid quality factor.",
                          "(1=low quality to 100=high quality)")}});

  families.push_back({.dialog = DialogFamily::CaptureImage, .className = "ladderCapturePicDlg", .templateId = 7058, .caption = "Capture Image",
                      .messageCaption = "Logic Capture",
                      .commands = {{LadderFuncCode::CaptureImage, "Capture Image"}},
                      .fields = {Comment(), SlotAddress("(0 for CPU daughterboard)")}});

  FieldSpec statisticsSlot = SlotAddress();
  statisticsSlot.messageCaption = "Get PIC Statistics.";
  families.push_back(
      {.dialog = DialogFamily::ImageStats, .className = "ladderGetPicStatsDlg", .templateId = 7060, .caption = "Get Image Buffer Statistics",
       .messageCaption = "Get PIC Statistics",
       .commands = {{LadderFuncCode::ImageStats7, "Get Image Buffer Statistics"}},
       .fields = {Comment(), statisticsSlot,
                  Statistic(7902, "Image Pointer:", "Invalid image pointer.\nSpecify a local register (#R)."),
                  Statistic(7903, "Total Images:",
                            "Invalid destination of total images.\nSpecify a local register (#R)."),
                  Statistic(7904, "Total Images after Pointer:",
                            "Invalid destination of total images after pointer.\nSpecify a local register (#R)."),
                  Statistic(7905, "First Image after Pointer:",
                            "Invalid destination of first image after pointer.\nSpecify a local register (#R)."),
                  Statistic(7906, "Next Image Number:",
                            "Invalid destination of next image number.\nSpecify a local register (#R)."),
                  Statistic(kUnreadImagesField, "Unread Images:",
                            "Invalid destination of unread images.\nSpecify a local register (#R).")},
       .hooks = {.load = LoadStatistics},
       .screenOrder = {kCommentField, 7901, 7903, kUnreadImagesField, 7906, 7902, 7904, 7905}});

  families.push_back(
      {.dialog = DialogFamily::RxImage, .className = "ladderRxPicDlg", .templateId = 7061, .caption = "Receive Image from Remote RTU or Module",
       .messageCaption = "Logic Rx",
       .commands = {{LadderFuncCode::RxImage, "Receive Image from Remote RTU or Module"}},
       .fields = {Comment(), Operand(7901, "RTU Number:", ConstantOrLocal<0, 249>, "Invalid RTU number."),
                  Operand(7902, "Slot Address:", ConstantOrLocal<0, 64>, "Invalid module number."),
                  Operand(7903, "Index Pointer:", IsLocalRegister,
                          "Invalid index pointer.\nSpecify a local register (#R).")}});

  families.push_back(
      {.dialog = DialogFamily::TxImage, .className = "ladderTxPicDlg", .templateId = 7062, .caption = "Transmit Image to Remote RTU",
       .messageCaption = "Logic Tx",
       .commands = {{LadderFuncCode::TxImage, "Transmit Image to Remote RTU"}},
       .fields = {Comment(), Operand(7901, "RTU Number:", ConstantOrLocal<1, 249>, "Invalid RTU number."),
                  Operand(7902, "Index Pointer:", IsLocalRegister,
                          "Invalid index pointer.\nSpecify a local register (#R).")}});
  return families;
}

}  // namespace

const std::vector<InstructionFamily>& ImageCaptureFamilies() {
  static const std::vector<InstructionFamily> families = MakeFamilies();
  return families;
}

}  // namespace Korvane32
