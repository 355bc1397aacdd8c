#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/win32/file_time_win32.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {
namespace {

// The entry's own attributes, size and times; a link is not followed. A file
// that another program holds open without sharing (a page file) cannot be
// asked directly; its entry in the parent's listing still says it all.
bool EntryData(const NativePath& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  if (path.empty()) return false;
  std::optional<std::wstring> extended = win32::ExtendedPath(path.bytes());
  if (!extended) return false;
  if (GetFileAttributesExW(extended->c_str(), GetFileExInfoStandard, &data)) return true;
  // An entry that cannot be opened (held without sharing, access denied)
  // is still in its folder's listing.
  if (const DWORD error = GetLastError(); error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
    return false;
  }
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

// The OS's description of an error, in English where the system has it, as
// the rest of the console report's messages are; "error N" otherwise.
std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  constexpr DWORD kFlags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = FormatMessageW(kFlags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) {
    length = FormatMessageW(kFlags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  }
  std::wstring message(text != nullptr ? text : L"", length);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                              message.back() == L'.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : win32::NativeFromWide(message);
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME || error == ERROR_DIRECTORY ||
         error == ERROR_NOT_READY || error == ERROR_INVALID_DRIVE;
}

}  // namespace

bool ReadDirectory(const NativePath& folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::optional<std::wstring> pattern = win32::ExtendedPath(folder.bytes());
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

std::optional<std::uint64_t> EntrySize(const NativePath& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!EntryData(path, data)) return std::nullopt;
  return win32::JoinHalves(data.nFileSizeHigh, data.nFileSizeLow);
}

std::optional<std::int64_t> LastWriteTime(const NativePath& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!EntryData(path, data)) return std::nullopt;
  return win32::SecondsFromFileTime(
      win32::JoinHalves(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime));
}

bool PathExists(const NativePath& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return EntryData(path, data);
}

PathCheck CheckPath(const NativePath& path) {
  PathCheck check;
  if (path.empty()) return check;
  std::optional<std::wstring> extended = win32::ExtendedPath(path.bytes());
  if (!extended) return check;  // not a name the OS could hold
  // Opened as a user's path is: links followed, devices and pipes as they are.
  HANDLE handle = CreateFileW(extended->c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsMissing(error)) return check;
    // What cannot be opened but is in its folder's listing (a file held open
    // without sharing, a folder the user may not open) is still a file or a
    // folder; such a folder lists as empty, as on POSIX.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if ((error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) && EntryData(path, data)) {
      check.kind =
          (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
      if (check.kind == PathKind::Folder) check.problem = ErrorText(error);
      return check;
    }
    check.kind = PathKind::Unreachable;
    check.problem = ErrorText(error);
    return check;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR) {
    check.kind = PathKind::Device;
  } else if (type == FILE_TYPE_PIPE) {
    check.kind = PathKind::Fifo;
  } else if (GetFileInformationByHandle(handle, &info)) {
    check.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
  } else {
    check.kind = PathKind::Other;
  }
  CloseHandle(handle);
  if (check.kind != PathKind::Folder) return check;

  HANDLE folder = CreateFileW(extended->c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    check.problem = ErrorText(GetLastError());
    return check;
  }
  CloseHandle(folder);
  check.readable = true;
  return check;
}

}  // namespace appdu::platform
