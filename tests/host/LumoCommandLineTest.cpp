// The command line of lumo: one usage text per command, unknown options named as unknown,
// checked values, the exit status rule and output that cannot be written.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::LumoResult;
using lumo_test::RunLumoWords;
using lumo_test::TempFolder;

// Each test runs the lumo command through RunLumoWords and judges the returned exit status,
// standard output and standard error. Most tests are a table of Case rows walked by one loop,
// where SCOPED_TRACE puts the failing command line in the report, so covering a new command means
// adding a row. Tests that need stored formulas create a TempFolder and call MakeStore before
// their table is used. They share kBars and the bundled sample, which they only name as input.
const std::string kBars = kSamples + "/bars.csv";

// A store holding MA (one line MA1) of type 0, made through lumo.
void MakeStore(const std::string& db) {
  // ASSERT_EQ returns from the function it stands in, so this helper must return void. A failure
  // here ends MakeStore but not the calling test, which goes on and is reported as failed.
  ASSERT_EQ(RunLumoWords({"store", "init", db}).status, 0);
  // The save needs the file made by init. Later tests rely on these names: "MA.MA1" refers to the
  // line MA1 of this formula, and store show and store list look for MA.
  const LumoResult saved = RunLumoWords({"store", "save", "--db", db, "--name", "MA", "--type", "0", "--formula",
                                         "MA1:MA(C,N);", "--param", "N=1,100,5"});
  ASSERT_EQ(saved.status, 0) << saved.err;
}

TEST(LumoCommandLine, EveryCommandPrintsItsOwnUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string first;              // the usage's first command line
    std::vector<std::string> absent;  // lines of other commands that must not be there
  };
  // The store rows go one level deeper than the others: the help of store list must leave out
  // store save as well as the other top-level commands. Both -h and --help appear, so neither
  // spelling can be dropped unnoticed.
  const Case cases[] = {
      {{"run", "--help"}, "  lumo run --bars FILE.csv", {"lumo check", "lumo store"}},
      {{"check", "--help"}, "  lumo check (TEXT", {"lumo run", "lumo store"}},
      {{"functions", "-h"}, "  lumo functions [NAME]", {"lumo run", "lumo store"}},
      {{"version", "--help"}, "  lumo version", {"lumo run", "lumo store"}},
      {{"store", "--help"}, "  lumo store init FILE", {"lumo run", "lumo check"}},
      {{"store", "list", "--help"}, "  lumo store list [--type N]", {"store save", "lumo run"}},
      {{"store", "save", "-h"}, "  lumo store save --name NAME", {"store list", "lumo run"}},
      {{"store", "export", "--help"}, "  lumo store export NAME FILE.fml", {"store import", "lumo run"}},
      {{"store", "import", "--help"}, "  lumo store import FILE.fml", {"store export", "lumo run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumo_test::ShellWords(c.args));
    const LumoResult r = RunLumoWords(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
    // rfind with position 0 can match only at the start, so this is a prefix test: the usage must
    // be the first thing printed.
    EXPECT_EQ(r.out.rfind("usage:\n" + c.first, 0), 0u) << r.out;
    for (const std::string& other : c.absent) EXPECT_EQ(r.out.find(other), std::string::npos) << other;
  }
  // The usage of run also gives the layouts of its files.
  EXPECT_NE(RunLumoWords({"run", "--help"}).out.find("\ninput files "), std::string::npos);
}

TEST(LumoCommandLine, UnknownOptionsAndArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string usage;  // the usage that follows the message: that command's
  };
  // Each row fixes which mistake is named first. With "--frob 3" the option is named and not the
  // stray 3, "--frob=3" is reported without its value, and "--help-me" must not be taken for
  // --help. An unknown word at the top level is answered with the general usage, which begins with
  // run.
  const Case cases[] = {
      {{"run", "--bars", kBars, "--formula", "X:C;", "--frob", "3"}, "lumo run: unknown option '--frob'",
       "  lumo run --bars"},
      {{"run", "--bars", kBars, "--formula", "X:C;", "--frob=3"}, "lumo run: unknown option '--frob'",
       "  lumo run --bars"},
      {{"run", "--bars", kBars, "--formula", "X:C;", "extra"}, "lumo run: unexpected argument 'extra'",
       "  lumo run --bars"},
      {{"store", "list", "--frob"}, "lumo store list: unknown option '--frob'", "  lumo store list"},
      {{"store", "list", "--description", "x"}, "lumo store list: unknown option '--description'",
       "  lumo store list"},
      {{"store", "save", "--help-me"}, "lumo store save: unknown option '--help-me'", "  lumo store save"},
      {{"store", "frob"}, "lumo store: unknown store command 'frob'", "  lumo store init"},
      {{"check", "X:C;", "--frob"}, "lumo check: unknown option '--frob'", "  lumo check"},
      {{"functions", "--frob"}, "lumo functions: unknown option '--frob'", "  lumo functions"},
      {{"version", "--frob"}, "lumo version: unknown option '--frob'", "  lumo version"},
      {{"frobnicate"}, "lumo: unknown command 'frobnicate'", "  lumo run --bars"},
      {{"--frob", "run"}, "lumo: unknown option '--frob'", "  lumo run --bars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumo_test::ShellWords(c.args));
    const LumoResult r = RunLumoWords(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nusage:\n" + c.usage), std::string::npos) << r.err;
    // In rows such as "store list --frob" nothing follows the option. A parser that fetched a
    // value before looking up the name would complain about the missing value instead of the
    // unknown option.
    EXPECT_EQ(r.err.find("needs a value"), std::string::npos) << r.err;
  }
}

TEST(LumoCommandLine, ValuesAreTypedAndRangeChecked) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<std::string> run = {"run", "--bars", kBars, "--formula", "X:C;"};
  // Appends the options under test to a copy of a run command that is valid by itself, so the
  // added words are the sole cause of the refusal.
  auto Run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = run;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Several values lie just past a limit: 18 after 17, 256 after 255, 4 after 3. 4294967296 is 2
  // to the power 32, whose low 32 bits are zero, so narrowing it to 32 bits before the range check
  // would turn it into the valid type 0.
  const Case cases[] = {
      {Run({"--type", "9"}), "--type: needs a formula type 0-3, not '9'"},
      {Run({"--type", "-1"}), "--type: needs a formula type 0-3, not '-1'"},
      {Run({"--decimals", "18"}), "--decimals: needs a number 0-17, not '18'"},
      {Run({"--decimals", "2.5"}), "--decimals: needs a number 0-17, not '2.5'"},
      {Run({"--last", "x"}), "--last: needs a number of bars 0 or more, not 'x'"},
      {Run({"--market", "99999999999"}), "--market: needs a market number 0 or more"},
      {Run({"--security-type", "256"}), "--security-type: needs a number 0-255, not '256'"},
      {Run({"--format", "xml"}), "--format: is csv or json, not 'xml'"},
      {Run({"--creator", "engine"}), "--creator: is formula, kline or callback, not 'engine'"},
      {Run({"--period", "fortnight"}), "unknown period 'fortnight' for --period"},
      {Run({"--period", "17"}), "unknown period '17' for --period"},
      {Run({"--bars-period", "hour"}), "unknown period 'hour' for --bars-period"},
      {Run({"--bars", kBars}), "--bars"},  // given twice
      {{"store", "list", "--type", "4"}, "--type: needs a formula type 0-3, not '4'"},
      {{"store", "show", "MA", "--type", "x"}, "--type: needs a formula type 0-3, not 'x'"},
      {{"check", "X:C;", "--type", "9"}, "--type: needs a formula type 0-3, not '9'"},
      {{"check", "X:C;", "--type", "4294967296"}, "--type: needs a formula type 0-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumo_test::ShellWords(c.args));
    const LumoResult r = RunLumoWords(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(LumoCommandLine, PeriodsInMessagesAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // A period may be given by name or by number, and the message uses the name where there is one:
  // "3" and "min5" both end in min5, while 8 is shown as a code. The last row reads from a data
  // folder and expects the name of the file looked for, built from market, code and period.
  const Case cases[] = {
      {{"run", "--bars", kBars, "--formula", "X:C;", "--period", "min5"},
       "bars of period day cannot be grouped into period min5"},
      {{"run", "--bars", kBars, "--formula", "X:C;", "--period", "3"},
       "bars of period day cannot be grouped into period min5"},
      {{"run", "--bars", kBars, "--formula", "X:C;", "--period", "8"},
       "bars of period day cannot be grouped into period code 8"},
      {{"run", "--data-dir", kSamples + "/data", "--code", "600009", "--formula", "X:C;", "--period", "week"},
       "no bars of 600009 for period week (sh600009.week.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumo_test::ShellWords(c.args));
    const LumoResult r = RunLumoWords(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(LumoCommandLine, CheckReadsStoredFormulasAndFormulaFiles) {
  TempFolder dir("check_store");
  const std::string db = dir / "my.dat";
  MakeStore(db);
  const std::string file = dir / "ref.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before any command reads it.
  std::ofstream(file) << "X:\"MA.MA1\"+1;\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // A reference to a formula the store lacks is a formula failure, status 1, whereas an unreadable
  // file, no formula or two formulas are usage or input errors, status 2. The row with type 1
  // passes because the formula has a single output line.
  const Case cases[] = {
      {{"check", "X:\"MA.MA1\"+1;", "--db", db}, 0, "OK\n"},
      {{"check", "--formula-file", file, "--db", db}, 0, "OK\n"},
      {{"check", "--formula-file", file, "--db", db, "--type", "1"}, 0, "OK\n"},
      {{"check", "X:\"NOSUCH.MA1\"+1;", "--db", db}, 1, ""},
      {{"check", "--formula-file", dir / "none.txt"}, 2, ""},
      {{"check"}, 2, ""},                                          // no formula
      {{"check", "X:C;", "--formula-file", file}, 2, ""},          // two formulas
      {{"check", "X:C;", "--type", "9"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumo_test::ShellWords(c.args));
    const LumoResult r = RunLumoWords(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The whole text is compared, so a check that fails must leave standard output empty.
    EXPECT_EQ(r.out, c.out);
  }
}

// 0 success, 1 a formula or store failure, 2 a usage, input or output error.
TEST(LumoCommandLine, EveryCommandFollowsTheExitStatusRule) {
  TempFolder dir("exit_rule");
  const std::string db = dir / "my.dat";
  MakeStore(db);
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Neighbouring rows separate the two kinds of failure. "store show NOSUCH" is a well-formed
  // request for something absent and gives 1, while "store show" without a name gives 2. In the
  // same way one unknown function gives 1 and two function names give 2.
  const Case cases[] = {
      {{"run", "--bars", kBars, "--formula", "X:C;", "--last", "1"}, 0},
      {{"run", "--bars", kBars, "--formula", "X:MA(C,;"}, 1},
      {{"run", "--bars", kBars, "--name", "NOSUCH", "--db", db}, 1},
      {{"run", "--bars", dir / "none.csv", "--formula", "X:C;"}, 2},
      {{"run", "--formula", "X:C;"}, 2},
      {{"check", "X:C;"}, 0},
      {{"check", "X:MA(C,;"}, 1},
      {{"store", "list", "--db", db}, 0},
      {{"store", "show", "NOSUCH", "--db", db}, 1},
      {{"store", "show", "--db", db}, 2},
      {{"functions"}, 0},
      {{"functions", "MA"}, 0},
      {{"functions", "NOSUCHFUNCTION"}, 1},
      {{"functions", "MA", "EMA"}, 2},
      {{"version", "--db", db}, 0},
      {{"version", "--db", kBars}, 1},  // not a store
      {{"help"}, 0},
      {{}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumo_test::ShellWords(c.args));
    EXPECT_EQ(RunLumoWords(c.args).status, c.status);
  }
}

// Standard output full or closed: a message and status 2, never success.
TEST(LumoCommandLine, OutputThatCannotBeWrittenIsAFailure) {
  TempFolder dir("lost_output");
  const std::string db = dir / "my.dat";
  MakeStore(db);
  // Long and short outputs are both listed because they can fail at different moments. A long one
  // may overflow a buffer and fail in the middle, while a few bytes such as "OK" may fail only
  // when the buffer is flushed at the end.
  const std::vector<std::vector<std::string>> commands = {
      {"run", "--bars", kBars, "--formula", "X:C;"},
      {"run", "--bars", kBars, "--formula", "X:C;", "--last", "1"},
      {"run", "--bars", kBars, "--formula", "X:C;", "--format", "json"},
      {"run", "--bars", kBars, "--formula", "X:C;", "--format", "json", "--last", "1"},
      {"store", "list", "--db", db},
      {"store", "show", "MA", "--db", db},
      {"check", "X:C;"},
      {"functions"},
      {"functions", "MA"},
      {"version"},
      {"help"},
      {"run", "--help"},
  };
  // Writes to /dev/full fail as on a full disk, and ">&-" makes the shell start the command with
  // descriptor 1 closed.
  for (const char* redirect : {">/dev/full", ">&-"}) {
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(std::string(redirect) + lumo_test::ShellWords(args));
      const LumoResult r = RunLumoWords(args, redirect);
      EXPECT_EQ(r.status, 2);
      const std::string message = "lumo: cannot write to standard output";
      EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
      // Equal first and last positions mean a single occurrence. They would also be equal if the
      // message were absent, both being npos, so this check depends on the one before it.
      EXPECT_EQ(r.err.find(message), r.err.rfind(message)) << r.err;  // said once
    }
  }
  // A command that changed the store still reports the output it lost; the store stays readable.
  const LumoResult saved = RunLumoWords({"store", "save", "--db", db, "--name", "MB", "--type", "0", "--formula",
                                         "B:C;"}, ">&-");
  // Only failure is required here, not a particular status.
  EXPECT_NE(saved.status, 0);
  const LumoResult list = RunLumoWords({"store", "list", "--db", db});
  EXPECT_EQ(list.status, 0) << list.err;
  // The tabs on both sides make this match a whole cell, so MA1 or MB could not stand in for MA.
  // MA was stored before the failed output, so it must still be listed.
  EXPECT_NE(list.out.find("\tMA\t"), std::string::npos) << list.out;
}

}  // namespace
