#pragma once
// The C library's and the C++ global locale set to Turkish (tr_TR.UTF-8) for
// the life of the object: the language whose case mapping differs from
// ASCII's (toupper('i') is not 'I', tolower('I') is not 'i'). The locale is
// generated once per test program with localedef into a temporary folder;
// where that cannot be done (no localedef, no locale sources), Missing()
// says why and the test skips.
#include <locale>
#include <optional>
#include <string>

#include "TempFolder.h"

namespace testsupport {

class ScopedTurkishLocale {
 public:
  ScopedTurkishLocale();
  ~ScopedTurkishLocale();
  ScopedTurkishLocale(const ScopedTurkishLocale&) = delete;
  ScopedTurkishLocale& operator=(const ScopedTurkishLocale&) = delete;

  // Empty while the locale is in force; otherwise why it is not.
  const std::string& Missing() const { return missing_; }

 private:
  std::string missing_;
  std::string oldCLocale_;
  std::locale oldLocale_;
  std::optional<ScopedEnv> localePath_;
};

}  // namespace testsupport
