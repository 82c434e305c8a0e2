/*
 * Opens URLs through a replaceable function, falling back to the desktop's own service when it is
 * empty.
 */
#include "platform/gui/DesktopOpen.h"

#include <QDesktopServices>
#include <mutex>

namespace platform::gui {
namespace {

std::mutex openerMutex;
UrlOpener& CurrentOpener() {
  static UrlOpener opener;
  return opener;
}

}  // namespace

bool OpenUrl(const QUrl& url) {
  UrlOpener opener;
  {
    std::lock_guard lock(openerMutex);
    // Copied under the lock but called outside it, so an opener may itself call SetUrlOpener
    // without deadlock.
    opener = CurrentOpener();
  }
  return opener ? opener(url) : QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener) {
  std::lock_guard lock(openerMutex);
  UrlOpener previous = std::move(CurrentOpener());
  CurrentOpener() = std::move(opener);
  return previous;
}

}  // namespace platform::gui
