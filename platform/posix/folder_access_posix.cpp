#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

FolderHandle OpenFolder(const NativePath& path) { return posix::OpenDirectory(path.bytes()); }

FolderHandle OpenChildFolder(FolderHandle parent, std::string_view name) {
  const std::string entryName(name);
  const int fd = openat(Descriptor(parent), entryName.c_str(), kOpenChildFlags);
  return fd < 0 ? kNoFolder : fd;
}

void CloseFolder(FolderHandle folder) {
  if (folder != kNoFolder) posix::CloseQuietly(Descriptor(folder));
}

std::optional<FolderStatus> StatFolder(FolderHandle folder) {
  struct stat status;
  if (fstat(Descriptor(folder), &status) != 0) return std::nullopt;
  FolderStatus result;
  result.identity.volume = static_cast<std::uint64_t>(status.st_dev);
  result.identity.fileLow = static_cast<std::uint64_t>(status.st_ino);
  result.lastWrite = static_cast<TimeValue>(status.st_mtim.tv_sec);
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
                     static_cast<TimeValue>(status.st_mtim.tv_sec)};
}

bool ReadFolder(FolderHandle folder, bool withNames, bool withSizes, FolderContents& contents) {
  contents.subfolders.clear();
  contents.files.clear();
  contents.fileCount = 0;
  contents.fileBytes = 0;
  const int fd = Descriptor(folder);
  // One reader per thread: its buffer is large, and walks read folders on
  // several threads at once.
  thread_local std::unique_ptr<DirectoryReader> reader;
  if (!reader) reader = std::make_unique<DirectoryReader>(-1);
  reader->Restart(fd);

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
        size = RecordedSize(status);
      } else {
        kind = type == DT_UNKNOWN ? EntryKind::File : kind;
      }
      if (!withSizes) size = 0;
    }
    if (kind == EntryKind::Folder) {
      contents.subfolders.emplace_back(name);
      continue;
    }
    ++contents.fileCount;
    contents.fileBytes += size;
    if (withNames) contents.files.push_back({std::string(name), size, kind});
  }
  return !reader->failed();
}

}  // namespace appdu::platform
