// A text holding key material or clear text that is wiped when it goes out of scope.
#pragma once

#include <openssl/crypto.h>

#include <string>
#include <string_view>

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) { Append(text); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { Wipe(); }

  // Appends without letting a reallocation leave an unwiped copy behind.
  void Append(std::string_view text) {
    if (text_.size() + text.size() > text_.capacity()) {
      std::string bigger;
      bigger.reserve((text_.size() + text.size()) * 2 + 32);
      bigger.append(text_);
      Wipe();
      text_.swap(bigger);
    }
    text_.append(text);
  }
  void Wipe() {
    if (!text_.empty()) OPENSSL_cleanse(text_.data(), text_.size());
    text_.clear();
  }
  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  size_t size() const { return text_.size(); }

 private:
  std::string text_;
};
