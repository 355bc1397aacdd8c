/*
 * Tests the Windows process helpers: making, moving and removing a PrivateFolder; clearing away
 * abandoned private folders by their ".appdu-maker" record; setting the current folder and
 * environment variables from NativePath bytes; and StandardErrorIsTerminal. Wide turns the layer's
 * UTF-8 bytes into UTF-16 so results can be checked with direct Win32 calls. ReadAll reads a real
 * maker record, and RecordFor with WriteAll forges records for other processes.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/private_folder.h"
#include "support/temp_tree.h"
#include "win32_temp_tree.h"

// windows.h names the A or W function so; the tests call the layer's own.
#undef SetEnvironmentVariable

namespace appdu::platform {
namespace {

using testing::WinTempDir;

// The first call, with no buffer, returns the needed unit count and the second fills the string.
// An empty input gives an empty string.
std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

TEST(PrivateFolder, IsMadeAmongTheTemporaryFilesAndGoesWithoutFollowingLinks) {
  WinTempDir outside;
  outside.MakeFile(L"keep.txt", 5);

  std::optional<PrivateFolder> made = PrivateFolder::Make();
  ASSERT_TRUE(made);
  const NativePath folderPath = made->path();
  const std::string& folder = folderPath.bytes();
  wchar_t temp[MAX_PATH + 1];
  // GetTempPathW returns the length without the terminator. rfind(tempFolder, 0) == 0 is a prefix
  // test.
  const std::wstring tempFolder(temp, GetTempPathW(MAX_PATH + 1, temp));
  EXPECT_EQ(Wide(folder).rfind(tempFolder, 0), 0u) << folder;
  {
    const std::optional<PrivateFolder> second = PrivateFolder::Make();
    ASSERT_TRUE(second);
    EXPECT_NE(second->path(), folderPath);
    // Moving into moved and then resetting made destroys the moved-from object. The folder must
    // still exist afterwards, and made then takes ownership back so it is removed once.
    PrivateFolder moved(std::move(*made));
    made.reset();  // a moved-from object removes nothing
    EXPECT_TRUE(PathExists(folderPath));
    made.emplace(std::move(moved));
  }

  // The extended prefix lets these Win32 calls take the path at any length.
  const std::wstring root = L"\\\\?\\" + Wide(folder);
  ASSERT_TRUE(CreateDirectoryW((root + L"\\.pki").c_str(), nullptr));
  // A read-only file inside, so removal must get past the read-only attribute.
  HANDLE file = CreateFileW((root + L"\\.pki\\cert9.db").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // A link inside to a folder outside: the link goes, what it points at stays.
  const std::wstring outsideWide = outside.Wide(L"").substr(4);
  const bool linked =
      testing::MakeFolderLinkAt(root + L"\\link", outsideWide.substr(0, outsideWide.size() - 1));

  // Destroying the PrivateFolder removes its tree. The outside folder, reachable through the link,
  // must keep its file.
  made.reset();
  EXPECT_TRUE(PathExists(outside / L"keep.txt"));
  if (!linked) std::printf("No folder link could be made; removal was checked without one.\n");
  if (linked && testing::RunningUnderWine()) {
    // Wine cannot remove a Unix link through the Win32 calls; the fixture's means can.
    std::printf("Wine kept the link and so the folder; removing them by other means.\n");
    testing::RemoveWithUnixMeans(Wide(folder));
  } else {
    EXPECT_FALSE(PathExists(folderPath));
  }
}

// Reads at most 4096 bytes in a single call. A failure to open or read yields an empty string.
std::string ReadAll(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string text(4096, '\0');
  DWORD length = 0;
  if (file == INVALID_HANDLE_VALUE || !ReadFile(file, text.data(), 4096, &length, nullptr)) length = 0;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  text.resize(length);
  return text;
}

void WriteAll(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// A private folder's record naming another process, made by hand: only the
// platform layer writes real ones.
std::string RecordFor(const std::string& own, DWORD pid, ULONGLONG created) {
  // Keeps the real record up to "\npid " and appends the given pid and creation time. If that
  // marker is absent, find returns npos and the whole record is kept.
  return own.substr(0, own.find("\npid ")) + "\npid " + std::to_string(pid) + "\ncreated " +
         std::to_string(created) + "\n";
}

TEST(PrivateFolder, OnlyFoldersWhoseMakerHasEndedAreRemovedLater) {
  const std::optional<PrivateFolder> own = PrivateFolder::Make();
  ASSERT_TRUE(own);
  const std::string ownRecord = ReadAll(L"\\\\?\\" + Wide(own->path().bytes()) + L"\\.appdu-maker");
  ASSERT_FALSE(ownRecord.empty());

  // A process that has ended, and one with this process's number but
  // another creation time (the number reused).
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // CreateProcessW may write into the command line, so it is a writable array rather than a
  // literal.
  wchar_t command[] = L"cmd.exe /c exit";
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &child));
  // Waits up to 30 seconds for the child to end. Its creation time is then packed into one 64-bit
  // value, as a record holds it.
  WaitForSingleObject(child.hProcess, 30000);
  FILETIME created, exited, kernel, user;
  ASSERT_TRUE(GetProcessTimes(child.hProcess, &created, &exited, &kernel, &user));
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  const ULONGLONG childCreated =
      (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;

  // The fixture's folders are named "appdu-test-...", as a private folder would be.
  WinTempDir ended, reused, byHand, cutShort;
  const std::string endedRecord = RecordFor(ownRecord, child.dwProcessId, childCreated);
  WriteAll(ended.Wide(L".appdu-maker"), endedRecord);
  WriteAll(reused.Wide(L".appdu-maker"), RecordFor(ownRecord, GetCurrentProcessId(), 1));
  byHand.MakeFile(L"data", 5);
  WriteAll(cutShort.Wide(L".appdu-maker"), endedRecord.substr(0, endedRecord.size() - 3));

  // At least 2, since abandoned folders from other runs may also be in the temporary folder.
  EXPECT_GE(RemoveAbandonedPrivateFolders(), 2);
  EXPECT_FALSE(PathExists(NativePath(ended.path())));
  EXPECT_FALSE(PathExists(NativePath(reused.path())));
  EXPECT_TRUE(PathExists(own->path()));
  EXPECT_TRUE(PathExists(byHand / L"data"));
  EXPECT_TRUE(PathExists(cutShort / L".appdu-maker"));
}

TEST(Process, TheCurrentFolderAndVariablesAreSet) {
  WinTempDir tree;
  tree.MakeFolder(L"\u8F6F\u4EF6 \xD83D\xDE00");
  wchar_t before[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, before);

  ASSERT_TRUE(SetCurrentFolder(tree / L"\u8F6F\u4EF6 \xD83D\xDE00"));
  wchar_t now[MAX_PATH + 1];
  const std::wstring current(now, GetCurrentDirectoryW(MAX_PATH + 1, now));
  // The fixture's wide path carries the four-character extended prefix, which GetCurrentDirectoryW
  // does not return, so substr(4) drops it.
  EXPECT_EQ(current, tree.Wide(L"\u8F6F\u4EF6 \xD83D\xDE00").substr(4));
  EXPECT_FALSE(SetCurrentFolder(tree / L"missing"));
  EXPECT_FALSE(SetCurrentFolder(NativePath()));
  // Restores the folder the process had before, so later tests are not affected.
  SetCurrentDirectoryW(before);

  // Set as "AppDu_Set" but read as "APPDU_SET": Windows looks up variable names without regard to
  // letter case.
  ASSERT_TRUE(SetEnvironmentVariable("AppDu_Set", NativePath("\xE6\x95\xB0\xE6\x8D\xAE")));
  wchar_t value[16];
  EXPECT_EQ(std::wstring(value, GetEnvironmentVariableW(L"APPDU_SET", value, 16)), L"\u6570\u636E");
  EXPECT_FALSE(SetEnvironmentVariable("", NativePath("x")));
  // An empty name, a name containing "=", and a value that is not valid UTF-8 must all be refused.
  EXPECT_FALSE(SetEnvironmentVariable("A=B", NativePath("x")));
  EXPECT_FALSE(SetEnvironmentVariable("AppDu_Bad", NativePath("\xFF")));
}

// Points standard error at a file, then at null, then at the console, and restores the saved
// handle at the end. The console case runs only when CONOUT$ can be opened.
TEST(Console, StandardErrorIsATerminalOnlyWhenItIsAConsole) {
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  WinTempDir tree;
  HANDLE file =
      CreateFileW(tree.Wide(L"stderr.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_ERROR_HANDLE, file);
  EXPECT_FALSE(StandardErrorIsTerminal());
  SetStdHandle(STD_ERROR_HANDLE, nullptr);
  EXPECT_FALSE(StandardErrorIsTerminal());
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    SetStdHandle(STD_ERROR_HANDLE, console);
    EXPECT_TRUE(StandardErrorIsTerminal());
    CloseHandle(console);
  }
  SetStdHandle(STD_ERROR_HANDLE, saved);
  CloseHandle(file);
}

}  // namespace
}  // namespace appdu::platform
