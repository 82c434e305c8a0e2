#pragma once
// The application's firmware driver commands: the drivers list of the RTU
// and the firmware driver download.
#include <string_view>

// The pixel width of `text` in the font the message boxes show it in.
int TextWidth(std::string_view text);

// Makes the application install the commands when it sets up its own.
void RegisterDriverCommands();
