// Protected form of formula passwords and sources (AES-256-ECB through EVP, SHA-256 keys,
// zero fill, upper-case hex).
#include "store/FormulaCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/SecretText.h"

namespace {

// Turns a formula's password and source into hex cipher text and back. EncryptFormulaText and
// DecryptFormulaText fetch both texts and the passphrase through ReadCipherInputs, pass each text
// to EncryptString or DecryptString, and then point the record at new blocks. The string functions
// hash a key text, run whole blocks through RunEcb and convert between bytes and hex. The password
// is keyed by the passphrase alone, the source by the passphrase followed by the clear password,
// so decryption must recover the password first.
constexpr int kBlock = 16;

// SHA-256 of a key text, wiped when it goes out of scope.
struct CipherKey {
  // The 32-byte digest is used directly as the AES-256 key.
  uint8_t bytes[SHA256_DIGEST_LENGTH];
  explicit CipherKey(const char* keyText) {
    SHA256(reinterpret_cast<const unsigned char*>(keyText), std::strlen(keyText), bytes);
  }
  // Without copies, the destructor wipes the one place that holds the digest.
  CipherKey(const CipherKey&) = delete;
  CipherKey& operator=(const CipherKey&) = delete;
  ~CipherKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// length must be a multiple of 16, because padding is switched off; callers round it before they
// get here.
bool RunEcb(bool encrypt, const uint8_t* in, int length, uint8_t* out, const uint8_t* key) {
  if (length == 0) return true;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return false;
  // Padding off keeps output as long as input; with EVP's default, encryption would append a block
  // and decryption would expect padding bytes.
  bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
  int written = 0;
  int tail = 0;
  ok = ok && EVP_CipherUpdate(ctx, out, &written, in, length) == 1;
  ok = ok && EVP_CipherFinal_ex(ctx, out + written, &tail) == 1;
  ok = ok && written + tail == length;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

// Lower-case digits give -1 too, so IsProtectedForm takes lower-case hex for clear text.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Without an owner the block comes from calloc and must go back through free, not delete.
char* NewZeroBlock(VQHELPER::CAllocRegistry* owner, size_t size) {
  if (owner != nullptr) return static_cast<char*>(owner->AllocArray(1, static_cast<int>(size)));
  return static_cast<char*>(std::calloc(size, 1));
}

void FreeBlock(VQHELPER::CAllocRegistry* owner, char* block) {
  if (owner == nullptr) {
    std::free(block);
  } else {
    owner->FreeBlock(block);
  }
}

bool HasText(const char* p) { return p != nullptr && p[0] != '\0'; }

// The record's password and source as they stand, and the passphrase; false (nothing to do)
// unless both texts are there.
bool ReadCipherInputs(const FORMULA* f, char** pwd, char** src, SecretText* passphrase) {
  if (f == nullptr) return false;
  *pwd = f->pwd;
  *src = f->src;
  if (!HasText(*pwd) || !HasText(*src)) return false;
  ReadCipherPassphrase(passphrase);
  return true;
}

}  // namespace

void BytesToHex(const uint8_t* data, int length, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (out == nullptr || data == nullptr) return;
  for (int i = 0; i < length; ++i) {
    out->push_back(kDigits[data[i] >> 4]);
    out->push_back(kDigits[data[i] & 0x0F]);
  }
}

void HexToBytes(const std::string* hex, uint8_t* out, int* length) {
  if (hex == nullptr || out == nullptr) return;
  // An odd last digit is dropped: "ABC" yields the single byte 0xAB.
  const size_t pairs = hex->size() / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const int high = HexDigitValue((*hex)[2 * i]);
    const int low = HexDigitValue((*hex)[2 * i + 1]);
    // A character that is no upper-case digit counts as 0, so "G1" becomes 0x01.
    out[i] = static_cast<uint8_t>((high < 0 ? 0 : high) * 16 + (low < 0 ? 0 : low));
  }
  if (length != nullptr) *length = static_cast<int>(pairs);
}

bool IsProtectedForm(std::string_view text) {
  // One cipher block is 32 digits, so 64 characters can pass while 40 cannot.
  if (text.empty() || text.size() % (2 * kBlock) != 0) return false;
  for (char c : text) {
    if (HexDigitValue(c) < 0) return false;
  }
  return true;
}

bool AesEncryptBlocks(const uint8_t* in, int length, uint8_t* out, int* outLength,
                      const uint8_t* key) {
  // Rounds up to whole blocks: 16 stays 16, 17 becomes 32.
  const int padded = length < 1 ? 0 : (length + kBlock - 1) / kBlock * kBlock;
  if (outLength != nullptr) *outLength = padded;
  if (padded == 0) return true;
  std::memset(out, 0, static_cast<size_t>(padded));
  // The zeroed copy supplies the fill of the last block without reading in past length; it holds
  // clear text, hence the wipe below.
  std::vector<uint8_t> clear(static_cast<size_t>(padded), 0);
  std::memcpy(clear.data(), in, static_cast<size_t>(length));
  const bool ok = RunEcb(true, clear.data(), padded, out, key);
  OPENSSL_cleanse(clear.data(), clear.size());
  return ok;
}

bool AesDecryptBlocks(const uint8_t* in, int length, uint8_t* out, int outSize,
                      const uint8_t* key) {
  if (out == nullptr || outSize < 0) return false;
  std::memset(out, 0, static_cast<size_t>(outSize));
  // Both limits round down to whole blocks: length 40 gives 32, and an outSize of 20 then lowers
  // that to 16.
  int whole = length / kBlock * kBlock;
  if (whole > outSize / kBlock * kBlock) whole = outSize / kBlock * kBlock;
  if (whole <= 0) return true;
  return RunEcb(false, in, whole, out, key);
}

void EncryptString(const uint8_t* text, int length, std::string* hexOut, const char* keyText) {
  if (hexOut == nullptr) return;
  hexOut->clear();
  if (text == nullptr || length < 1 || keyText == nullptr) return;
  CipherKey key(keyText);
  std::vector<uint8_t> cipher(static_cast<size_t>((length + kBlock - 1) / kBlock * kBlock));
  int cipherLength = 0;
  // On failure *hexOut stays empty, which EncryptFormulaText takes as its sign to stop.
  if (!AesEncryptBlocks(text, length, cipher.data(), &cipherLength, key.bytes)) return;
  hexOut->reserve(static_cast<size_t>(cipherLength) * 2);
  BytesToHex(cipher.data(), cipherLength, hexOut);
}

void DecryptString(const std::string* hex, char* out, int* outSize, const char* keyText) {
  if (hex == nullptr || hex->empty() || out == nullptr || outSize == nullptr || keyText == nullptr)
    return;
  const int size = *outSize;
  if (size < 0) return;
  std::memset(out, 0, static_cast<size_t>(size));
  std::vector<uint8_t> cipher(hex->size() / 2 + 1);
  int cipherLength = 0;
  HexToBytes(hex, cipher.data(), &cipherLength);
  CipherKey key(keyText);
  if (!AesDecryptBlocks(cipher.data(), cipherLength, reinterpret_cast<uint8_t*>(out), size,
                        key.bytes)) {
    // A run that fails late may already have written some clear blocks.
    OPENSSL_cleanse(out, static_cast<size_t>(size));
    std::memset(out, 0, static_cast<size_t>(size));
  }
}

void EncryptFormulaText(FORMULA* f, VQHELPER::CAllocRegistry* owner, bool freeOld) {
  char* oldPwd;
  char* oldSrc;
  SecretText passphrase;
  if (!ReadCipherInputs(f, &oldPwd, &oldSrc, &passphrase)) return;

  std::string hexPwd;
  EncryptString(reinterpret_cast<const uint8_t*>(oldPwd), static_cast<int>(std::strlen(oldPwd)),
                &hexPwd, passphrase.c_str());
  SecretText sourceKey(passphrase.str());
  sourceKey.Append(oldPwd);
  std::string hexSrc;
  EncryptString(reinterpret_cast<const uint8_t*>(oldSrc), static_cast<int>(std::strlen(oldSrc)),
                &hexSrc, sourceKey.c_str());
  // Both inputs are non-empty here, so empty hex can only mean failure; leaving now avoids a
  // record with just one field encrypted.
  if (hexPwd.empty() || hexSrc.empty()) return;  // the cipher could not run: keep the record

  // Only the digits are copied in, so the 16 extra zero bytes end the string.
  char* newPwd = NewZeroBlock(owner, hexPwd.size() + 16);
  char* newSrc = NewZeroBlock(owner, hexSrc.size() + 16);
  if (newPwd == nullptr || newSrc == nullptr) {
    FreeBlock(owner, newPwd);
    FreeBlock(owner, newSrc);
    return;
  }
  std::memcpy(newPwd, hexPwd.data(), hexPwd.size());
  std::memcpy(newSrc, hexSrc.data(), hexSrc.size());
  // The old blocks go last, since oldPwd also served as part of the source key.
  if (freeOld && owner == nullptr) {
    std::free(oldPwd);
    std::free(oldSrc);
  }
  f->pwd = newPwd;
  f->src = newSrc;
}

void DecryptFormulaText(FORMULA* f, VQHELPER::CAllocRegistry* owner, bool freeOld) {
  char* oldPwd;
  char* oldSrc;
  SecretText passphrase;
  if (!ReadCipherInputs(f, &oldPwd, &oldSrc, &passphrase)) return;

  // A field that is not in protected form (written in clear) keeps its text.
  // Only a protected form is copied: a clear text stays in its one block.
  char* clearPwd = oldPwd;
  if (IsProtectedForm(oldPwd)) {
    const std::string storedPwd(oldPwd);
    int n = static_cast<int>(storedPwd.size());
    // The clear text needs at most half the hex length: 64 digits decrypt to 32 bytes, and the
    // zeros after them end the string.
    clearPwd = NewZeroBlock(owner, static_cast<size_t>(n));
    if (clearPwd == nullptr) return;
    DecryptString(&storedPwd, clearPwd, &n, passphrase.c_str());
  }
  char* clearSrc = oldSrc;
  if (IsProtectedForm(oldSrc)) {
    const std::string storedSrc(oldSrc);
    SecretText sourceKey(passphrase.str());
    // clearPwd is the decrypted password or the one stored in clear; either way it must equal the
    // password used at encryption.
    sourceKey.Append(clearPwd);
    int m = static_cast<int>(storedSrc.size());
    clearSrc = NewZeroBlock(owner, static_cast<size_t>(m));
    if (clearSrc == nullptr) {
      // The record still points at its old texts, so only the new password block is given back.
      if (clearPwd != oldPwd) FreeBlock(owner, clearPwd);
      return;
    }
    DecryptString(&storedSrc, clearSrc, &m, sourceKey.c_str());
  }
  if (freeOld && owner == nullptr) {
    // Equal pointers mean the field was kept, and freeing it would leave the record pointing at
    // released memory.
    if (clearPwd != oldPwd) std::free(oldPwd);
    if (clearSrc != oldSrc) std::free(oldSrc);
  }
  f->pwd = clearPwd;
  f->src = clearSrc;
}

// Matches the calloc in NewZeroBlock; a block registered with an owner must not be passed here.
void FreeCipherBlock(char* block) { std::free(block); }
