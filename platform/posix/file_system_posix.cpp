/*
 * Answers path questions on POSIX, including paths of PATH_MAX bytes or more. OpenDirectory
 * reaches a long path by descending it in pieces through openat. AtPath opens the parent of the
 * last name so that a *at call can act on that name. LinkStatus, EntrySize, LastWriteTime and
 * PathExists look at links themselves. CheckPath follows links, sorts the result into a PathKind
 * and, for a folder, checks that it can be opened. ReadDirectory lists a folder through
 * DirectoryReader.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/posix/posix_paths.h"
#include "platform/posix/read_directory_posix.h"

namespace appdu::platform {
namespace posix {

// Restores errno after close, so a caller can still report the error from an earlier call.
void CloseQuietly(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

int OpenDirectory(const std::string& path) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // An empty path opens the current folder.
  if (path.size() < PATH_MAX) return open(path.empty() ? "." : path.c_str(), kFlags);

  // Too long for one call: walk it in pieces, each ending at a separator.
  int fd = open(path[0] == '/' ? "/" : ".", kFlags);
  std::size_t start = path.find_first_not_of('/');
  while (fd >= 0 && start != std::string::npos && start < path.size()) {
    // Subtracting one keeps each piece below PATH_MAX. For example, with PATH_MAX 4096, start 1
    // and a 6000-byte path, end is 4096; it is then cut back to the last '/' at or before it, say
    // 4000, which opens a 3999-byte piece.
    std::size_t end = std::min(path.size(), start + PATH_MAX - 1);
    if (end < path.size()) {
      const std::size_t cut = path.rfind('/', end);
      if (cut == std::string::npos || cut <= start) {  // one component longer than any name
        CloseQuietly(fd);
        return -1;
      }
      end = cut;
    }
    const std::string piece = path.substr(start, end - start);
    const int next = openat(fd, piece.c_str(), kFlags);
    // Each step's descriptor is closed once the next is opened; a failed openat leaves fd at -1,
    // which ends the loop.
    CloseQuietly(fd);
    fd = next;
    start = path.find_first_not_of('/', end);
  }
  // On failure errno still holds the failing open or openat's error, because CloseQuietly keeps
  // it.
  return fd;
}

template <typename Action>
int AtPath(const std::string& path, Action action) {
  if (path.size() < PATH_MAX) return action(AT_FDCWD, path.c_str());
  // Trailing slashes are skipped to find the last name but stay in it: for "/a/…/dir/", the folder
  // "/a/…/" is opened and the action sees "dir/".
  std::size_t last = path.find_last_not_of('/');
  if (last == std::string::npos) return action(AT_FDCWD, "/");
  const std::size_t slash = path.rfind('/', last);
  if (slash == std::string::npos) return -1;  // a single name longer than PATH_MAX
  const int dirFd = OpenDirectory(path.substr(0, slash + 1));
  if (dirFd < 0) return -1;
  const std::string name = path.substr(slash + 1);
  const int result = action(dirFd, name.c_str());
  CloseQuietly(dirFd);
  return result;
}

}  // namespace posix

namespace {

// Flag AT_SYMLINK_NOFOLLOW makes this describe a link itself, not its target.
bool LinkStatus(const std::string& path, struct stat& status) {
  return posix::AtPath(path, [&](int dirFd, const char* name) {
           return fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW);
         }) == 0;
}

}  // namespace

bool ReadDirectory(const NativePath& folder, std::vector<DirectoryEntry>& entries) {
  // Cleared first, so a folder that cannot be opened gives false with no entries.
  entries.clear();
  const int fd = posix::OpenDirectory(folder.bytes());
  if (fd < 0) return false;
  DirectoryReader reader(fd);
  std::string_view name;
  unsigned char type;
  while (reader.Next(name, type)) {
    bool isFolder = type == DT_DIR;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      // A link to a folder is a folder here, as Windows gives it the directory attribute.
      struct stat status;
      const std::string entryName(name);
      // Flags 0 follow the link; a broken link or a failed stat counts as not a folder.
      isFolder = fstatat(fd, entryName.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
    }
    entries.push_back({std::string(name), isFolder});
  }
  posix::CloseQuietly(fd);
  // Once the folder opens, the result is true, and entries hold whatever the reader produced.
  return true;
}

std::optional<std::uint64_t> EntrySize(const NativePath& path) {
  struct stat status;
  if (path.empty() || !LinkStatus(path.bytes(), status)) return std::nullopt;
  // A negative st_size is reported as 0.
  return status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::int64_t> LastWriteTime(const NativePath& path) {
  struct stat status;
  if (path.empty() || !LinkStatus(path.bytes(), status)) return std::nullopt;
  // Whole seconds only; the nanosecond part is dropped.
  return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

bool PathExists(const NativePath& path) {
  struct stat status;
  // A dangling link still exists here, since only the link is looked at.
  return !path.empty() && LinkStatus(path.bytes(), status);
}

PathCheck CheckPath(const NativePath& nativePath) {
  const std::string& path = nativePath.bytes();
  PathCheck check;
  if (path.empty()) return check;
  struct stat status;
  const auto lookUp = [&status](const std::string& each) {
    // Reset so that a -1 from AtPath that sets no errno (a single overlong name) maps to
    // ENAMETOOLONG.
    errno = 0;
    const int result =
        posix::AtPath(each, [&](int dirFd, const char* name) { return fstatat(dirFd, name, &status, 0); });
    return result == 0 ? 0 : (errno == 0 ? ENAMETOOLONG : errno);
  };
  int error = lookUp(path);
  // "file/" fails as if nothing were there; what is there is a file, not a folder.
  const std::size_t lastKept = path.find_last_not_of('/');
  // For example, "notes.txt/" gives ENOTDIR; looking up "notes.txt" finds a regular file, so the
  // error is cleared and status now describes that file.
  if (error == ENOTDIR && lastKept != std::string::npos && lastKept + 1 < path.size() &&
      lookUp(path.substr(0, lastKept + 1)) == 0 && !S_ISDIR(status.st_mode)) {
    error = 0;
  }
  if (error != 0) {
    // Absent paths keep the default PathCheck, with no problem text.
    if (error == ENOENT || error == ENOTDIR) return check;
    check.kind = PathKind::Unreachable;
    check.problem = std::strerror(error);
    return check;
  }
  switch (status.st_mode & S_IFMT) {
    case S_IFDIR:
      check.kind = PathKind::Folder;
      break;
    case S_IFREG:
      check.kind = PathKind::File;
      break;
    case S_IFIFO:
      check.kind = PathKind::Fifo;
      break;
    case S_IFSOCK:
      check.kind = PathKind::Socket;
      break;
    case S_IFCHR:
    case S_IFBLK:
      check.kind = PathKind::Device;
      break;
    default:
      check.kind = PathKind::Other;
      break;
  }
  // A folder that fails to open keeps kind Folder and gets errno's text as its problem.
  if (check.kind != PathKind::Folder) return check;
  const int fd = posix::OpenDirectory(path);
  if (fd < 0) {
    check.problem = std::strerror(errno);
    return check;
  }
  posix::CloseQuietly(fd);
  check.readable = true;
  return check;
}

}  // namespace appdu::platform
