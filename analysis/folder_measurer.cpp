#include "analysis/folder_measurer.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "analysis/rows_ahead.h"

namespace appdu {

using platform::FolderContents;
using platform::FolderHandle;
using platform::FolderStatus;
using platform::kNoFolder;

namespace {

// The most folder handles a walk keeps, whatever the process may hold: more
// saves no time on any tree measured, and a deep tree reopens its folders
// from their nearest open ancestor instead.
constexpr std::size_t kMostHandles = 256;

// Runs `afterEach` once for each of `files` files; false when it asked to
// stop.
bool ReportFiles(std::uint64_t files, const std::function<bool()>& afterEach) {
  for (std::uint64_t i = 0; afterEach && i < files; ++i) {
    if (!afterEach()) return false;
  }
  return true;
}

std::thread StartThread(std::function<void()> run) { return std::thread(std::move(run)); }

}  // namespace

// Reads in flight beyond which a disk serves a cold walk no faster (a
// virtio disk measured: 8 threads 0.50 of two threads' time, 16 0.46).
constexpr unsigned kMostThreads = 16;

unsigned Cores() {
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return cores;
}

unsigned DefaultWalkThreads() { return std::max(kMostThreads, Cores()); }

FolderMeasurer::FolderMeasurer(unsigned threads, std::function<bool()> stillWanted,
                               const ThreadStarter& startThread, unsigned working)
    : stillWanted_(std::move(stillWanted)),
      allowance_(working > 0 ? working : Cores(), std::max(1u, threads)) {
  // Half of the handles the process may still open go to the walk; the other
  // half stays for the listed folder, the entries read ahead and the rest of
  // the program. A thread needs two for itself beside the root's: with too
  // few, fewer threads walk.
  threads = std::max(1u, threads);
  const std::size_t spare = platform::SpareFolderHandles();
  handleBudget_ = std::min(kMostHandles, spare / 2);
  while (threads > 1 && handleBudget_ < 2 + 2 * std::size_t{threads}) --threads;
  handleBudget_ = std::max(handleBudget_, 2 + 2 * std::size_t{threads});

  helpersAllowed_ = allowance_.Allowed() - 1;
  const ThreadStarter start = startThread ? startThread : ThreadStarter(StartThread);
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers_.push_back(start([this, i] { Serve(i - 1); }));
    } catch (const std::system_error&) {
      break;  // the system has no thread to spare: measure with fewer
    }
  }
}

void FolderMeasurer::ReviewAllowance(SharedWalk* walk) {
  if (!allowance_.Review(done_ + (walk != nullptr ? walk->FinishedItems() : 0))) return;
  const unsigned helpers = allowance_.Allowed() - 1;
  if (walk != nullptr) walk->AllowHelpers(helpers);
  {
    std::lock_guard lock(mutex_);
    helpersAllowed_ = helpers;
  }
  changed_.notify_all();
  parked_.notify_all();
}

FolderMeasurer::~FolderMeasurer() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  changed_.notify_all();
  parked_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

bool FolderMeasurer::CanMeasureAhead(unsigned helper) const {
  return helper < helpersAllowed_ && ahead_ != nullptr && ahead_->MayTakeNext() &&
         (!stillWanted_ || stillWanted_());
}

void FolderMeasurer::Serve(unsigned helper) {
  std::uint64_t walksSeen = 0;
  FolderContents contents;
  std::string name;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (helper >= helpersAllowed_) {
      // Not allowed to work now: parked apart, so that the work offered to
      // the others does not wake it for nothing.
      parked_.wait(lock, [&] { return quitting_ || helper < helpersAllowed_; });
      if (quitting_) return;
    }
    ++helpersIdle_;
    changed_.wait(lock, [&] {
      return quitting_ || helper >= helpersAllowed_ || (current_ != nullptr && walksStarted_ != walksSeen) ||
             CanMeasureAhead(helper);
    });
    --helpersIdle_;
    if (quitting_) return;
    if (helper >= helpersAllowed_) continue;
    if (current_ != nullptr && walksStarted_ != walksSeen) {
      // A walk comes first: the caller waits for it.
      walksSeen = walksStarted_;
      SharedWalk* walk = current_;
      ++helpersInWalk_;
      lock.unlock();
      walk->Help(static_cast<int>(helper));
      lock.lock();
      --helpersInWalk_;
      changed_.notify_all();
      continue;
    }
    RowsAhead& ahead = *ahead_;
    const std::size_t index = ahead.nextFree++;
    ++helpersAhead_;
    lock.unlock();
    AheadResult result;
    std::exception_ptr failure;
    try {
      result = ahead.Measure(index, contents, name);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
      if (!ahead.failure) ahead.failure = failure;
    } else {
      ahead.ResultOf(index) = std::move(result);
    }
    if (ahead.callerWaiting) aheadDone_.notify_one();
    if (--helpersAhead_ == 0 && ahead_ != &ahead) changed_.notify_all();
  }
}

std::optional<Measurement> FolderMeasurer::Finish(EntryRead& read, const std::function<bool()>& afterEach) {
  if (read.tree) return MeasureTree(read, afterEach);
  done_ += read.files;
  if (!ReportFiles(read.files, afterEach)) return std::nullopt;
  return read.figures;
}

std::optional<Measurement> FolderMeasurer::MeasureEntry(const OpenedFolder& parent, std::string_view name,
                                                        const std::function<bool()>& afterEach) {
  EntryRead read = ReadEntry(parent, name, contents_);
  return Finish(read, afterEach);
}

std::optional<Measurement> FolderMeasurer::MeasurePath(const platform::NativePath& path,
                                                       const std::function<bool()>& afterEach) {
  const OpenedFolder root = OpenFolderForMeasuring(path);
  if (root.handle == kNoFolder) {
    Measurement nothing;
    if (root.failure == platform::OpenFailure::Refused) nothing.below.unreadable = 1;
    return nothing;
  }
  if (root.virtualFileSystem) {
    platform::CloseFolder(root.handle);
    return Measurement{};
  }
  EntryRead read = ReadOpened(root.handle, root.status, contents_);
  return Finish(read, afterEach);
}

bool FolderMeasurer::Reopen(const OpenedFolder& parent, std::string_view name, EntryRead& read) {
  platform::OpenFailure failure;
  const FolderHandle handle = OpenChildWaiting(parent.handle, name, failure);
  if (handle == kNoFolder) return false;
  const std::optional<FolderStatus> status = platform::StatFolder(handle);
  if (!status || status->identity != read.status.identity) {
    platform::CloseFolder(handle);
    return false;
  }
  read.handle = handle;
  return true;
}

bool FolderMeasurer::MeasureEntries(const OpenedFolder& parent, std::size_t count, const EntryName& nameOf,
                                    const std::function<bool()>& afterEach, const EntryMeasured& measured) {
  RowsAhead ahead{parent, count, nameOf};
  const bool helped = !helpers_.empty() && count > 1;
  if (helped) {
    {
      std::lock_guard lock(mutex_);
      ahead_ = &ahead;
    }
    changed_.notify_all();
  }
  // However this ends, helpers leave the sequence before it goes away.
  struct Withdraw {
    FolderMeasurer& measurer;
    bool helped;
    ~Withdraw() {
      if (!helped) return;
      std::unique_lock lock(measurer.mutex_);
      measurer.ahead_ = nullptr;
      measurer.changed_.wait(lock, [&] { return measurer.helpersAhead_ == 0; });
    }
  } withdraw{*this, helped};

  std::string name;
  for (std::size_t index = 0; index < count; ++index) {
    ReviewAllowance(nullptr);
    AheadResult handed;
    {
      std::unique_lock lock(mutex_);
      ahead.handing = index;
      for (;;) {
        if (ahead.failure) std::rethrow_exception(ahead.failure);
        AheadResult& result = ahead.ResultOf(index);
        if (ahead.nextFree <= index) {
          // Nobody has taken it: this thread measures it, walk and all.
          ahead.nextFree = index + 1;
          break;
        }
        if (result.done) {
          handed = std::move(result);
          result = AheadResult();
          break;
        }
        // A helper is on it; read one further ahead meanwhile, or wait.
        if (ahead.MayTakeNext()) {
          const std::size_t next = ahead.nextFree++;
          lock.unlock();
          AheadResult readAhead = ahead.Measure(next, contents_, name);
          lock.lock();
          ahead.ResultOf(next) = std::move(readAhead);
          continue;
        }
        ahead.callerWaiting = true;
        aheadDone_.wait_for(lock, std::chrono::milliseconds(10));
        ahead.callerWaiting = false;
        if (!ahead.ResultOf(index).done) {
          lock.unlock();
          ReviewAllowance(nullptr);
          lock.lock();
        }
      }
      // Wake sleeping helpers once half of the room ahead is free again.
      if (helpersIdle_ > 0 && ahead.MayTakeNext() && ahead.nextFree - index <= kEntriesAhead / 2) {
        changed_.notify_all();
      }
    }

    std::optional<Measurement> figures;
    if (!handed.done) {
      nameOf(index, name);
      figures = MeasureEntry(parent, name, afterEach);
    } else if (handed.read.tree) {
      // Walked from what was read ahead, if it is still the same folder.
      nameOf(index, name);
      figures = Reopen(parent, name, handed.read) ? Finish(handed.read, afterEach)
                                                  : MeasureEntry(parent, name, afterEach);
    } else {
      figures = Finish(handed.read, afterEach);
    }
    if (!figures || !measured(index, *figures)) return false;
    ++done_;
  }
  return true;
}

std::optional<Measurement> FolderMeasurer::MeasureTree(EntryRead& read,
                                                       const std::function<bool()>& afterEach) {
  // The folder has been read: `read` holds its open handle, its status, its
  // own files and its subfolders' names.
  SharedWalk walk(handleBudget_, false, stillWanted_);
  walk.AllowHelpers(allowance_.Allowed() - 1);
  walk.StartAt(read.handle, read.status, read.subfolders, read.files);
  read.handle = kNoFolder;

  const bool shared = !helpers_.empty();
  if (shared) {
    {
      std::lock_guard lock(mutex_);
      current_ = &walk;
      ++walksStarted_;
    }
    changed_.notify_all();
  }
  // However this ends, helpers leave the walk before it goes away.
  struct Withdraw {
    FolderMeasurer& measurer;
    SharedWalk& walk;
    bool shared;
    ~Withdraw() {
      if (!shared) return;
      walk.Stop();
      std::unique_lock lock(measurer.mutex_);
      measurer.current_ = nullptr;
      measurer.changed_.wait(lock, [&] { return measurer.helpersInWalk_ == 0; });
    }
  } withdraw{*this, walk, shared};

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
  WalkTally tally;
  WalkTask task;
  try {
    while (reportFinished()) {
      if (!walk.Running()) break;
      if (!walk.StillWanted()) {
        wanted = false;
        break;
      }
      if (walk.Next(task, SharedWalk::kCallingThread)) walk.Process(task, contents_, tally);
      ReviewAllowance(&walk);
    }
  } catch (...) {
    walk.Fail(std::current_exception());
  }
  // A helper that found the measure no longer wanted stopped the walk short.
  if (wanted && !walk.Completed()) wanted = false;
  if (wanted) reportFinished();
  walk.Stop();
  if (shared) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return helpersInWalk_ == 0; });
  }
  done_ += walk.FinishedItems();
  walk.RethrowFailure();
  mostHandlesHeld_ = walk.MostHandlesHeld();
  if (!wanted) return std::nullopt;
  walk.AddTally(tally);
  WalkTally total = read.top;
  total.Add(walk.Tally());
  return total.Figures(read.status.lastWrite);
}

}  // namespace appdu
