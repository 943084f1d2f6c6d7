// Reading one field of a data file: decimal numbers and the excerpt a message quotes.
#pragma once

#include <string>
#include <string_view>

namespace lumo_host {

// The offending text as a message quotes it: at most 40 bytes (cut before a UTF-8 continuation
// byte), so a huge field does not flood the terminal.
std::string Shown(std::string_view text);

// A whole field as a finite decimal number: an optional sign, digits with an optional '.'
// and an optional exponent ("12.34", "-5", "1e6"). No trailing text, no NUL inside, no
// overflow, no hexadecimal ("0x10", "0x1p3"), no "inf" or "nan". Independent of the locale.
bool ParseNumber(std::string_view s, double& v);

// Why a field that ParseNumber refused is no decimal number, when a common mistake explains it
// ("" otherwise): a hexadecimal number or a decimal comma.
std::string NumberMistake(std::string_view s);

}  // namespace lumo_host
