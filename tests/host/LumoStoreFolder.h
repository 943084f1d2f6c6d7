// A host-level test over a formula store in a fresh folder of its own, with lumo store run on it.
#pragma once

#include <string>

#include "LumoProcess.h"

namespace lumo_test {

class LumoStoreFolder : public ::testing::Test {
 protected:
  explicit LumoStoreFolder(const std::string& tag, const std::string& file = "store.dat")
      : dir(tag), db(dir / file) {}

  // Creates the empty store (a test that starts without one does not call it).
  void Init() {
    const LumoResult r = RunLumo("store init " + ShellQuote(db));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  LumoResult Store(const std::string& args) { return RunLumo("store " + args + " --db " + ShellQuote(db)); }

  TempFolder dir;
  std::string db;
};

}  // namespace lumo_test
