#pragma once
// Opens a document, a folder or a web page with the desktop's program for
// it. Tests replace the opener so that nothing is started.
#include <QUrl>
#include <functional>

namespace platform::gui {

using UrlOpener = std::function<bool(const QUrl& url)>;

// False when the desktop could not open it.
bool OpenUrl(const QUrl& url);
// Installs an opener (an empty one restores the desktop's); returns the previous.
UrlOpener SetUrlOpener(UrlOpener opener);

}  // namespace platform::gui
