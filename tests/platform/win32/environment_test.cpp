// A binary of its own: keeping the environment changes what every later
// lookup in the process sees.
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/file_system.h"

namespace appdu::platform {
namespace {

// OwnValues writes its test values under the per-user copy of this key, where ShellFolderValue
// reads them.
constexpr wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

void SetLive(const wchar_t* name, const wchar_t* value) { ASSERT_TRUE(SetEnvironmentVariableW(name, value)); }

// Reads the live environment directly, not the kept copy; a missing name gives length 0 and so an
// empty string.
std::wstring Live(const wchar_t* name) {
  wchar_t value[512];
  const DWORD length = GetEnvironmentVariableW(name, value, 512);
  return std::wstring(value, length);
}

TEST(Environment, LookupsIgnoreLetterCaseAndSeeTheEnvironmentAsKept) {
  SetLive(L"AppDu_Kept", L"before");
  SetLive(L"AppDu_Empty", L"");
  SetLive(L"AppDu_\u8F6F\u4EF6", L"\u6570\u636E\xD83D\xDE00");
  SetLive(L"AppDu_Gone", L"here at start");
  // The snapshot is taken here; each change after it exists only in the live environment.
  KeepStartEnvironment();
  SetLive(L"AppDu_Kept", L"after");
  SetEnvironmentVariableW(L"AppDu_Gone", nullptr);
  SetLive(L"AppDu_New", L"too late");

  // The live value did change, so each "before" below can only come from the kept copy.
  EXPECT_EQ(Live(L"AppDu_Kept"), L"after");
  struct Case {
    const char* name;
    std::optional<std::string> value;
  };
  // Names in UTF-8 must match the wide names set above in any letter case; an empty name, or one
  // holding "=", finds nothing.
  const Case cases[] = {
      {"AppDu_Kept", "before"},
      {"APPDU_KEPT", "before"},
      {"appdu_kept", "before"},
      {"AppDu_Empty", ""},
      {"AppDu_Gone", "here at start"},
      {"AppDu_New", std::nullopt},
      {"AppDu_\xE8\xBD\xAF\xE4\xBB\xB6", "\xE6\x95\xB0\xE6\x8D\xAE\xF0\x9F\x98\x80"},
      {"AppDu_Missing", std::nullopt},
      {"", std::nullopt},
      {"AppDu_Kept=before", std::nullopt},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const std::optional<NativePath> value = EnvironmentVariable(each.name);
    EXPECT_EQ(value ? std::optional<std::string>(value->bytes()) : std::nullopt, each.value);
  }
}

TEST(Environment, TheExecutableFolderHoldsTheProgram) {
  const std::string folder = ExecutableFolder().bytes();
  ASSERT_FALSE(folder.empty());
  // The folder comes without a trailing backslash, so the test adds one before the program's name.
  EXPECT_NE(folder.back(), '\\');
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  const std::wstring program(path, length);
  const std::wstring name = program.substr(program.rfind(L'\\') + 1);
  std::string nativeName(name.begin(), name.end());  // test binaries have ASCII names
  // The folder plus the running program's file name must name an existing file.
  EXPECT_TRUE(PathExists(NativePath(folder + "\\" + nativeName)));
}

// The first call, with no buffer, returns the byte count; the second fills a string of that size.
std::string Utf8(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

std::string ShellFolderPath(int csidl) {
  wchar_t path[MAX_PATH];
  // A failure gives "", which then fails the comparison in the test.
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return Utf8(path);
}

TEST(ShellFolders, TheRegistryGivesThePerUserAndPerMachineFolders) {
  // Wine's prefix and Windows both keep these values; the shell agrees with them.
  struct Case {
    ShellFolderScope scope;
    const char* name;
    int csidl;
  };
  const Case cases[] = {
      {ShellFolderScope::PerUser, "appdata", CSIDL_APPDATA},
      {ShellFolderScope::PerUser, "local appdata", CSIDL_LOCAL_APPDATA},
      {ShellFolderScope::PerUser, "personal", CSIDL_PERSONAL},
      {ShellFolderScope::PerMachine, "common appdata", CSIDL_COMMON_APPDATA},
      {ShellFolderScope::PerMachine, "common documents", CSIDL_COMMON_DOCUMENTS},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const std::string value = ShellFolderValue(each.scope, each.name).bytes();
    EXPECT_FALSE(value.empty());
    // Compared without regard to letter case, since the registry and the shell may spell the same
    // path with different case.
    EXPECT_TRUE(_stricmp(value.c_str(), ShellFolderPath(each.csidl).c_str()) == 0)
        << value << " vs " << ShellFolderPath(each.csidl);
  }
  // Each half is its own: the per-machine store has no "appdata".
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerMachine, "appdata").bytes(), "");
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "no such folder").bytes(), "");
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "").bytes(), "");
}

// Values of the test's own, added to the per-user key and removed again.
class OwnValues {
 public:
  // Opens or creates the per-user key; each Set records its name, so the destructor deletes only
  // the values the test added.
  OwnValues() {
    RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ~OwnValues() {
    for (const std::wstring& name : names_) RegDeleteValueW(key_, name.c_str());
    RegCloseKey(key_);
  }
  void Set(const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
    names_.push_back(name);
    ASSERT_EQ(RegSetValueExW(key_, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
  }
  void SetText(const std::wstring& name, DWORD type, const std::wstring& text) {
    // The byte count includes the terminating null.
    Set(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
  std::vector<std::wstring> names_;
};

TEST(ShellFolders, ValuesAreTextExpandedFromTheKeptEnvironment) {
  OwnValues values;
  values.SetText(L"AppDu Plain", REG_SZ, L"C:\\%AppDu_Root%\\\u8F6F\u4EF6");
  values.SetText(L"AppDu Expand", REG_EXPAND_SZ, L"%AppDu_Root%\\x\\%AppDu_Missing%\\%%\\50%");
  const wchar_t unterminated[] = {L'C', L':', L'\\', L'u'};
  values.Set(L"AppDu Unterminated", REG_SZ, unterminated, sizeof unterminated);
  const DWORD number = 7;
  // A number is not text, so the lookup gives "".
  values.Set(L"AppDu Number", REG_DWORD, &number, sizeof number);

  SetLive(L"AppDu_Root", L"C:\\kept");
  // AppDu_Root is kept as C:\kept; the later live change must not reach the expansion.
  KeepStartEnvironment();
  // What the OS itself makes of the value, while the live environment is the kept one.
  wchar_t expanded[256];
  // Expanded while the live environment still equals the kept one, giving the OS's own handling of
  // an unknown name, "%%" and a lone "%" to compare against.
  ExpandEnvironmentStringsW(L"%AppDu_Root%\\x\\%AppDu_Missing%\\%%\\50%", expanded, 256);
  SetLive(L"AppDu_Root", L"C:\\live");

  // A REG_SZ value is not expanded: the %AppDu_Root% stays as written.
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "appdu plain").bytes(),
            "C:\\%AppDu_Root%\\\xE8\xBD\xAF\xE4\xBB\xB6");
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "appdu expand").bytes(), Utf8(expanded));
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "appdu expand").bytes(),
            "C:\\kept\\x\\%AppDu_Missing%\\%%\\50%");
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "appdu unterminated").bytes(), "C:\\u");
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "appdu number").bytes(), "");
}

}  // namespace
}  // namespace appdu::platform
