// sddl.h and aclapi.h need windows.h before them.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/private_folder.h"
#include "platform/win32/wide_path_win32.h"

namespace appdu::platform {
namespace {

// Every private folder name starts with this prefix, and RemoveAbandonedPrivateFolders searches
// the temporary files folder for it.
constexpr wchar_t kNamePrefix[] = L"appdu-";
// Inside each private folder: which process made it. Written under another
// name first, so that a sweep never reads half of it.
constexpr wchar_t kMakerFile[] = L"\\.appdu-maker";
// RecordMaker makes this file with CREATE_NEW, so if one already exists no record is written.
constexpr wchar_t kMakerFileBeingWritten[] = L"\\.appdu-maker.new";
// The first line of every record; ParseMark turns down any text that does not start with it
// followed by "\npid ".
constexpr std::string_view kMakerHeading = "appdu private folder";

// A process, told apart from any later one that gets the same number by its
// creation time.
struct ProcessMark {
  DWORD pid = 0;
  // The process's FILETIME creation stamp as one 64-bit count of 100-nanosecond intervals; it is
  // only compared for equality.
  ULONGLONG created = 0;
};

std::optional<ULONGLONG> CreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// For pid 1234 created at 5678 the text is "appdu private folder\npid 1234\ncreated 5678\n";
// ParseMark reads back exactly this shape.
std::string Describe(const ProcessMark& mark) {
  return std::string(kMakerHeading) + "\npid " + std::to_string(mark.pid) + "\ncreated " +
         std::to_string(mark.created) + "\n";
}

std::optional<ProcessMark> ParseMark(const std::string& text) {
  const std::string pidLine = std::string(kMakerHeading) + "\npid ";
  // The text must start with the heading and pid line and end in a newline, because the created
  // value is cut just before that last character.
  if (text.rfind(pidLine, 0) != 0 || text.empty() || text.back() != '\n') return std::nullopt;
  const std::size_t createdAt = text.find("\ncreated ", pidLine.size());
  if (createdAt == std::string::npos) return std::nullopt;
  const std::string pid = text.substr(pidLine.size(), createdAt - pidLine.size());
  // 9 skips the length of "\ncreated " and 10 also drops the trailing newline; in the example
  // above this gives "5678".
  const std::string created = text.substr(createdAt + 9, text.size() - createdAt - 10);
  const auto digits = [](const std::string& value) {
    // At most 19 digits always fits in 64 bits, so stoull never throws for a value that passes.
    return !value.empty() && value.size() < 20 && value.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(pid) || !digits(created)) return std::nullopt;
  return ProcessMark{static_cast<DWORD>(std::stoull(pid)), std::stoull(created)};
}

// The current user's SID as text ("S-1-5-21-..."); empty when unknown.
std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // This call only learns the size needed, so its failure is expected; if size stays 0 the SID is
  // left empty.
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

// The owner's SID of a file or folder as text; empty when unknown.
std::wstring OwnerSid(const std::wstring& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Only the owner is asked for; owner points into descriptor's memory, so descriptor is freed
  // only after the conversion.
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                            nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring sid;
  wchar_t* text = nullptr;
  if (owner != nullptr && ConvertSidToStringSidW(owner, &text)) {
    sid = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return sid;
}

void RecordMaker(const std::wstring& folder) {
  HANDLE self = GetCurrentProcess();
  const std::optional<ULONGLONG> created = CreationTime(self);
  if (!created) return;
  const std::string text = Describe({GetCurrentProcessId(), *created});
  const std::wstring writing = folder + kMakerFileBeingWritten;
  HANDLE file =
      CreateFileW(writing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const bool complete = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                        written == text.size();
  CloseHandle(file);
  // The rename comes only after a full write and close, so kMakerFile is either absent or a whole
  // record; flags 0 never replace an existing record.
  if (complete) MoveFileExW(writing.c_str(), (folder + kMakerFile).c_str(), 0);
}

// Whether the private folder `folder` (an extended-length path) was made by
// a process that has ended. Every doubt keeps the folder.
bool MakerHasEnded(const std::wstring& folder) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, and the attribute check below then refuses
  // it, so a record is never read through a link.
  HANDLE file = CreateFileW((folder + kMakerFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // One read of up to 4096 bytes; text that does not parse keeps the folder.
  std::string text(4096, '\0');
  DWORD length = 0;
  BY_HANDLE_FILE_INFORMATION info;
  const bool read =
      GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
      ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &length, nullptr);
  CloseHandle(file);
  if (!read) return false;
  text.resize(length);
  const std::optional<ProcessMark> maker = ParseMark(text);
  if (!maker) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, maker->pid);
  // No process has that number any more; any other failure leaves it open.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD exitCode = 0;
  const bool exited = GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
  const std::optional<ULONGLONG> created = CreationTime(process);
  CloseHandle(process);
  // A running process with another creation time is a later one that reuses the pid, so the maker
  // has ended; if that time cannot be read, the folder is kept.
  return exited || (created && *created != maker->created);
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
      // The read-only flag is cleared first, because DeleteFileW fails on read-only files.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      }
      const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (isFolder && !isLink) {
        RemoveTree(path);
      } else if (isFolder) {
        // A folder link or junction: RemoveDirectoryW removes the link and leaves its target
        // alone.
        RemoveDirectoryW(path.c_str());
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Failures below are ignored, so this succeeds only when everything inside went;
  // RemoveAbandonedPrivateFolders checks afterwards.
  RemoveDirectoryW(folder.c_str());
}

// The temporary files' folder, with its trailing separator; empty when unknown.
std::wstring TemporaryFilesFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // A result above MAX_PATH is the size the path would need, so it did not fit.
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(base, length);
}

}  // namespace

std::optional<PrivateFolder> PrivateFolder::Make() {
  const std::wstring base = TemporaryFilesFolder();
  if (base.empty()) return std::nullopt;
  // Full control for this user alone, nothing inherited from the parent.
  const std::wstring sid = CurrentUserSid();
  if (sid.empty()) return std::nullopt;
  // OICI passes the one allow rule on to every file and folder later made inside.
  const std::wstring rules = L"D:P(A;OICI;FA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return std::nullopt;
  }
  SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
  std::wstring made;
  // The tick count is mixed with the process id, so processes that start in the same tick try
  // different names.
  ULONGLONG seed = GetTickCount64() ^ (static_cast<ULONGLONG>(GetCurrentProcessId()) << 20);
  for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
    // A 64-bit linear congruential step; seed >> 40 keeps the top 24 bits, so each name is the
    // prefix plus a decimal number below 16777216.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::wstring folder = base + kNamePrefix + std::to_wstring(seed >> 40);
    if (CreateDirectoryW(folder.c_str(), &security)) {
      made = folder;
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  // CreateDirectoryW has applied the descriptor by now, so it is freed whether or not a folder was
  // made.
  LocalFree(descriptor);
  if (made.empty()) return std::nullopt;
  PrivateFolder folder(NativePath(win32::NativeFromWide(made)));
  // Without a record the folder is never taken for abandoned: it goes only
  // with its object.
  RecordMaker(made);
  return std::optional<PrivateFolder>(std::move(folder));
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::exchange(other.path_, NativePath())) {}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  // Removal uses the extended-length form, so trees deeper than MAX_PATH can go; a path that
  // cannot be converted is left in place.
  if (std::optional<std::wstring> extended = win32::ExtendedPath(path_.bytes())) RemoveTree(*extended);
}

int RemoveAbandonedPrivateFolders() {
  const std::wstring base = TemporaryFilesFolder();
  const std::wstring sid = CurrentUserSid();
  if (base.empty() || sid.empty()) return 0;
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((base + kNamePrefix + L"*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    // Folders only; links and junctions are never entered.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  // Every name is gathered before anything is removed, so the search never walks over a folder
  // that is being emptied.
  FindClose(search);
  int removed = 0;
  for (const std::wstring& name : names) {
    const std::optional<std::wstring> folder = win32::ExtendedPath(win32::NativeFromWide(base + name));
    // A folder goes only if this user owns it and its record names a process that has ended; a
    // folder with no record is kept.
    if (!folder || OwnerSid(*folder) != sid || !MakerHasEnded(*folder)) continue;
    RemoveTree(*folder);
    // Only folders that are really gone are counted, since RemoveTree reports no failure.
    if (GetFileAttributesW(folder->c_str()) == INVALID_FILE_ATTRIBUTES) ++removed;
  }
  return removed;
}

}  // namespace appdu::platform
