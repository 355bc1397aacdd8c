#include <windows.h>

#include "platform/file_system.h"
#include "platform/win32/file_time_win32.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {
namespace {

// The entry's own attributes, size and times; a link is not followed. A file
// that another program holds open without sharing (a page file) cannot be
// asked directly; its entry in the parent's listing still says it all.
bool EntryData(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  if (path.empty()) return false;
  std::optional<std::wstring> extended = win32::ExtendedPath(path);
  if (!extended) return false;
  if (GetFileAttributesExW(extended->c_str(), GetFileExInfoStandard, &data)) return true;
  if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(extended->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  data.dwFileAttributes = found.dwFileAttributes;
  data.ftCreationTime = found.ftCreationTime;
  data.ftLastAccessTime = found.ftLastAccessTime;
  data.ftLastWriteTime = found.ftLastWriteTime;
  data.nFileSizeHigh = found.nFileSizeHigh;
  data.nFileSizeLow = found.nFileSizeLow;
  return true;
}

}  // namespace

bool ReadDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::optional<std::wstring> pattern = win32::ExtendedPath(folder);
  if (!pattern) return false;
  if (pattern->back() != L'\\') *pattern += L'\\';
  *pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    // Links and junctions carry the directory attribute when they stand for a folder.
    entries.push_back(
        {win32::NativeFromWide(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

std::optional<std::uint64_t> EntrySize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!EntryData(path, data)) return std::nullopt;
  return win32::JoinHalves(data.nFileSizeHigh, data.nFileSizeLow);
}

std::optional<std::int64_t> LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!EntryData(path, data)) return std::nullopt;
  return win32::SecondsFromFileTime(
      win32::JoinHalves(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
}

bool PathExists(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return EntryData(path, data);
}

}  // namespace appdu::platform
