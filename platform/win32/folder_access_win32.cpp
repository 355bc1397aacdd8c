// Folder handles on Windows. A child folder is opened relative to its
// parent's handle (NtCreateFile with a root directory), so no path is ever
// rebuilt or limited in length, and a folder's entries come with their
// attributes, sizes, times, IDs and reparse tags in batched directory reads
// (NtQueryDirectoryFile, ID-and-full-directory class, 64 KiB at a time).
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <cstring>
#include <utility>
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
using NtQueryFullAttributesFileFunction = NTSTATUS(NTAPI*)(POBJECT_ATTRIBUTES,
                                                           PFILE_NETWORK_OPEN_INFORMATION);
using NtQueryInformationFileFunction = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                                        FILE_INFORMATION_CLASS);
using NtQueryDirectoryFileFunction = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID,
                                                      PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS,
                                                      BOOLEAN, PUNICODE_STRING, BOOLEAN);
// Entries with IDs and no short names: less to make up and to copy per entry.
constexpr auto kIdFullDirectoryClass = static_cast<FILE_INFORMATION_CLASS>(FileIdFullDirectoryInformation);
constexpr NTSTATUS kNoMoreFiles = static_cast<NTSTATUS>(0x80000006);
constexpr NTSTATUS kNoSuchFile = static_cast<NTSTATUS>(0xC000000F);

// An open file's ID, times, sizes and attributes in one query (Windows 10
// 1709 and later; ntifs.h's FILE_STAT_INFORMATION, which mingw-w64 lacks).
constexpr auto kStatInformationClass = static_cast<FILE_INFORMATION_CLASS>(68);
struct StatInformation {
  LARGE_INTEGER fileId;
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  LARGE_INTEGER allocationSize;
  LARGE_INTEGER endOfFile;
  ULONG fileAttributes;
  ULONG reparseTag;
  ULONG numberOfLinks;
  ACCESS_MASK effectiveAccess;
};
constexpr auto kInternalInformationClass = static_cast<FILE_INFORMATION_CLASS>(6);  // the 64-bit file ID

struct NtFunctions {
  NtCreateFileFunction createFile = nullptr;
  NtQueryFullAttributesFileFunction queryFullAttributes = nullptr;
  NtQueryDirectoryFileFunction queryDirectory = nullptr;
  NtQueryInformationFileFunction queryInformation = nullptr;
};

const NtFunctions& Nt() {
  static const NtFunctions functions = [] {
    NtFunctions found;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return found;
    found.createFile = reinterpret_cast<NtCreateFileFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtCreateFile")));
    found.queryFullAttributes = reinterpret_cast<NtQueryFullAttributesFileFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryFullAttributesFile")));
    found.queryDirectory = reinterpret_cast<NtQueryDirectoryFileFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryDirectoryFile")));
    found.queryInformation = reinterpret_cast<NtQueryInformationFileFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryInformationFile")));
    return found;
  }();
  return functions;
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

// `name` inside an open folder, as the NT calls take it.
class RelativeName {
 public:
  RelativeName(HANDLE parent, std::string_view name) {
    if (name.empty() || name == "." || name == "..") return;
    std::optional<std::wstring> wide = win32::WideFromNative(name);
    if (!wide || wide->size() * sizeof(wchar_t) > 0xFFFE) return;
    wide_ = std::move(*wide);
    unicode_.Buffer = wide_.data();
    unicode_.Length = static_cast<USHORT>(wide_.size() * sizeof(wchar_t));
    unicode_.MaximumLength = unicode_.Length;
    // Names are matched exactly as read, letter case included, where the file system allows.
    InitializeObjectAttributes(&attributes_, &unicode_, 0, parent, nullptr);
    valid_ = true;
  }
  RelativeName(const RelativeName&) = delete;
  RelativeName& operator=(const RelativeName&) = delete;

  bool valid() const { return valid_; }
  POBJECT_ATTRIBUTES attributes() { return &attributes_; }

 private:
  bool valid_ = false;
  std::wstring wide_;
  UNICODE_STRING unicode_{};
  OBJECT_ATTRIBUTES attributes_{};
};

// NTSTATUS values that say the system had no room for another handle.
constexpr NTSTATUS kInsufficientResources = static_cast<NTSTATUS>(0xC000009A);
constexpr NTSTATUS kNoMemory = static_cast<NTSTATUS>(0xC0000017);
constexpr NTSTATUS kTooManyOpenedFiles = static_cast<NTSTATUS>(0xC000011F);
constexpr NTSTATUS kObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kObjectPathNotFound = static_cast<NTSTATUS>(0xC000003A);
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);

OpenFailure FailureOf(NTSTATUS result) {
  switch (result) {
    case kInsufficientResources:
    case kNoMemory:
    case kTooManyOpenedFiles:
      return OpenFailure::OutOfHandles;
    case kObjectNameNotFound:
    case kObjectPathNotFound:
      return OpenFailure::Gone;
    case kNotADirectory:
      return OpenFailure::NotAFolder;
    default:
      return OpenFailure::Refused;
  }
}

// Opens `name` inside `parent` itself, a reparse point included.
HANDLE OpenRelative(RelativeName& name, ACCESS_MASK access, ULONG options, OpenFailure* failure = nullptr) {
  if (failure != nullptr) *failure = OpenFailure::Gone;
  if (Nt().createFile == nullptr || !name.valid()) return INVALID_HANDLE_VALUE;
  IO_STATUS_BLOCK status;
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS result =
      Nt().createFile(&handle, access, name.attributes(), &status, nullptr, 0, kShareAll, kOpenExisting,
                      options | kSynchronousIo | kForBackupIntent | kOpenReparsePoint, nullptr, 0);
  if (failure != nullptr) *failure = result >= 0 ? OpenFailure::None : FailureOf(result);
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

// What a folder records about one of its entries.
struct EntryInfo {
  DWORD attributes = 0;
  std::uint64_t size = 0;
  std::uint64_t allocated = 0;
  std::uint64_t lastWrite = 0;  // FILETIME ticks
  DWORD tag = 0;
  bool tagKnown = false;
};

// The same entry from a one-name directory query on a fresh handle of the
// parent (a handle keeps the first name pattern it was asked with), for where
// the relative attribute query is not supported (Wine).
bool EntryInfoByQuery(HANDLE parent, RelativeName& relative, EntryInfo& info) {
  if (Nt().queryDirectory == nullptr) return false;
  HANDLE folder =
      ReOpenFile(parent, FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll, FILE_FLAG_BACKUP_SEMANTICS);
  if (folder == INVALID_HANDLE_VALUE) return false;
  // Room for one entry with the longest name there can be.
  std::vector<std::uint64_t> buffer((sizeof(FILE_ID_FULL_DIR_INFORMATION) + 0x10000) / sizeof(std::uint64_t));
  IO_STATUS_BLOCK status;
  const NTSTATUS result =
      Nt().queryDirectory(folder, nullptr, nullptr, nullptr, &status, buffer.data(),
                          static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t)), kIdFullDirectoryClass,
                          TRUE, relative.attributes()->ObjectName, TRUE);
  CloseHandle(folder);
  if (result < 0) return false;
  const auto* entry = reinterpret_cast<const FILE_ID_FULL_DIR_INFORMATION*>(buffer.data());
  info.attributes = entry->FileAttributes;
  info.size = static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
  info.allocated = static_cast<std::uint64_t>(entry->AllocationSize.QuadPart);
  info.lastWrite = static_cast<std::uint64_t>(entry->LastWriteTime.QuadPart);
  info.tag = (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry->EaSize : 0;
  info.tagKnown = true;
  return true;
}

// The entry itself, as its folder records it, without opening it: a link
// shows its own attributes here, also where an open handle would describe
// its target (Wine's Unix links).
bool EntryInfoOf(HANDLE parent, RelativeName& relative, EntryInfo& info) {
  if (!relative.valid()) return false;
  FILE_NETWORK_OPEN_INFORMATION entry{};
  if (Nt().queryFullAttributes != nullptr && Nt().queryFullAttributes(relative.attributes(), &entry) >= 0) {
    info.attributes = entry.FileAttributes;
    info.size = static_cast<std::uint64_t>(entry.EndOfFile.QuadPart);
    info.allocated = static_cast<std::uint64_t>(entry.AllocationSize.QuadPart);
    info.lastWrite = static_cast<std::uint64_t>(entry.LastWriteTime.QuadPart);
    return true;
  }
  return EntryInfoByQuery(parent, relative, info);
}

// The reparse tag of an entry that has the reparse-point attribute; 0 when
// it cannot be read.
DWORD ReparseTag(RelativeName& name) {
  HANDLE handle = OpenRelative(name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  DWORD attributes = 0;
  DWORD tag = 0;
  if (!AttributesOf(handle, attributes, tag)) tag = 0;
  CloseHandle(handle);
  return tag;
}

}  // namespace

FolderHandle OpenFolder(const NativePath& path, OpenFailure* failure) {
  OpenFailure ignored;
  OpenFailure& why = failure != nullptr ? *failure : ignored;
  why = OpenFailure::Gone;
  std::optional<std::wstring> extended = win32::ExtendedPath(path.bytes());
  if (!extended) return kNoFolder;
  HANDLE handle = CreateFileW(extended->c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    switch (GetLastError()) {
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
        why = OpenFailure::Refused;
        break;
      case ERROR_TOO_MANY_OPEN_FILES:
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_OUTOFMEMORY:
      case ERROR_NO_SYSTEM_RESOURCES:
        why = OpenFailure::OutOfHandles;
        break;
      default:
        break;
    }
    return kNoFolder;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    why = OpenFailure::NotAFolder;
    return kNoFolder;
  }
  why = OpenFailure::None;
  return AsFolder(handle);
}

FolderHandle OpenChildFolder(FolderHandle parent, std::string_view name, OpenFailure* failure) {
  OpenFailure ignored;
  OpenFailure& why = failure != nullptr ? *failure : ignored;
  why = OpenFailure::Gone;
  if (parent == kNoFolder) return kNoFolder;
  RelativeName relative(AsHandle(parent), name);
  EntryInfo entry;
  if (!EntryInfoOf(AsHandle(parent), relative, entry)) return kNoFolder;
  why = OpenFailure::NotAFolder;
  if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return kNoFolder;
  HANDLE handle = OpenRelative(relative, kFolderAccess, kDirectoryFile, &why);
  if (handle == INVALID_HANDLE_VALUE) return kNoFolder;
  why = OpenFailure::NotAFolder;
  // The handle's own view decides the tag; the entry's view catches a link
  // the handle does not show as one.
  DWORD attributes = 0;
  DWORD tag = 0;
  if (!AttributesOf(handle, attributes, tag) || KindOf(attributes, tag) != EntryKind::Folder ||
      KindOf(entry.attributes, (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? tag : 0) !=
          EntryKind::Folder) {
    CloseHandle(handle);
    return kNoFolder;
  }
  why = OpenFailure::None;
  return AsFolder(handle);
}

// Handles are limited by memory alone on Windows (some sixteen million per
// process): far more than any walk keeps.
std::size_t SpareFolderHandles() { return 1u << 20; }

void CloseFolder(FolderHandle folder) {
  if (folder != kNoFolder) CloseHandle(AsHandle(folder));
}

std::optional<FolderStatus> StatFolder(FolderHandle folder) {
  if (folder == kNoFolder || Nt().queryInformation == nullptr) return std::nullopt;
  // Only what the handle itself knows, no volume query: asking for the
  // volume's serial (FileIdInfo, GetFileInformationByHandle) makes Wine
  // rebuild the folder's whole path, which made every level of a deep tree
  // cost more than the one above it. The file ID alone identifies a folder
  // within a walk: a walk never leaves its volume, since mount points are
  // reparse points, which it does not enter.
  FolderStatus status;
  IO_STATUS_BLOCK io;
  StatInformation stat{};
  if (Nt().queryInformation(AsHandle(folder), &io, &stat, sizeof stat, kStatInformationClass) >= 0) {
    status.identity.fileLow = static_cast<std::uint64_t>(stat.fileId.QuadPart);
    status.lastWrite = win32::SecondsFromFileTime(static_cast<std::uint64_t>(stat.lastWriteTime.QuadPart));
    return status;
  }
  // Before Windows 10 1709, and under Wine: the ID and the times apart.
  LARGE_INTEGER fileId{};
  FILE_BASIC_INFO basic{};
  if (Nt().queryInformation(AsHandle(folder), &io, &fileId, sizeof fileId, kInternalInformationClass) < 0 ||
      !GetFileInformationByHandleEx(AsHandle(folder), FileBasicInfo, &basic, sizeof basic)) {
    return std::nullopt;
  }
  status.identity.fileLow = static_cast<std::uint64_t>(fileId.QuadPart);
  status.lastWrite = win32::SecondsFromFileTime(static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart));
  return status;
}

// Windows has no kernel file systems of made-up files to stay out of.
bool IsVirtualFileSystem(FolderHandle) { return false; }

std::optional<EntryStatus> StatEntry(FolderHandle parent, std::string_view name) {
  if (parent == kNoFolder) return std::nullopt;
  RelativeName relative(AsHandle(parent), name);
  EntryInfo entry;
  if (!EntryInfoOf(AsHandle(parent), relative, entry)) return std::nullopt;
  DWORD tag = entry.tag;
  if (!entry.tagKnown && (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) tag = ReparseTag(relative);
  EntryStatus status;
  status.kind = KindOf(entry.attributes, tag);
  status.size = status.kind == EntryKind::Folder ? 0 : entry.size;
  status.allocated = entry.allocated;
  status.lastWrite = win32::SecondsFromFileTime(entry.lastWrite);
  return status;
}

bool ReadFolder(FolderHandle folder, bool withNames, bool withSizes, FolderContents& contents) {
  contents = FolderContents{};
  if (folder == kNoFolder || Nt().queryDirectory == nullptr) return false;
  std::vector<std::uint64_t> buffer(kReadBufferBytes / sizeof(std::uint64_t));
  // The first read starts over, so a handle can be read more than once.
  BOOLEAN restart = TRUE;
  for (;;) {
    IO_STATUS_BLOCK io;
    const NTSTATUS result =
        Nt().queryDirectory(AsHandle(folder), nullptr, nullptr, nullptr, &io, buffer.data(),
                            static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t)), kIdFullDirectoryClass,
                            FALSE, nullptr, restart);
    if (result == kNoMoreFiles || (restart && result == kNoSuchFile)) return true;
    if (result < 0) return false;
    restart = FALSE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_FULL_DIR_INFORMATION*>(bytes);
      const std::size_t length = entry->FileNameLength / sizeof(wchar_t);
      if (!IsDotOrDotDot(entry->FileName, length)) {
        // With the reparse-point attribute, the extended-attribute size
        // field holds the reparse tag instead.
        const DWORD tag = (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry->EaSize : 0;
        const EntryKind kind = KindOf(entry->FileAttributes, tag);
        const std::wstring_view name(entry->FileName, length);
        const auto allocated = static_cast<std::uint64_t>(entry->AllocationSize.QuadPart);
        if (kind == EntryKind::Folder) {
          contents.subfolders.push_back(win32::NativeFromWide(name));
          if (withSizes) contents.folderAllocated = AddHeld(contents.folderAllocated, allocated);
        } else {
          const std::uint64_t size = withSizes ? static_cast<std::uint64_t>(entry->EndOfFile.QuadPart) : 0;
          ++contents.fileCount;
          contents.fileBytes = AddHeld(contents.fileBytes, size);
          if (withSizes) {
            contents.fileAllocated = AddHeld(contents.fileAllocated, allocated);
            const TimeValue lastWrite =
                win32::SecondsFromFileTime(static_cast<std::uint64_t>(entry->LastWriteTime.QuadPart));
            if (!contents.newestFile || lastWrite > *contents.newestFile) contents.newestFile = lastWrite;
          }
          if (withNames) contents.files.push_back({win32::NativeFromWide(name), size, kind});
        }
      }
      if (entry->NextEntryOffset == 0) break;
      bytes += entry->NextEntryOffset;
    }
  }
}

}  // namespace appdu::platform
