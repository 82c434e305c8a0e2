#pragma once
// The system's reason for an error code (errno) as the program's messages
// give it: in English, their language, whatever language the desktop uses.
#include <string>

std::string SystemReason(int error);
