/*
 * Process-wide settings on Windows: whether the token is elevated, the current folder and
 * environment variables. UTF-8 input is converted to UTF-16, and any failure returns false.
 */
#include <windows.h>

// windows.h names the A or W function so; this layer defines its own.
#undef SetEnvironmentVariable

#include <optional>
#include <string>

#include "platform/process.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {

bool RunningAsSuperuser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                        elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

bool SetCurrentFolder(const NativePath& folder) {
  std::optional<std::wstring> wide = win32::WideFromNative(folder.bytes());
  return wide && !wide->empty() && SetCurrentDirectoryW(wide->c_str());
}

bool SetEnvironmentVariable(std::string_view name, const NativePath& value) {
  std::optional<std::wstring> wideName = win32::WideFromNative(name);
  std::optional<std::wstring> wideValue = win32::WideFromNative(value.bytes());
  // A leading "=" is allowed, as in the hidden per-drive variables, but "=" anywhere else is
  // turned down, as is an empty name.
  if (!wideName || !wideValue || wideName->empty() || wideName->find(L'=', 1) != std::wstring::npos)
    return false;
  return SetEnvironmentVariableW(wideName->c_str(), wideValue->c_str());
}

}  // namespace appdu::platform
