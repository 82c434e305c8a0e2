#include "ScopedLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

// The folder localedef wrote the locale into, removed when the program ends;
// empty when it could not.
struct GeneratedLocale {
  std::filesystem::path folder;
  std::string error;

  explicit GeneratedLocale(const std::string& language) {
    if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
      error = "localedef is not installed (Debian package libc-bin; the locale sources are in 'locales')";
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "k32locale-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      error = "no temporary folder for the generated locale";
      return;
    }
    folder = pattern;
    const std::string command =
        "localedef -i " + language + " -f UTF-8 '" + (folder / (language + ".UTF-8")).string() + "' >/dev/null 2>&1";
    // localedef may warn (and say so in its exit code) yet write a locale
    // that works: whether it does is tried when the locale is set.
    std::system(command.c_str());
  }
  ~GeneratedLocale() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

const GeneratedLocale& Generated(const std::string& language) {
  static std::map<std::string, GeneratedLocale> generated;
  return generated.try_emplace(language, language).first->second;
}

bool SetGlobal(const std::string& name) {
  try {
    std::locale::global(std::locale(name.c_str()));  // sets the C library's locale too
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

ScopedLocale::ScopedLocale(const std::string& language) : oldCLocale_(std::setlocale(LC_ALL, nullptr)) {
  const std::string name = language + ".UTF-8";
  if (SetGlobal(name)) return;  // installed on this machine
  const GeneratedLocale& generated = Generated(language);
  if (!generated.error.empty()) {
    missing_ = generated.error;
    return;
  }
  localePath_.emplace("LOCPATH", generated.folder.string());
  if (SetGlobal(name)) return;
  missing_ = "localedef could not make " + name + " (are the sources of package 'locales' there?)";
  localePath_.reset();
}

ScopedLocale::~ScopedLocale() {
  std::locale::global(oldLocale_);
  std::setlocale(LC_ALL, oldCLocale_.c_str());
}

ScopedGermanLocale::ScopedGermanLocale() : ScopedLocale("de_DE") {
  if (missing_.empty() && std::strtod("1,5", nullptr) != 1.5) missing_ = "the German locale reads no decimal comma";
}

}  // namespace testsupport
