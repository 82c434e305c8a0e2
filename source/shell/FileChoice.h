#pragma once
// The file-open question of the downloads: an existing file chosen with a
// "Name (*.x)|*.x|..." filter whose first pattern is also the default
// extension.
#include <optional>
#include <string>

// nullopt when the user chose nothing.
std::optional<std::string> ChooseExistingFile(const std::string& filter);
