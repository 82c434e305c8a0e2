/*
 * Reads suspendPolling afresh at each call; app must outlive the callback.
 */
#include "monitor/gui/LiveWindows.h"

#include "shell/gui/KorvaneApp.h"

Korvane32::PollingSuspended PollingSuspendedOf(const korvaneApp& app) {
  return [&app] { return app.suspendPolling; };
}
