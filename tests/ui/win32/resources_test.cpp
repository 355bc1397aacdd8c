// What the built programs carry: an icon, a manifest (the window's asks for
// the common controls version 6) and a version that is the project's.
#include <gtest/gtest.h>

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
};

class ProgramResources : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramResources, IconManifestAndVersion) {
  const std::string path = WindowsPath(GetParam().path);
  const HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << path;
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)), nullptr);     // RT_GROUP_ICON
  const HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
  const std::string text(bytes, SizeofResource(module, manifest));
  EXPECT_EQ(text.find("Microsoft.Windows.Common-Controls") != std::string::npos, GetParam().commonControls6);
  FreeLibrary(module);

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
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramResources,
                         ::testing::Values(Program{APPDU_WINDOW_PROGRAM, true},
                                           Program{APPDU_REPORT_PROGRAM, false}));

}  // namespace
