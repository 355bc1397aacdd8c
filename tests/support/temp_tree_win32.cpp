// Test fixtures on Windows reach the OS directly, through the wide calls:
// they build what the code under test reads. Relative paths may use "/" or
// "\".
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform/win32/wide_path_win32.h"
#include "support/file_writer_win32.h"
#include "support/temp_tree.h"

namespace appdu::testing {
namespace {

// Throws with GetLastError, which has to be read before any other call resets it.
void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

// Native paths are WTF-8, as the platform layer hands them out: unpaired
// surrogates included.
std::wstring Wide(const std::string& native) {
  const std::optional<std::wstring> wide = platform::win32::WideFromNative(native);
  // A native path that does not convert throws and stops the fixture step.
  if (!wide) throw std::runtime_error("not a native path: " + native);
  return *wide;
}

std::string Utf8(const std::wstring& wide) { return platform::win32::NativeFromWide(wide); }

// The extended-length form of an absolute path, so deep trees work too. That
// form takes no doubled separators, which "/" + "/relative" gives.
std::wstring Long(const std::string& native) {
  std::wstring path = L"\\\\?\\";
  for (const wchar_t c : Wide(SystemPath(native)))
    if (c != L'\\' || path.back() != L'\\') path.push_back(c);
  return path;
}

// Creates the folder; its parents too when they are missing.
void CreateFolder(const std::wstring& path) {
  // An existing folder counts as success; only a missing parent leads to recursion, and any other
  // error throws.
  if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return;
  Check(GetLastError() == ERROR_PATH_NOT_FOUND, "CreateDirectoryW");
  const std::size_t cut = path.find_last_of(L'\\');
  Check(cut != std::wstring::npos && cut > 4, "no parent");
  CreateFolder(path.substr(0, cut));
  Check(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS,
        "CreateDirectoryW");
}

// Cuts at the last backslash; a prefixed path always has one.
void CreateParent(const std::wstring& path) { CreateFolder(path.substr(0, path.find_last_of(L'\\'))); }

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing entry is not an error, and no failure below it is reported either.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Clears read-only first, because DeleteFileW and RemoveDirectoryW refuse read-only entries.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  // A link to a folder goes as itself, its target stays.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    // Lists the folder with "\*" and removes each entry except . and .. depth first, so the
    // folder's contents go before the folder.
    const HANDLE search = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

void WriteFileOfSize(const std::wstring& path, std::uint64_t size, bool sparse) {
  // Share mode 0 with CREATE_ALWAYS: the file is replaced and held exclusively while it is
  // written.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
  bool ok = true;
  if (sparse) {
    DWORD returned = 0;
    // The result is not checked, and the length below is set either way, so on a volume without
    // sparse files the file still gets `size` bytes.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer to `size` and ending the file there sets the length without writing data.
    ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  } else {
    const std::string block(4096, 'x');
    // ok ends the loop at the first failed or short write; 5000 bytes go as 4096 and then 904.
    for (std::uint64_t left = size; ok && left > 0;) {
      const DWORD chunk = left < block.size() ? static_cast<DWORD>(left) : static_cast<DWORD>(block.size());
      DWORD written = 0;
      ok = WriteFile(file, block.data(), chunk, &written, nullptr) && written == chunk;
      left -= chunk;
    }
  }
  // The handle is closed before the Check, so a failure does not leave it open.
  CloseHandle(file);
  Check(ok, "writing a file");
}

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // GetTempPathW returns the size it needs when the buffer is too small, so a length above
  // MAX_PATH counts as failure.
  Check(length > 0 && length <= MAX_PATH, "GetTempPathW");
  std::random_device random;
  // CreateDirectoryW fails on an existing name, so a clash tries another random number, up to 100
  // times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = std::wstring(base, length) + L"appdu-test-" + std::to_wstring(random());
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      // path_ keeps the plain native form; Long adds the prefix wherever a call needs it.
      path_ = Utf8(candidate);
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() { RemoveTree(Long(path_)); }

void TempDir::MakeFolder(const std::string& relative) const { CreateFolder(Long(*this / relative)); }

void TempDir::MakeFile(const std::string& relative, std::uint64_t size, bool sparse) const {
  const std::wstring path = Long(*this / relative);
  CreateParent(path);
  WriteFileOfSize(path, size, sparse);
}

void TempDir::MakeLink(const std::string& relative, const std::string& target) const {
  const std::wstring path = Long(*this / relative);
  CreateParent(path);
  const std::wstring to = Wide(SystemPath(target));
  const std::wstring resolved =
      to.size() > 1 && to[1] == L':' ? to : path.substr(0, path.find_last_of(L'\\') + 1) + to;
  const DWORD attributes = GetFileAttributesW(resolved.c_str());
  // Windows links record whether they point at a folder, so a target that does not exist yet gets
  // a file link.
  const DWORD flags = (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                          ? SYMBOLIC_LINK_FLAG_DIRECTORY
                          : 0;
  // The unprivileged flag lets the link be made without administrator rights where the system
  // allows that.
  Check(CreateSymbolicLinkW(path.c_str(), to.c_str(), flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE),
        "CreateSymbolicLinkW");
  // Wine 8 reports success and makes nothing: a test must not go on as if
  // the link were there.
  const DWORD made = GetFileAttributesW(path.c_str());
  Check(made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_REPARSE_POINT), "no link was made");
}

void TempDir::MakeDeepChain(const std::string& relative, int depth, int every) const {
  std::wstring path = Long(*this / relative);
  CreateFolder(path);
  for (int level = 1; level <= depth; ++level) {
    path += L"\\d";
    // Plain CreateDirectoryW fails when "d" exists, so the chain must be new; the prefixed path
    // lets the depth go past MAX_PATH, and `every` must be positive.
    Check(CreateDirectoryW(path.c_str(), nullptr), "CreateDirectoryW chain");
    if (level % every == 0) {
      // Sparse files of `level` bytes: with depth 6 and every 3, levels 3 and 6 get f files of 3
      // and 6 bytes.
      WriteFileOfSize(path + L"\\f", static_cast<std::uint64_t>(level), true);
      Check(CreateDirectoryW((path + L"\\side").c_str(), nullptr), "CreateDirectoryW side");
    }
  }
  WriteFileOfSize(path + L"\\last", 5, true);
}

void TempDir::Remove(const std::string& relative) const { RemoveTree(Long(*this / relative)); }

void TempDir::SetModified(const std::string& relative, std::int64_t secondsSinceEpoch) const {
  // Folders open only with backup semantics; a link is changed, not its target.
  const HANDLE handle =
      CreateFileW(Long(*this / relative).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  Check(handle != INVALID_HANDLE_VALUE, "CreateFileW for the time");
  // FILETIME counts 100 ns from 1601-01-01 UTC.
  const std::uint64_t ticks = static_cast<std::uint64_t>(secondsSinceEpoch + 11644473600LL) * 10000000ULL;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  // Only the last-write time is set; creation and access times stay as they are.
  const bool ok = SetFileTime(handle, nullptr, nullptr, &time);
  CloseHandle(handle);
  Check(ok, "SetFileTime");
}

namespace {

std::int64_t TotalBelow(const std::wstring& folder) {
  std::int64_t total = 0;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A folder that cannot be listed adds 0.
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    // Links of either kind are not entered; they add the size their own entry reports.
    const bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
      total += TotalBelow(folder + L"\\" + name);
    } else {
      total += static_cast<std::int64_t>((static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) |
                                         entry.nFileSizeLow);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return total;
}

}  // namespace

std::int64_t TotalWithoutFollowingLinks(const std::string& path) { return TotalBelow(Long(path)); }

void RunOrFail(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

bool RunningAsRoot() { return false; }

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Rests on ntdll exporting wine_get_version, which Wine's ntdll does.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool DropRootForNobody() { return false; }

}  // namespace appdu::testing
