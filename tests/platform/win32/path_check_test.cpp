// What the console report checks before it lists a folder, on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "win32_temp_tree.h"

namespace appdu::platform {
namespace {

using testing::WinTempDir;

TEST(CheckPathOnWindows, TellsWhatAPathNamesFollowingLinks) {
  WinTempDir tree;
  tree.MakeFolder(L"folder\\inner");
  tree.MakeFile(L"file", 3);
  const std::wstring folderWide = tree.Wide(L"folder").substr(4);
  const bool linked = tree.MakeFolderLink(L"link to folder", folderWide);
  const std::wstring pipeName = L"\\\\.\\pipe\\appdu-check-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  std::wstring longRelative;
  for (int level = 0; level < 5; ++level) longRelative += (level ? L"\\" : L"") + std::wstring(70, L'x');
  tree.MakeFolder(longRelative);

  const struct {
    NativePath path;
    PathKind kind;
  } cases[] = {
      {NativePath(tree.path()), PathKind::Folder},
      {tree / L"folder\\inner\\", PathKind::Folder},
      {tree / L"folder/inner", PathKind::Folder},
      {tree / longRelative, PathKind::Folder},
      {tree / L"file", PathKind::File},
      {NativePath("\\\\.\\NUL"), PathKind::Device},
      {NativePath(std::string(pipeName.begin(), pipeName.end())), PathKind::Fifo},
      {NativePath(""), PathKind::Missing},
      {NativePath("\xFF"), PathKind::Missing},
      {tree / L"missing", PathKind::Missing},
      {tree / L"missing\\below", PathKind::Missing},
      {tree / L"file\\below a file", PathKind::Missing},
      // A separator after a name asks for a folder: what is there is not one.
      {tree / L"file\\", PathKind::File},
      {tree / L"file/", PathKind::File},
      {tree / L"missing\\", PathKind::Missing},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.path.bytes());
    const PathCheck check = CheckPath(each.path);
    EXPECT_EQ(check.kind, each.kind);
    EXPECT_EQ(check.readable, each.kind == PathKind::Folder);
    EXPECT_TRUE(check.problem.empty()) << check.problem;
  }
  if (linked) {
    EXPECT_EQ(CheckPath(tree / L"link to folder").kind, PathKind::Folder);
    EXPECT_TRUE(CheckPath(tree / L"link to folder").readable);
  }
  CloseHandle(pipe);
}

// A folder that exists but cannot be opened is a folder that cannot be read,
// as on POSIX, not a path that cannot be reached: the report lists it as
// empty. On Windows a folder waiting to be deleted cannot be opened (access
// denied), as a folder the user has no access to cannot.
TEST(CheckPathOnWindows, AFolderThatCannotBeOpenedIsAnUnreadableFolder) {
  WinTempDir tree;
  tree.MakeFolder(L"going");
  HANDLE going =
      CreateFileW(tree.Wide(L"going").c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(going, INVALID_HANDLE_VALUE);
  FILE_DISPOSITION_INFO disposition{TRUE};
  ASSERT_TRUE(SetFileInformationByHandle(going, FileDispositionInfo, &disposition, sizeof disposition));
  HANDLE again = CreateFileW(tree.Wide(L"going").c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (again != INVALID_HANDLE_VALUE) {
    CloseHandle(again);
    CloseHandle(going);
    GTEST_SKIP()
        << "this system opens a folder waiting to be deleted (Wine 8 does), and Wine applies no access "
           "rights: no folder here is denied";
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  const PathCheck check = CheckPath(tree / L"going");
  EXPECT_EQ(check.kind, PathKind::Folder);
  EXPECT_FALSE(check.readable);
  EXPECT_FALSE(check.problem.empty());
  CloseHandle(going);
}

}  // namespace
}  // namespace appdu::platform
