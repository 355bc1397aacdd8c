// What the built programs carry: an icon, a manifest (the window's asks for
// the common controls version 6 and declares it draws at the system's DPI)
// and a version that is the project's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/win32/windows_api.h"

namespace {

// The build's paths are the build machine's; under Wine that file system is
// drive Z:.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

struct Program {
  const char* path;
  bool commonControls6;
  // The manifest's dpiAware setting; empty when it has none.
  const wchar_t* dpiAware;
  const wchar_t* description;
};

// A setting of the program's manifest as the system reads it from the
// activation context the manifest makes; empty when it has none.
std::wstring ManifestSetting(const std::string& path, const wchar_t* name) {
  ACTCTXA context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = path.c_str();
  context.lpResourceName = MAKEINTRESOURCEA(1);
  const HANDLE handle = CreateActCtxA(&context);
  if (handle == INVALID_HANDLE_VALUE) return L"<no activation context>";
  wchar_t value[64] = {};
  SIZE_T written = 0;
  const bool found = QueryActCtxSettingsW(0, handle, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                                          name, value, 64, &written) != 0;
  ReleaseActCtx(handle);
  return found ? value : L"";
}

// The PE header's characteristics of a program file.
WORD Characteristics(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  std::vector<char> head(4096);
  DWORD read = 0;
  ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
  CloseHandle(file);
  IMAGE_DOS_HEADER dos;
  if (read < sizeof dos) return 0;
  std::memcpy(&dos, head.data(), sizeof dos);
  IMAGE_FILE_HEADER pe;
  const auto at = static_cast<std::size_t>(dos.e_lfanew) + sizeof(DWORD);  // after "PE\0\0"
  if (at + sizeof pe > read) return 0;
  std::memcpy(&pe, head.data() + at, sizeof pe);
  return pe.Characteristics;
}

class ProgramResources : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramResources, IconManifestAndVersion) {
  const std::string path = WindowsPath(GetParam().path);
  const HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << path;
  // The icon group, with an image of 256 px (its width written as 0).
  const HRSRC icons = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  ASSERT_NE(icons, nullptr);
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, icons)));
  const WORD count = static_cast<WORD>(group[4] | (group[5] << 8));
  bool has256 = false;
  for (WORD i = 0; i < count; ++i) has256 = has256 || (group[6 + 14 * i] == 0 && group[7 + 14 * i] == 0);
  EXPECT_TRUE(has256);
  const HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
  const std::string text(bytes, SizeofResource(module, manifest));
  EXPECT_EQ(text.find("Microsoft.Windows.Common-Controls") != std::string::npos, GetParam().commonControls6);
  FreeLibrary(module);
  // System-DPI aware (not per monitor) on every Windows from 7 on.
  EXPECT_EQ(ManifestSetting(path, L"dpiAware"), GetParam().dpiAware);
  EXPECT_EQ(ManifestSetting(path, L"dpiAwareness"), L"");

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
  char* version = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\080403a8\\ProductVersion",
                             reinterpret_cast<void**>(&version), &length));
  EXPECT_STREQ(version, APPDU_VERSION);

  // Chinese strings, declared as such.
  wchar_t* description = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080403a8\\FileDescription",
                             reinterpret_cast<void**>(&description), &length));
  EXPECT_STREQ(description, GetParam().description);
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0804);
  EXPECT_EQ(translation[1], 936);

  // A 32-bit program may use the 4 GB a 64-bit Windows gives it.
  EXPECT_TRUE(Characteristics(path) & IMAGE_FILE_LARGE_ADDRESS_AWARE);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, ProgramResources,
    ::testing::Values(Program{APPDU_WINDOW_PROGRAM, true, L"true", L"应用数据文件夹大小"},
                      Program{APPDU_REPORT_PROGRAM, false, L"", L"应用数据文件夹大小（命令行报告）"}));

}  // namespace
