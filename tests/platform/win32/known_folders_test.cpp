// The known-folder rules of the core against the real registry of this
// Windows (Wine's prefix has the Shell Folders values too).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "encoding/native_name.h"
#include "navigation/navigation.h"
#include "navigation/scoped_environment.h"

namespace appdu {
namespace {

using testing::ScopedEnvironment;

constexpr wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The store's value read here on its own, expanded by the OS; as UTF-8.
std::string RegistryValue(HKEY root, const wchar_t* name) {
  wchar_t value[1024];
  DWORD bytes = sizeof value;
  if (RegGetValueW(root, kShellFolders, name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) {
    return {};
  }
  char utf8[4096];
  const int length = WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, sizeof utf8, nullptr, nullptr);
  return length > 0 ? std::string(utf8, static_cast<std::size_t>(length - 1)) : std::string();
}

Text AsText(const std::string& native) { return TextFromNative(platform::NativePath(native)); }

TEST(KnownFoldersOnWindows, RowsWithoutAVariableReadTheirHalfOfTheRegistry) {
  ScopedEnvironment saved;
  ScopedEnvironment::Replace({"DESKTOP=", "CommonProgramFiles=C:\\from the environment"});
  struct Case {
    int row;
    HKEY root;
    const wchar_t* value;
  };
  const Case cases[] = {
      {1, HKEY_CURRENT_USER, L"appdata"},          {5, HKEY_CURRENT_USER, L"desktop"},
      {9, HKEY_CURRENT_USER, L"local appdata"},    {15, HKEY_CURRENT_USER, L"personal"},
      {24, HKEY_LOCAL_MACHINE, L"common appdata"}, {26, HKEY_LOCAL_MACHINE, L"common documents"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.row);
    const std::string expected = RegistryValue(each.root, each.value);
    ASSERT_FALSE(expected.empty()) << "the registry of this system lacks the value";
    EXPECT_EQ(ResolveKnownFolder(each.row), AsText(expected));
  }
  // An environment variable wins over the registry, whatever its letter case.
  EXPECT_EQ(ResolveKnownFolder(41), "C:\\from the environment");
  ScopedEnvironment::Replace({"LOCAL APPDATA=C:\\local from the environment"});
  EXPECT_EQ(ResolveKnownFolder(9), "C:\\local from the environment");
}

TEST(KnownFoldersOnWindows, ProfileInterpreterAndProgramFolder) {
  ScopedEnvironment saved;
  ScopedEnvironment::Replace(
      {"USERPROFILE=C:\\Users\\user", "ComSpec=C:\\Windows\\system32\\cmd.exe",
       "\xE8\xBD\xAF\xE4\xBB\xB6\xE5\xAE\x89\xE8\xA3\x85\xE7\x9B\xAE\xE5\xBD\x95=C:\\not this"});
  EXPECT_EQ(HomeFolder(), "C:\\Users\\user\\AppData\\");
  EXPECT_EQ(ResolveKnownFolder(37), "C:\\Windows\\system32");

  wchar_t program[MAX_PATH];
  const std::wstring path(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
  char utf8[MAX_PATH * 3];
  const std::wstring folder = path.substr(0, path.rfind(L'\\'));
  const int length = WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  EXPECT_EQ(ResolveKnownFolder(43), AsText(std::string(utf8, static_cast<std::size_t>(length - 1))));

  // No profile variable: the per-user registry value of that name, if any.
  ScopedEnvironment::Replace({});
  EXPECT_EQ(ResolveKnownFolder(38), AsText(RegistryValue(HKEY_CURRENT_USER, L"userprofile")));
  EXPECT_EQ(ResolveKnownFolder(37), "");
}

}  // namespace
}  // namespace appdu
