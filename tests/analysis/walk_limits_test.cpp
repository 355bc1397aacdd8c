// The walk at the edges of what the system allows: few open descriptors,
// totals past what a signed 64-bit count holds, folders it may not read,
// threads it cannot start. POSIX: these need rlimits, tmpfs and users.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/folder_measurer.h"
#include "analysis/listing.h"
#include "support/front_end_fakes.h"
#include "support/temp_tree.h"

namespace appdu {
namespace {

using platform::NativePath;

// A folder on tmpfs, whose directory order is known (newest first), so that
// a test can choose which subfolder a walk meets first. Removed with all it
// holds.
class TmpfsDir {
 public:
  TmpfsDir() {
    struct statfs fileSystem;
    char pattern[] = "/dev/shm/appdu-walk-XXXXXX";
    if (statfs("/dev/shm", &fileSystem) != 0 || fileSystem.f_type != TMPFS_MAGIC || !mkdtemp(pattern)) return;
    path_ = pattern;
    chmod(path_.c_str(), 0755);
  }
  ~TmpfsDir() {
    if (!path_.empty()) testing::RunOrFail("chmod -R u+rwx '" + path_ + "' && rm -rf '" + path_ + "'");
  }
  TmpfsDir(const TmpfsDir&) = delete;
  TmpfsDir& operator=(const TmpfsDir&) = delete;

  bool usable() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(int folder, const char* name, std::size_t size) {
  const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  close(fd);
}

// A chain of `depth` folders "c", each with a sibling folder "s" holding a
// file of as many bytes as its level. With `chainFirst`, "c" comes first in
// its folder's directory order, so a walk goes down the whole chain before
// it meets any sibling: each level keeps a subfolder to open, so each level
// would keep its folder open. Returns the total size.
std::int64_t MakeChainWithSiblings(const std::string& root, int depth, bool chainFirst) {
  std::int64_t total = 0;
  int at = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 1; level <= depth; ++level) {
    // tmpfs lists the newest entry first.
    const char* first = chainFirst ? "s" : "c";
    const char* second = chainFirst ? "c" : "s";
    mkdirat(at, first, 0755);
    mkdirat(at, second, 0755);
    const int sibling = openat(at, "s", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    WriteFile(sibling, "f", static_cast<std::size_t>(level));
    close(sibling);
    total += level;
    const int next = openat(at, "c", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(at);
    at = next;
  }
  close(at);
  return total;
}

// The first name a read of the folder gives.
std::string FirstEntry(const std::string& folder) {
  std::string first;
  if (DIR* open = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(open)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        first = entry->d_name;
        break;
      }
    }
    closedir(open);
  }
  return first;
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  if (DIR* open = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(open)) count += entry->d_name[0] != '.';
    closedir(open);
  }
  return count > 0 ? count - 1 : 0;  // less the one reading
}

// Lowers the soft limit on open descriptors for the life of the object.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    struct rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    set_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  bool set() const { return set_; }

 private:
  struct rlimit saved_ {};
  bool set_ = false;
};

TEST(WalkLimits, ADeepChainWithSiblingsStaysWithinTheDescriptorBudget) {
  TmpfsDir dir;
  if (!dir.usable()) GTEST_SKIP() << "needs tmpfs at /dev/shm to choose the directory order";
  constexpr int kDepth = 5000;
  for (const bool chainFirst : {true, false}) {
    const std::string root = dir.path() + (chainFirst ? "/chain-first" : "/chain-last");
    mkdir(root.c_str(), 0755);
    const std::int64_t expected = MakeChainWithSiblings(root, kDepth, chainFirst);
    if (FirstEntry(root) != (chainFirst ? "c" : "s"))
      GTEST_SKIP() << "tmpfs did not list the newest entry first";

    for (const rlim_t limit : {64, 256, 1024}) {
      for (const unsigned threads : {1u, 2u}) {
        const std::size_t before = OpenDescriptors();
        DescriptorLimit lowered(limit);
        ASSERT_TRUE(lowered.set());
        FolderMeasurer measurer(threads);
        std::size_t most = 0;
        std::uint64_t calls = 0;
        const auto sample = [&] {
          if (++calls % 64 == 0) most = std::max(most, OpenDescriptors());
          return true;
        };
        const std::optional<Measurement> measured = measurer.MeasurePath(NativePath(root), sample);
        const std::string where = (chainFirst ? "chain first" : "chain last") + std::string(", ulimit -n ") +
                                  std::to_string(limit) + ", " + std::to_string(threads) + " threads";
        ASSERT_TRUE(measured) << where;
        EXPECT_EQ(measured->size, expected) << where;
        EXPECT_EQ(measured->below.unreadable, 0u) << where;
        EXPECT_EQ(measured->below.folders, 2u * kDepth) << where;
        EXPECT_LE(measurer.HandleBudget(), limit / 2) << where;
        EXPECT_LE(measurer.MostHandlesHeld(), measurer.HandleBudget()) << where;
        // The walk's handles, one being read by each thread, and the sampler's own.
        EXPECT_LE(most, before + measurer.HandleBudget() + threads + 2) << where;
        EXPECT_GT(calls, 0u);
      }
    }
  }
}

TEST(WalkLimits, NoDescriptorToSpareIsAFailureNotAnEmptyFolder) {
  testing::TempDir dir;
  dir.MakeFile("t/a/1", 10);
  dir.MakeFile("t/b/2", 20);
  DescriptorLimit lowered(OpenDescriptors() + 16);
  ASSERT_TRUE(lowered.set());
  FolderMeasurer measurer(1);
  // Every descriptor taken but one: room for the folder measured itself and
  // nothing below it.
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  ASSERT_FALSE(taken.empty());
  close(taken.back());
  taken.pop_back();
  const auto release = [&taken] {
    for (const int fd : taken) close(fd);
    taken.clear();
  };
  bool threw = false;
  try {
    measurer.MeasurePath(NativePath(dir / "t"), nullptr);
  } catch (const WalkResourceError&) {
    // The descriptors go back before the error is destroyed: a sanitizer's
    // checks of it need a descriptor or two of their own.
    release();
    threw = true;
  }
  release();
  EXPECT_TRUE(threw);
}

TEST(WalkLimits, TotalsPastTheLargestSignedCountAreHeldThere) {
  TmpfsDir dir;
  if (!dir.usable()) GTEST_SKIP() << "needs tmpfs, which allows files of 2^63 - 1 bytes";
  const std::string listed = dir.path() + "/listed";
  mkdir(listed.c_str(), 0755);
  const off_t largest = std::numeric_limits<off_t>::max();
  // Two and three files of the largest size in one folder, and spread over
  // subfolders: both sums pass 2^63 - 1.
  const struct {
    const char* folder;
    int files;
    bool spread;
  } cases[] = {{"two", 2, false}, {"three", 3, false}, {"spread", 3, true}};
  for (const auto& c : cases) {
    const std::string folder = listed + "/" + c.folder;
    mkdir(folder.c_str(), 0755);
    for (int i = 0; i < c.files; ++i) {
      std::string at = folder;
      if (c.spread) {
        at += "/sub" + std::to_string(i);
        mkdir(at.c_str(), 0755);
      }
      const int fd = open((at + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      if (ftruncate(fd, largest) != 0) {
        close(fd);
        GTEST_SKIP() << "this tmpfs refuses a file of 2^63 - 1 bytes: " << std::strerror(errno);
      }
      close(fd);
    }
  }
  const std::string small = listed + "/small";
  mkdir(small.c_str(), 0755);
  const int fd = open((small + "/f").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(ftruncate(fd, 100), 0);
  close(fd);

  for (const auto& c : cases) {
    for (const unsigned threads : {1u, 2u}) {
      const std::optional<Measurement> measured =
          FolderMeasurer(threads).MeasurePath(NativePath(listed + "/" + c.folder), nullptr);
      ASSERT_TRUE(measured);
      EXPECT_EQ(measured->size, kLargestTotal) << c.folder;
    }
  }

  // The listing ranks them first, with the size text of the largest total.
  testing::FakeControls controls;
  testing::FixedClock clock;
  ListingSession session(controls, clock);
  ListFolder(session, listed);
  ASSERT_EQ(controls.rows.size(), 4u);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(controls.rows[row][kSizeColumn], FormatSize(kLargestTotal));
  EXPECT_EQ(controls.rows[3][kPathColumn], listed + "/small");
  EXPECT_EQ(controls.rows[3][kSizeColumn], "100B");
}

// What an independent walk (nftw, links not followed) finds below a folder,
// the folder itself included in the space on disk and the newest time.
struct OracleFigures {
  std::int64_t size = 0;
  std::int64_t allocated = 0;
  std::int64_t newest = 0;
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t unreadable = 0;
};
OracleFigures* oracle = nullptr;

int OracleVisit(const char*, const struct stat* status, int type, struct FTW* at) {
  if (type == FTW_NS) return 0;
  oracle->allocated += static_cast<std::int64_t>(status->st_blocks) * 512;
  oracle->newest = std::max<std::int64_t>(oracle->newest, status->st_mtim.tv_sec);
  if (type == FTW_D || type == FTW_DNR || type == FTW_DP) {
    if (at->level > 0) ++oracle->folders;
    if (type == FTW_DNR) ++oracle->unreadable;
  } else {
    ++oracle->files;
    oracle->size += status->st_size;
  }
  return 0;
}

OracleFigures Oracle(const std::string& path) {
  OracleFigures figures;
  oracle = &figures;
  nftw(path.c_str(), OracleVisit, 64, FTW_PHYS);
  oracle = nullptr;
  return figures;
}

// Runs `measure` in a child process as "nobody" when this one is root (root
// reads every folder), and gives back the figures it measured.
std::optional<Measurement> MeasuredAsOrdinaryUser(const std::string& path, unsigned threads) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (testing::RunningAsRoot() && !testing::DropRootForNobody()) _exit(3);
    const std::optional<Measurement> measured =
        FolderMeasurer(threads).MeasurePath(NativePath(path), nullptr);
    if (!measured) _exit(4);
    const std::int64_t fields[] = {measured->size,
                                   measured->below.allocated,
                                   measured->below.newest.value_or(-1),
                                   static_cast<std::int64_t>(measured->below.files),
                                   static_cast<std::int64_t>(measured->below.folders),
                                   static_cast<std::int64_t>(measured->below.unreadable)};
    const bool written = write(channel[1], fields, sizeof fields) == static_cast<ssize_t>(sizeof fields);
    _exit(written ? 0 : 5);
  }
  close(channel[1]);
  std::int64_t fields[6] = {};
  const bool read = ::read(channel[0], fields, sizeof fields) == static_cast<ssize_t>(sizeof fields);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  Measurement measured;
  measured.size = fields[0];
  measured.below.allocated = fields[1];
  if (fields[2] >= 0) measured.below.newest = fields[2];
  measured.below.files = static_cast<std::uint64_t>(fields[3]);
  measured.below.folders = static_cast<std::uint64_t>(fields[4]);
  measured.below.unreadable = static_cast<std::uint64_t>(fields[5]);
  return measured;
}

TEST(WalkFigures, EveryFigureMatchesAnIndependentWalk) {
  testing::TempDir dir;
  dir.MakeFile("t/a/one", 3000);
  dir.MakeFile("t/a/deep/er/two", 5000);
  dir.MakeFile("t/sparse", 1u << 30, true);
  dir.MakeFolder("t/empty");
  dir.MakeLink("t/a/link", "../sparse");
  dir.MakeFile("t/b/three", 7);
  testing::RunOrFail("ln '" + dir / "t/b/three" + "' '" + dir / "t/a/hard-link-of-three" + "'");
  dir.SetModified("t/a/deep/er/two", 4102444800);  // 2100-01-01: newer than anything else
  dir.SetModified("t/a/deep/er", 1000);
  const OracleFigures expected = Oracle(dir / "t");
  ASSERT_EQ(expected.newest, 4102444800);
  for (const unsigned threads : {1u, 2u, 4u}) {
    const std::optional<Measurement> measured =
        FolderMeasurer(threads).MeasurePath(NativePath(dir / "t"), nullptr);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->size, expected.size) << threads;
    EXPECT_EQ(measured->below.allocated, expected.allocated) << threads;
    EXPECT_EQ(measured->below.newest, expected.newest) << threads;
    EXPECT_EQ(measured->below.files, expected.files) << threads;
    EXPECT_EQ(measured->below.folders, expected.folders) << threads;
    EXPECT_EQ(measured->below.unreadable, 0u) << threads;
  }
}

TEST(WalkFigures, AFolderThatCannotBeReadIsCountedAsSuch) {
  testing::TempDir dir;
  chmod(dir.path().c_str(), 0755);
  dir.MakeFile("t/open/one", 1000);
  dir.MakeFile("t/shut/secret", 2000);
  dir.MakeFile("t/open/shut-too/secret", 4000);
  dir.MakeFile("shut-row/secret", 8000);
  testing::RunOrFail("chmod -R a+rX '" + dir.path() + "'");
  chmod((dir / "t/shut").c_str(), 0);
  chmod((dir / "t/open/shut-too").c_str(), 0);
  chmod((dir / "shut-row").c_str(), 0);

  for (const unsigned threads : {1u, 2u}) {
    const std::optional<Measurement> tree = MeasuredAsOrdinaryUser(dir / "t", threads);
    ASSERT_TRUE(tree) << "could not measure as an ordinary user";
    EXPECT_EQ(tree->size, 1000);
    EXPECT_EQ(tree->below.unreadable, 2u);
    EXPECT_EQ(tree->below.folders, 3u);
    EXPECT_EQ(tree->below.files, 1u);

    const std::optional<Measurement> row = MeasuredAsOrdinaryUser(dir / "shut-row", threads);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->size, 0);
    EXPECT_EQ(row->below.unreadable, 1u);
  }
  chmod((dir / "t/shut").c_str(), 0755);
  chmod((dir / "t/open/shut-too").c_str(), 0755);
  chmod((dir / "shut-row").c_str(), 0755);
}

TEST(WalkThreads, AHelperThatCannotStartLeavesTheOthersToMeasure) {
  testing::TempDir dir;
  for (int i = 0; i < 40; ++i)
    dir.MakeFile("t/d" + std::to_string(i % 7) + "/x" + std::to_string(i) + "/f", i);
  const std::int64_t expected = testing::TotalWithoutFollowingLinks(dir / "t");
  // None starts; then only the first does.
  for (const int starts : {0, 1}) {
    int started = 0;
    const FolderMeasurer::ThreadStarter failing = [&](std::function<void()> run) {
      if (started == starts)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return std::thread(std::move(run));
    };
    FolderMeasurer measurer(4, {}, failing);
    EXPECT_EQ(measurer.Threads(), static_cast<unsigned>(starts) + 1);
    const std::optional<Measurement> measured = measurer.MeasurePath(NativePath(dir / "t"), nullptr);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->size, expected);
  }
}

}  // namespace
}  // namespace appdu
