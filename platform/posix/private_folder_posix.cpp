#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/environment_posix.h"
#include "platform/posix/posix_paths.h"
#include "platform/private_folder.h"

namespace appdu::platform {
namespace {

constexpr std::string_view kNamePrefix = "appdu-";
// Inside each private folder: which process made it. Written under another
// name first, so that a sweep never reads half of it.
constexpr char kMakerFile[] = ".appdu-maker";
constexpr char kMakerFileBeingWritten[] = ".appdu-maker.new";
constexpr std::string_view kMakerHeading = "appdu private folder";
// What lies deeper than this stays: private folders hold a few levels.
constexpr int kDeepestRemoved = 256;

// A process, told apart from any later one that gets the same number: the
// boot, the PID namespace the number belongs to, and its start time in clock
// ticks since boot.
struct ProcessMark {
  std::string boot;
  std::string pidNamespace;
  std::string pid;
  std::string start;
};

std::string TemporaryFilesFolder() {
  std::string base = "/tmp";
  for (char** entry = EnvironmentForPrograms(); *entry != nullptr; ++entry) {
    const std::string_view pair(*entry);
    if (pair.starts_with("TMPDIR=/")) base = std::string(pair.substr(7));
  }
  return base;
}

// The first 4 KiB of an open file; closes it. Nullopt on a read error.
std::optional<std::string> ReadAndClose(int fd) {
  std::string content(4096, '\0');
  std::size_t length = 0;
  for (;;) {
    const ssize_t got = read(fd, content.data() + length, content.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      posix::CloseQuietly(fd);
      return std::nullopt;
    }
    length += static_cast<std::size_t>(got);
    if (got == 0 || length == content.size()) break;
  }
  close(fd);
  content.resize(length);
  return content;
}

std::optional<std::string> ReadSystemFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return ReadAndClose(fd);
}

// Whether process `pid` has ended. "" for its start time means it has (no
// such process, or only its zombie is left); nullopt means it cannot be told.
std::optional<std::string> StartTime(const std::string& pid) {
  errno = 0;
  const std::optional<std::string> stat = ReadSystemFile("/proc/" + pid + "/stat");
  if (!stat) return errno == ENOENT || errno == ESRCH ? std::optional<std::string>("") : std::nullopt;
  // The command name in parentheses may hold spaces; fields count from its end.
  const std::size_t nameEnd = stat->rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::vector<std::string_view> fields;  // from field 3, the state, on
  std::string_view rest = std::string_view(*stat).substr(nameEnd + 1);
  while (fields.size() < 20) {
    const std::size_t begin = rest.find_first_not_of(" \n");
    if (begin == std::string_view::npos) break;
    rest.remove_prefix(begin);
    const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    fields.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  if (fields.size() < 20) return std::nullopt;
  if (fields[0] == "Z" || fields[0] == "X") return std::string();
  return std::string(fields[19]);  // field 22, starttime
}

std::optional<ProcessMark> ThisProcess() {
  ProcessMark mark;
  const std::optional<std::string> boot = ReadSystemFile("/proc/sys/kernel/random/boot_id");
  if (!boot) return std::nullopt;
  mark.boot = boot->substr(0, boot->find('\n'));
  char space[256];
  const ssize_t length = readlink("/proc/self/ns/pid", space, sizeof space);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof space) return std::nullopt;
  mark.pidNamespace.assign(space, static_cast<std::size_t>(length));
  mark.pid = std::to_string(getpid());
  const std::optional<std::string> start = StartTime(mark.pid);
  if (!start || start->empty()) return std::nullopt;
  mark.start = *start;
  const auto plain = [](const std::string& value) {
    return !value.empty() && value.find_first_of(" \n") == std::string::npos;
  };
  if (!plain(mark.boot) || !plain(mark.pidNamespace)) return std::nullopt;
  return mark;
}

std::string Describe(const ProcessMark& mark) {
  return std::string(kMakerHeading) + "\nboot " + mark.boot + "\npid-namespace " + mark.pidNamespace +
         "\npid " + mark.pid + "\nstart " + mark.start + "\n";
}

// The mark Describe wrote, or nullopt for anything else.
std::optional<ProcessMark> ParseMark(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() != 5 || lines[0] != kMakerHeading) return std::nullopt;
  ProcessMark mark;
  const std::pair<std::string_view, std::string*> fields[] = {{"boot ", &mark.boot},
                                                              {"pid-namespace ", &mark.pidNamespace},
                                                              {"pid ", &mark.pid},
                                                              {"start ", &mark.start}};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view line = lines[i + 1];
    if (!line.starts_with(fields[i].first) || line.size() == fields[i].first.size()) return std::nullopt;
    *fields[i].second = std::string(line.substr(fields[i].first.size()));
  }
  if (mark.pid.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return mark;
}

void RecordMaker(const std::string& folder, const ProcessMark& mark) {
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return;
  const int fd =
      openat(folderFd, kMakerFileBeingWritten, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string text = Describe(mark);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (close(fd) == 0 && written) renameat(folderFd, kMakerFileBeingWritten, folderFd, kMakerFile);
  }
  close(folderFd);
}

std::vector<std::string> EntryNames(int folderFd) {
  std::vector<std::string> names;
  const int listing = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return names;
  DIR* directory = fdopendir(listing);
  if (directory == nullptr) {
    posix::CloseQuietly(listing);
    return names;
  }
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(directory);
  return names;
}

// Removes everything inside an open folder. Subfolders are entered through
// descriptors opened without following links, and never on another file
// system, so nothing outside the folder can be reached.
void RemoveContents(int folderFd, dev_t device, int depth) {
  for (const std::string& name : EntryNames(folderFd)) {
    struct stat entry;
    if (fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(entry.st_mode)) {
      unlinkat(folderFd, name.c_str(), 0);
      continue;
    }
    if (entry.st_dev == device && depth < kDeepestRemoved) {
      const int child = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        RemoveContents(child, device, depth + 1);
        close(child);
      }
    }
    unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
  }
}

// Whether the private folder open on `folderFd` was made by a process that
// has ended. Every doubt keeps the folder.
bool MakerHasEnded(int folderFd, const ProcessMark& self) {
  const int fd = openat(folderFd, kMakerFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
    close(fd);
    return false;
  }
  const std::optional<std::string> text = ReadAndClose(fd);
  const std::optional<ProcessMark> maker = text ? ParseMark(*text) : std::nullopt;
  if (!maker) return false;
  if (maker->boot != self.boot) return true;
  // A number from another PID namespace cannot be looked up from here.
  if (maker->pidNamespace != self.pidNamespace) return false;
  const std::optional<std::string> start = StartTime(maker->pid);
  return start && *start != maker->start;
}

}  // namespace

std::optional<PrivateFolder> PrivateFolder::Make() {
  std::string pattern = TemporaryFilesFolder() + "/" + std::string(kNamePrefix) + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  PrivateFolder folder(NativePath(std::move(pattern)));
  // Without a record the folder is never taken for abandoned: it goes only
  // with its object.
  if (const std::optional<ProcessMark> self = ThisProcess()) RecordMaker(folder.path_.bytes(), *self);
  return std::optional<PrivateFolder>(std::move(folder));
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::exchange(other.path_, NativePath())) {}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status;
  if (fstat(fd, &status) == 0) RemoveContents(fd, status.st_dev, 0);
  close(fd);
  rmdir(path_.c_str());
}

int RemoveAbandonedPrivateFolders() {
  // Without /proc no maker can be told apart from a stranger: nothing goes.
  const std::optional<ProcessMark> self = ThisProcess();
  if (!self) return 0;
  const int baseFd = open(TemporaryFilesFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) return 0;
  int removed = 0;
  for (const std::string& name : EntryNames(baseFd)) {
    if (!name.starts_with(kNamePrefix)) continue;
    struct stat entry;
    if (fstatat(baseFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(entry.st_mode) ||
        entry.st_uid != geteuid()) {
      continue;
    }
    const int fd = openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (fstat(fd, &opened) == 0 && opened.st_dev == entry.st_dev && opened.st_ino == entry.st_ino &&
        opened.st_uid == geteuid() && MakerHasEnded(fd, *self)) {
      RemoveContents(fd, opened.st_dev, 0);
      if (unlinkat(baseFd, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
    }
    close(fd);
  }
  close(baseFd);
  return removed;
}

}  // namespace appdu::platform
