#pragma once
// The sink through which a compilation reports every progress and error line.
// It is called on the compile thread, one line at a time and without a line
// end; whoever receives it adds the line end and hands it on to its window.
#include <functional>
#include <string>

using CompileMessageCallback = std::function<void(const std::string& line)>;
