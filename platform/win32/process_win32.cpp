// sddl.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

// windows.h names the A or W function so; this layer defines its own.
#undef SetEnvironmentVariable

#include <string>
#include <utility>

#include "platform/process.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {
namespace {

// The current user's SID as text ("S-1-5-21-..."); empty when unknown.
std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::wstring sid;
  std::string buffer(size, '\0');
  if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      sid = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

// Removes everything below `folder` (an extended-length path), then the
// folder. Links and junctions are removed themselves, never entered.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view name(found.cFileName);
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      }
      const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (isFolder && !isLink) {
        RemoveTree(path);
      } else if (isFolder) {
        RemoveDirectoryW(path.c_str());
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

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
  if (!wideName || !wideValue || wideName->empty() || wideName->find(L'=', 1) != std::wstring::npos)
    return false;
  return SetEnvironmentVariableW(wideName->c_str(), wideValue->c_str());
}

NativePath MakePrivateFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return {};
  // Full control for this user alone, nothing inherited from the parent.
  const std::wstring sid = CurrentUserSid();
  if (sid.empty()) return {};
  const std::wstring rules = L"D:P(A;OICI;FA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return {};
  }
  SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
  std::string made;
  ULONGLONG seed = GetTickCount64() ^ (static_cast<ULONGLONG>(GetCurrentProcessId()) << 20);
  for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::wstring folder = std::wstring(base, length) + L"appdu-" + std::to_wstring(seed >> 40);
    if (CreateDirectoryW(folder.c_str(), &security)) {
      made = win32::NativeFromWide(folder);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  LocalFree(descriptor);
  return NativePath(std::move(made));
}

void RemovePrivateFolder(const NativePath& folder) {
  if (folder.empty()) return;
  std::optional<std::wstring> extended = win32::ExtendedPath(folder.bytes());
  // Only ever a folder that MakePrivateFolder could have made.
  if (!extended || extended->find(L"\\appdu-", extended->rfind(L'\\')) == std::wstring::npos) return;
  RemoveTree(*extended);
}

}  // namespace appdu::platform
