#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "platform/folder_access.h"
#include "platform/posix/posix_paths.h"
#include "platform/posix/read_directory_posix.h"

namespace appdu::platform {
namespace {

constexpr int kOpenChildFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int Descriptor(FolderHandle folder) { return static_cast<int>(folder); }

std::uint64_t RecordedSize(const struct stat& status) {
  return status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size);
}

std::uint64_t AllocatedSize(const struct stat& status) {
  return status.st_blocks < 0 ? 0 : static_cast<std::uint64_t>(status.st_blocks) * 512u;
}

OpenFailure FailureOf(int error) {
  switch (error) {
    case ENOENT:
      return OpenFailure::Gone;
    case ENOTDIR:
    case ELOOP:
      return OpenFailure::NotAFolder;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return OpenFailure::OutOfHandles;
    default:
      return OpenFailure::Refused;
  }
}

EntryKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::File;
}

// File systems whose contents the kernel makes up as they are read: they hold
// no data of the user's, and some of them (proc) loop back to the root.
constexpr std::array<unsigned long, 22> kVirtualFileSystems = {
    PROC_SUPER_MAGIC,   SYSFS_MAGIC,      CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,
    TRACEFS_MAGIC,      SECURITYFS_MAGIC, PSTOREFS_MAGIC,     BPF_FS_MAGIC,        0x62656570,  // configfs
    DEVPTS_SUPER_MAGIC, 0x19800202,                                                             // mqueue
    0x65735543,                                                                                 // fusectl
    EFIVARFS_MAGIC,     BINFMTFS_MAGIC,   HUGETLBFS_MAGIC,    AUTOFS_SUPER_MAGIC,  NSFS_MAGIC,
    SELINUX_MAGIC,      SMACK_MAGIC,      0x7655821,  // resctrl
    0x50495045,                                       // pipefs
};

}  // namespace

FolderHandle OpenFolder(const NativePath& path, OpenFailure* failure) {
  const int fd = posix::OpenDirectory(path.bytes());
  if (failure != nullptr) *failure = fd < 0 ? FailureOf(errno) : OpenFailure::None;
  return fd < 0 ? kNoFolder : fd;
}

FolderHandle OpenChildFolder(FolderHandle parent, std::string_view name, OpenFailure* failure) {
  const std::string entryName(name);
  const int fd = openat(Descriptor(parent), entryName.c_str(), kOpenChildFlags);
  if (failure != nullptr) *failure = fd < 0 ? FailureOf(errno) : OpenFailure::None;
  return fd < 0 ? kNoFolder : fd;
}

std::size_t SpareFolderHandles() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1u << 20;
  // The descriptors held now: those /proc lists, less the one reading it.
  std::size_t held = 0;
  if (DIR* open = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(open)) held += entry->d_name[0] != '.';
    closedir(open);
    held = held > 0 ? held - 1 : 0;
  } else {
    held = 16;  // no /proc: assume a few besides the standard three
  }
  const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
  return allowed > held ? allowed - held : 0;
}

void CloseFolder(FolderHandle folder) {
  if (folder != kNoFolder) posix::CloseQuietly(Descriptor(folder));
}

std::optional<FolderStatus> StatFolder(FolderHandle folder) {
  // statx rather than fstat, for the one more thing it tells at the same
  // cost: whether the folder is a mount root.
  struct statx status;
  constexpr unsigned kWanted = STATX_TYPE | STATX_INO | STATX_MTIME | STATX_BLOCKS;
  if (statx(Descriptor(folder), "", AT_EMPTY_PATH, kWanted, &status) != 0) return std::nullopt;
  FolderStatus result;
  result.identity.volume = static_cast<std::uint64_t>(makedev(status.stx_dev_major, status.stx_dev_minor));
  result.identity.fileLow = static_cast<std::uint64_t>(status.stx_ino);
  result.lastWrite = static_cast<TimeValue>(status.stx_mtime.tv_sec);
  result.allocated = static_cast<std::uint64_t>(status.stx_blocks) * 512u;
  // Kernels before 5.8 do not say; then every folder may be one.
  result.mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0 ||
                     (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return result;
}

bool IsVirtualFileSystem(FolderHandle folder) {
  struct statfs fileSystem;
  if (fstatfs(Descriptor(folder), &fileSystem) != 0) return false;
  const auto type = static_cast<unsigned long>(fileSystem.f_type);
  return std::find(kVirtualFileSystems.begin(), kVirtualFileSystems.end(), type) != kVirtualFileSystems.end();
}

std::optional<EntryStatus> StatEntry(FolderHandle parent, std::string_view name) {
  const std::string entryName(name);
  struct stat status;
  if (fstatat(Descriptor(parent), entryName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return EntryStatus{KindOf(status.st_mode), RecordedSize(status),
                     static_cast<TimeValue>(status.st_mtim.tv_sec), AllocatedSize(status)};
}

bool ReadFolder(FolderHandle folder, bool withNames, bool withSizes, FolderContents& contents) {
  contents.subfolders.clear();
  contents.files.clear();
  contents.fileCount = 0;
  contents.fileBytes = 0;
  contents.fileAllocated = 0;
  contents.newestFile.reset();
  contents.folderAllocated = 0;
  const int fd = Descriptor(folder);
  // One reader per thread: its buffer is large, and walks read folders on
  // several threads at once.
  thread_local std::unique_ptr<DirectoryReader> reader;
  if (!reader) reader = std::make_unique<DirectoryReader>(-1);
  reader->Restart(fd);

  bool complete = true;
  std::string_view name;
  unsigned char type;
  struct stat status;
  while (reader->Next(name, type)) {
    EntryKind kind = type == DT_DIR ? EntryKind::Folder : type == DT_LNK ? EntryKind::Link : EntryKind::File;
    std::uint64_t size = 0;
    // The name is followed by a zero byte in the reader's buffer.
    const bool needStatus = type == DT_UNKNOWN || (withSizes && kind != EntryKind::Folder);
    if (needStatus) {
      if (fstatat(fd, name.data(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        kind = KindOf(status.st_mode);
        if (withSizes && kind != EntryKind::Folder) {
          size = RecordedSize(status);
          contents.fileAllocated = AddHeld(contents.fileAllocated, AllocatedSize(status));
          const auto lastWrite = static_cast<TimeValue>(status.st_mtim.tv_sec);
          if (!contents.newestFile || lastWrite > *contents.newestFile) contents.newestFile = lastWrite;
        }
      } else {
        // Gone since the folder was read: nothing to count. Anything else
        // (a folder that may be listed but not entered) leaves its size
        // unknown.
        if (errno != ENOENT) complete = false;
        if (errno == ENOENT) continue;
        kind = type == DT_UNKNOWN ? EntryKind::File : kind;
      }
    }
    if (kind == EntryKind::Folder) {
      contents.subfolders.emplace_back(name);
      continue;
    }
    ++contents.fileCount;
    contents.fileBytes = AddHeld(contents.fileBytes, size);
    if (withNames) contents.files.push_back({std::string(name), size, kind});
  }
  return complete && !reader->failed();
}

}  // namespace appdu::platform
