/*
 * Checks how the program's folder is derived from its path, as UTF-8 and as UTF-16 text, and that
 * the compile lock is one shared recursive lock. The module path override persists between calls,
 * so a null pointer is passed to return to the real executable.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "runtime/CompileLock.h"
#include "runtime/ModulePath.h"
#include "runtime/TextCodec.h"

namespace {

TEST(RuntimeModulePath, FolderOfTheRunningProgram) {
  SetModulePathForTesting(nullptr);
  char exe[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string path(exe, static_cast<size_t>(n));
  std::string folder = path.substr(0, path.rfind('/'));
  EXPECT_EQ(GetModuleFolderUtf8(), folder);
  std::u16string wide;
  ASSERT_TRUE(GetModuleFolder(wide));
  EXPECT_EQ(wide, Utf8ToWide(folder));
}

TEST(RuntimeModulePath, PathWithoutSeparatorLeavesFolderUntouched) {
  SetModulePathForTesting("terminal.exe");
  std::u16string folder = u"keep";
  EXPECT_FALSE(GetModuleFolder(folder));
  EXPECT_EQ(folder, u"keep");
  EXPECT_EQ(GetModuleFolderUtf8(), "");
  SetModulePathForTesting("");
  EXPECT_FALSE(GetModuleFolder(folder));
  SetModulePathForTesting("/opt/\xE6\x95\xB0/host");
  ASSERT_TRUE(GetModuleFolder(folder));
  EXPECT_EQ(folder, u"/opt/\u6570");
  // The only slash is the root itself, so it is kept instead of leaving an empty folder.
  SetModulePathForTesting("/host");
  EXPECT_EQ(GetModuleFolderUtf8(), "/");
  SetModulePathForTesting(nullptr);
}

TEST(RuntimeCompileLock, OneRecursiveLock) {
  EXPECT_EQ(&CompileLock(), &CompileLock());
  CompileLockGuard outer(CompileLock());
  CompileLockGuard inner(CompileLock());  // recursive: no deadlock
  EXPECT_TRUE(CompileLock().try_lock());
  CompileLock().unlock();
}

}  // namespace
