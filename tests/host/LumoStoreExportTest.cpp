// lumo store export never replaces a file without --replace, and never the store it reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "LumoStoreFolder.h"

namespace {

using namespace lumo_test;

using lumo_test::ShellQuote;

// The folder holds two stores, a text file and two symbolic links, so that export can be aimed at
// an unrelated file, at another store and at its own store under several spellings.
class LumoStoreExport : public lumo_test::LumoStoreFolder {
 protected:
  // The store gets a fixed file name because the tests below spell its path by hand in other
  // forms.
  LumoStoreExport() : LumoStoreFolder("storeexport", "good.dat") {}
  // Initialised after the base class, so dir already exists when these paths are built.
  std::string other = dir / "other.dat";
  std::string text = dir / "notes.txt";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_EQ(RunLumo("store init " + ShellQuote(other)).status, 0);
    ASSERT_EQ(Store("save --name MA --type 0 --formula " + ShellQuote("A:MA(C,5);")).status, 0);
    ASSERT_EQ(Store("save --name KDJ --type 0 --formula " + ShellQuote("K:C-O;")).status, 0);
    { std::ofstream(text) << "my notes\n"; }
    // One link leads to the notes and the other to the open store itself. A check that looked at
    // the link's own name would take both for harmless new files.
    ASSERT_EQ(symlink(text.c_str(), (dir / "to-notes.fml").c_str()), 0);
    ASSERT_EQ(symlink(db.c_str(), (dir / "to-store.fml").c_str()), 0);
  }
};

// The six destinations cover plain files, links and a path with a dot folder in it. Slurp reads
// through a link, so the comparison is on the file behind it.
TEST_F(LumoStoreExport, AnExistingFileIsKeptWithoutReplace) {
  for (const std::string& dest : {text, other, dir / "to-notes.fml", dir / "to-store.fml", db,
                                  dir.path() + "/./good.dat"}) {
    SCOPED_TRACE(dest);
    const std::string before = Slurp(dest);
    const std::string storeBefore = Slurp(db);
    const LumoResult r = Store("export MA " + ShellQuote(dest));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("already exists; give --replace"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(dest), before);
    EXPECT_EQ(Slurp(db), storeBefore);
  }
  EXPECT_NE(Store("list").out.find("\tKDJ\t"), std::string::npos);
}

TEST_F(LumoStoreExport, ReplaceWritesOtherFilesButNeverTheStoreItself) {
  const std::string storeBefore = Slurp(db);
  // The last destination leaves the folder and enters it again: for a folder /tmp/x it is
  // /tmp/x/../x/good.dat. Comparing path strings would miss that this is the open store.
  for (const std::string& dest : {db, dir / "to-store.fml", dir.path() + "/../" +
                                                               dir.path().substr(dir.path().rfind('/') + 1) +
                                                               "/good.dat"}) {
    SCOPED_TRACE(dest);
    const LumoResult r = Store("export MA " + ShellQuote(dest) + " --replace");
    EXPECT_EQ(r.status, 1);
    // The message is UTF-8, hence the u8 literal. It says that the export target is the open
    // formula store file itself.
    EXPECT_NE(r.err.find(reinterpret_cast<const char*>(u8"导出目标就是打开的公式库文件")), std::string::npos)
        << r.err;
    EXPECT_EQ(Slurp(db), storeBefore);
  }
  const LumoResult listed = Store("list");
  EXPECT_NE(listed.out.find("\tKDJ\t"), std::string::npos) << listed.out;

  // Another file is replaced by the formula file, and it imports again.
  for (const std::string& dest : {text, other}) {
    SCOPED_TRACE(dest);
    ASSERT_EQ(Store("export MA " + ShellQuote(dest) + " --replace").status, 0);
    // An exported formula file is itself an SQLite database, which is recognised by this header at
    // offset 0.
    EXPECT_EQ(Slurp(dest).rfind("SQLite format 3", 0), 0u);
  }
  // MA has to go first; otherwise the show at the end could find the old row instead of the
  // imported one.
  ASSERT_EQ(Store("delete MA").status, 0);
  const LumoResult imported = Store("import " + ShellQuote(text));
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(Store("show MA").out.find("A:MA(C,5);"), std::string::npos);
}

}  // namespace
