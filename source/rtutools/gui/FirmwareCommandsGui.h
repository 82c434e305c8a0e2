#pragma once
// The application's firmware commands: CPU firmware, HB firmware, video
// module firmware, the redundancy code and the auto-detect.

// Makes the application install the commands when it sets up its own.
void RegisterFirmwareCommands();
