// Test fixtures reach the OS directly: they build what the code under test reads.
#include "support/temp_tree.h"

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace appdu::testing {
namespace {

// Throws rather than failing the test, so a fixture step stops at once; the message carries errno,
// read right after the failing call.
void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::to_string(errno));
}

// Wraps the text in single quotes for the shell and turns each ' into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is set and not empty; mkdtemp replaces the six X in place, so
  // pattern becomes the new folder's path.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/appdu-test-XXXXXX";
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // chmod first so that folders a test made unreadable go too; rm copes with
  // any depth and path length.
  const std::string command = "chmod -R u+rwx " + Quoted(path_) + " 2>/dev/null; rm -rf " + Quoted(path_);
  // A destructor must not throw, so a failed removal is only reported on stderr.
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void TempDir::MakeFolder(const std::string& relative) const {
  std::string path = path_;
  std::size_t start = 0;
  // Creates each prefix in turn and accepts ones that exist: "a/b" makes path_/a, then path_/a/b;
  // an empty relative only touches path_ itself.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    path += "/" + relative.substr(start, end - start);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Check(false, "mkdir " + path);
    start = end + 1;
  }
}

void TempDir::MakeFile(const std::string& relative, std::uint64_t size, bool sparse) const {
  const std::size_t slash = relative.rfind('/');
  if (slash != std::string::npos) MakeFolder(relative.substr(0, slash));
  const std::string path = *this / relative;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(fd >= 0, "open " + path);
  if (sparse) {
    // ftruncate sets the length without writing anything, so the whole file is a hole.
    Check(ftruncate(fd, static_cast<off_t>(size)) == 0, "ftruncate");
  } else {
    std::string block(4096, 'x');
    // Writes full 4096-byte blocks, then the rest: 5000 bytes go as 4096 and then 904.
    for (std::uint64_t left = size; left > 0;) {
      const std::size_t chunk = left < block.size() ? static_cast<std::size_t>(left) : block.size();
      Check(write(fd, block.data(), chunk) == static_cast<ssize_t>(chunk), "write");
      left -= chunk;
    }
  }
  close(fd);
}

void TempDir::MakeLink(const std::string& relative, const std::string& target) const {
  const std::size_t slash = relative.rfind('/');
  if (slash != std::string::npos) MakeFolder(relative.substr(0, slash));
  // The target is stored as given, so a relative target resolves from the link's own folder.
  Check(symlink(target.c_str(), (*this / relative).c_str()) == 0, "symlink");
}

void TempDir::MakeDeepChain(const std::string& relative, int depth, int every) const {
  MakeFolder(relative);
  int fd = open((*this / relative).c_str(), O_RDONLY | O_DIRECTORY);
  Check(fd >= 0, "open chain root");
  const auto writeFile = [](int dirFd, const char* name, int size) {
    const int file = openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Check(file >= 0, "openat file");
    Check(ftruncate(file, size) == 0, "ftruncate");
    close(file);
  };
  // Each step opens the new "d" through its parent's descriptor and then closes the parent, so no
  // path grows with depth. mkdirat fails when "d" exists, so the chain must be new, and `every`
  // must be positive because it divides level. With depth 6 and every 3, levels 3 and 6 get f
  // files of 3 and 6 bytes.
  for (int level = 1; level <= depth; ++level) {
    Check(mkdirat(fd, "d", 0755) == 0, "mkdirat");
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    Check(fd >= 0, "openat chain");
    if (level % every == 0) {
      writeFile(fd, "f", level);
      Check(mkdirat(fd, "side", 0755) == 0, "mkdirat side");
    }
  }
  writeFile(fd, "last", 5);
  close(fd);
}

void TempDir::Remove(const std::string& relative) const {
  const std::string command = "rm -rf " + Quoted(*this / relative);
  Check(std::system(command.c_str()) == 0, command);
}

void TempDir::SetModified(const std::string& relative, std::int64_t secondsSinceEpoch) const {
  struct timespec times[2];
  // Access and modification times both take the value; AT_SYMLINK_NOFOLLOW changes a link itself.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSinceEpoch);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  Check(utimensat(AT_FDCWD, (*this / relative).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, "utimensat");
}

namespace {
// File scope, because nftw's callback takes no context pointer; only one walk can run at a time.
std::int64_t walkedTotal = 0;
int AddEntry(const char*, const struct stat* status, int type, struct FTW*) {
  // Folders, whether visited before or after their contents or unreadable, add nothing; under
  // FTW_PHYS a link arrives as itself and adds its own size.
  if (type != FTW_D && type != FTW_DP && type != FTW_DNR) walkedTotal += status->st_size;
  return 0;
}
}  // namespace

std::int64_t TotalWithoutFollowingLinks(const std::string& path) {
  walkedTotal = 0;
  Check(nftw(path.c_str(), AddEntry, 64, FTW_PHYS) == 0, "nftw");
  return walkedTotal;
}

void RunOrFail(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

bool RunningAsRoot() { return geteuid() == 0; }

bool RunningUnderWine() { return false; }

bool DropRootForNobody() {
  constexpr gid_t kNogroup = 65534;
  constexpr uid_t kNobody = 65534;
  // Groups go first and the uid goes last, because after setuid the process can no longer change
  // its groups.
  return setgroups(0, nullptr) == 0 && setgid(kNogroup) == 0 && setuid(kNobody) == 0;
}

}  // namespace appdu::testing
