// lumo run's outputs: values that are not finite in each format, --param on a stored formula,
// and a --drawings file that never overwrites an input and is replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::LumoResult;
using lumo_test::RunLumoWords;
using lumo_test::Slurp;
using lumo_test::TempFolder;

// The expected rows below are written for the last bar of this sample: 2019-12-31 15:00:00, close
// above open, high 27.310. A change to the sample's last bar changes those texts too.
const std::string kBars = kSamples + "/bars.csv";

// Limits the output to one bar, so a test can compare the complete text instead of searching in
// it. The caller's words come after the fixed ones and must bring the formula, as --formula or as
// --name with --db.
std::vector<std::string> LastBarRun(std::vector<std::string> extra) {
  std::vector<std::string> args = {"run", "--bars", kBars, "--last", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Skips the newlines at the end, then cuts after the newline before that point. For "a\nbc\n\n"
// end is 3 and the newline found is at 1, so two characters from index 2 give "bc". Text that is
// empty or only newlines gives an empty string, and text with a single line gives that line.
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return std::string();
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// CSV: inf, -inf and nan (never -nan); an empty cell only for a bar without a value.
// JSON: null for all of them.
TEST(LumoRunOutput, ValuesThatAreNotFiniteHaveOneFormInEachFormat) {
  // EXP(1000) is beyond the range of a double, hence inf, and B turns its sign. N and M are both
  // NaN but are computed differently, because a NaN can carry a sign bit that printing may show as
  // -nan. E is the bar without a value, and F shows that an ordinary number beside them keeps its
  // form.
  const std::string formula = "A:EXP(1000);B:0-EXP(1000);N:SQRT(0-1);M:0-SQRT(0-1);E:DRAWNULL;F:1.5;";
  const LumoResult csv = RunLumoWords(LastBarRun({"--formula", formula, "--decimals", "1"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  // The whole text is compared, so the empty cell between the last nan and 1.5 must be the one of
  // E.
  EXPECT_EQ(csv.out, "date,time,A,B,N,M,E,F\n2019-12-31,15:00:00,inf,-inf,nan,nan,,1.5\n");
  const LumoResult json = RunLumoWords(LastBarRun({"--formula", formula, "--decimals", "1", "--format", "json"}));
  ASSERT_EQ(json.status, 0) << json.err;
  for (const char* name : {"A", "B", "N", "M", "E"}) {
    const std::string member = "{\"name\":\"" + std::string(name) + "\",";
    const size_t at = json.out.find(member);
    ASSERT_NE(at, std::string::npos) << name;
    // Both searches start at this output's name, and equal positions mean that the first "values"
    // after it is the one reading [null]. A plain search for [null] could be satisfied by a later
    // output.
    EXPECT_EQ(json.out.find("\"values\":[null]}", at), json.out.find("\"values\":", at)) << name;
  }
  EXPECT_NE(json.out.find("\"values\":[1.5]}"), std::string::npos);
  // JSON has no token for infinity or NaN. The search covers the complete document, so a key or a
  // text containing these letters would fail here as well.
  EXPECT_EQ(json.out.find("inf"), std::string::npos);
  EXPECT_EQ(json.out.find("nan"), std::string::npos);
  // The drawing listing prints its values as the CSV does, its JSON as the JSON does.
  const std::string stick = "STICKLINE(1,EXP(1000),SQRT(0-1),1,0);";
  const LumoResult listing = RunLumoWords(LastBarRun({"--formula", stick, "--decimals", "1"}));
  ASSERT_EQ(listing.status, 0) << listing.err;
  // The listing follows the CSV on standard output, so its only data row is the last line. After
  // date and time come the two prices, then width 1 and the final argument 0 with one decimal.
  EXPECT_EQ(LastLine(listing.out), "  2019-12-31,15:00:00,inf,nan,1.0,0.0");
  const LumoResult drawJson = RunLumoWords(LastBarRun({"--formula", stick, "--decimals", "1", "--format", "json"}));
  EXPECT_NE(drawJson.out.find("\"price1\":null,\"price2\":null,\"width\":1.0"), std::string::npos) << drawJson.out;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// and a store holding just MYMACD.
class StoredParameters : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so no test goes on with a store that
  // was not set up.
  void SetUp() override {
    ASSERT_EQ(RunLumoWords({"store", "init", db_}).status, 0);
    // When saving, --param takes minimum, maximum and default: SHORT may be 2 to 200 and is 12
    // unless a run sets it. In a run the same option takes a single value.
    const LumoResult r = RunLumoWords({"store", "save", "--db", db_, "--name", "MYMACD", "--type", "0",
                                       "--formula", kSource, "--param", "SHORT=2,200,12", "--param",
                                       "LONG=2,200,26", "--param", "M=2,200,9"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The stored and the typed run must share this text, otherwise comparing their output says
  // nothing about parameters. It names SHORT, LONG and M without values, so the typed run has to
  // supply all three.
  static constexpr const char* kSource = "DIF:EMA(C,SHORT)-EMA(C,LONG); DEA:EMA(DIF,M); MACD:(DIF-DEA)*2;";
  // Must stay declared before db_: members are initialised in the order of declaration, and the
  // path of db_ is built from this folder.
  TempFolder dir_{"stored_params"};
  std::string db_ = dir_ / "my.dat";
};

// The stored formula with some parameters set equals its source typed with the same values.
TEST_F(StoredParameters, AreHonouredAsTheSameSourceTypedWithThoseValues) {
  struct Case {
    std::vector<std::string> given;  // --param of the stored run
    std::vector<std::string> typed;  // --param of the typed run: every parameter
  };
  // Parameters left out of the first list appear in the second with their stored defaults 12, 26
  // and 9. The last case sits on the bounds 2 and 200, which are therefore part of the permitted
  // range.
  const Case cases[] = {
      {{}, {"SHORT=12", "LONG=26", "M=9"}},
      {{"SHORT=5"}, {"SHORT=5", "LONG=26", "M=9"}},
      {{"short=5", "M=3"}, {"SHORT=5", "LONG=26", "M=3"}},   // names in any letter case
      {{"LONG=40", "LONG=30"}, {"SHORT=12", "LONG=30", "M=9"}},  // the last one given holds
      {{"SHORT=2", "LONG=200", "M=2"}, {"SHORT=2", "LONG=200", "M=2"}},  // the stored bounds
  };
  for (const char* creator : {"formula", "kline", "callback"}) {
    for (const Case& c : cases) {
      // Unlike LastBarRun this passes no --last, and eight decimals let a small difference in a
      // value show up in the text comparison.
      std::vector<std::string> stored = {"run", "--bars", kBars, "--name", "MYMACD", "--db", db_, "--creator",
                                         creator, "--decimals", "8"};
      std::vector<std::string> typed = {"run", "--bars", kBars, "--formula", kSource, "--creator", creator,
                                        "--decimals", "8"};
      // The order of the list is kept on the command line; the case with LONG=40 and then LONG=30
      // depends on it.
      for (const std::string& p : c.given) stored.insert(stored.end(), {"--param", p});
      for (const std::string& p : c.typed) typed.insert(typed.end(), {"--param", p});
      SCOPED_TRACE(lumo_test::ShellWords(stored));
      const LumoResult a = RunLumoWords(stored), b = RunLumoWords(typed);
      ASSERT_EQ(a.status, 0) << a.err;
      ASSERT_EQ(b.status, 0) << b.err;
      EXPECT_EQ(a.out, b.out);
    }
  }
  // And a value changes the result: the parameters are not ignored.
  const LumoResult plain = RunLumoWords({"run", "--bars", kBars, "--name", "MYMACD", "--db", db_});
  const LumoResult set = RunLumoWords({"run", "--bars", kBars, "--name", "MYMACD", "--db", db_, "--param", "SHORT=5"});
  EXPECT_NE(plain.out, set.out);
}

// Each refusal has to give status 2, nothing on standard output and a message that says what was
// wrong with the parameter.
TEST_F(StoredParameters, NamesValuesAndNumbersTheFormulaDoesNotTakeAreRefused) {
  struct Case {
    std::string param;
    std::string message;
  };
  // SHORTER shows that a name is matched whole and not by its beginning. 201 and 1.5 lie just
  // outside 2 to 200. 0x10 is a form that strtod would read as 16, and 1e999 overflows a double.
  // An empty value is reported as a malformed option, not as a bad number.
  const Case cases[] = {
      {"X=5", "--param X: formula 'MYMACD' has no parameter X (it has SHORT, LONG, M)"},
      {"SHORTER=5", "has no parameter SHORTER"},
      {"SHORT=201", "--param SHORT=201: outside the range 2 to 200 that formula 'MYMACD' stores for SHORT"},
      {"M=1.5", "--param M=1.5: outside the range 2 to 200"},
      {"LONG=-3", "--param LONG=-3: outside the range 2 to 200"},
      {"SHORT=abc", "'abc' is not a finite number"},
      {"SHORT=0x10", "'0x10' is not a finite number"},
      {"SHORT=1e999", "'1e999' is not a finite number"},
      {"SHORT=", "--param needs NAME=VALUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    const LumoResult r =
        RunLumoWords({"run", "--bars", kBars, "--name", "MYMACD", "--db", db_, "--param", c.param});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A formula that is not stored is reported as missing, parameters or not.
  const LumoResult missing =
      RunLumoWords({"run", "--bars", kBars, "--name", "NOSUCH", "--db", db_, "--param", "SHORT=5"});
  // Status 1, not the 2 of the refused parameters above: the command line is well formed, but the
  // formula does not exist.
  EXPECT_EQ(missing.status, 1);
}

class DrawingsFile : public ::testing::Test {
 protected:
  // Tests name copies as inputs, so a run that did write to its input would not damage the
  // samples. A name with a subfolder needs that folder to exist first, because copy_file does not
  // create it.
  std::string Copy(const std::string& from, const std::string& name) {
    const std::string to = dir_ / name;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  TempFolder dir_{"drawings_file"};
};

// A --drawings path that is one of the run's inputs, however named, is refused and left as it was.
TEST_F(DrawingsFile, AnInputOfTheRunIsNeverTheTarget) {
  const std::string bars = Copy(kBars, "bars.csv"), index = Copy(kSamples + "/index.csv", "index.csv");
  const std::string capital = Copy(kSamples + "/capital.csv", "capital.csv");
  const std::string finance = dir_ / "finance.csv", blocks = dir_ / "blocks.csv", snapshot = dir_ / "quote.txt";
  const std::string formula = dir_ / "f.txt", db = dir_ / "my.dat";
  // These streams are temporaries, destroyed at the end of their statement. The text is therefore
  // on disk before lumo starts.
  std::ofstream(finance) << "1,2,3\n";
  std::ofstream(blocks) << "1,600000,industry,Banks,\n";
  std::ofstream(snapshot) << "lastPrice = 10\n";
  std::ofstream(formula) << "DRAWTEXT(C>O,H,'up');\n";
  ASSERT_EQ(RunLumoWords({"store", "init", db}).status, 0);
  // Two further names for existing inputs. Resolving the path uncovers the symbolic link, but a
  // hard link is an equal name of the same file and can only be recognised by file identity, such
  // as device and inode.
  std::filesystem::create_symlink(index, dir_ / "link.csv");
  ASSERT_EQ(link(capital.c_str(), (dir_ / "hard.csv").c_str()), 0);
  // Without this folder the path sub/../bars.csv below would not resolve.
  std::filesystem::create_directory(dir_ / "sub");
  const std::vector<std::string> run = {"run", "--bars", bars, "--index", index, "--capital", capital,
                                        "--finance", finance, "--blocks", blocks, "--snapshot", snapshot,
                                        "--db", db, "--formula-file", formula};
  struct Case {
    std::string target, input, what;
  };
  // Each target is paired with the input it leads to and the word the message must use for it. The
  // store is reported as "store" and not by its option --db.
  const Case cases[] = {
      {bars, bars, "--bars"},
      {dir_ / "sub/../bars.csv", bars, "--bars"},
      {dir_ / "link.csv", index, "--index"},
      {dir_ / "hard.csv", capital, "--capital"},
      {dir_ / "./finance.csv", finance, "--finance"},
      {blocks, blocks, "--blocks"},
      {snapshot, snapshot, "--snapshot"},
      {formula, formula, "--formula-file"},
      {db, db, "store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string before = Slurp(c.input);
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--drawings", c.target});
    const LumoResult r = RunLumoWords(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("is the run's input " + c.what), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(c.input), before);
  }
  // A bar file of the --data-dir folder is an input too.
  const std::string folder = dir_ / "data";
  std::filesystem::create_directory(folder);
  const std::string day = Copy(kBars, "data/sh600000.day.csv");
  const std::string before = Slurp(day);
  struct Name {
    std::string name;
    bool refused;
  };
  // The name decides, not whether the file exists: sz000001.min5.csv is refused although nothing
  // created it in the folder. A period of "9", a further .txt ending, a name without a period and
  // the prefix m_ without a digit are accepted as targets.
  const Name names[] = {{"sh600000.day.csv", true}, {"sz000001.min5.csv", true}, {"m8_IF2401.week.csv", true},
                        {"sh600000.9.csv", false},  {"sh600000.day.csv.txt", false}, {"drawings.csv", false},
                        {"m_X.day.csv", false}};
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    const LumoResult r =
        RunLumoWords({"run", "--data-dir", folder, "--formula", "X:C;", "--last", "1", "--drawings", folder + "/" + n.name});
    EXPECT_EQ(r.status, n.refused ? 2 : 0) << r.err;
    // Compares two truth values, so the message must appear for a refused name and must be absent
    // for an accepted one.
    EXPECT_EQ(r.err.find("is a bar file of the run's --data-dir") != std::string::npos, n.refused) << r.err;
  }
  EXPECT_EQ(Slurp(day), before);
}

TEST_F(DrawingsFile, AFailedRunLeavesTheOldFile) {
  const std::string target = dir_ / "drawings.txt";
  const std::string old = "the old listing\n";
  std::ofstream(target) << old;
  // The first formula has a valid drawing ahead of the statement that does not compile, so a
  // drawing alone must not be enough to touch the file. The others name a store that was never
  // created and an unknown period.
  const std::vector<std::vector<std::string>> failures = {
      LastBarRun({"--formula", "DRAWTEXT(C>O,H,'up');X:MA(C,;", "--drawings", target}),  // compile error
      LastBarRun({"--name", "NOSUCH", "--db", dir_ / "none.dat", "--drawings", target}),
      LastBarRun({"--formula", "DRAWTEXT(C>O,H,'up');", "--bars-period", "fortnight", "--drawings", target}),
  };
  for (const std::vector<std::string>& args : failures) {
    SCOPED_TRACE(lumo_test::ShellWords(args));
    EXPECT_NE(RunLumoWords(args).status, 0);
    EXPECT_EQ(Slurp(target), old);
  }
  // Standard output lost: the run failed, and the file keeps what it held.
  for (const char* redirect : {">/dev/full", ">&-"}) {
    // The formula is good, so the lost output is the only cause of failure. Writes to /dev/full
    // fail as on a full disk, and >&- starts lumo with descriptor 1 closed. The next file opened
    // may then receive that number, which is why the content of the target is checked and not just
    // the status.
    const LumoResult r = RunLumoWords(LastBarRun({"--formula", "DRAWTEXT(C>O,H,'up');", "--drawings", target}), redirect);
    EXPECT_EQ(r.status, 2) << redirect;
    EXPECT_EQ(Slurp(target), old) << redirect;
  }
  // Nothing of the attempts is left beside it.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++files;
  }
  // The single file is the old listing. The count also shows that the run naming none.dat did not
  // create a store there.
  EXPECT_EQ(files, 1u);
}

TEST_F(DrawingsFile, ASuccessfulRunReplacesTheFileThroughItsLink) {
  const std::string target = dir_ / "drawings.txt", alias = dir_ / "alias.txt";
  std::ofstream(target) << "the old listing, longer than the new one will be ........................\n";
  // Sets the mode explicitly, so the result does not depend on the umask of the test run. 0640
  // differs from the 0644 that a new file commonly gets, which lets the check below notice a mode
  // that was not carried over.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, alias);
  const LumoResult r = RunLumoWords(LastBarRun({"--formula", "DRAWTEXT(C>O,H,'up');", "--drawings", alias}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The formula only draws, so the CSV has no value column and the drawing itself appears in the
  // file alone.
  EXPECT_EQ(r.out, "date,time\n2019-12-31,15:00:00\n");
  EXPECT_EQ(Slurp(target),
            "# drawing outputs\ndrawing 1: DRAWTEXT (draw type 5)\n  text: up\n  date,time,price\n"
            "  2019-12-31,15:00:00,27.310\n");
  // Renaming a new file onto the alias would turn the link into a regular file and leave the old
  // listing in the target. The content check and this one together rule that out.
  EXPECT_TRUE(std::filesystem::is_symlink(alias));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode holds beside the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // the file and its link, no temporary file
  // /dev/stdout is standard output itself: the listing follows the CSV there.
  const LumoResult out = RunLumoWords(LastBarRun({"--formula", "DRAWTEXT(C>O,H,'up');", "--drawings", "/dev/stdout"}));
  ASSERT_EQ(out.status, 0) << out.err;
  // On Linux, opening /dev/stdout when output goes to a regular file gives a second handle with
  // its own position, from which writing could cover the CSV. Hence the check for both texts,
  // complete and in this order.
  EXPECT_EQ(out.out, "date,time\n2019-12-31,15:00:00\n# drawing outputs\ndrawing 1: DRAWTEXT (draw type 5)\n"
                     "  text: up\n  date,time,price\n  2019-12-31,15:00:00,27.310\n");
}

}  // namespace
