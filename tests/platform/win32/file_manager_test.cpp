// Reaches the real shell: under Wine it starts Wine's own explorer.exe on the
// parent folder, which outlives the test (the test harness stops it).
#include "platform/file_manager.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "support/temp_tree.h"
#include "win32_temp_tree.h"

namespace appdu::platform {
namespace {

using testing::WinTempDir;

// Wine's explorer.exe is an X program: without a display the shell refuses.
bool ShellCanShowWindows() {
  return !testing::RunningUnderWine() || GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0;
}

TEST(FileManager, ExistingFoldersAndFilesAreShownSelected) {
  if (!ShellCanShowWindows()) GTEST_SKIP() << "Wine without an X display cannot start its file manager";
  WinTempDir tree;
  tree.MakeFile(L"\u8F6F\u4EF6 \xD83D\xDE00\\data.bin", 1);
  EXPECT_TRUE(ShowInFileManager(tree / L"\u8F6F\u4EF6 \xD83D\xDE00"));
  EXPECT_TRUE(ShowInFileManager(tree / L"\u8F6F\u4EF6 \xD83D\xDE00\\data.bin"));
}

TEST(FileManager, WhatDoesNotExistIsRefused) {
  WinTempDir tree;
  EXPECT_FALSE(ShowInFileManager(tree / L"missing"));
  EXPECT_FALSE(ShowInFileManager(NativePath("")));
  EXPECT_FALSE(ShowInFileManager(NativePath("\xFF")));
}

}  // namespace
}  // namespace appdu::platform
