#include "comms/LinkCancel.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace Korvane32 {

LinkCancel::LinkCancel() : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LinkCancel::~LinkCancel() {
  if (wakeFd >= 0) ::close(wakeFd);
}

void LinkCancel::Cancel() {
  // The flag first: a wait woken by the descriptor finds it set.
  cancelled = true;
  if (wakeFd >= 0) (void)!eventfd_write(wakeFd, 1);
}

void LinkCancel::Resume() {
  eventfd_t count = 0;
  if (wakeFd >= 0) (void)!eventfd_read(wakeFd, &count);
  cancelled = false;
}

}  // namespace Korvane32
