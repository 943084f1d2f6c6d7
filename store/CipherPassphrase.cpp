// The setting FormulaCipherPassphrase: the key material of every protected formula of a
// store. Never logged.
#include <cstdlib>
#include <mutex>
#include <string>

#include "FormulaStore.h"
#include "store/FormulaCipher.h"
#include "store/SecretText.h"
#include "store/StoreGuard.h"

namespace {

constexpr const char kDefaultPassphrase[] =
    "QWZKTRUV!$&(PP>XYHJHK$%?$77429105286cf7$MNB$58&91?*135=P4";
constexpr const char kPassphraseVariable[] = "LUMOCORE_CIPHER_PASSPHRASE";

// Guards the explicit passphrase; reading and replacing it both take this lock.
std::mutex& PassphraseMutex() {
  static std::mutex m;
  return m;
}

// Set through FORMULA_SetCipherPassphrase; empty means "not set".
SecretText& ExplicitPassphrase() {
  static SecretText text;
  return text;
}

// Accepts one or more characters from 0x20 to 0x7E: a tab (0x09) or a UTF-8 byte such as 0xE4
// fails the whole text.
bool IsValidPassphrase(const char* text) {
  if (text == nullptr || text[0] == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

// The explicit passphrase comes first, then a valid environment variable, then the default. The
// result is appended, so anything already in out stays in front of it.
void ReadCipherPassphrase(SecretText* out) {
  std::lock_guard<std::mutex> guard(PassphraseMutex());
  if (ExplicitPassphrase().size() > 0) {
    out->Append(ExplicitPassphrase().str());
    return;
  }
  const char* fromEnvironment = std::getenv(kPassphraseVariable);
  out->Append(IsValidPassphrase(fromEnvironment) ? fromEnvironment : kDefaultPassphrase);
}

bool FORMULA_SetCipherPassphrase(const char* passphrase) {
  return GuardStoreCall(false, nullptr, 0, [&]() -> bool {
    std::lock_guard<std::mutex> guard(PassphraseMutex());
    // Null drops the explicit passphrase, so later reads use the environment or the default again.
    if (passphrase == nullptr) {
      ExplicitPassphrase().Wipe();
      return true;
    }
    // Checked before the wipe, so a rejected text leaves the earlier passphrase in force.
    if (!IsValidPassphrase(passphrase)) return false;
    ExplicitPassphrase().Wipe();
    ExplicitPassphrase().Append(passphrase);
    return true;
  });
}
