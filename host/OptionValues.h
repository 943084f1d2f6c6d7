// Checks of single option values shared by every lumo command.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace lumo_host {

// A whole number from lo to hi; the message names what the option needs ("a formula type 0-3").
CLI::Validator WholeNumber(long lo, long hi, const std::string& what);
// One of the given words.
CLI::Validator OneOf(std::initializer_list<const char*> words, const std::string& what);

// A finite decimal number written in full (no trailing text, no hexadecimal, no inf or nan).
bool ParseFiniteNumber(const std::string& text, double& value);

}  // namespace lumo_host
