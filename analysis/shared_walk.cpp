#include "analysis/shared_walk.h"

#include <chrono>
#include <thread>

namespace appdu {

using platform::FolderContents;
using platform::FolderHandle;
using platform::FolderIdentity;
using platform::FolderStatus;
using platform::kNoFolder;
using platform::OpenFailure;

namespace {

// How long the calling thread waits for work before it serves its front end
// again, while helpers walk.
constexpr auto kCallerWait = std::chrono::milliseconds(10);

std::int64_t HeldTotal(std::uint64_t sum) { return SaturatingAdd(0, sum); }

}  // namespace

WalkResourceError NoHandleCameFree() {
  return WalkResourceError("no file handle came free: the process's limit on open files is reached");
}

void WalkTally::AddTime(std::optional<platform::TimeValue> time) {
  if (time && (!newest || *time > *newest)) newest = time;
}

void WalkTally::Add(const WalkTally& other) {
  bytes = platform::AddHeld(bytes, other.bytes);
  allocated = platform::AddHeld(allocated, other.allocated);
  AddTime(other.newest);
  files += other.files;
  folders += other.folders;
  unreadable += other.unreadable;
}

void WalkTally::AddFolder(const FolderStatus& status, const FolderContents& contents, bool complete) {
  bytes = platform::AddHeld(bytes, contents.fileBytes);
  allocated = platform::AddHeld(allocated, platform::AddHeld(status.allocated, contents.fileAllocated));
  allocated = platform::AddHeld(allocated, contents.folderAllocated);
  AddTime(status.lastWrite);
  AddTime(contents.newestFile);
  files += contents.fileCount;
  folders += contents.subfolders.size();
  if (!complete) ++unreadable;
}

void WalkTally::AddUnreadable(const std::optional<platform::EntryStatus>& entry) {
  ++unreadable;
  if (!entry) return;
  allocated = platform::AddHeld(allocated, entry->allocated);
  AddTime(entry->lastWrite);
}

Measurement WalkTally::Figures(std::optional<platform::TimeValue> lastWrite) const {
  Measurement figures;
  figures.size = HeldTotal(bytes);
  figures.lastWrite = lastWrite;
  figures.below.allocated = HeldTotal(allocated);
  figures.below.newest = newest;
  figures.below.files = files;
  figures.below.folders = folders;
  figures.below.unreadable = unreadable;
  return figures;
}

SharedWalk::SharedWalk(std::size_t handleBudget, bool withNames, std::function<bool()> stillWanted)
    : budget_(handleBudget), withNames_(withNames), stillWanted_(std::move(stillWanted)) {}

SharedWalk::~SharedWalk() {
  for (WalkNode& node : nodeStore_) platform::CloseFolder(node.handle);
}

WalkNode* SharedWalk::StartAt(FolderHandle handle, const FolderStatus& status,
                              std::vector<std::string>& subfolders, std::uint64_t files) {
  std::lock_guard lock(mutex_);
  mountRootsEntered_.insert(status.identity);
  finishedItems_.fetch_add(files, std::memory_order_relaxed);
  if (subfolders.empty()) {
    platform::CloseFolder(handle);
    return nullptr;
  }
  held_ = mostHeld_ = 1;
  root_ = NewNode(nullptr, {}, status.identity, handle, subfolders.size());
  // The root stays open and alive for the whole walk: every reopening starts
  // from it at the latest.
  ++root_->pins;
  ++root_->refs;
  PushChildren(root_, subfolders);
  return root_;
}

bool SharedWalk::Next(WalkTask& task, int helper) {
  std::unique_lock lock(mutex_);
  for (bool waited = false;; waited = true) {
    if (stopped_ || outstanding_ == 0) return false;
    const bool allowed = helper < 0 || static_cast<unsigned>(helper) < allowedHelpers_;
    if (allowed && !tasks_.empty()) {
      task = std::move(tasks_.back());
      tasks_.pop_back();
      // Most tasks find their parent open and a handle to spare: pinned now,
      // under the same lock, the task's folder is opened without another.
      task.parentHandle = kNoFolder;
      WalkNode* parent = task.parent;
      if (parent->handle != kNoFolder && held_ < budget_) {
        ++parent->pins;
        Touch(parent);
        if (++held_ > mostHeld_) mostHeld_ = held_;
        task.parentHandle = parent->handle;
      }
      return true;
    }
    if (waited && helper < 0) return false;
    if (!allowed) {
      // Parked apart, so that the tasks queued do not wake it for nothing.
      parked_.wait(lock);
      continue;
    }
    ++sleepers_;
    if (helper >= 0) {
      wake_.wait(lock);
    } else {
      wake_.wait_for(lock, kCallerWait);
    }
    --sleepers_;
  }
}

void SharedWalk::AllowHelpers(unsigned helpers) {
  std::lock_guard lock(mutex_);
  if (helpers > allowedHelpers_) parked_.notify_all();
  allowedHelpers_ = helpers;
}

SharedWalk::Visit SharedWalk::Process(WalkTask& task, FolderContents& contents, WalkTally& tally) {
  contents.subfolders.clear();
  contents.files.clear();
  contents.fileCount = 0;
  const bool pinned = task.parentHandle != kNoFolder;
  const Opened opened = pinned ? OpenBelowPinned(task) : OpenTaskFolder(task);
  const FolderHandle handle = opened.handle;
  std::optional<FolderStatus> status;
  if (handle != kNoFolder) status = platform::StatFolder(handle);
  Visit visit;
  if (status) {
    const bool otherVolume = status->identity.volume != task.parent->identity.volume;
    const bool enter = !(otherVolume && platform::IsVirtualFileSystem(handle)) &&
                       (!status->mountRoot || FirstVisitOfMountRoot(task.parent, status->identity));
    if (enter) {
      const bool complete = platform::ReadFolder(handle, withNames_, true, contents);
      tally.AddFolder(*status, contents, complete);
      visit.entered = true;
    }
  } else if (handle != kNoFolder || opened.failure == OpenFailure::Refused) {
    tally.AddUnreadable(opened.refusedEntry);
  }

  std::lock_guard lock(mutex_);
  WalkNode* parent = task.parent;
  if (pinned) {
    if (handle == kNoFolder) ReleaseSlot();
    --parent->pins;
    --parent->unopened;
    Release(parent);
  }
  finishedItems_.fetch_add(contents.fileCount + 1, std::memory_order_relaxed);
  if (!visit.entered || contents.subfolders.empty()) {
    if (handle != kNoFolder) CloseInFlight(handle);
  } else {
    visit.node = NewNode(parent, std::move(task.name), status->identity, handle, contents.subfolders.size());
    PushChildren(visit.node, contents.subfolders);
  }
  Unref(parent);
  if (--outstanding_ == 0) {
    wake_.notify_all();
    parked_.notify_all();
  } else {
    // One sleeper per task queued: waking them all for a few tasks only has
    // them fight for the lock.
    for (std::size_t woken = 0; woken < sleepers_ && woken < tasks_.size(); ++woken) wake_.notify_one();
  }
  return visit;
}

void SharedWalk::Help(int helper) {
  try {
    FolderContents contents;
    WalkTally tally;
    WalkTask task;
    while (Next(task, helper)) {
      if (!StillWanted()) {
        Stop();
        break;
      }
      Process(task, contents, tally);
    }
    AddTally(tally);
  } catch (...) {
    Fail(std::current_exception());
  }
}

bool SharedWalk::Running() {
  std::lock_guard lock(mutex_);
  return !stopped_ && outstanding_ > 0;
}

bool SharedWalk::Completed() {
  std::lock_guard lock(mutex_);
  return !stopped_ && outstanding_ == 0;
}

void SharedWalk::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  wake_.notify_all();
  parked_.notify_all();
  slotFreed_.notify_all();
}

void SharedWalk::Fail(std::exception_ptr failure) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = std::move(failure);
  stopped_ = true;
  wake_.notify_all();
  parked_.notify_all();
  slotFreed_.notify_all();
}

void SharedWalk::RethrowFailure() {
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    failure = failure_;
  }
  if (failure) std::rethrow_exception(failure);
}

void SharedWalk::AddTally(const WalkTally& tally) {
  std::lock_guard lock(mutex_);
  tally_.Add(tally);
}

WalkTally SharedWalk::Tally() {
  std::lock_guard lock(mutex_);
  return tally_;
}

std::size_t SharedWalk::MostHandlesHeld() {
  std::lock_guard lock(mutex_);
  return mostHeld_;
}

WalkNode* SharedWalk::NewNode(WalkNode* parent, std::string name, const FolderIdentity& identity,
                              FolderHandle handle, std::size_t subfolders) {
  WalkNode* node;
  if (freeNodes_.empty()) {
    node = &nodeStore_.emplace_back();
  } else {
    node = freeNodes_.back();
    freeNodes_.pop_back();
    *node = WalkNode();
  }
  node->parent = parent;
  node->name = std::move(name);
  node->identity = identity;
  node->depth = parent == nullptr ? 0 : parent->depth + 1;
  node->unopened = subfolders;
  if (parent != nullptr) ++parent->refs;
  // The handle's place in the budget passes from the open to the node.
  Keep(node, handle);
  return node;
}

// Pushed last to first, so that they are taken first to last: one thread
// alone walks in directory order, depth first.
void SharedWalk::PushChildren(WalkNode* node, std::vector<std::string>& subfolders) {
  for (auto name = subfolders.rbegin(); name != subfolders.rend(); ++name) {
    tasks_.push_back({node, std::move(*name)});
  }
  node->refs += subfolders.size();
  outstanding_ += subfolders.size();
  subfolders.clear();
}

// A node is forgotten once no task below it is left: the memory of a walk
// follows the folders waiting, not the folders done.
void SharedWalk::Unref(WalkNode* node) {
  while (node != nullptr && --node->refs == 0) {
    WalkNode* parent = node->parent;
    if (node->handle != kNoFolder) {
      Forget(node);
      platform::CloseFolder(node->handle);
      node->handle = kNoFolder;
      ReleaseSlot();
    }
    node->name = std::string();
    freeNodes_.push_back(node);
    node = parent;
  }
}

void SharedWalk::Keep(WalkNode* node, FolderHandle handle) {
  node->handle = handle;
  node->older = newest_;
  node->newer = nullptr;
  if (newest_ != nullptr) newest_->newer = node;
  newest_ = node;
  if (oldest_ == nullptr) oldest_ = node;
}

void SharedWalk::Touch(WalkNode* node) {
  if (newest_ == node) return;
  Forget(node);
  Keep(node, node->handle);
}

void SharedWalk::Forget(WalkNode* node) {
  if (node->newer != nullptr) node->newer->older = node->older;
  if (node->older != nullptr) node->older->newer = node->newer;
  if (newest_ == node) newest_ = node->older;
  if (oldest_ == node) oldest_ = node->newer;
  node->newer = node->older = nullptr;
}

// Closes a node's handle once nothing more needs it.
void SharedWalk::Release(WalkNode* node) {
  if (node->unopened == 0 && node->pins == 0 && node->handle != kNoFolder) {
    Forget(node);
    platform::CloseFolder(node->handle);
    node->handle = kNoFolder;
    ReleaseSlot();
  }
}

// Closes the kept handle used longest ago that nobody is using; it is
// reopened from an ancestor when it is wanted again.
bool SharedWalk::EvictOne() {
  for (WalkNode* node = oldest_; node != nullptr; node = node->newer) {
    if (node->pins > 0) continue;
    Forget(node);
    platform::CloseFolder(node->handle);
    node->handle = kNoFolder;
    ReleaseSlot();
    return true;
  }
  return false;
}

// Takes a place in the budget for one more handle; false when the walk
// stopped meanwhile.
bool SharedWalk::AcquireSlot(std::unique_lock<std::mutex>& lock) {
  while (held_ >= budget_) {
    if (stopped_) return false;
    if (EvictOne()) continue;
    ++slotWaiters_;
    slotFreed_.wait(lock);
    --slotWaiters_;
  }
  if (stopped_) return false;
  if (++held_ > mostHeld_) mostHeld_ = held_;
  return true;
}

void SharedWalk::ReleaseSlot() {
  --held_;
  if (slotWaiters_ > 0) slotFreed_.notify_one();
}

void SharedWalk::CloseInFlight(FolderHandle handle) {
  platform::CloseFolder(handle);
  ReleaseSlot();
}

void SharedWalk::Unpin(WalkNode* node) {
  --node->pins;
  Release(node);
}

// Opens a child folder with a place in the budget already taken. An open
// that finds no handle to spare (the process's other descriptors, or other
// programs', took them) closes what the walk keeps, waits for its other
// threads to close theirs, and tries again; it never reports such a folder
// as unreadable.
FolderHandle SharedWalk::OpenChild(FolderHandle parent, std::string_view name, OpenFailure& failure,
                                   std::unique_lock<std::mutex>& lock) {
  for (int round = 0;; ++round) {
    lock.unlock();
    const FolderHandle handle = platform::OpenChildFolder(parent, name, &failure);
    lock.lock();
    if (failure != OpenFailure::OutOfHandles) return handle;
    if (stopped_) {
      failure = OpenFailure::Gone;
      return kNoFolder;
    }
    if (EvictOne()) continue;
    if (round >= kHandleWaitRounds) {
      throw NoHandleCameFree();
    }
    slotFreed_.wait_for(lock, kHandleWait);
  }
}

// Under the lock: the node's handle, pinned so that nobody closes it,
// reopened from its nearest open ancestor when the budget closed it.
// kNoFolder when a folder on the way is gone or is no longer the same, or the
// walk stopped.
FolderHandle SharedWalk::PinOpen(WalkNode* node, std::unique_lock<std::mutex>& lock) {
  if (node->handle != kNoFolder) {
    ++node->pins;
    Touch(node);
    return node->handle;
  }
  std::vector<WalkNode*> chain;  // from the node up to below the anchor
  WalkNode* anchor = node;
  while (anchor->handle == kNoFolder) {
    chain.push_back(anchor);
    anchor = anchor->parent;  // the root stays open, so this ends
  }
  // Down from the anchor, one folder at a time, holding at most the folder
  // reached and the next: each one still wanted (subfolders left to open)
  // is kept, the others are closed as soon as the next is open.
  ++anchor->pins;
  WalkNode* at = anchor;  // pinned: a kept node
  FolderHandle atHandle = anchor->handle;
  bool atKept = true;
  const auto leave = [&] {
    if (atKept) {
      Unpin(at);
    } else {
      CloseInFlight(atHandle);
    }
  };
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    if (!AcquireSlot(lock)) {
      leave();
      return kNoFolder;
    }
    OpenFailure failure;
    FolderHandle next;
    try {
      next = OpenChild(atHandle, (*link)->name, failure, lock);
    } catch (...) {
      ReleaseSlot();
      leave();
      throw;
    }
    std::optional<FolderStatus> status;
    if (next != kNoFolder) {
      lock.unlock();
      status = platform::StatFolder(next);
      lock.lock();
    }
    leave();
    if (!status || status->identity != (*link)->identity) {
      if (next != kNoFolder) {
        CloseInFlight(next);
      } else {
        ReleaseSlot();
      }
      return kNoFolder;
    }
    at = *link;
    atHandle = next;
    atKept = at->handle == kNoFolder && (at->unopened > 0 || at == node);
    if (atKept) {
      Keep(at, next);
      ++at->pins;
    }
  }
  if (!atKept) {
    // Another thread reopened the node meanwhile: use its handle.
    CloseInFlight(atHandle);
    ++node->pins;
    Touch(node);
  }
  return node->handle;
}

SharedWalk::Opened SharedWalk::OpenBelowPinned(const WalkTask& task) {
  Opened opened;
  opened.handle = platform::OpenChildFolder(task.parentHandle, task.name, &opened.failure);
  if (opened.failure == OpenFailure::OutOfHandles) {
    std::unique_lock lock(mutex_);
    opened.handle = OpenChild(task.parentHandle, task.name, opened.failure, lock);
  }
  if (opened.failure == OpenFailure::Refused)
    opened.refusedEntry = platform::StatEntry(task.parentHandle, task.name);
  return opened;
}

SharedWalk::Opened SharedWalk::OpenTaskFolder(const WalkTask& task) {
  WalkNode* parent = task.parent;
  Opened opened;
  std::unique_lock lock(mutex_);
  const FolderHandle parentHandle = PinOpen(parent, lock);
  if (parentHandle == kNoFolder) {
    // An ancestor is gone or replaced: so is this folder, as far as this
    // walk can tell.
    opened.failure = OpenFailure::Gone;
  } else {
    try {
      if (AcquireSlot(lock)) {
        opened.handle = OpenChild(parentHandle, task.name, opened.failure, lock);
        if (opened.handle == kNoFolder) ReleaseSlot();
      } else {
        opened.failure = OpenFailure::Gone;
      }
      if (opened.failure == OpenFailure::Refused) {
        lock.unlock();
        opened.refusedEntry = platform::StatEntry(parentHandle, task.name);
        lock.lock();
      }
    } catch (...) {
      --parent->unopened;
      Unpin(parent);
      throw;
    }
    --parent->pins;
  }
  --parent->unopened;
  Release(parent);
  return opened;
}

bool SharedWalk::FirstVisitOfMountRoot(const WalkNode* parent, const FolderIdentity& identity) {
  std::lock_guard lock(mutex_);
  for (const WalkNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent) {
    if (ancestor->identity == identity) return false;
  }
  return mountRootsEntered_.insert(identity).second;
}

}  // namespace appdu
