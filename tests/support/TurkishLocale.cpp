/*
 * Puts tr_TR in force through ScopedLocale, and reports it missing unless both i mappings differ
 * from ASCII's.
 */
#include "TurkishLocale.h"

#include <cctype>

namespace testsupport {

ScopedTurkishLocale::ScopedTurkishLocale() : ScopedLocale("tr_TR") {
  if (missing_.empty() && (std::toupper('i') == 'I' || std::tolower('I') == 'i'))
    missing_ = "the Turkish locale maps i and I as ASCII does";
}

}  // namespace testsupport
