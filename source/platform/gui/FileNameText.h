#pragma once
// File names and paths for display: as the file system holds them.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string_view>

#include "platform/gui/Text.h"

namespace platform::gui {

// A file name or path as the file system holds it (UTF-8 here), for
// display. A name that is not in that encoding came from a file written on
// Windows and is shown from its code page.
inline QString FileNameToQString(std::string_view bytes) {
  const QString text = QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return text.contains(QChar::ReplacementCharacter) ? ToQString(bytes) : text;
}

}  // namespace platform::gui
