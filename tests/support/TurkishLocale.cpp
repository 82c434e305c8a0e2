#include "TurkishLocale.h"

#include <clocale>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr const char* kName = "tr_TR.UTF-8";

// The folder localedef wrote the locale into, removed when the program ends;
// empty when it could not.
struct GeneratedLocale {
  std::filesystem::path folder;
  std::string error;

  GeneratedLocale() {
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
        "localedef -i tr_TR -f UTF-8 '" + (folder / kName).string() + "' >/dev/null 2>&1";
    // localedef may warn (and say so in its exit code) yet write a locale
    // that works: whether it does is tried when the locale is set.
    std::system(command.c_str());
  }
  ~GeneratedLocale() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

const GeneratedLocale& Generated() {
  static const GeneratedLocale generated;
  return generated;
}

}  // namespace

ScopedTurkishLocale::ScopedTurkishLocale() : oldCLocale_(std::setlocale(LC_ALL, nullptr)) {
  const GeneratedLocale& generated = Generated();
  if (!generated.error.empty()) {
    missing_ = generated.error;
    return;
  }
  localePath_.emplace("LOCPATH", generated.folder.string());
  try {
    std::locale::global(std::locale(kName));  // sets the C library's locale too
  } catch (const std::runtime_error&) {
    missing_ = std::string("localedef could not make ") + kName + " (are the sources of package 'locales' there?)";
    localePath_.reset();
    return;
  }
  if (std::toupper('i') == 'I' || std::tolower('I') == 'i') missing_ = "the Turkish locale maps i and I as ASCII does";
}

ScopedTurkishLocale::~ScopedTurkishLocale() {
  std::locale::global(oldLocale_);
  std::setlocale(LC_ALL, oldCLocale_.c_str());
}

}  // namespace testsupport
