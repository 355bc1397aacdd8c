#pragma once

// The walk below one folder, the same on every system: which entries are
// entered, each folder at most once, a bounded number of open folders at any
// depth, and the threads that share the work. The OS is reached only through
// the per-folder primitives of platform/folder_access.h.
//
// Rules of every walk:
// - Links (symbolic links, junctions) are never entered; they count their own
//   recorded size like a file.
// - A folder whose volume differs from its parent's and that is the root of a
//   kernel's virtual file system (proc, sysfs...) is not entered and counts 0.
// - Each folder (volume, file ID) is entered at most once per walk, so bind
//   mounts cannot make a loop.
// - A folder that cannot be opened or read counts as empty.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/measurement.h"
#include "platform/clock.h"
#include "platform/folder_access.h"
#include "platform/native_path.h"

namespace appdu {

// A folder held open while its entries are measured one by one.
struct OpenedFolder {
  platform::FolderHandle handle = platform::kNoFolder;
  // Its identity and last-write time, read when it was opened.
  platform::FolderStatus status;
  // The folder lies in a kernel's virtual file system: nothing in it is entered.
  bool virtualFileSystem = false;
};

// Opens a folder to measure its entries; the handle is kNoFolder when it
// cannot be opened. The caller closes it with platform::CloseFolder.
OpenedFolder OpenFolderForMeasuring(const platform::NativePath& path);

// How many threads a walk uses by default: one per core.
unsigned DefaultWalkThreads();

class Walk;

// Measures folder trees with several threads that share one queue of
// folders. The helper threads are started once and sleep while there is
// nothing to do; the calling thread works too, and is the only one that runs
// `afterEach`.
class FolderMeasurer {
 public:
  // `stillWanted` is asked by every thread before each folder (so it must be
  // safe to call from any thread); once it answers false the running measure
  // stops promptly.
  explicit FolderMeasurer(unsigned threads = DefaultWalkThreads(), std::function<bool()> stillWanted = {});
  ~FolderMeasurer();
  FolderMeasurer(const FolderMeasurer&) = delete;
  FolderMeasurer& operator=(const FolderMeasurer&) = delete;

  // Measures the entry `name` of an open folder: a folder is walked, a link
  // or a file counts its own size. `afterEach` runs on this thread once for
  // every file and every subfolder the walk has finished; when it (or
  // `stillWanted`) returns false the walk stops and nothing is returned.
  // An entry that is gone measures as 0 with no time.
  std::optional<Measurement> MeasureEntry(const OpenedFolder& parent, std::string_view name,
                                          const std::function<bool()>& afterEach);

  // Measures the folder at `path`, following a link at its end as a typed
  // path is followed.
  std::optional<Measurement> MeasurePath(const platform::NativePath& path,
                                         const std::function<bool()>& afterEach);

  // Gives the name of entry `index` of a sequence; called from any thread.
  using EntryName = std::function<void(std::size_t index, std::string& name)>;
  // Takes the figures of entry `index`, on the calling thread, in order;
  // returns false to stop.
  using EntryMeasured = std::function<bool(std::size_t index, const Measurement& measurement)>;

  // Measures entries 0 .. count-1 of an open folder, each as MeasureEntry
  // does, and hands their figures to `measured` in order. While this thread
  // hands one over, the helpers measure the entries after it (up to a few
  // hundred ahead), so that a folder of many small subfolders keeps every
  // thread busy; an entry found to have subfolders is left to be walked
  // when its turn comes. `afterEach` runs only on this thread, for an entry's
  // files when its turn comes. Returns false when the measuring was stopped.
  bool MeasureEntries(const OpenedFolder& parent, std::size_t count, const EntryName& nameOf,
                      const std::function<bool()>& afterEach, const EntryMeasured& measured);

 private:
  struct EntriesAhead;
  struct AheadResult;

  std::optional<Measurement> MeasureTree(platform::FolderHandle handle, const platform::FolderStatus& status,
                                         const std::function<bool()>& afterEach);
  // Under the lock: whether a helper may take an entry ahead now.
  bool CanMeasureAhead() const;
  void Serve();

  std::function<bool()> stillWanted_;
  // The calling thread's buffer for reading folders, kept between measures.
  platform::FolderContents contents_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Walk* current_ = nullptr;  // the walk the helpers join, while one runs
  std::uint64_t walksStarted_ = 0;
  unsigned helpersInWalk_ = 0;
  EntriesAhead* ahead_ = nullptr;  // the entries being measured in order, while any are
  std::condition_variable aheadDone_;
  unsigned helpersAhead_ = 0;  // helpers measuring an entry ahead
  unsigned helpersIdle_ = 0;
  bool quitting_ = false;
};

// Receives a walk in order, on the calling thread. Each callback returns
// false to stop the walk.
class OrderedTreeVisitor {
 public:
  virtual ~OrderedTreeVisitor() = default;
  // The entries of the folder just entered that are not entered themselves
  // (files and links), in directory order, before any of its subfolders.
  virtual bool VisitFiles(const std::vector<platform::FileRecord>& files) = 0;
  // A subfolder of the folder being visited, about to be walked.
  virtual bool EnterFolder(std::string_view name) = 0;
  // That subfolder's whole subtree has been walked (or it could not be read,
  // or it was not entered under the rules above).
  virtual bool LeaveFolder() = 0;
};

// Walks the tree below the folder at `path` (a link at its end followed) on
// the calling thread, depth-first in pre-order: a folder's files, then each
// subfolder's subtree in directory order. Returns false when the visitor
// stopped it.
bool WalkInOrder(const platform::NativePath& path, OrderedTreeVisitor& visitor);

}  // namespace appdu
