#pragma once

// One walk of one folder tree, shared by the threads that join it: the
// queue of folders still to open, the folders kept open while their
// subfolders are opened, no folder entered inside itself, and the bound on open
// handles. Who runs it, and when, is FolderMeasurer's (folder_measurer.h);
// the walk in directory order of the file lists (file_api/ordered_walk.h) runs it on
// one thread.
//
// Rules of every walk:
// - Links (symbolic links, junctions) are never entered; they count their own
//   recorded size like a file.
// - A folder whose volume differs from its parent's and that is the root of a
//   kernel's virtual file system (proc, sysfs...) is not entered and counts 0.
// - No folder is entered inside itself, so bind mounts cannot make a loop,
//   and a folder that two mounts show is entered once. Within one mount a
//   folder has one parent, so only mount roots are recorded: the record grows
//   with the mounts met, not with the folders.
// - A folder that cannot be opened or read through counts what could be read
//   of it and is counted as unreadable, so its figures are known to be lower
//   bounds.
// - The walk holds at most its budget of folder handles at once, on every
//   shape of tree: a folder that has been read is kept open while its
//   subfolders are opened only while the budget allows, and is reopened from
//   its nearest open ancestor otherwise. An open that fails for want of
//   handles is never taken for an unreadable folder: the walk closes what it
//   keeps, waits for its other threads, and tries again; when no handle comes
//   free it fails with WalkResourceError.
//
// Threads: every member may be called from any thread that joins the walk.
// One mutex guards the queue, the nodes, the handles' accounting and the set
// of folders entered; the system calls that open, read and check folders run
// outside it, except closing a handle, which is cheap and keeps the
// accounting exact.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/measurement.h"
#include "platform/folder_access.h"

namespace appdu {

// A walk could not go on for want of a resource that did not come free (open
// handles): its figures would be a guess, so it gives none.
class WalkResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How long an open that found no handle to spare waits for one, in rounds of
// kHandleWait, before the walk gives up with NoHandleCameFree().
inline constexpr std::chrono::milliseconds kHandleWait{10};
inline constexpr int kHandleWaitRounds = 300;
WalkResourceError NoHandleCameFree();

// What a share of a walk found, added up folder by folder. Sums are held at
// the largest value instead of wrapping.
struct WalkTally {
  std::uint64_t bytes = 0;
  std::uint64_t allocated = 0;
  std::optional<platform::TimeValue> newest;
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t unreadable = 0;

  void AddTime(std::optional<platform::TimeValue> time);
  void Add(const WalkTally& other);
  // A folder that was opened and read: its own status and what reading it
  // found; `complete` is false when it could not be read through.
  void AddFolder(const platform::FolderStatus& status, const platform::FolderContents& contents,
                 bool complete);
  // A folder that is there but could not be opened or checked, with what its
  // entry in its parent says, when that could be read.
  void AddUnreadable(const std::optional<platform::EntryStatus>& entry);
  // The figures of an entry whose walk found this tally.
  Measurement Figures(std::optional<platform::TimeValue> lastWrite) const;
};

// A folder that has been read and has subfolders still to open or to walk.
struct WalkNode {
  WalkNode* parent = nullptr;
  std::string name;  // relative to the parent
  platform::FolderIdentity identity;
  std::uint32_t depth = 0;  // the root's is 0
  platform::FolderHandle handle = platform::kNoFolder;
  std::size_t unopened = 0;  // subfolders not yet opened: the handle is wanted
  std::size_t pins = 0;      // threads opening something through the handle
  std::size_t refs = 0;      // tasks not finished and child nodes alive
  // Kept handles, most recently used first.
  WalkNode* newer = nullptr;
  WalkNode* older = nullptr;
};

// A folder to open: a name below a folder that has been read.
struct WalkTask {
  WalkNode* parent = nullptr;
  std::string name;
  // Set by Next when the parent was open: pinned open for this task, with a
  // place in the budget taken for the task's own handle.
  platform::FolderHandle parentHandle = platform::kNoFolder;
};

class SharedWalk {
 public:
  // `handleBudget`: how many folder handles the walk may hold at once, the
  // root's included; it must be at least 2 + 2 per thread that joins.
  SharedWalk(std::size_t handleBudget, bool withNames, std::function<bool()> stillWanted);
  ~SharedWalk();
  SharedWalk(const SharedWalk&) = delete;
  SharedWalk& operator=(const SharedWalk&) = delete;

  // What opening one task's folder found.
  struct Visit {
    bool entered = false;      // read: `contents` holds its entries
    WalkNode* node = nullptr;  // set when it has subfolders to walk
  };

  // Takes over an open root folder that has been read: `subfolders` (taken
  // from) are its subfolders' names and `files` the number of its other
  // entries. Returns its node, or nothing when it has no subfolders (its
  // handle is then closed).
  WalkNode* StartAt(platform::FolderHandle handle, const platform::FolderStatus& status,
                    std::vector<std::string>& subfolders, std::uint64_t files);

  // Takes the next task; false when the walk is over or stopped. `helper`
  // numbers a helper thread from 0, or is kCallingThread. A helper sleeps
  // while others still work, and while its number is not below the helpers
  // allowed; the calling thread waits a short while at most, so that it can
  // serve its front end in between.
  static constexpr int kCallingThread = -1;
  bool Next(WalkTask& task, int helper);

  // How many helpers may take tasks (the calling thread always may); the
  // others sleep until this allows them again.
  void AllowHelpers(unsigned helpers);

  // Opens, checks and reads the folder of one task, adding what it finds to
  // `tally`. `contents` is a buffer of the calling thread.
  Visit Process(WalkTask& task, platform::FolderContents& contents, WalkTally& tally);

  // Works on tasks until the walk is over, as helper thread number `helper`
  // does; a failure (an exception) stops the walk and is kept for Rethrow.
  void Help(int helper);

  bool Running();
  // Every folder below the root was taken and finished: not stopped.
  bool Completed();
  bool StillWanted() const { return !stillWanted_ || stillWanted_(); }
  void Stop();
  // Stops the walk for a failure; the first one is kept.
  void Fail(std::exception_ptr failure);
  // Throws the failure that stopped the walk, if one did.
  void RethrowFailure();

  // Files and folders finished so far by every thread.
  std::uint64_t FinishedItems() const { return finishedItems_.load(std::memory_order_relaxed); }

  // Adds a thread's share to the walk's figures / everything added so far.
  void AddTally(const WalkTally& tally);
  WalkTally Tally();

  // The most handles the walk held at once so far.
  std::size_t MostHandlesHeld();

 private:
  struct Opened {
    platform::FolderHandle handle = platform::kNoFolder;
    platform::OpenFailure failure = platform::OpenFailure::None;
    std::optional<platform::EntryStatus> refusedEntry;  // what the parent says of a folder refused
  };

  // All of these run under the lock.
  WalkNode* NewNode(WalkNode* parent, std::string name, const platform::FolderIdentity& identity,
                    platform::FolderHandle handle, std::size_t subfolders);
  void PushChildren(WalkNode* node, std::vector<std::string>& subfolders);
  void Unref(WalkNode* node);
  void Keep(WalkNode* node, platform::FolderHandle handle);
  void Touch(WalkNode* node);
  void Forget(WalkNode* node);
  void Release(WalkNode* node);
  bool EvictOne();
  bool AcquireSlot(std::unique_lock<std::mutex>& lock);
  void ReleaseSlot();
  void CloseInFlight(platform::FolderHandle handle);
  platform::FolderHandle PinOpen(WalkNode* node, std::unique_lock<std::mutex>& lock);
  void Unpin(WalkNode* node);
  platform::FolderHandle OpenChild(platform::FolderHandle parent, std::string_view name,
                                   platform::OpenFailure& failure, std::unique_lock<std::mutex>& lock);

  Opened OpenTaskFolder(const WalkTask& task);
  Opened OpenBelowPinned(const WalkTask& task);
  // A folder where a loop could start (a mount root): false when it is one
  // of its own ancestors, or was entered before through another mount.
  bool FirstVisitOfMountRoot(const WalkNode* parent, const platform::FolderIdentity& identity);

  const std::size_t budget_;
  const bool withNames_;
  const std::function<bool()> stillWanted_;

  std::mutex mutex_;
  std::condition_variable wake_;       // a task was queued, or the walk ended
  std::condition_variable parked_;     // more helpers are allowed, or the walk ended
  std::condition_variable slotFreed_;  // a handle was closed
  std::vector<WalkTask> tasks_;
  std::deque<WalkNode> nodeStore_;
  std::vector<WalkNode*> freeNodes_;
  WalkNode* root_ = nullptr;
  WalkNode* newest_ = nullptr;  // the kept handles, most recently used first
  WalkNode* oldest_ = nullptr;
  // The mount roots entered (and the root): the only folders a walk can
  // meet twice.
  std::unordered_set<platform::FolderIdentity, platform::FolderIdentityHash> mountRootsEntered_;
  unsigned allowedHelpers_ = ~0u;
  std::size_t held_ = 0;  // handles open: kept by nodes and in flight
  std::size_t mostHeld_ = 0;
  std::size_t slotWaiters_ = 0;
  std::size_t outstanding_ = 0;  // tasks queued or being processed
  unsigned sleepers_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
  WalkTally tally_;

  std::atomic<std::uint64_t> finishedItems_{0};
};

}  // namespace appdu
