#pragma once
// The application's direct RTU commands: control commands (warm and cold
// start, logic and I/O enable and disable, swap master, port unlock, PC
// system id), the RTU clock, the system register command, the memory
// upload and the register file upload and download.
class korvaneApp;

// Makes the application install the commands when it sets up its own.
void RegisterRtuCommands();
