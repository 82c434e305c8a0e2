#pragma once
// Message boxes with the button sets, icons and result ids the program's
// dialogs are written against. The values are those callers and stored
// behaviour rely on (IDYES == 6 and so on).
#include <string>

namespace platform {

// Result ids.
enum : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

// Style flags: one button set, one icon, one default button, modality.
enum : unsigned {
  MB_OK = 0x0000,
  MB_OKCANCEL = 0x0001,
  MB_ABORTRETRYIGNORE = 0x0002,
  MB_YESNOCANCEL = 0x0003,
  MB_YESNO = 0x0004,
  MB_RETRYCANCEL = 0x0005,
  MB_BUTTONMASK = 0x000F,

  MB_ICONSTOP = 0x0010,
  MB_ICONERROR = MB_ICONSTOP,
  MB_ICONHAND = MB_ICONSTOP,
  MB_ICONQUESTION = 0x0020,
  MB_ICONEXCLAMATION = 0x0030,
  MB_ICONWARNING = MB_ICONEXCLAMATION,
  MB_ICONINFORMATION = 0x0040,
  MB_ICONASTERISK = MB_ICONINFORMATION,
  MB_ICONMASK = 0x00F0,

  MB_DEFBUTTON1 = 0x0000,
  MB_DEFBUTTON2 = 0x0100,
  MB_DEFBUTTON3 = 0x0200,
  MB_DEFMASK = 0x0F00,

  MB_APPLMODAL = 0x0000,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
};

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Stop, Question, Exclamation, Information };

Buttons ButtonsOf(unsigned type);
Icon IconOf(unsigned type);
// Zero-based index of the default button within the set.
int DefaultButtonOf(unsigned type);
// The result ids of a button set, in the order the buttons are shown.
const int* ResultIdsOf(Buttons buttons, int* count);

// Shows a message box through the current prompter and returns the id of the
// button pressed. Text and caption are 8-bit (Windows-1252) texts.
int MessageBox(const std::string& text, const std::string& caption, unsigned type = MB_OK);
// The same with `details` the user may open below the text (none when empty).
int MessageBox(const std::string& text, const std::string& caption, unsigned type, const std::string& details);

}  // namespace platform
