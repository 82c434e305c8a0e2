#pragma once
// The application's firmware commands: CPU firmware, HB firmware, video
// module firmware, the redundancy code and the auto-detect.

class korvaneApp;

// The redundancy code download with its wait window (the driver download's
// command runs it for RTUs with older firmware).
void CmDownloadRedundancyFirmware(korvaneApp& app);

// Makes the application install the commands when it sets up its own.
void RegisterFirmwareCommands();
