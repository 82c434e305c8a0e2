#pragma once
// Converting the program's 8-bit texts for display, and back.
#include <QString>
#include <string>
#include <string_view>

#include "platform/Codepage.h"

namespace platform::gui {

inline QString ToQString(std::string_view bytes, Codepage page = Codepage::Windows1252) {
  return QString::fromStdString(ToUtf8(bytes, page));
}

// A text that may carry file-system paths (messages, the compile window):
// the paths show as the file system names them, the rest from the code page.
inline QString TextWithPathsToQString(std::string_view bytes, Codepage page = Codepage::Windows1252) {
  return QString::fromStdString(MixedToUtf8(bytes, page));
}

inline std::string FromQString(const QString& text, Codepage page = Codepage::Windows1252) {
  return FromUtf8(text.toStdString(), page);
}

}  // namespace platform::gui
