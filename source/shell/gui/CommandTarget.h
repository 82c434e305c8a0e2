#pragma once
// A window that handles commands: the router asks the focused view, its MDI
// child, the MDI client and the frame, in that order, then the application.
#include "shell/ResponseTable.h"

class ICommandTarget {
 public:
  virtual ~ICommandTarget() = default;
  virtual Korvane32::ResponseTable& Responses() = 0;
};
