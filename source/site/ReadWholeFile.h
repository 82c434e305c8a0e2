#pragma once
// Kept for the site's own readers: the helper lives in the shell.
#include "shell/ReadWholeFile.h"
