// Runs a piece of code with the C locale on the calling thread, whatever locale the host
// program selected (uselocale is per thread).
#pragma once

#include <locale.h>

locale_t CNumericLocale();

class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(CNumericLocale())) {}
  ~CLocaleScope() {
    if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};
