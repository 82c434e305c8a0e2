#pragma once
// What the live windows take from the application object.
#include "monitor/PollingWindow.h"

class korvaneApp;

// Whether the application has polling suspended, asked at each tick.
Korvane32::PollingSuspended PollingSuspendedOf(const korvaneApp& app);
