// --param NAME=VALUE on a stored formula: its parameter records with those values set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

// Copies the parameters of `stored` into `out` and sets each given one (UTF-8 name, matched
// without regard to the letter case of ASCII letters) to its value: the default and the value
// of every period. False with a message for a name the formula does not have or a value
// outside the stored minimum and maximum; `formulaName` (UTF-8) names the formula in it.
bool SetStoredParameters(const FORMULA& stored, const std::string& formulaName,
                         const std::vector<std::pair<std::string, double>>& values,
                         std::vector<FORMULA_PARA>& out, std::string& error);

}  // namespace lumo_host
