// What lumo store writes it can reach again: save and import refuse, with the same messages,
// every formula that list, show, run or delete could not give back as it was given.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "LumoStoreFolder.h"

namespace {

using namespace lumo_test;

using lumo_test::ShellQuote;

// One parameter item of a stored parameter text: NAME, min, max, default, d3, 20 values.
std::string ParamItem(const std::string& name) {
  std::string item = name + ",1.00,100.00,5.00,0.00";
  // Adds the 20 values, all equal to the default 5.00, for 25 fields in total. The item ends
  // without a separator; a caller with several parameters joins them with a semicolon.
  for (int k = 0; k < 20; ++k) item += ",5.00";
  return item;
}

class LumoStoreChecks : public lumo_test::LumoStoreFolder {
 protected:
  LumoStoreChecks() : LumoStoreFolder("storechecks") {}

  // KEEP gives the store some content, so the byte comparisons in the tests would also notice a
  // refused command that damaged an existing formula.
  void SetUp() override {
    // A fatal assertion inside Init only returns from Init. This macro passes the failure on, so
    // SetUp stops as well.
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_EQ(Store("save --name KEEP --type 0 --formula " + ShellQuote("A:MA(C,5);")).status, 0);
  }

  // A formula file holding one row with these cells (SQL literals).
  std::string FormulaFile(const std::string& file, const std::string& type, const std::string& name,
                          const std::string& src, const std::string& para = "") {
    // The row is written through SQLite directly because save would refuse the defects these tests
    // need. The cells are pasted into the statement between single quotes, so they must not
    // contain one themselves, and type must be a bare number. Each call needs a new file name,
    // since the table is created every time.
    const std::string path = dir / file;
    sqlite3* f = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &f), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] INTEGER, "
        "[des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, [pwd] TEXT, "
        "[paratip] TEXT, [help] TEXT, [flag] TEXT, UNIQUE([type], [name]));"
        "INSERT INTO formula VALUES(NULL," + type + ",'" + name + "',0,'',0,'" + para + "','" + src +
        "','','','','','','');";
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value, and the database still has to be closed afterwards.
    EXPECT_EQ(sqlite3_exec(f, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(f);
    sqlite3_close(f);
    return path;
  }
};

// The message on standard error without lumo's prefix and the trailing place in brackets.
std::string Core(const std::string& err) {
  // Makes messages of save and import comparable. "lumo store: the parameter 'n' is given twice
  // (x.fml)" becomes "the parameter 'n' is given twice". The cut is at the last " (", so brackets
  // within the message survive only if the place follows them.
  std::string s = err;
  const std::string prefix = "lumo store: ";
  if (s.rfind(prefix, 0) == 0) s.erase(0, prefix.size());
  while (!s.empty() && s.back() == '\n') s.pop_back();
  const size_t place = s.rfind(" (");
  return place == std::string::npos ? s : s.substr(0, place);
}

TEST_F(LumoStoreChecks, SaveRefusesWhatAFieldWouldCutOrADuplicateParameter) {
  const std::string before = Slurp(db);
  const std::string longName(50, 'N');
  // The lengths are one byte over the limit: 100 against 99 for the description, 50 against 49 for
  // names. The pair SHORT and short shows that parameter names differing only in letter case count
  // as the same.
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--name D --description " + ShellQuote(std::string(100, 'd')), "the description is 100 bytes long; at most 99 bytes fit"},
      {"--name D --param N=1,10,5 --param N=1,20,6", "the parameter 'N' is given twice"},
      {"--name D --param SHORT=1,10,5 --param LONG=1,10,5 --param short=1,10,5",
       "the parameter 'short' is given twice"},
      {"--name D --param " + longName + "=1,10,5", "the parameter name '" + longName + "' is longer than 49 bytes"},
      {"--name " + longName, "the name '" + longName + "' is longer than 49 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Type and formula are valid in every case, so the refusal can only come from the words added
    // here.
    const LumoResult r = Store("save --type 0 --formula " + ShellQuote("A:MA(C,5);") + " " + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Core(r.err), c.message) << r.err;
  }
  // Compares the store byte for byte: a refused save must not have written anything.
  EXPECT_EQ(Slurp(db), before);

  // At the limits everything is kept whole.
  const std::string des(99, 'd');
  const std::string name49(49, 'M');
  const LumoResult saved = Store("save --type 0 --formula " + ShellQuote("A:MA(C,N);") + " --name " + name49 +
                                 " --param N=1,10,5 --param M=1,10,5 --description " + des);
  ASSERT_EQ(saved.status, 0) << saved.err;
  const LumoResult shown = Store("show " + name49);
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The newline at the end proves that the description stops after its 99 bytes, and the search
  // text proves that none of them is missing.
  EXPECT_NE(shown.out.find("description: " + des + "\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("parameters: 2\n"), std::string::npos) << shown.out;
}

TEST_F(LumoStoreChecks, ImportAppliesTheChecksOfASaveWithItsMessages) {
  const std::string before = Slurp(db);
  // Two items that differ only in the letter case of the name, which the checks treat as one
  // parameter given twice.
  const std::string twice = ParamItem("N") + ";" + ParamItem("n");
  // An empty message means that the text is not compared with a fixed one. BROKEN is then still
  // compared with what save prints, and the long name is checked after the loop.
  struct Case {
    const char* file;
    std::string type, name, src, para;
    std::string saveArgs;  // the same defect given to save ("" when save cannot be given it)
    std::string message;
  } cases[] = {
      {"type99.fml", "99", "T99", "A:C;", "", "",
       "formula type 99 is none of 0-3 (indicator, screening condition, trading system, coloured K-line)"},
      {"broken.fml", "0", "BROKEN", "A:C+;", "", "--name BROKEN --formula 'A:C+;'", ""},
      {"twice.fml", "0", "TWICE", "A:C*N;", twice, "--name TWICE --formula 'A:C*N;' --param N=1,100,5 --param n=1,100,5",
       "the parameter 'n' is given twice"},
      {"noname.fml", "0", "", "A:C;", "", "", "a formula needs a name"},
      {"longname.fml", "0", std::string(5000, 'L'), "A:C;", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = FormulaFile(c.file, c.type, c.name, c.src, c.para);
    const LumoResult imported = Store("import " + ShellQuote(file));
    EXPECT_NE(imported.status, 0);
    EXPECT_NE(imported.err.find(file), std::string::npos) << "the message names the file: " << imported.err;
    if (!c.message.empty()) {
      EXPECT_EQ(Core(imported.err), c.message) << imported.err;
    }
    if (!c.saveArgs.empty()) {
      const LumoResult saved = Store("save --type 0 " + c.saveArgs);
      // The same defect must end both commands alike. Core removes the file that import adds, so
      // the remaining text can be compared directly.
      EXPECT_EQ(saved.status, imported.status);
      EXPECT_EQ(Core(saved.err), Core(imported.err)) << "save: " << saved.err << "import: " << imported.err;
    }
  }
  // The 5000-byte name is refused, not cut to 49 bytes.
  const LumoResult longName = Store("import " + ShellQuote(dir / "longname.fml"));
  // The message has to state both the actual length and the limit, which shows that the name was
  // measured before any cut.
  EXPECT_NE(longName.err.find("5000"), std::string::npos) << longName.err;
  EXPECT_NE(longName.err.find("49"), std::string::npos) << longName.err;
  // Covers all the refused imports at once: none of them left a trace in the store.
  EXPECT_EQ(Slurp(db), before);
  const LumoResult listed = Store("list");
  EXPECT_EQ(listed.out.find("99\t"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("BROKEN"), std::string::npos) << listed.out;

  // A good file lands and can be reached again.
  const std::string good = FormulaFile("good.fml", "1", "GOOD", "A:C>O;", ParamItem("N"));
  // The formula has type 1, so show and delete below name the type too. Together they prove that
  // an imported row can be found and removed by its type and name.
  ASSERT_EQ(Store("import " + ShellQuote(good)).status, 0);
  EXPECT_EQ(Store("show GOOD --type 1").status, 0);
  EXPECT_EQ(Store("delete GOOD --type 1").status, 0);
}

}  // namespace
