/*
 * Splits a style word into button set, icon and default button, and passes message boxes on to the
 * current prompter. ResultIdsOf ties a button's position to its result id, and DefaultButtonOf
 * relies on it for the size of the set.
 */
#include "MessageBox.h"

#include "Prompter.h"

namespace platform {

Buttons ButtonsOf(unsigned type) {
  switch (type & MB_BUTTONMASK) {
    case MB_OKCANCEL: return Buttons::OkCancel;
    case MB_ABORTRETRYIGNORE: return Buttons::AbortRetryIgnore;
    case MB_YESNOCANCEL: return Buttons::YesNoCancel;
    case MB_YESNO: return Buttons::YesNo;
    case MB_RETRYCANCEL: return Buttons::RetryCancel;
    // MB_OK and unknown button values both end up here.
    default: return Buttons::Ok;
  }
}

Icon IconOf(unsigned type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return Icon::Stop;
    case MB_ICONQUESTION: return Icon::Question;
    case MB_ICONEXCLAMATION: return Icon::Exclamation;
    case MB_ICONINFORMATION: return Icon::Information;
    default: return Icon::None;
  }
}

int DefaultButtonOf(unsigned type) {
  int count = 0;
  ResultIdsOf(ButtonsOf(type), &count);
  const int index = static_cast<int>((type & MB_DEFMASK) >> 8);
  // A default beyond the set falls back to the first button: 0x0204 asks for index 2 of Yes/No,
  // which has two buttons, so 0 is returned.
  return index < count ? index : 0;
}

// The arrays are static, so the returned pointer stays valid; count must not be null, as it is
// written in each case.
const int* ResultIdsOf(Buttons buttons, int* count) {
  static const int ok[] = {IDOK};
  static const int okCancel[] = {IDOK, IDCANCEL};
  static const int ari[] = {IDABORT, IDRETRY, IDIGNORE};
  static const int ync[] = {IDYES, IDNO, IDCANCEL};
  static const int yn[] = {IDYES, IDNO};
  static const int rc[] = {IDRETRY, IDCANCEL};
  switch (buttons) {
    case Buttons::OkCancel: *count = 2; return okCancel;
    case Buttons::AbortRetryIgnore: *count = 3; return ari;
    case Buttons::YesNoCancel: *count = 3; return ync;
    case Buttons::YesNo: *count = 2; return yn;
    case Buttons::RetryCancel: *count = 2; return rc;
    case Buttons::Ok: break;
  }
  *count = 1;
  return ok;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned type) {
  return CurrentPrompter().MessageBox(text, caption, type);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned type, const std::string& details) {
  if (details.empty()) return MessageBox(text, caption, type);
  return CurrentPrompter().MessageBoxWithDetails(text, details, caption, type);
}

}  // namespace platform
