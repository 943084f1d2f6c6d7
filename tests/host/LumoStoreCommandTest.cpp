// lumo store, functions and version as a user runs them: a store made by lumo itself, formulas
// saved, listed, exported, deleted, imported and run by name; every refusal with its message,
// a non-zero status and the store unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "LumoStoreFolder.h"

namespace {

using namespace lumo_test;

// The periods are left as the names SHORT, LONG and M, so the source compiles only together with
// kMacdParams, which declares them.
constexpr char kMacd[] =
    "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG); DEA:EMA(DIF,M); MACD:(DIF-DEA)*2,COLORSTICK;";
// kMacd with the default values 12, 26 and 9 written in. A run of the stored formula on its
// defaults must therefore print the same text as this one; change a default in kMacdParams and
// this line has to follow.
constexpr char kMacdDirect[] =
    "DIF:EMA(CLOSE,12)-EMA(CLOSE,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2,COLORSTICK;";
// Each value reads minimum, maximum, default: SHORT=2,200,12 comes back from show as min 2, max
// 200, default 12. The leading space lets the text be appended straight after a quoted argument.
constexpr char kMacdParams[] = " --param SHORT=2,200,12 --param LONG=2,200,26 --param M=2,200,9";

using lumo_test::ShellQuote;

// The user's text is UTF-8 (this file's narrow literals are GBK).
const std::string kDescription = reinterpret_cast<const char*>(u8"平滑异同移动平均");

// Shared by the direct run and the runs by name, so that their outputs can be compared as whole
// strings. The callers add the formula or the name and store.
std::string RunArgs() {
  return "run --bars " + ShellQuote(lumo_test::kSamples + "/bars.csv") + " --decimals 6 --last 30";
}

// The store is not created here: each test calls Init() itself before it uses the store.
class LumoStoreCommand : public lumo_test::LumoStoreFolder {
 protected:
  LumoStoreCommand() : LumoStoreFolder("storecmd") {}
};

// The output of the formula given directly is the yardstick. Each case then saves, lists, shows,
// exports, deletes and imports the same formula and must end with that output again, which shows
// that source, parameters and defaults survived the trip through the file.
TEST_F(LumoStoreCommand, RoundTripOfAClearAndAProtectedFormula) {
  Init();
  const LumoResult direct = RunLumo(RunArgs() + " --formula " + ShellQuote(kMacdDirect));
  ASSERT_EQ(direct.status, 0) << direct.err;

  struct Case {
    const char* name;
    const char* password;  // "" for a clear formula
  };
  for (const Case c : {Case{"MYMACD", ""}, Case{"SECRETMACD", "pw-42"}}) {
    SCOPED_TRACE(c.name);
    // Stays empty for the clear formula, so one command line serves both cases and pw.empty()
    // later tells which case is running.
    const std::string pw = c.password[0] != '\0' ? std::string(" --password ") + c.password : "";
    LumoResult r = Store("save --name " + std::string(c.name) + " --type 0 --formula " + ShellQuote(kMacd) +
                         kMacdParams + pw + " --description " + ShellQuote(kDescription));
    ASSERT_EQ(r.status, 0) << r.err;

    r = Store("list");
    ASSERT_EQ(r.status, 0) << r.err;
    // One row of the list, split by tabs: type 0, the name, 3 parameters, whether it is protected,
    // and the description as UTF-8.
    EXPECT_NE(r.out.find(std::string("0\t") + c.name + "\t3\t" + (pw.empty() ? "no" : "yes") +
                         "\t" + kDescription),
              std::string::npos)
        << r.out;

    r = Store("show " + std::string(c.name) + pw);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("SHORT: min 2, max 200, default 12"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kMacd), std::string::npos) << r.out;

    // The name of the case is part of the file name, so the second export does not meet the file
    // of the first and needs no --replace.
    const std::string fml = dir / (std::string(c.name) + ".fml");
    r = Store("export " + std::string(c.name) + " " + ShellQuote(fml) + pw);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Store("delete " + std::string(c.name) + pw);
    ASSERT_EQ(r.status, 0) << r.err;
    // With the formula deleted, a run by name has to fail. This proves that the later success
    // comes from the import and not from a row that was left behind.
    r = RunLumo(RunArgs() + " --name " + c.name + " --db " + ShellQuote(db));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(db), std::string::npos) << "the message names the store: " << r.err;

    // No password is given here, nor in the run below: a protected formula can be imported and run
    // without it.
    r = Store("import " + ShellQuote(fml));
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunLumo(RunArgs() + " --name " + c.name + " --db " + ShellQuote(db));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, direct.out);

    // A protected source is never in clear in the store or in the exported file.
    const bool clearInStore = Slurp(db).find("EMA(CLOSE,SHORT)") != std::string::npos;
    // The source text with SHORT in it is searched as raw bytes. The file must hold it exactly
    // when the formula has no password.
    const bool clearInFile = Slurp(fml).find("EMA(CLOSE,SHORT)") != std::string::npos;
    EXPECT_EQ(clearInFile, pw.empty());
    // The store is checked for the protected case alone. Both cases share one store file, so clear
    // bytes left over from the first formula after its deletion would fail here as well.
    if (!pw.empty()) {
      EXPECT_FALSE(clearInStore);
    }
    Store("delete " + std::string(c.name) + pw);
  }
}

// Without a password, show still succeeds but holds the source back; a wrong password is an error.
// Delete is stricter than show and refuses a missing password too.
TEST_F(LumoStoreCommand, ProtectedFormulaNeedsItsPassword) {
  Init();
  ASSERT_EQ(Store("save --name P --type 0 --formula " + ShellQuote("A:MA(C,5);") + " --password right").status, 0);
  LumoResult r = Store("show P");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("MA(C,5)"), std::string::npos) << "source shown without the password";
  EXPECT_NE(r.out.find("protected: yes"), std::string::npos);
  // The arguments go through Store(), which adds the --db option at the end. The last entry gives
  // no password at all, the others a wrong one.
  for (const char* verb : {"show P --password wrong", "export P x.fml --password wrong",
                           "delete P --password wrong", "delete P"}) {
    SCOPED_TRACE(verb);
    r = Store(verb);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("password"), std::string::npos) << r.err;
  }
  // The tabs on both sides make this match the whole name column and not a letter P somewhere else
  // in the list.
  EXPECT_NE(Store("list").out.find("\tP\t"), std::string::npos) << "still stored";
}

// The store is read as bytes before the refused commands and compared after them, so even a change
// that list would not show, such as a touched header, is caught.
TEST_F(LumoStoreCommand, RefusalsLeaveTheStoreAsItWas) {
  Init();
  ASSERT_EQ(Store("save --name KEEP --type 0 --formula " + ShellQuote("A:MA(C,5);")).status, 0);
  const std::string before = Slurp(db);
  const std::string notFml = dir / "not.fml";
  { std::ofstream(notFml) << "this is no formula file\n"; }
  const std::string notStore = dir / "not.dat";
  { std::ofstream(notStore) << "this is no store either, just text that is long enough.\n"; }

  struct Case {
    std::string args;
    std::string message;  // part of the message on standard error
  };
  // Each refusal comes from a different check: a name already taken, a source that does not
  // compile, a file that is no formula file, a missing name, a missing name with its type, and a
  // folder given as the formula file.
  const Case cases[] = {
      {"save --name KEEP --type 0 --formula " + ShellQuote("A:C;"), "--replace"},
      {"save --name BAD --type 0 --formula " + ShellQuote("A:C+;"), "does not compile"},
      {"import " + ShellQuote(notFml), notFml},
      {"delete NOSUCH", "no formula 'NOSUCH'"},
      {"show NOSUCH --type 2", "no formula 'NOSUCH' of type 2"},
      {"save --name DIR --type 0 --formula-file " + ShellQuote(dir.path()), "a folder, not a formula file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const LumoResult r = Store(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Slurp(db), before);

  // Store() would append the path of the good store, so commands on another path, and init, which
  // takes its path as a plain argument, go through RunLumo directly.
  LumoResult r = RunLumo("store list --db " + ShellQuote(notStore));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is not a formula store"), std::string::npos) << r.err;
  r = RunLumo("store list --db " + ShellQuote(dir / "missing.dat"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no store at"), std::string::npos) << r.err;
  r = RunLumo("store init " + ShellQuote(db));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(db), before);

  // Mode 0444 removes the write permission from the store file. Save and delete must then name
  // that as the reason and leave the bytes alone, while list goes on working.
  ASSERT_EQ(chmod(db.c_str(), 0444), 0);
  r = Store("save --name NEW --type 0 --formula " + ShellQuote("A:C;"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  r = Store("delete KEEP");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(db), before);
  EXPECT_EQ(Store("list").status, 0) << "reading a read-only store works";
}

// The second save uses the same type and name, which without --replace would be refused. Show must
// give the new source and no trace of the old one.
TEST_F(LumoStoreCommand, ReplaceUpdatesTheStoredSource) {
  Init();
  ASSERT_EQ(Store("save --name R --type 1 --formula " + ShellQuote("A:C>O;")).status, 0);
  ASSERT_EQ(Store("save --name R --type 1 --replace --formula " + ShellQuote("B:C<O;")).status, 0);
  const LumoResult r = Store("show R --type 1");
  EXPECT_NE(r.out.find("B:C<O;"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("A:C>O;"), std::string::npos) << r.out;
  const std::string listed = Store("list").out;
  // Two line ends are the header and one row. A replace that added a row beside the old one would
  // give three.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << "a header and one row: " << listed;
}

TEST(LumoFunctionsCommand, ListsEveryBuiltinAndDescribesOne) {
  LumoResult r = RunLumo("functions");
  ASSERT_EQ(r.status, 0) << r.err;
  // One line for each of the 254 builtins and one more line. Adding or removing a builtin changes
  // this number.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 254 + 1);
  // The line ends on both sides pin a complete row, so MA cannot match as the tail of a longer
  // function name.
  EXPECT_NE(r.out.find("\nMA\t2\tseries\tnumber\t-\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nDRAWTEXT\t3\tdrawing\tnumber\tDRAWTEXT\n"), std::string::npos);
  // The odd case is deliberate input: the name is looked up without regard to case and printed in
  // its stored spelling.
  r = RunLumo("functions sticKline");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("name: STICKLINE"), std::string::npos);
  EXPECT_NE(r.out.find("drawing: STICKLINE"), std::string::npos);
  r = RunLumo("functions NOSUCH");
  EXPECT_EQ(r.status, 1);
}

// A fresh store is made first because the output also reports the version of the store named by
// --db. The search from position 0 with rfind demands that the output begins with the program's
// name and version.
TEST(LumoVersionCommand, BothSpellingsPrintTheVersionsWithStatusZero) {
  TempFolder dir("version");
  const std::string db = dir / "v.dat";
  ASSERT_EQ(RunLumo("store init '" + db + "'").status, 0);
  for (const char* word : {"version", "--version"}) {
    const LumoResult r = RunLumo(std::string(word) + " --db '" + db + "'");
    EXPECT_EQ(r.status, 0) << word;
    EXPECT_EQ(r.out.rfind("lumo 1.", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("formula store: version 13 at " + db), std::string::npos) << r.out;
  }
}

}  // namespace
