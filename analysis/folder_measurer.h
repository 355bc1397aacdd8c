#pragma once

// Measures folder trees with several threads, the same on every system.
//
// Threads. A FolderMeasurer starts its helper threads once (fewer when the
// system refuses to start some: it works with those it has, down to none)
// and they sleep while there is nothing to do. Of them, only as many work at
// once as the ThreadAllowance lets: one per core while they keep the cores
// busy, more while they wait for the disk (the calling thread reviews it as
// it goes). The thread that calls it (the
// listing's: in a window, the GUI thread) works too, and is the only one
// that runs `afterEach`, the front end's pump; `stillWanted` is asked by
// every thread. Two kinds of work are shared:
// - a walk of one tree (shared_walk.h): every thread takes folders from its
//   queue; the calling thread wakes at least every few milliseconds to run
//   `afterEach` for what all threads have finished;
// - a sequence of entries measured in order (rows_ahead.h): the calling
//   thread hands their figures over one by one while helpers read the next
//   ones ahead.
// A walk comes first: helpers measuring ahead finish the entry they hold and
// join it.
//
// Locks. The measurer's mutex guards which work is on (the current walk, the
// entries ahead and the slots of their results) and the helpers' counts; the
// walk's own mutex guards the walk. The two are never held together: a
// helper leaves the measurer's lock before it joins a walk. No system call
// runs under the measurer's lock.
//
// Failures. An exception on a helper (memory or handles ran out) stops the
// work it was on and is thrown again on the calling thread once every helper
// has left that work, so a measure either gives figures or throws; it never
// gives figures for less than it was asked to measure.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/entry_reading.h"
#include "analysis/measurement.h"
#include "analysis/shared_walk.h"
#include "analysis/thread_allowance.h"
#include "platform/folder_access.h"
#include "platform/native_path.h"

namespace appdu {

// The most threads a measure uses by default: enough reads in flight for a
// disk that is waited on; as many as there are cores while nothing waits
// (thread_allowance.h).
unsigned DefaultWalkThreads();

struct RowsAhead;

class FolderMeasurer {
 public:
  // Starts one helper thread; replaced in tests to make starting fail.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  // `threads`, the most that measure at once, counts the calling thread;
  // fewer are started when the process may not hold the folder handles that
  // many would need. At first, and while they keep the cores busy, one per
  // core works, or `working` when given (tests set every thread to work).
  // `stillWanted` is asked by every thread before each folder (so it must be
  // safe to call from any thread); once it answers false the running measure
  // stops promptly.
  explicit FolderMeasurer(unsigned threads = DefaultWalkThreads(), std::function<bool()> stillWanted = {},
                          const ThreadStarter& startThread = {}, unsigned working = 0);
  ~FolderMeasurer();
  FolderMeasurer(const FolderMeasurer&) = delete;
  FolderMeasurer& operator=(const FolderMeasurer&) = delete;

  // The threads that measure, the calling one included.
  unsigned Threads() const { return static_cast<unsigned>(helpers_.size()) + 1; }
  // How many folder handles a walk may hold at once.
  std::size_t HandleBudget() const { return handleBudget_; }

  // Measures the entry `name` of an open folder: a folder is walked, a link
  // or a file counts its own figures. `afterEach` runs on this thread once
  // for every file and every subfolder the walk has finished; when it (or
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
  // hands one over, the helpers read the entries after it (up to a few
  // hundred ahead); an entry found to have subfolders is walked, from what
  // was read of it, when its turn comes. `afterEach` runs only on this
  // thread, for an entry's files when its turn comes. Returns false when the
  // measuring was stopped.
  bool MeasureEntries(const OpenedFolder& parent, std::size_t count, const EntryName& nameOf,
                      const std::function<bool()>& afterEach, const EntryMeasured& measured);

  // The most folder handles the last walk held at once.
  std::size_t MostHandlesHeld() const { return mostHandlesHeld_; }

 private:
  std::optional<Measurement> Finish(EntryRead& read, const std::function<bool()>& afterEach);
  std::optional<Measurement> MeasureTree(EntryRead& read, const std::function<bool()>& afterEach);
  // An entry read ahead with subfolders, opened again for its walk; false
  // when it is no longer the folder that was read.
  bool Reopen(const OpenedFolder& parent, std::string_view name, EntryRead& read);
  // Under the lock: whether helper number `helper` may take an entry ahead now.
  bool CanMeasureAhead(unsigned helper) const;
  void Serve(unsigned helper);
  // Lets the helpers that the allowance allows now work: on the running walk
  // and on the entries ahead.
  void ReviewAllowance(SharedWalk* walk);

  const std::function<bool()> stillWanted_;
  ThreadAllowance allowance_;
  std::uint64_t done_ = 0;       // files and folders finished, for the allowance's pace
  unsigned helpersAllowed_ = 0;  // under the lock: for the entries ahead
  std::size_t handleBudget_ = 0;
  std::size_t mostHandlesHeld_ = 0;
  // The calling thread's buffer for reading folders, kept between measures.
  platform::FolderContents contents_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable changed_;  // work for the helpers allowed, or the end
  std::condition_variable parked_;   // more helpers allowed, or the end
  SharedWalk* current_ = nullptr;    // the walk the helpers join, while one runs
  std::uint64_t walksStarted_ = 0;
  unsigned helpersInWalk_ = 0;
  RowsAhead* ahead_ = nullptr;  // the entries being measured in order, while any are
  std::condition_variable aheadDone_;
  unsigned helpersAhead_ = 0;  // helpers measuring an entry ahead
  unsigned helpersIdle_ = 0;
  bool quitting_ = false;
};

}  // namespace appdu
