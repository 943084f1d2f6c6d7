// A compile message of the library, shown to a user who typed UTF-8: the library's position
// ("--行:L;列:C", GBK bytes from 0 on the first line and from 1 on later ones) becomes a line and
// a column in characters, with the source line and a caret under the position.
#pragma once

#include <string>

namespace lumo_host {

// messageGbk: the library's message; sourceGbk: the formula as compiled. Returns the UTF-8
// text to print: the message, then (when it carries a position inside the source)
// "line L, column C:", the source line and the caret line.
std::string CompileErrorReport(const std::string& messageGbk, const std::string& sourceGbk);

}  // namespace lumo_host
