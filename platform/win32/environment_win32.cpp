/*
 * Answers environment variable lookups, finds the executable's folder, and reads shell folder
 * paths from the registry. KeepStartEnvironment snapshots the environment into a static copy. Once
 * that has run, every variable lookup and every REG_EXPAND_SZ expansion reads the copy, so later
 * changes to the live environment are not seen. Names match ignoring ASCII case only, and text
 * reaches the caller through the wide-to-native conversion.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {
namespace {

constexpr wchar_t kShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The environment as it was when KeepStartEnvironment ran.
struct KeptEnvironment {
  // Tells an empty snapshot apart from none taken, so an empty kept environment is still used.
  bool kept = false;
  std::vector<std::wstring> entries;
};

KeptEnvironment& Kept() {
  static KeptEnvironment kept;
  return kept;
}

std::vector<std::wstring> CurrentEnvironment() {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  // The block is a run of NUL-terminated entries ended by an empty one. Each step skips an entry
  // and its terminator.
  for (const wchar_t* entry = block; *entry != L'\0';) {
    entries.emplace_back(entry);
    entry += entries.back().size() + 1;
  }
  FreeEnvironmentStringsW(block);
  return entries;
}

// The environment lookups read: the kept copy when there is one.
std::vector<std::wstring> LookupEnvironment() { return Kept().kept ? Kept().entries : CurrentEnvironment(); }

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

const std::wstring* FindVariable(const std::vector<std::wstring>& environment, std::wstring_view name,
                                 std::size_t& valueAt) {
  for (const std::wstring& entry : environment) {
    // A name may start with "=" (the per-drive current folders "=C:=...").
    const std::size_t equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    if (EqualIgnoringAsciiCase(std::wstring_view(entry).substr(0, equals), name)) {
      valueAt = equals + 1;
      return &entry;
    }
  }
  return nullptr;
}

// %NAME% references replaced with their values, as ExpandEnvironmentStringsW
// does, but from the environment that lookups read: a reference to a
// variable that is not set stays as it is, and so does an unclosed "%".
std::wstring Expanded(std::wstring_view text, const std::vector<std::wstring>& environment) {
  std::wstring expanded;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(L'%', at);
    if (open == std::wstring_view::npos) break;
    const std::size_t close = text.find(L'%', open + 1);
    if (close == std::wstring_view::npos) break;
    expanded.append(text.substr(at, open - at));
    std::size_t valueAt = 0;
    // For "%%" there is no name between the signs, so it is copied through as "%%".
    const std::wstring* found =
        close > open + 1 ? FindVariable(environment, text.substr(open + 1, close - open - 1), valueAt)
                         : nullptr;
    if (found != nullptr) {
      expanded.append(*found, valueAt);
    } else {
      expanded.append(text.substr(open, close - open + 1));
    }
    at = close + 1;
  }
  expanded.append(text.substr(std::min(at, text.size())));
  return expanded;
}

// A text value of the registry: REG_SZ as stored, REG_EXPAND_SZ expanded;
// nothing for any other type or when it cannot be read.
std::optional<std::wstring> RegistryText(HKEY root, const wchar_t* keyPath, const std::wstring& valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  std::vector<wchar_t> data(MAX_PATH + 1);
  LSTATUS result = ERROR_MORE_DATA;
  DWORD bytes = 0;
  // The value may outgrow the buffer; each ERROR_MORE_DATA resizes to the reported byte count and
  // asks again until the read succeeds or fails otherwise.
  while (result == ERROR_MORE_DATA) {
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    result = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                              &bytes);
    // The reported size in units, plus room for a terminator.
    if (result == ERROR_MORE_DATA) data.resize(bytes / sizeof(wchar_t) + 2);
  }
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  // The stored text may or may not end with its terminator.
  std::wstring text(data.data(), bytes / sizeof(wchar_t));
  // Anything from the first NUL on is dropped.
  if (const std::size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  if (type == REG_EXPAND_SZ) text = Expanded(text, LookupEnvironment());
  return text;
}

}  // namespace

void KeepStartEnvironment() {
  KeptEnvironment& kept = Kept();
  kept.entries = CurrentEnvironment();
  kept.kept = true;
}

std::optional<NativePath> EnvironmentVariable(std::string_view name) {
  std::optional<std::wstring> wideName = win32::WideFromNative(name);
  if (!wideName || wideName->empty()) return std::nullopt;
  const std::vector<std::wstring> environment = LookupEnvironment();
  std::size_t valueAt = 0;
  const std::wstring* found = FindVariable(environment, *wideName, valueAt);
  if (found == nullptr) return std::nullopt;
  return NativePath(win32::NativeFromWide(std::wstring_view(*found).substr(valueAt)));
}

NativePath ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // When the name fills the buffer, GetModuleFileNameW returns the buffer's size with the name
    // truncated, so only a shorter length is taken as complete; otherwise the buffer doubles.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Cuts off the file name; a path without a backslash gives an empty folder.
  const std::size_t backslash = path.rfind(L'\\');
  return backslash == std::wstring::npos ? NativePath()
                                         : NativePath(win32::NativeFromWide(path.substr(0, backslash)));
}

NativePath ShellFolderValue(ShellFolderScope scope, std::string_view lowerName) {
  std::optional<std::wstring> valueName = win32::WideFromNative(lowerName);
  if (!valueName || valueName->empty()) return {};
  // The per-user scope reads the current user's hive, any other scope the machine's.
  HKEY root = scope == ShellFolderScope::PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  std::optional<std::wstring> value = RegistryText(root, kShellFoldersKey, *valueName);
  return value ? NativePath(win32::NativeFromWide(*value)) : NativePath();
}

}  // namespace appdu::platform
