#pragma once
// The C library's and the C++ global locale set to a desktop language (its
// UTF-8 form) for the life of the object. Where the machine lacks it, the
// locale is generated once per test program with localedef into a temporary
// folder; where that cannot be done (no localedef, no locale sources),
// Missing() says why and the test skips.
#include <locale>
#include <optional>
#include <string>

#include "TempFolder.h"

namespace testsupport {

class ScopedLocale {
 public:
  // `language`: the locale source, such as "de_DE".
  explicit ScopedLocale(const std::string& language);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // Empty while the locale is in force; otherwise why it is not.
  const std::string& Missing() const { return missing_; }

 protected:
  std::string missing_;

 private:
  std::string oldCLocale_;
  std::locale oldLocale_;
  std::optional<ScopedEnv> localePath_;
};

// German: a comma is the decimal mark of its numbers (strtod reads "1,5" as
// 1.5 and "1.5" as 1).
class ScopedGermanLocale : public ScopedLocale {
 public:
  ScopedGermanLocale();
};

}  // namespace testsupport
