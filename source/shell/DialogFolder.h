#pragma once
// The folder the document file dialogs (Open, Open Project, Delete, Save As)
// start in: kept in step with the last file chosen in any of them, the home
// folder before the first.
#include <filesystem>

namespace Korvane32 {

std::filesystem::path DialogFolder();
// Remembers the folder of a file the user has just chosen.
void RememberDialogFolder(const std::filesystem::path& chosenFile);
// Forgets it: the home folder again (a new session, a test).
void ResetDialogFolder();

}  // namespace Korvane32
