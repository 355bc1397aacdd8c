// Folder handles on Windows. A child folder is opened relative to its
// parent's handle (NtCreateFile with a root directory), so no path is ever
// rebuilt or limited in length, and a folder's entries come with their
// attributes, sizes, times and reparse tags in one batched directory read
// (GetFileInformationByHandleEx, ID-and-both-directory class).
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/folder_access.h"
#include "platform/win32/file_time_win32.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {
namespace {

// NtCreateFile options and disposition (wdm.h values).
constexpr ULONG kOpenExisting = 0x00000001;
constexpr ULONG kDirectoryFile = 0x00000001;
constexpr ULONG kSynchronousIo = 0x00000020;
constexpr ULONG kForBackupIntent = 0x00004000;
constexpr ULONG kOpenReparsePoint = 0x00200000;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Large enough for hundreds of entries per call.
constexpr std::size_t kReadBufferBytes = 64 * 1024;

using NtCreateFileFunction = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                              PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);

NtCreateFileFunction NtCreateFileEntry() {
  static const NtCreateFileFunction function = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "NtCreateFile") : nullptr;
    return reinterpret_cast<NtCreateFileFunction>(reinterpret_cast<void (*)()>(found));
  }();
  return function;
}

HANDLE AsHandle(FolderHandle folder) { return reinterpret_cast<HANDLE>(folder); }

FolderHandle AsFolder(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE || handle == nullptr ? kNoFolder
                                                             : reinterpret_cast<FolderHandle>(handle);
}

// A symbolic link or junction (a name surrogate). A folder with the
// reparse-point attribute whose tag is unknown (0: Wine shows Unix links so)
// counts as one too: entering it could follow a link for ever.
bool IsLink(DWORD attributes, DWORD tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  if (IsReparseTagNameSurrogate(tag)) return true;
  return tag == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

EntryKind KindOf(DWORD attributes, DWORD tag) {
  if (IsLink(attributes, tag)) return EntryKind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

bool IsDotOrDotDot(const wchar_t* name, std::size_t length) {
  return (length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.');
}

// Opens `name` inside `parent` itself, a reparse point included.
HANDLE OpenRelative(HANDLE parent, std::string_view name, ACCESS_MASK access, ULONG options) {
  const NtCreateFileFunction create = NtCreateFileEntry();
  if (create == nullptr || name.empty() || name == "." || name == "..") return INVALID_HANDLE_VALUE;
  std::optional<std::wstring> wide = win32::WideFromNative(name);
  if (!wide || wide->size() * sizeof(wchar_t) > 0xFFFE) return INVALID_HANDLE_VALUE;
  UNICODE_STRING unicodeName;
  unicodeName.Buffer = wide->data();
  unicodeName.Length = static_cast<USHORT>(wide->size() * sizeof(wchar_t));
  unicodeName.MaximumLength = unicodeName.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &unicodeName, 0, parent, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS result = create(&handle, access, &attributes, &status, nullptr, 0, kShareAll, kOpenExisting,
                                 options | kSynchronousIo | kForBackupIntent | kOpenReparsePoint, nullptr, 0);
  return result >= 0 ? handle : INVALID_HANDLE_VALUE;
}

// Attributes and reparse tag of an open handle.
bool AttributesOf(HANDLE handle, DWORD& attributes, DWORD& tag) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return false;
  attributes = info.FileAttributes;
  tag = info.ReparseTag;
  return true;
}

}  // namespace

FolderHandle OpenFolder(const std::string& path) {
  std::optional<std::wstring> extended = win32::ExtendedPath(path);
  if (!extended) return kNoFolder;
  HANDLE handle = CreateFileW(extended->c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoFolder;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    return kNoFolder;
  }
  return AsFolder(handle);
}

FolderHandle OpenChildFolder(FolderHandle parent, std::string_view name) {
  if (parent == kNoFolder) return kNoFolder;
  HANDLE handle = OpenRelative(AsHandle(parent), name, kFolderAccess, kDirectoryFile);
  if (handle == INVALID_HANDLE_VALUE) return kNoFolder;
  DWORD attributes = 0;
  DWORD tag = 0;
  if (!AttributesOf(handle, attributes, tag) || KindOf(attributes, tag) != EntryKind::Folder) {
    CloseHandle(handle);
    return kNoFolder;
  }
  return AsFolder(handle);
}

void CloseFolder(FolderHandle folder) {
  if (folder != kNoFolder) CloseHandle(AsHandle(folder));
}

std::optional<FolderStatus> StatFolder(FolderHandle folder) {
  if (folder == kNoFolder) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AsHandle(folder), &info)) return std::nullopt;
  FolderStatus status;
  status.identity.volume = info.dwVolumeSerialNumber;
  status.identity.fileLow = win32::JoinHalves(info.nFileIndexHigh, info.nFileIndexLow);
  // File systems with 128-bit file IDs (ReFS) give the whole ID here.
  FILE_ID_INFO wide{};
  if (GetFileInformationByHandleEx(AsHandle(folder), FileIdInfo, &wide, sizeof wide)) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    static_assert(sizeof wide.FileId.Identifier == sizeof low + sizeof high);
    std::memcpy(&low, wide.FileId.Identifier, sizeof low);
    std::memcpy(&high, wide.FileId.Identifier + sizeof low, sizeof high);
    status.identity = {wide.VolumeSerialNumber, low, high};
  }
  status.lastWrite = win32::SecondsFromFileTime(
      win32::JoinHalves(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  return status;
}

// Windows has no kernel file systems of made-up files to stay out of.
bool IsVirtualFileSystem(FolderHandle) { return false; }

std::optional<EntryStatus> StatEntry(FolderHandle parent, std::string_view name) {
  if (parent == kNoFolder) return std::nullopt;
  HANDLE handle = OpenRelative(AsHandle(parent), name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  DWORD attributes = 0;
  DWORD tag = 0;
  const bool read = GetFileInformationByHandle(handle, &info) && AttributesOf(handle, attributes, tag);
  CloseHandle(handle);
  if (!read) return std::nullopt;
  EntryStatus status;
  status.kind = KindOf(attributes, tag);
  status.size =
      status.kind == EntryKind::Folder ? 0 : win32::JoinHalves(info.nFileSizeHigh, info.nFileSizeLow);
  status.lastWrite = win32::SecondsFromFileTime(
      win32::JoinHalves(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  return status;
}

bool ReadFolder(FolderHandle folder, bool withNames, bool withSizes, FolderContents& contents) {
  contents = FolderContents{};
  if (folder == kNoFolder) return false;
  std::vector<std::uint64_t> buffer(kReadBufferBytes / sizeof(std::uint64_t));
  // The first read starts over, so a handle can be read more than once.
  FILE_INFO_BY_HANDLE_CLASS infoClass = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(AsHandle(folder), infoClass, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)))) {
      return GetLastError() == ERROR_NO_MORE_FILES;
    }
    infoClass = FileIdBothDirectoryInfo;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      const std::size_t length = entry->FileNameLength / sizeof(wchar_t);
      if (!IsDotOrDotDot(entry->FileName, length)) {
        // With the reparse-point attribute, the extended-attribute size
        // field holds the reparse tag instead.
        const DWORD tag = (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry->EaSize : 0;
        const EntryKind kind = KindOf(entry->FileAttributes, tag);
        const std::wstring_view name(entry->FileName, length);
        if (kind == EntryKind::Folder) {
          contents.subfolders.push_back(win32::NativeFromWide(name));
        } else {
          const std::uint64_t size = withSizes ? static_cast<std::uint64_t>(entry->EndOfFile.QuadPart) : 0;
          ++contents.fileCount;
          contents.fileBytes += size;
          if (withNames) contents.files.push_back({win32::NativeFromWide(name), size, kind});
        }
      }
      if (entry->NextEntryOffset == 0) break;
      bytes += entry->NextEntryOffset;
    }
  }
}

}  // namespace appdu::platform
