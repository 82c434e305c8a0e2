/*
 * Turns the numeric result of the safe save into true or false: 0 is success, any other code
 * becomes `error`.
 */
#include "PrivateFile.h"

#include "shell/SafeFile.h"

namespace Korvane32::Login {

bool WritePrivateFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  const int why = WriteFileSafely(path, text, FileAccess::kOwnerOnly);
  if (why == 0) return true;
  error = SaveFailureText("Cannot write the file.", path, why);
  return false;
}

}  // namespace Korvane32::Login
