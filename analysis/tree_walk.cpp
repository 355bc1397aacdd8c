#include "analysis/tree_walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <unordered_set>

namespace appdu {

using platform::FolderContents;
using platform::FolderHandle;
using platform::FolderIdentity;
using platform::FolderStatus;
using platform::kNoFolder;

namespace {

// Beyond this many open folders, a folder that has been read is closed at
// once and reopened from its nearest open ancestor when its subfolders are
// opened. Ordinary trees never get near it; a deep tree with a side branch
// at every level would otherwise hold its whole depth open.
constexpr std::size_t kOpenFolderBudget = 256;
// How many folders of a reopened chain stay open for the next reopening.
constexpr std::size_t kKeptOfReopenedChain = 64;
// How long the calling thread waits for work before it runs `afterEach`
// again, so that a front end's events are served while helpers walk.
constexpr auto kCallerWait = std::chrono::milliseconds(10);

struct IdentityHash {
  std::size_t operator()(const FolderIdentity& id) const {
    return std::hash<std::uint64_t>()(id.fileLow ^ (id.fileHigh * 0x9E3779B97F4A7C15ull)) * 31 +
           std::hash<std::uint64_t>()(id.volume);
  }
};

}  // namespace

// A folder that has been read and still has subfolders to open. Its handle
// stays open until the last of them is opened (or the budget closes it).
struct WalkNode {
  WalkNode* parent = nullptr;
  std::string name;  // relative to the parent
  FolderIdentity identity;
  FolderHandle handle = kNoFolder;
  std::size_t unopened = 0;  // subfolders not yet opened
  std::size_t pins = 0;      // threads opening something through the handle
};

struct WalkTask {
  WalkNode* parent = nullptr;
  std::string name;
};

// One walk of one tree. The state shared by its threads is guarded by one
// mutex, taken a few times per folder; the system calls run outside it.
class Walk {
 public:
  Walk(bool withNames, bool withSizes, std::function<bool()> stillWanted)
      : withNames_(withNames), withSizes_(withSizes), stillWanted_(std::move(stillWanted)) {}

  ~Walk() {
    for (WalkNode& node : nodes_) platform::CloseFolder(node.handle);
  }

  // What reading one folder found.
  struct Visit {
    bool entered = false;
    WalkNode* node = nullptr;  // set when it has subfolders to walk
  };

  // Takes over an open root folder, already checked and read into
  // `contents`.
  Visit StartAt(FolderHandle handle, const FolderStatus& status, FolderContents& contents) {
    visited_.insert(status.identity);
    std::lock_guard lock(mutex_);
    finishedItems_.fetch_add(contents.fileCount, std::memory_order_relaxed);
    if (contents.subfolders.empty()) {
      platform::CloseFolder(handle);
      return {true, nullptr};
    }
    WalkNode* root = KeepNode(nullptr, {}, status.identity, handle, contents.subfolders.size());
    ++root->pins;  // the root stays open for the whole walk
    PushChildren(root, contents);
    return {true, root};
  }

  // Opens, checks and reads the folder of one task.
  Visit Process(WalkTask& task, FolderContents& contents) {
    const FolderHandle handle = OpenTaskFolder(task);
    std::optional<FolderStatus> status;
    if (handle != kNoFolder) status = platform::StatFolder(handle);
    const bool enter = status && !(status->identity.volume != task.parent->identity.volume &&
                                   platform::IsVirtualFileSystem(handle));
    Visit visit;
    if (enter && FirstVisit(status->identity)) {
      platform::ReadFolder(handle, withNames_, withSizes_, contents);
      visit.entered = true;
    } else {
      contents.subfolders.clear();
      contents.files.clear();
      contents.fileCount = contents.fileBytes = 0;
    }
    std::lock_guard lock(mutex_);
    finishedItems_.fetch_add(contents.fileCount + 1, std::memory_order_relaxed);
    if (contents.subfolders.empty()) {
      if (handle != kNoFolder) platform::CloseFolder(handle);
    } else {
      visit.node =
          KeepNode(task.parent, std::move(task.name), status->identity, handle, contents.subfolders.size());
      PushChildren(visit.node, contents);
    }
    if (--outstanding_ == 0 || (sleepers_ > 0 && !tasks_.empty())) wake_.notify_all();
    return visit;
  }

  // Takes the next task; false when the walk is over or stopped. A helper
  // sleeps while others still work; the caller wakes after `wait` to pump.
  bool Next(WalkTask& task, bool helper) {
    std::unique_lock lock(mutex_);
    for (bool waited = false;; waited = true) {
      if (stopped_ || outstanding_ == 0) return false;
      if (!tasks_.empty()) {
        task = std::move(tasks_.back());
        tasks_.pop_back();
        return true;
      }
      if (waited && !helper) return false;
      ++sleepers_;
      if (helper) {
        wake_.wait(lock);
      } else {
        wake_.wait_for(lock, kCallerWait);
      }
      --sleepers_;
    }
  }

  bool Running() {
    std::lock_guard lock(mutex_);
    return !stopped_ && outstanding_ > 0;
  }

  bool StillWanted() const { return !stillWanted_ || stillWanted_(); }

  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    wake_.notify_all();
  }

  // Files and folders finished so far by every thread.
  std::uint64_t FinishedItems() const { return finishedItems_.load(std::memory_order_relaxed); }

  // Works on tasks until the walk is over, as a helper thread does.
  void Help() {
    FolderContents contents;
    WalkTask task;
    while (Next(task, true)) {
      if (!StillWanted()) {
        Stop();
        return;
      }
      bytes_.fetch_add(Process(task, contents).entered ? contents.fileBytes : 0, std::memory_order_relaxed);
    }
  }

  void AddBytes(std::uint64_t bytes) { bytes_.fetch_add(bytes, std::memory_order_relaxed); }
  std::uint64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }

 private:
  // Under the lock.
  WalkNode* KeepNode(WalkNode* parent, std::string name, const FolderIdentity& identity, FolderHandle handle,
                     std::size_t subfolders) {
    WalkNode& node = nodes_.emplace_back();
    node.parent = parent;
    node.name = std::move(name);
    node.identity = identity;
    node.unopened = subfolders;
    if (parent != nullptr && openHandles_ >= kOpenFolderBudget) {
      platform::CloseFolder(handle);
    } else {
      node.handle = handle;
      ++openHandles_;
    }
    return &node;
  }

  // Under the lock. Pushed last to first, so that they are taken first to
  // last: one thread alone walks in directory order, depth first.
  void PushChildren(WalkNode* node, FolderContents& contents) {
    for (auto name = contents.subfolders.rbegin(); name != contents.subfolders.rend(); ++name) {
      tasks_.push_back({node, std::move(*name)});
    }
    outstanding_ += contents.subfolders.size();
  }

  // Under the lock: closes a node's handle once nothing more needs it.
  void Release(WalkNode* node) {
    if (node->unopened == 0 && node->pins == 0 && node->handle != kNoFolder) {
      platform::CloseFolder(node->handle);
      node->handle = kNoFolder;
      --openHandles_;
    }
  }

  FolderHandle OpenTaskFolder(const WalkTask& task) {
    WalkNode* parent = task.parent;
    std::unique_lock lock(mutex_);
    const FolderHandle parentHandle = PinOpen(parent, lock);
    FolderHandle handle = kNoFolder;
    if (parentHandle != kNoFolder) {
      lock.unlock();
      handle = platform::OpenChildFolder(parentHandle, task.name);
      lock.lock();
      --parent->pins;
    }
    --parent->unopened;
    Release(parent);
    return handle;
  }

  // Under the lock: the node's handle, pinned so that nobody closes it,
  // reopened from its nearest open ancestor when the budget closed it.
  // kNoFolder when a folder on the way is gone or is no longer the same.
  FolderHandle PinOpen(WalkNode* node, std::unique_lock<std::mutex>& lock) {
    if (node->handle != kNoFolder) {
      ++node->pins;
      return node->handle;
    }
    std::vector<WalkNode*> chain;  // from the node up to below the anchor
    WalkNode* anchor = node;
    while (anchor->handle == kNoFolder) {
      chain.push_back(anchor);
      anchor = anchor->parent;  // the root stays open, so this ends
    }
    ++anchor->pins;
    const FolderHandle anchorHandle = anchor->handle;
    lock.unlock();

    std::vector<FolderHandle> opened;  // top down
    FolderHandle current = anchorHandle;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
      const FolderHandle next = platform::OpenChildFolder(current, (*link)->name);
      const std::optional<FolderStatus> status =
          next == kNoFolder ? std::nullopt : platform::StatFolder(next);
      if (!status || status->identity != (*link)->identity) {
        if (next != kNoFolder) platform::CloseFolder(next);
        break;
      }
      opened.push_back(next);
      current = next;
    }

    lock.lock();
    --anchor->pins;
    Release(anchor);
    const bool complete = opened.size() == chain.size();
    for (std::size_t i = 0; i < opened.size(); ++i) {
      WalkNode* link = chain[chain.size() - 1 - i];
      const bool keep = complete && i + kKeptOfReopenedChain >= opened.size() && link->handle == kNoFolder &&
                        link->unopened > 0;
      if (keep) {
        link->handle = opened[i];
        ++openHandles_;
      } else {
        platform::CloseFolder(opened[i]);
      }
    }
    if (!complete || node->handle == kNoFolder) return kNoFolder;
    ++node->pins;
    return node->handle;
  }

  bool FirstVisit(const FolderIdentity& identity) {
    std::lock_guard lock(mutex_);
    return visited_.insert(identity).second;
  }

  const bool withNames_;
  const bool withSizes_;
  const std::function<bool()> stillWanted_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<WalkTask> tasks_;
  std::deque<WalkNode> nodes_;
  std::unordered_set<FolderIdentity, IdentityHash> visited_;
  std::size_t openHandles_ = 0;
  std::size_t outstanding_ = 0;  // tasks queued or being processed
  unsigned sleepers_ = 0;
  bool stopped_ = false;

  std::atomic<std::uint64_t> finishedItems_{0};
  std::atomic<std::uint64_t> bytes_{0};
};

namespace {

// How many entries of a sequence may be measured beyond the one being handed
// over; the helpers are woken again once half of that room is free.
constexpr std::size_t kEntriesAhead = 256;

Measurement MeasurementOf(const platform::EntryStatus& entry) {
  return {static_cast<std::int64_t>(entry.size), entry.lastWrite, {}};
}

// What reading one entry on its own found: its figures (a file, a link, a
// folder without subfolders or one not entered), or an open folder, already
// read, whose subfolders are still to be walked.
struct EntryRead {
  Measurement figures;
  std::uint64_t filesBelow = 0;  // files counted in the figures
  bool tree = false;
  FolderHandle handle = kNoFolder;  // when a tree
  FolderStatus status;              // when a tree
};

EntryRead ReadOpened(FolderHandle handle, const FolderStatus& status, FolderContents& contents) {
  platform::ReadFolder(handle, false, true, contents);
  EntryRead read;
  if (!contents.subfolders.empty()) {
    read.tree = true;
    read.handle = handle;
    read.status = status;
    return read;
  }
  platform::CloseFolder(handle);
  read.figures = {static_cast<std::int64_t>(contents.fileBytes), status.lastWrite, {}};
  read.filesBelow = contents.fileCount;
  return read;
}

EntryRead ReadEntry(const OpenedFolder& parent, std::string_view name, FolderContents& contents) {
  if (parent.handle == kNoFolder) return {};
  const FolderHandle handle =
      parent.virtualFileSystem ? kNoFolder : platform::OpenChildFolder(parent.handle, name);
  std::optional<FolderStatus> status;
  if (handle != kNoFolder) status = platform::StatFolder(handle);
  if (status &&
      !(status->identity.volume != parent.status.identity.volume && platform::IsVirtualFileSystem(handle))) {
    return ReadOpened(handle, *status, contents);
  }
  // A link, a file, a folder that cannot be read or is not entered: its own
  // figures.
  if (handle != kNoFolder) platform::CloseFolder(handle);
  EntryRead read;
  const std::optional<platform::EntryStatus> entry = platform::StatEntry(parent.handle, name);
  if (entry) {
    read.figures = MeasurementOf(*entry);
    if (entry->kind == platform::EntryKind::Folder) read.figures.size = 0;
  }
  return read;
}

// Runs `afterEach` once for each of `files` files; false when it asked to
// stop.
bool ReportFiles(std::uint64_t files, const std::function<bool()>& afterEach) {
  for (std::uint64_t i = 0; afterEach && i < files; ++i) {
    if (!afterEach()) return false;
  }
  return true;
}

}  // namespace

// An entry measured ahead of its turn.
struct FolderMeasurer::AheadResult {
  bool done = false;
  bool tree = false;  // it has subfolders: walked when its turn comes
  Measurement figures;
  std::uint64_t filesBelow = 0;
};

// A sequence of entries being measured in order. Guarded by the measurer's
// mutex.
struct FolderMeasurer::EntriesAhead {
  const OpenedFolder& parent;
  const std::size_t count;
  const EntryName& nameOf;
  std::size_t handing = 0;   // the entry whose turn it is
  std::size_t nextFree = 0;  // entries before it are taken by some thread
  bool callerWaiting = false;
  std::vector<AheadResult> results = std::vector<AheadResult>(kEntriesAhead);

  bool MayTakeNext() const { return nextFree < count && nextFree < handing + kEntriesAhead; }
  AheadResult& ResultOf(std::size_t index) { return results[index % kEntriesAhead]; }

  // Outside the lock: measures entry `index` without walking it.
  AheadResult Measure(std::size_t index, FolderContents& contents, std::string& name) const {
    nameOf(index, name);
    const EntryRead read = ReadEntry(parent, name, contents);
    AheadResult result;
    result.done = true;
    if (read.tree) {
      platform::CloseFolder(read.handle);
      result.tree = true;
    } else {
      result.figures = read.figures;
      result.filesBelow = read.filesBelow;
    }
    return result;
  }
};

OpenedFolder OpenFolderForMeasuring(const platform::NativePath& path) {
  OpenedFolder folder;
  folder.handle = platform::OpenFolder(path);
  if (folder.handle == kNoFolder) return folder;
  const std::optional<FolderStatus> status = platform::StatFolder(folder.handle);
  if (!status) {
    platform::CloseFolder(folder.handle);
    folder.handle = kNoFolder;
    return folder;
  }
  folder.status = *status;
  folder.virtualFileSystem = platform::IsVirtualFileSystem(folder.handle);
  return folder;
}

unsigned DefaultWalkThreads() {
  static const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  return threads;
}

FolderMeasurer::FolderMeasurer(unsigned threads, std::function<bool()> stillWanted)
    : stillWanted_(std::move(stillWanted)) {
  for (unsigned i = 1; i < threads; ++i) helpers_.emplace_back(&FolderMeasurer::Serve, this);
}

FolderMeasurer::~FolderMeasurer() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  changed_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

bool FolderMeasurer::CanMeasureAhead() const {
  return ahead_ != nullptr && ahead_->MayTakeNext() && (!stillWanted_ || stillWanted_());
}

void FolderMeasurer::Serve() {
  std::uint64_t walksSeen = 0;
  FolderContents contents;
  std::string name;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++helpersIdle_;
    changed_.wait(lock, [&] {
      return quitting_ || (current_ != nullptr && walksStarted_ != walksSeen) || CanMeasureAhead();
    });
    --helpersIdle_;
    if (quitting_) return;
    if (current_ != nullptr && walksStarted_ != walksSeen) {
      // A walk comes first: the caller waits for it.
      walksSeen = walksStarted_;
      Walk* walk = current_;
      ++helpersInWalk_;
      lock.unlock();
      walk->Help();
      lock.lock();
      --helpersInWalk_;
      changed_.notify_all();
      continue;
    }
    EntriesAhead& ahead = *ahead_;
    const std::size_t index = ahead.nextFree++;
    ++helpersAhead_;
    lock.unlock();
    const AheadResult result = ahead.Measure(index, contents, name);
    lock.lock();
    ahead.ResultOf(index) = result;
    if (ahead.callerWaiting) aheadDone_.notify_all();
    if (--helpersAhead_ == 0 && ahead_ != &ahead) changed_.notify_all();
  }
}

std::optional<Measurement> FolderMeasurer::MeasureEntry(const OpenedFolder& parent, std::string_view name,
                                                        const std::function<bool()>& afterEach) {
  const EntryRead read = ReadEntry(parent, name, contents_);
  if (read.tree) return MeasureTree(read.handle, read.status, afterEach);
  if (!ReportFiles(read.filesBelow, afterEach)) return std::nullopt;
  return read.figures;
}

std::optional<Measurement> FolderMeasurer::MeasurePath(const platform::NativePath& path,
                                                       const std::function<bool()>& afterEach) {
  const OpenedFolder root = OpenFolderForMeasuring(path);
  if (root.handle == kNoFolder) return Measurement{};
  if (root.virtualFileSystem) {
    platform::CloseFolder(root.handle);
    return Measurement{};
  }
  const EntryRead read = ReadOpened(root.handle, root.status, contents_);
  if (read.tree) return MeasureTree(read.handle, read.status, afterEach);
  if (!ReportFiles(read.filesBelow, afterEach)) return std::nullopt;
  return read.figures;
}

bool FolderMeasurer::MeasureEntries(const OpenedFolder& parent, std::size_t count, const EntryName& nameOf,
                                    const std::function<bool()>& afterEach, const EntryMeasured& measured) {
  EntriesAhead ahead{parent, count, nameOf};
  const bool helped = !helpers_.empty() && count > 1;
  if (helped) {
    {
      std::lock_guard lock(mutex_);
      ahead_ = &ahead;
    }
    changed_.notify_all();
  }

  std::string name;
  bool wanted = true;
  for (std::size_t index = 0; wanted && index < count; ++index) {
    AheadResult handed;
    {
      std::unique_lock lock(mutex_);
      ahead.handing = index;
      for (;;) {
        AheadResult& result = ahead.ResultOf(index);
        if (ahead.nextFree <= index) {
          // Nobody has taken it: this thread measures it, walk and all.
          ahead.nextFree = index + 1;
          break;
        }
        if (result.done) {
          handed = result;
          result = AheadResult();
          break;
        }
        // A helper is on it; measure one further ahead meanwhile, or wait.
        if (ahead.MayTakeNext()) {
          const std::size_t next = ahead.nextFree++;
          lock.unlock();
          const AheadResult measuredAhead = ahead.Measure(next, contents_, name);
          lock.lock();
          ahead.ResultOf(next) = measuredAhead;
          continue;
        }
        ahead.callerWaiting = true;
        aheadDone_.wait(lock);
        ahead.callerWaiting = false;
      }
      // Wake sleeping helpers once half of the room ahead is free again.
      if (helpersIdle_ > 0 && ahead.MayTakeNext() && ahead.nextFree - index <= kEntriesAhead / 2) {
        changed_.notify_all();
      }
    }

    std::optional<Measurement> figures;
    if (!handed.done || handed.tree) {
      nameOf(index, name);
      figures = MeasureEntry(parent, name, afterEach);
    } else if (ReportFiles(handed.filesBelow, afterEach)) {
      figures = handed.figures;
    }
    if (!figures || !measured(index, *figures)) wanted = false;
  }

  if (helped) {
    std::unique_lock lock(mutex_);
    ahead_ = nullptr;
    changed_.wait(lock, [&] { return helpersAhead_ == 0; });
  }
  return wanted;
}

std::optional<Measurement> FolderMeasurer::MeasureTree(FolderHandle handle, const FolderStatus& status,
                                                       const std::function<bool()>& afterEach) {
  // The folder has been read into `contents_`.
  FolderContents& contents = contents_;
  Walk walk(false, true, stillWanted_);
  const Walk::Visit root = walk.StartAt(handle, status, contents);
  walk.AddBytes(contents.fileBytes);

  const bool shared = root.node != nullptr && !helpers_.empty();
  if (shared) {
    std::lock_guard lock(mutex_);
    current_ = &walk;
    ++walksStarted_;
  }
  if (shared) changed_.notify_all();

  // This thread works too, and runs `afterEach` for what every thread has
  // finished, in between.
  std::uint64_t reported = 0;
  bool wanted = true;
  const auto reportFinished = [&] {
    for (const std::uint64_t finished = walk.FinishedItems(); wanted && reported < finished; ++reported) {
      if (afterEach && !afterEach()) wanted = false;
    }
    return wanted;
  };
  WalkTask task;
  while (reportFinished()) {
    if (!walk.Running()) break;
    if (!walk.StillWanted()) {
      wanted = false;
      break;
    }
    if (walk.Next(task, false)) walk.AddBytes(walk.Process(task, contents).entered ? contents.fileBytes : 0);
  }
  if (wanted) reportFinished();
  if (!wanted) walk.Stop();

  if (shared) {
    std::unique_lock lock(mutex_);
    current_ = nullptr;
    changed_.wait(lock, [&] { return helpersInWalk_ == 0; });
  }
  if (!wanted) return std::nullopt;
  return Measurement{static_cast<std::int64_t>(walk.Bytes()), status.lastWrite, {}};
}

bool WalkInOrder(const platform::NativePath& path, OrderedTreeVisitor& visitor) {
  const OpenedFolder root = OpenFolderForMeasuring(path);
  if (root.handle == kNoFolder) return true;
  if (root.virtualFileSystem) {
    platform::CloseFolder(root.handle);
    return true;
  }
  Walk walk(true, false, {});
  FolderContents contents;
  platform::ReadFolder(root.handle, true, false, contents);
  const Walk::Visit start = walk.StartAt(root.handle, root.status, contents);
  if (!visitor.VisitFiles(contents.files)) return false;
  if (start.node == nullptr) return true;

  // The folders entered and not yet left, below the root: one thread alone
  // takes the tasks in pre-order, so a task's parent is always on this path.
  std::vector<WalkNode*> path_{start.node};
  WalkTask task;
  while (walk.Next(task, false)) {
    while (path_.back() != task.parent) {
      path_.pop_back();
      if (!visitor.LeaveFolder()) return false;
    }
    if (!visitor.EnterFolder(task.name)) return false;
    const Walk::Visit visit = walk.Process(task, contents);
    if (visit.entered && !visitor.VisitFiles(contents.files)) return false;
    if (visit.node != nullptr) {
      path_.push_back(visit.node);
    } else if (!visitor.LeaveFolder()) {
      return false;
    }
  }
  while (path_.size() > 1) {
    path_.pop_back();
    if (!visitor.LeaveFolder()) return false;
  }
  return true;
}

}  // namespace appdu
