// The floor for the benchmark: the least work that measures a tree. Worker
// threads share one stack of folders; each reads a folder with getdents64 and
// makes one fstatat per entry relative to the folder's descriptor. Links are
// not followed, each folder (device, inode) is entered once, and kernel
// virtual file systems (told by statfs where the device changes) are skipped,
// as ncdu --exclude-kernfs does. Prints the total recorded size of every entry
// that is not a folder.
//
// usage: floor_walk [-j THREADS] FOLDER

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

struct Folder {
  std::string path;
  dev_t device;
  ino_t inode;
};

struct IdentityHash {
  std::size_t operator()(const std::pair<dev_t, ino_t>& id) const {
    return std::hash<std::uint64_t>()(id.second * 0x9E3779B97F4A7C15ULL ^ id.first);
  }
};

// A getdents64 record: inode (8 bytes), offset (8), record length (2), type
// (1), then the name and its terminator.
constexpr std::size_t kRecordLengthAt = 16;
constexpr std::size_t kNameAt = 19;

bool IsKernelFileSystem(const std::string& path) {
  struct statfs info;
  if (statfs(path.c_str(), &info) != 0) return false;
  switch (static_cast<std::uint32_t>(info.f_type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x6165676c:  // pstore
    case 0xcafe4a11:  // bpf
    case 0x62656570:  // configfs
    case 0x1cd1:      // devpts
    case 0x19800202:  // mqueue
    case 0x65735543:  // fusectl
    case 0xde5e81e4:  // efivarfs
    case 0x42494e4d:  // binfmt_misc
    case 0x958458f6:  // hugetlbfs
    case 0x0187:      // autofs
    case 0xf97cff8c:  // selinuxfs
    case 0x43415d53:  // smackfs
    case 0x6e736673:  // nsfs
      return true;
    default:
      return false;
  }
}

class Walk {
 public:
  explicit Walk(Folder top) {
    visited_.insert({top.device, top.inode});
    stack_.push_back(std::move(top));
  }

  void Run(int threads) {
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back([this] { Work(); });
    for (std::thread& worker : workers) worker.join();
  }

  std::uint64_t total() const { return total_; }

 private:
  void Work() {
    std::vector<Folder> found;
    std::uint64_t bytes = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      Folder folder;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !stack_.empty() || busy_ == 0; });
        if (stack_.empty()) break;
        folder = std::move(stack_.back());
        stack_.pop_back();
        ++busy_;
      }
      found.clear();
      Read(folder, buffer, found, bytes);
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
        for (Folder& child : found) {
          if (visited_.insert({child.device, child.inode}).second) stack_.push_back(std::move(child));
        }
        wake = !stack_.empty() || busy_ == 0;
      }
      if (wake) ready_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    total_ += bytes;
  }

  void Read(const Folder& folder, std::vector<char>& buffer, std::vector<Folder>& found,
            std::uint64_t& bytes) {
    const int fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    for (;;) {
      const long got = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const char* record = buffer.data() + at;
        unsigned short length;
        std::memcpy(&length, record + kRecordLengthAt, sizeof length);
        at += length;
        const char* name = record + kNameAt;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        struct stat status;
        if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(status.st_mode)) {
          bytes += static_cast<std::uint64_t>(status.st_size);
          continue;
        }
        std::string path = folder.path;
        if (path.back() != '/') path += '/';
        path += name;
        if (status.st_dev != folder.device && IsKernelFileSystem(path)) continue;
        found.push_back({std::move(path), status.st_dev, status.st_ino});
      }
    }
    close(fd);
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Folder> stack_;
  std::unordered_set<std::pair<dev_t, ino_t>, IdentityHash> visited_;
  int busy_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int threads = 2;
  int at = 1;
  if (argc == 4 && std::strcmp(argv[1], "-j") == 0) {
    threads = std::atoi(argv[2]);
    at = 3;
  }
  if (argc != at + 1 || threads < 1) {
    std::fprintf(stderr, "usage: floor_walk [-j THREADS] FOLDER\n");
    return 2;
  }
  struct stat status;
  if (stat(argv[at], &status) != 0 || !S_ISDIR(status.st_mode)) {
    std::fprintf(stderr, "floor_walk: %s is not a folder\n", argv[at]);
    return 2;
  }
  Walk walk({argv[at], status.st_dev, status.st_ino});
  walk.Run(threads);
  std::printf("%llu\n", static_cast<unsigned long long>(walk.total()));
  return 0;
}
