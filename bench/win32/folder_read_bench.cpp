// Compares ways of walking a tree with the Win32 API, to choose the one the
// platform layer uses: how a child folder is opened (relative to its
// parent's handle, or by its full extended-length path) and how a folder's
// entries are read (a batched handle read with the ID-and-both-directory
// class, or FindFirstFileExW with the basic level and large fetches).
// Every way counts the same files and bytes; each round runs them in a new
// order, and the medians with their min-max are printed.
//
// usage: folder_read_bench.exe FOLDER [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/folder_access.h"
#include "platform/win32/wide_path_win32.h"

namespace {

using appdu::platform::FolderContents;
using appdu::platform::FolderHandle;
using appdu::platform::kNoFolder;

// Each walk fills one of these; the defaulted comparison checks all three counts, so a way passes
// the check only when its folders, files and bytes all match the shipped walk's.
struct Totals {
  std::uint64_t folders = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  bool operator==(const Totals&) const = default;
};

// What the layer ships: handles, children opened relative to their parent.
void WalkLayer(FolderHandle folder, Totals& totals) {
  // Declared per call, so each folder starts from an empty record.
  FolderContents contents;
  // The result is discarded; the call is kept so this walk pays the same per-folder query as the
  // layer it measures.
  appdu::platform::StatFolder(folder);
  appdu::platform::ReadFolder(folder, false, true, contents);
  ++totals.folders;
  totals.files += contents.fileCount;
  totals.bytes += contents.fileBytes;
  // The parent handle stays open while its children are walked, so one handle per level of depth
  // is open at a time.
  for (const std::string& name : contents.subfolders) {
    const FolderHandle child = appdu::platform::OpenChildFolder(folder, name);
    // A child that cannot be opened is left out, along with everything under it.
    if (child == kNoFolder) continue;
    WalkLayer(child, totals);
    appdu::platform::CloseFolder(child);
  }
}

// A reparse point whose tag is zero or a name surrogate counts as a link. The callers count a
// linked folder as a file and do not enter it, so a tree is never walked twice through a link.
bool IsLink(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (tag == 0 || IsReparseTagNameSurrogate(tag));
}

// The same batched read, each child opened by its full path.
void WalkByFullPath(const std::wstring& path, Totals& totals) {
  HANDLE folder = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // A folder that cannot be opened adds nothing, not even to the folder count.
  if (folder == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  // The result is discarded; this matches the per-folder stat that the shipped walk makes.
  GetFileInformationByHandle(folder, &info);
  ++totals.folders;
  std::vector<std::wstring> subfolders;
  // 64 KiB held as 64-bit words, so the records cast out of it are 8-byte aligned.
  std::vector<std::uint64_t> buffer(64 * 1024 / 8);
  // The restart class reads the folder from its first entry; after the first batch the plain class
  // continues where the last batch ended. The loop ends when the call fails, which happens once
  // the entries run out.
  FILE_INFO_BY_HANDLE_CLASS infoClass = FileIdBothDirectoryRestartInfo;
  while (
      GetFileInformationByHandleEx(folder, infoClass, buffer.data(), static_cast<DWORD>(buffer.size() * 8))) {
    infoClass = FileIdBothDirectoryInfo;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      // FileNameLength is in bytes and the name is not zero-terminated, so the view takes half
      // that many wide characters.
      const std::wstring_view name(entry->FileName, entry->FileNameLength / 2);
      if (name != L"." && name != L"..") {
        if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            !IsLink(entry->FileAttributes, entry->EaSize)) {
          subfolders.emplace_back(name);
        } else {
          ++totals.files;
          totals.bytes += static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
        }
      }
      // A zero offset marks the last record in this batch.
      if (entry->NextEntryOffset == 0) break;
      bytes += entry->NextEntryOffset;
    }
  }
  // The handle is closed before recursing, so only one folder handle is open at any time.
  CloseHandle(folder);
  for (const std::wstring& name : subfolders) WalkByFullPath(path + L"\\" + name, totals);
}

// FindFirstFileExW: no handles kept, one search per folder by path. A layer
// built on it would still need each folder's identity (to enter each folder
// once), which costs an open and a query per folder: `identity` adds them.
void WalkFind(const std::wstring& path, Totals& totals, bool identity) {
  // The handle and the ID it returns are discarded; only their cost is measured.
  if (identity) {
    HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    FILE_ID_INFO id;
    GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id);
    CloseHandle(folder);
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A folder that cannot be searched adds nothing, not even to the folder count.
  if (search == INVALID_HANDLE_VALUE) return;
  ++totals.folders;
  std::vector<std::wstring> subfolders;
  do {
    const std::wstring_view name(found.cFileName);
    // Inside do-while, continue jumps to the FindNextFileW condition, so the search still
    // advances.
    if (name == L"." || name == L"..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        !IsLink(found.dwFileAttributes, found.dwReserved0)) {
      subfolders.emplace_back(name);
    } else {
      ++totals.files;
      // The size arrives as two 32-bit halves: high 1 and low 5 give 4,294,967,301 bytes.
      totals.bytes += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& name : subfolders) WalkFind(path + L"\\" + name, totals, identity);
}

using NtQueryDirectoryFileFunction = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PVOID, PVOID, ULONG, int,
                                                      BOOLEAN, PVOID, BOOLEAN);
using NtCreateFileFunction = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, PVOID, PVOID, PLARGE_INTEGER, ULONG,
                                              ULONG, ULONG, ULONG, PVOID, ULONG);

template <typename Function>
Function NtEntry(const char* name) {
  // The address is looked up by name in a module already loaded in the process. It passes through
  // a plain function-pointer type before the final cast.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// FILE_ID_FULL_DIR_INFORMATION: no short names, which some file systems
// (and Wine) make up per entry.
struct IdFullEntry {
  // Records are read by casting raw buffer bytes to this type, so field order and sizes must match
  // the native record exactly.
  ULONG NextEntryOffset;
  ULONG FileIndex;
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime, EndOfFile, AllocationSize;
  ULONG FileAttributes;
  ULONG FileNameLength;
  ULONG EaSize;
  LARGE_INTEGER FileId;
  // This is the start of a name that runs past the end of the struct, FileNameLength bytes long.
  WCHAR FileName[1];
};
constexpr int kIdFullDirectoryInformation = 38;

struct IoStatus {
  // This matches the layout of the native I/O status block: a pointer-sized status slot followed
  // by the transfer count.
  void* pointer;
  ULONG_PTR information;
};

// Reads one open folder with NtQueryDirectoryFile and the ID-and-full class.
void ReadIdFull(HANDLE folder, Totals& totals, std::vector<std::wstring>& subfolders, bool star = false) {
  // The static local looks up the entry point once per process.
  static const auto query = NtEntry<NtQueryDirectoryFileFunction>("NtQueryDirectoryFile");
  std::vector<std::uint64_t> buffer(64 * 1024 / 8);
  BOOLEAN restart = TRUE;
  IoStatus status{};
  // This is a counted string of one wide character, the "*" pattern: 2 bytes long, 2 bytes of
  // room. It is passed only when star is set; a null mask reads every entry.
  wchar_t starText[] = L"*";
  struct {
    USHORT length, maximum;
    PWSTR buffer;
  } mask{2, 2, starText};
  // A non-negative status counts as success. ReturnSingleEntry is FALSE, so each call fills the
  // buffer with as many records as fit.
  while (query(folder, nullptr, nullptr, nullptr, &status, buffer.data(),
               static_cast<ULONG>(buffer.size() * 8), kIdFullDirectoryInformation, FALSE,
               star ? &mask : nullptr, restart) >= 0) {
    // Only the first call restarts the scan; later calls continue from where the previous batch
    // ended.
    restart = FALSE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const IdFullEntry*>(bytes);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / 2);
      if (name != L"." && name != L"..") {
        if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            !IsLink(entry->FileAttributes, entry->EaSize)) {
          subfolders.emplace_back(name);
        } else {
          ++totals.files;
          totals.bytes += static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
        }
      }
      if (entry->NextEntryOffset == 0) break;
      bytes += entry->NextEntryOffset;
    }
  }
}

// This picks which per-folder query WalkIdFullByPath makes before reading: none, the by-handle
// information call, or two calls for FileIdInfo and FileBasicInfo.
enum class Stat { None, ByHandle, IdAndBasic };

// This holds the options that tell the NtQueryDirectoryFile-by-path variants apart in the ways
// table.
struct PathWay {
  bool reparseFlag;
  Stat stat;
  bool star;
};

void WalkIdFullByPath(const std::wstring& path, Totals& totals, PathWay way) {
  HANDLE folder =
      CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | (way.reparseFlag ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
  if (folder == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  // Results of both stat kinds are discarded; only their cost is timed.
  if (way.stat == Stat::ByHandle) GetFileInformationByHandle(folder, &info);
  if (way.stat == Stat::IdAndBasic) {
    FILE_ID_INFO id;
    FILE_BASIC_INFO basic;
    GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id);
    GetFileInformationByHandleEx(folder, FileBasicInfo, &basic, sizeof basic);
  }
  const bool star = way.star;
  ++totals.folders;
  std::vector<std::wstring> subfolders;
  ReadIdFull(folder, totals, subfolders, star);
  CloseHandle(folder);
  // Each child is reopened by its full path with the same options, after the parent's handle is
  // closed.
  for (const std::wstring& name : subfolders) WalkIdFullByPath(path + L"\\" + name, totals, way);
}

// This matches the layout of the native object attributes. RootDirectory makes ObjectName relative
// to that open handle.
struct ObjectAttributes {
  ULONG Length;
  HANDLE RootDirectory;
  void* ObjectName;
  ULONG Attributes;
  PVOID SecurityDescriptor;
  PVOID SecurityQualityOfService;
};
// This is a counted wide string: both lengths are in bytes, with no terminator counted.
struct CountedName {
  USHORT Length;
  USHORT MaximumLength;
  PWSTR Buffer;
};

void WalkIdFullRelative(HANDLE folder, Totals& totals) {
  static const auto create = NtEntry<NtCreateFileFunction>("NtCreateFile");
  BY_HANDLE_FILE_INFORMATION info;
  GetFileInformationByHandle(folder, &info);
  ++totals.folders;
  std::vector<std::wstring> subfolders;
  ReadIdFull(folder, totals, subfolders);
  // The reference is non-const because the counted name needs a writable buffer pointer into the
  // string.
  for (std::wstring& name : subfolders) {
    CountedName counted{static_cast<USHORT>(name.size() * 2), static_cast<USHORT>(name.size() * 2),
                        name.data()};
    ObjectAttributes attributes{sizeof(ObjectAttributes), folder, &counted, 0, nullptr, nullptr};
    IoStatus status{};
    HANDLE child = INVALID_HANDLE_VALUE;
    // Open existing, directory, synchronous, backup intent, the reparse point itself.
    if (create(&child, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &status,
               nullptr, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 1,
               0x1 | 0x20 | 0x4000 | 0x200000, nullptr, 0) < 0) {
      // A negative status means the open failed; that child and its subtree are skipped.
      continue;
    }
    WalkIdFullRelative(child, totals);
    // The child is closed only after its whole subtree is walked, because each grandchild is
    // opened relative to it.
    CloseHandle(child);
  }
}

// It takes its argument by value, so sorting leaves the caller's times in run order. With 7 values
// it returns index 3; with 4 values it returns the mean of indexes 1 and 2.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: folder_read_bench.exe FOLDER [ROUNDS]\n");
    return 2;
  }
  const appdu::platform::NativePath root(argv[1]);
  // This defaults to 7 rounds. Any count below 1, including a non-number, which atoi reads as 0,
  // becomes 1.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const std::optional<std::wstring> extended = appdu::platform::win32::ExtendedPath(root.bytes());
  if (!extended) return 2;

  struct Way {
    const char* name;
    std::function<Totals()> run;
    std::vector<double> seconds;
  };
  // One walk by full paths with NtQueryDirectoryFile, done the given way.
  const auto idFullByPath = [&extended](PathWay way) {
    // The returned walk captures extended by reference; it is valid because every way runs inside
    // main.
    return [&extended, way] {
      Totals totals;
      WalkIdFullByPath(*extended, totals, way);
      return totals;
    };
  };
  std::vector<Way> ways = {
      {"handles, child relative to parent, batched read (shipped)",
       [&] {
         Totals totals;
         const FolderHandle folder = appdu::platform::OpenFolder(root);
         if (folder != kNoFolder) {
           WalkLayer(folder, totals);
           appdu::platform::CloseFolder(folder);
         }
         return totals;
       },
       {}},
      {"handles, child by full path, batched read",
       [&] {
         Totals totals;
         WalkByFullPath(*extended, totals);
         return totals;
       },
       {}},
      {"handles, child by full path, NtQueryDirectoryFile ID-and-full",
       idFullByPath({true, Stat::ByHandle, false}),
       {}},
      {"  the same without the reparse-point flag", idFullByPath({false, Stat::ByHandle, false}), {}},
      {"  the same without the per-folder stat", idFullByPath({true, Stat::None, false}), {}},
      {"  the same, the stat by FileIdInfo + FileBasicInfo",
       idFullByPath({true, Stat::IdAndBasic, false}),
       {}},
      {"  the same without either", idFullByPath({false, Stat::None, false}), {}},
      {"handles, child relative (NtCreateFile), NtQueryDirectoryFile ID-and-full",
       [&] {
         Totals totals;
         HANDLE folder =
             CreateFileW(extended->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
         if (folder != INVALID_HANDLE_VALUE) {
           WalkIdFullRelative(folder, totals);
           CloseHandle(folder);
         }
         return totals;
       },
       {}},
      {"FindFirstFileExW basic + large fetch, by path",
       [&] {
         Totals totals;
         WalkFind(*extended, totals, false);
         return totals;
       },
       {}},
      {"FindFirstFileExW basic + large fetch, by path, with each folder's identity",
       [&] {
         Totals totals;
         WalkFind(*extended, totals, true);
         return totals;
       },
       {}},
  };

  // One untimed round warms the caches and checks that all ways agree.
  const Totals expected = ways[0].run();
  // ways[0] runs again here too. A mismatch is only reported; timing still goes ahead and the exit
  // code stays 0.
  for (Way& way : ways) {
    const Totals totals = way.run();
    if (!(totals == expected)) {
      std::fprintf(
          stderr, "%s counted %llu folders, %llu files, %llu bytes; expected %llu, %llu, %llu\n", way.name,
          static_cast<unsigned long long>(totals.folders), static_cast<unsigned long long>(totals.files),
          static_cast<unsigned long long>(totals.bytes), static_cast<unsigned long long>(expected.folders),
          static_cast<unsigned long long>(expected.files), static_cast<unsigned long long>(expected.bytes));
    }
  }
  // With a fixed seed, every run of the program shuffles in the same sequence of orders.
  std::mt19937 order(12345);
  std::vector<std::size_t> indexes(ways.size());
  for (int round = 0; round < rounds; ++round) {
    // The indexes are reset before each shuffle, so each round's order comes from the identity
    // order.
    for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
    std::shuffle(indexes.begin(), indexes.end(), order);
    for (const std::size_t i : indexes) {
      const auto start = std::chrono::steady_clock::now();
      // The totals are ignored here; they were checked in the untimed round.
      ways[i].run();
      ways[i].seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::printf("%llu folders, %llu files, %llu bytes; %d interleaved rounds\n",
              static_cast<unsigned long long>(expected.folders),
              static_cast<unsigned long long>(expected.files),
              static_cast<unsigned long long>(expected.bytes), rounds);
  for (const Way& way : ways) {
    std::printf("%-72s median %.3f s (min %.3f, max %.3f)\n", way.name, Median(way.seconds),
                *std::min_element(way.seconds.begin(), way.seconds.end()),
                *std::max_element(way.seconds.begin(), way.seconds.end()));
  }
  return 0;
}
