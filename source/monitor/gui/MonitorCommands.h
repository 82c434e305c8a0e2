#pragma once
// The application's commands that open the live windows of this subsystem:
// RTU Status (F3) and Hardware Overview (F4); the register windows and the
// free-form display join through InstallRegisterCommands (RegisterCommands.h).
class korvaneApp;

// Makes the application install the commands when it sets up its own.
void RegisterMonitorCommands();

// Activates the RTU status window, or makes and opens it.
void CmRTUStatus(korvaneApp& app);
// Activates the hardware overview, or makes and opens it.
void CmHWOverview(korvaneApp& app);
