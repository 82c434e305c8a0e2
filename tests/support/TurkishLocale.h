#pragma once
// The C library's and the C++ global locale set to Turkish (tr_TR.UTF-8) for
// the life of the object: the language whose case mapping differs from
// ASCII's (toupper('i') is not 'I', tolower('I') is not 'i').
#include "ScopedLocale.h"

namespace testsupport {

class ScopedTurkishLocale : public ScopedLocale {
 public:
  ScopedTurkishLocale();
};

}  // namespace testsupport
