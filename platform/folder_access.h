#pragma once

// The per-folder primitives that the core's tree walk is built on: open a
// folder, open a child folder relative to an open one, read one folder's
// entries with what the OS hands out with them, close. One implementation
// per OS; the order of a walk, its rules (links, other file systems, each
// folder once) and its threads live above, in analysis/.
//
// Every function here may be called from several threads at once, on
// different handles.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/native_path.h"

namespace appdu::platform {

// An open folder: a descriptor on POSIX, a directory HANDLE on Windows.
using FolderHandle = std::intptr_t;
inline constexpr FolderHandle kNoFolder = -1;

// Which folder a handle is: (device, inode) on POSIX; on Windows the file ID
// alone (volume 0), which is unique within a walk: mount points are reparse
// points, which no walk enters. Two handles with equal identities are the
// same folder.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t fileLow = 0;
  std::uint64_t fileHigh = 0;  // the upper half of a 128-bit file ID; 0 on POSIX
  bool operator==(const FolderIdentity&) const = default;
};

struct FolderIdentityHash {
  std::size_t operator()(const FolderIdentity& id) const {
    const std::uint64_t mixed =
        (id.fileLow ^ (id.fileHigh * 0x9E3779B97F4A7C15ull)) * 31u + id.volume * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
  }
};

struct FolderStatus {
  FolderIdentity identity;
  // The folder's own last-write time, seconds since 1970-01-01 UTC.
  std::optional<TimeValue> lastWrite;
  // The space on disk the folder itself takes where its status says it
  // (POSIX: st_blocks x 512); 0 where the parent's entry says it instead
  // (Windows: FolderContents::folderAllocated of the parent).
  std::uint64_t allocated = 0;
  // The folder is where a file system, or another view of one (a bind
  // mount), is mounted, or the system cannot tell: only there can a walk meet
  // a folder it has entered before. Elsewhere a folder has one parent.
  bool mountRoot = true;
};

// total + amount, held at the largest value instead of wrapping.
constexpr std::uint64_t AddHeld(std::uint64_t total, std::uint64_t amount) {
  return amount > std::numeric_limits<std::uint64_t>::max() - total
             ? std::numeric_limits<std::uint64_t>::max()
             : total + amount;
}

// What an entry is to a walk.
enum class EntryKind : std::uint8_t {
  // A real folder: a walk enters it.
  Folder,
  // A symbolic link or junction, whatever it points at: never entered; it
  // counts its own recorded size.
  Link,
  // Anything else: a file, a device, a socket...; counts its recorded size.
  File,
};

// One entry that is not entered (a file or a link), with its recorded size.
struct FileRecord {
  std::string name;
  std::uint64_t size = 0;
  EntryKind kind = EntryKind::File;
};

// One folder's entries, "." and ".." left out. Names are native bytes kept as
// plain strings rather than NativePath: each is one component, handed back
// only relative to its open folder (OpenChildFolder, StatEntry), never used
// as a path by itself, and a walk keeps millions of them.
struct FolderContents {
  // The names of the real folders, in the order the OS returns them.
  std::vector<std::string> subfolders;
  // The other entries in the order the OS returns them; filled only when the
  // names are asked for.
  std::vector<FileRecord> files;
  // How many other entries there are; filled either way. With sizes asked
  // for, also the sum of their recorded sizes and of the space they take on
  // disk, and the newest of their last-write times. Sums are held at the
  // largest value instead of wrapping.
  std::uint64_t fileCount = 0;
  std::uint64_t fileBytes = 0;
  std::uint64_t fileAllocated = 0;
  std::optional<TimeValue> newestFile;
  // The space on disk of the subfolders themselves, where the folder's
  // entries say it (Windows); 0 where each folder's own status does (POSIX).
  std::uint64_t folderAllocated = 0;
};

// Why a child folder could not be opened.
enum class OpenFailure : std::uint8_t {
  None,
  // There is no such entry (any more).
  Gone,
  // The entry is not a folder: a link, a file.
  NotAFolder,
  // It is a folder that cannot be opened: access denied, an I/O error.
  Refused,
  // The process or the system has no handle to spare right now: the same
  // open can succeed once other handles are closed.
  OutOfHandles,
};

// Opens the folder at `path` (any length), following a link at its end, as a
// user who types the path would. kNoFolder when it cannot, and then
// `failure`, when given, says why.
FolderHandle OpenFolder(const NativePath& path, OpenFailure* failure = nullptr);

// Opens the folder `name` of an open folder, without following a link:
// kNoFolder when `name` is a link, not a folder, gone or unreadable, and then
// `failure`, when given, says which.
FolderHandle OpenChildFolder(FolderHandle parent, std::string_view name, OpenFailure* failure = nullptr);

// How many more folders this process may hold open now: what its limit on
// open handles leaves beside the handles it holds. Costs a few system calls.
std::size_t SpareFolderHandles();

void CloseFolder(FolderHandle folder);

// The identity and last-write time of an open folder.
std::optional<FolderStatus> StatFolder(FolderHandle folder);

// True when the open folder is the root of a kernel's virtual file system
// (proc, sysfs, cgroup, debugfs...), whose "files" are not stored anywhere.
// Costs a system call: the walk asks only where the volume changes.
bool IsVirtualFileSystem(FolderHandle folder);

struct EntryStatus {
  EntryKind kind = EntryKind::File;
  std::uint64_t size = 0;
  std::optional<TimeValue> lastWrite;
  // The space on disk the entry takes (POSIX: st_blocks x 512; Windows: its
  // allocation size).
  std::uint64_t allocated = 0;
};

// The entry `name` of an open folder itself (a link is not followed).
std::optional<EntryStatus> StatEntry(FolderHandle parent, std::string_view name);

// Reads every entry of an open folder. `withNames` fills `files`; `withSizes`
// reads each non-folder's recorded size, space on disk and last-write time
// (files are never opened). `contents` is emptied first. False when the
// folder could not be read through to its end, or the status of an entry
// that is there could not be read (what was read stays).
bool ReadFolder(FolderHandle folder, bool withNames, bool withSizes, FolderContents& contents);

}  // namespace appdu::platform
