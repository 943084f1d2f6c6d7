// Telling a store locked by another program from other store failures, in the library's text.
#pragma once

#include <string>

namespace lumo_host {

// A message of the library that says the store was locked by another connection.
inline bool IsStoreLockMessage(const std::string& message) {
  return message.find("database is locked") != std::string::npos ||
         message.find("database table is locked") != std::string::npos;
}

// What lumo says of such a failure.
inline std::string StoreLockedReport(const std::string& path, const std::string& why) {
  return "the store " + path + " is locked by another program (" + why + "); nothing was changed, try again";
}

}  // namespace lumo_host
