// Protected form of formula passwords and sources: AES-256-ECB under SHA-256 keys, zero
// filled to whole blocks, written as upper-case hex.
#pragma once

#include <cstdint>
#include <string>

#include "Formula.h"

// Appends two upper-case hex digits per byte to *out.
void BytesToHex(const uint8_t* data, int length, std::string* out);
// Writes length(hex) / 2 bytes, one per pair of upper-case digits; the count goes to *length.
void HexToBytes(const std::string* hex, uint8_t* out, int* length);
// True when text is the protected form of something: a whole, non-zero number of cipher
// blocks written as upper-case hex.
bool IsProtectedForm(std::string_view text);
// ECB encryption of length bytes, the last block zero-filled; *outLength := 16 * ceil(length / 16).
// out must hold that many bytes. Returns false when the cipher could not run.
bool AesEncryptBlocks(const uint8_t* in, int length, uint8_t* out, int* outLength, const uint8_t* key);
// Zero-fills outSize bytes of out, then decrypts the length / 16 whole blocks of in
// (as many as fit in outSize).
bool AesDecryptBlocks(const uint8_t* in, int length, uint8_t* out, int outSize, const uint8_t* key);
// *hexOut := protected form of the text under SHA-256 of keyText; empty when text is null
// or length < 1.
void EncryptString(const uint8_t* text, int length, std::string* hexOut, const char* keyText);
// Decodes and decrypts hex under SHA-256 of keyText into out (zero-filled for *outSize bytes).
void DecryptString(const std::string* hex, char* out, int* outSize, const char* keyText);

// Replaces f's pwd and src by their protected forms (only when both are non-empty). New
// blocks are registered in owner when given, else plain heap blocks (free with FreeCipherBlock);
// freeOld frees the replaced blocks when there is no owner.
void EncryptFormulaText(FORMULA* f, VQHELPER::CAllocRegistry* owner, bool freeOld);
// Replaces f's pwd and src by their clear texts (only when both are non-empty). A field that
// is not in protected form is left as it is.
void DecryptFormulaText(FORMULA* f, VQHELPER::CAllocRegistry* owner, bool freeOld);

// Releases a block made by the two functions above without an owner.
void FreeCipherBlock(char* block);

class SecretText;
// Appends the passphrase in effect to *out: the one set by FORMULA_SetCipherPassphrase, else
// the environment variable LUMOCORE_CIPHER_PASSPHRASE, else the built-in default.
void ReadCipherPassphrase(SecretText* out);
