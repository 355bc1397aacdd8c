/*
 * Builds and removes real temporary folder trees for Windows tests, calling Win32 directly rather
 * than going through the platform layer. WinTempDir creates a uniquely named folder under the temp
 * path and keeps it in two forms: an extended-length UTF-16 path used for every OS call, and a
 * WTF-8 byte path handed to the platform layer. Files, folders, links and timestamps are made
 * below it through the UTF-16 form. Under Wine, links and their removal fall back to running Unix
 * ln and rm, then polling until the effect shows. The destructor removes the whole tree without
 * following links.
 */
#include "win32_temp_tree.h"

#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/file_writer_win32.h"
#include "support/temp_tree.h"

namespace appdu::testing {
namespace {

// Appends the thread's last Win32 error at throw time, so it must run right after the failing
// call, before anything else can overwrite that error.
void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

// WTF-8 written out here on its own, so the tests do not check the layer's
// encoder against itself.
std::string Wtf8(const std::wstring& wide) {
  std::string out;
  // Each UTF-16 unit is read unsigned. A high surrogate followed by a low one merges into one code
  // point, while an unpaired surrogate falls through as a three-byte sequence; that is the WTF-8
  // part. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written F0 9F 98 80.
  // A lone D800 becomes ED A0 80.
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(wide[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(wide[++i]) - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

using UnixFileName = char*(CDECL*)(LPCWSTR);

// Looks up wine_get_unix_file_name in kernel32 at run time. Returns empty when there is no such
// export or the call yields null; the returned buffer comes from the process heap and is freed
// here.
std::string UnixPath(const std::wstring& windowsPath) {
  auto function = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (function == nullptr) return {};
  char* unix = function(windowsPath.c_str());
  if (unix == nullptr) return {};
  std::string path(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return path;
}

// Waits up to five seconds for `done` to hold.
template <typename Condition>
bool WaitFor(Condition done) {
  // 500 rounds of 10 ms, then one last check after the final sleep, so a condition that turns true
  // in the last interval still counts.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    Sleep(10);
  }
  return done();
}

// Starts a Unix program under Wine. Neither the result nor the process
// handle says reliably when or whether it ran, so callers wait for its effect.
void RunUnix(const wchar_t* program, std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Both handles are closed at once without waiting, and a failed start is ignored; callers judge
  // by polling for the effect.
  if (CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

std::wstring WideFromUtf8(const std::string& text) {
  // The first call measures the UTF-16 length and the second fills the buffer; empty input
  // measures 0 and gives an empty string.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

bool HasReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so it is excluded first; otherwise a missing path
  // would read as a reparse point.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  // A junction is an empty folder carrying a mount-point reparse point, so the folder is made
  // first. If the reparse point cannot be set, the folder is removed again at the end, which
  // leaves the name free for the symbolic-link attempts in MakeFolderLinkAt.
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  // FILE_FLAG_BACKUP_SEMANTICS allows opening a folder, and FILE_FLAG_OPEN_REPARSE_POINT opens the
  // folder itself rather than anything it points to.
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool made = false;
  if (handle != INVALID_HANDLE_VALUE) {
    // REPARSE_DATA_BUFFER for a mount point: the NT target, then the printed one.
    const std::wstring substitute = L"\\??\\" + target;
    const auto substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    const auto printBytes = static_cast<WORD>(target.size() * sizeof(wchar_t));
    const WORD pathBytes =
        static_cast<WORD>(substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t));
    // The layout is an 8-byte header (tag, data length, reserved), then 8 bytes of name offsets
    // and lengths, then the path buffer; the zero fill supplies the reserved field and both
    // terminators.
    std::vector<unsigned char> buffer(8 + 8 + pathBytes, 0);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD dataBytes = static_cast<WORD>(8 + pathBytes);
    // In order: the substitute's offset and length, then the print name's offset just past the
    // substitute's NUL and its length. Offsets count from the path buffer at byte 16, and lengths
    // exclude the NUL.
    const WORD offsets[4] = {0, substituteBytes, static_cast<WORD>(substituteBytes + sizeof(wchar_t)),
                             printBytes};
    std::memcpy(buffer.data(), &tag, 4);
    std::memcpy(buffer.data() + 4, &dataBytes, 2);
    std::memcpy(buffer.data() + 8, offsets, sizeof offsets);
    std::memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
    std::memcpy(buffer.data() + 16 + offsets[2], target.data(), printBytes);
    DWORD returned = 0;
    made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                           nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
  }
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // Attributes such as read-only are cleared first, because Win32 refuses to delete read-only
      // entries.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // This is tested before the folder bit because a junction also carries
      // FILE_ATTRIBUTE_DIRECTORY; recursing into it would delete the target's contents.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Never entered: a Unix link under Wine goes with the Unix rm.
        const std::string unix = UnixPath(path);
        // RemoveDirectoryW removes a folder link itself and DeleteFileW removes a file link. Only
        // when both fail and the path maps to a Unix path does rm run, and then the entry is
        // polled until it is gone. Any remaining failure is ignored.
        if (!RemoveDirectoryW(path.c_str()) && !DeleteFileW(path.c_str()) && !unix.empty()) {
          RunUnix(L"Z:\\bin\\rm", L"rm -f \"" + WideFromUtf8(unix) + L"\"");
          WaitFor([&] { return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
        }
      } else if (isFolder) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // Runs after the contents are gone, since RemoveDirectoryW only removes an empty folder.
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

WinTempDir::WinTempDir() {
  // Shared by every instance in the process; together with the process id it keeps folder names
  // apart across tests and across concurrent test processes.
  static std::atomic<unsigned> counter{0};
  wchar_t base[MAX_PATH + 1];
  // The returned length excludes the terminator and the path ends in a backslash, which the name
  // below is appended to; a result above MAX_PATH means the path did not fit.
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  Check(length > 0 && length <= MAX_PATH, "GetTempPathW");
  // A name that already exists moves the counter on and retries. Any other error, or a collision
  // on attempt 100, throws.
  for (int attempt = 0;; ++attempt) {
    std::wstring folder = std::wstring(base, length) + L"appdu-test-" +
                          std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      wide_ = L"\\\\?\\" + folder;
      path_ = Wtf8(folder);
      return;
    }
    Check(attempt < 100 && GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW");
  }
}

WinTempDir::~WinTempDir() { RemoveTree(wide_); }

// Adds the extended-length prefix itself, so the folder passed in must be a plain absolute path
// without it.
void RemoveWithUnixMeans(const std::wstring& folder) { RemoveTree(L"\\\\?\\" + folder); }

platform::NativePath WinTempDir::operator/(const std::wstring& relative) const {
  // Only the relative part is converted; path_ is already WTF-8, so unpaired surrogates in test
  // names survive into the native path.
  return platform::NativePath(path_ + "\\" + Wtf8(relative));
}

std::wstring WinTempDir::Wide(const std::wstring& relative) const { return wide_ + L"\\" + relative; }

void WinTempDir::MakeFolder(const std::wstring& relative) const {
  std::size_t at = 0;
  // Creates each prefix that ends at a backslash, then the whole name: "a\b\c" makes a, a\b and
  // a\b\c in turn. An existing level is accepted, and the loop ends once at passes the end.
  while (at <= relative.size()) {
    std::size_t end = relative.find(L'\\', at);
    if (end == std::wstring::npos) end = relative.size();
    const std::wstring folder = Wide(relative.substr(0, end));
    Check(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS,
          "CreateDirectoryW " + Wtf8(folder));
    at = end + 1;
  }
}

void WinTempDir::MakeFile(const std::wstring& relative, std::uint64_t size, bool sparse) const {
  const std::size_t slash = relative.rfind(L'\\');
  // Only the part before the last backslash is treated as folders; a bare name is written straight
  // into the root.
  if (slash != std::wstring::npos) MakeFolder(relative.substr(0, slash));
  WriteFileOfSize(Wide(relative), size, sparse);
}

bool WinTempDir::MakeFolderLink(const std::wstring& relative, const std::wstring& target) const {
  return MakeFolderLinkAt(Wide(relative), target);
}

bool MakeFolderLinkAt(const std::wstring& link, const std::wstring& target) {
  // Tried in order: a junction, then a directory symbolic link that needs no elevation, where the
  // link also has to show the reparse attribute, and last, under Wine only, a Unix symlink made by
  // ln.
  if (MakeJunction(link, target)) return true;
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      HasReparsePoint(link)) {
    return true;
  }
  if (!RunningUnderWine()) return false;
  const std::string unixTarget = UnixPath(target);
  const std::string unixLink = UnixPath(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  RunUnix(L"Z:\\bin\\ln", L"ln -s \"" + WideFromUtf8(unixTarget) + L"\" \"" + WideFromUtf8(unixLink) + L"\"");
  // ln runs detached, so success means the link shows up as a reparse point within five seconds.
  return WaitFor([&] { return HasReparsePoint(link); });
}

void WinTempDir::SetModified(const std::wstring& relative, std::int64_t secondsSinceEpoch) const {
  HANDLE handle =
      CreateFileW(Wide(relative).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  Check(handle != INVALID_HANDLE_VALUE, "open for times");
  // FILETIME counts 100 ns ticks from 1601, and adding 11644473600 s moves a Unix-epoch count onto
  // that base. Example: 0 s gives 116444736000000000 ticks, which are then split into low and high
  // 32-bit halves.
  const std::uint64_t ticks = static_cast<std::uint64_t>(secondsSinceEpoch + 11644473600LL) * 10000000ULL;
  FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  // Only the last-write time is set; the nulls leave creation and access times unchanged. The
  // handle is closed before Check, so a throw cannot leak it.
  const bool ok = SetFileTime(handle, nullptr, nullptr, &time);
  CloseHandle(handle);
  Check(ok, "SetFileTime");
}

}  // namespace appdu::testing
