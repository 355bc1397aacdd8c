/*
 * Measures one entry of an open folder without a shared walk. OpenFolderForMeasuring opens and
 * stats the parent, and ReadEntry then either opens the named child and reads it once through
 * ReadOpened, or falls back to the parent's own status of the entry through OwnFigures. Both
 * opening paths retry while the process is out of handles. A folder read with subfolders comes
 * back with its handle still open, along with the names of its subfolders. Whoever walks that tree
 * must close the handle.
 */
#include "analysis/entry_reading.h"

#include <chrono>
#include <thread>

namespace appdu {

using platform::FolderContents;
using platform::FolderHandle;
using platform::FolderStatus;
using platform::kNoFolder;
using platform::OpenFailure;

namespace {

// A link, a file, or a folder that is not entered, by what its parent says.
EntryRead OwnFigures(const std::optional<platform::EntryStatus>& entry, bool unreadableFolder) {
  EntryRead read;
  // An entry the parent cannot stat, for example one removed meanwhile, yields all-zero figures.
  if (!entry) return read;
  const bool folder = entry->kind == platform::EntryKind::Folder;
  // A folder counts no size of its own here, but its allocated space below is still counted.
  read.figures.size = folder ? 0 : SaturatingAdd(0, entry->size);
  read.figures.lastWrite = entry->lastWrite;
  read.figures.below.allocated = SaturatingAdd(0, entry->allocated);
  read.figures.below.newest = entry->lastWrite;
  // Only a folder whose open was refused is marked unreadable; files and links never are.
  read.figures.below.unreadable = folder && unreadableFolder ? 1 : 0;
  return read;
}

}  // namespace

OpenedFolder OpenFolderForMeasuring(const platform::NativePath& path) {
  OpenedFolder folder;
  // Round 0 is the first try, so with kHandleWaitRounds = N the open is tried N+1 times with N
  // waits before throwing.
  for (int round = 0;; ++round) {
    folder.handle = platform::OpenFolder(path, &folder.failure);
    if (folder.failure != OpenFailure::OutOfHandles) break;
    if (round >= kHandleWaitRounds) throw NoHandleCameFree();
    std::this_thread::sleep_for(kHandleWait);
  }
  if (folder.handle == kNoFolder) return folder;
  const std::optional<FolderStatus> status = platform::StatFolder(folder.handle);
  // A folder that opens but cannot be stat'd is reported as refused, and its handle is closed so
  // it is not held.
  if (!status) {
    platform::CloseFolder(folder.handle);
    folder.handle = kNoFolder;
    folder.failure = OpenFailure::Refused;
    return folder;
  }
  folder.status = *status;
  folder.virtualFileSystem = platform::IsVirtualFileSystem(folder.handle);
  return folder;
}

FolderHandle OpenChildWaiting(FolderHandle parent, std::string_view name, OpenFailure& failure) {
  for (int round = 0;; ++round) {
    const FolderHandle handle = platform::OpenChildFolder(parent, name, &failure);
    // Every outcome other than running out of handles returns at once, including a failed open
    // with kNoFolder.
    if (failure != OpenFailure::OutOfHandles) return handle;
    if (round >= kHandleWaitRounds) throw NoHandleCameFree();
    std::this_thread::sleep_for(kHandleWait);
  }
}

EntryRead ReadOpened(FolderHandle handle, const FolderStatus& status, FolderContents& contents) {
  EntryRead read;
  const bool complete = platform::ReadFolder(handle, false, true, contents);
  read.top.AddFolder(status, contents, complete);
  read.files = contents.fileCount;
  // The handle stays open and passes to `read`; swapping the names out leaves `contents` free for
  // reuse as a buffer.
  if (!contents.subfolders.empty()) {
    read.tree = true;
    read.handle = handle;
    read.status = status;
    read.subfolders.swap(contents.subfolders);
    return read;
  }
  platform::CloseFolder(handle);
  // With no subfolders the folder is finished here, and its figures take its own last-write time.
  read.figures = read.top.Figures(status.lastWrite);
  return read;
}

EntryRead ReadEntry(const OpenedFolder& parent, std::string_view name, FolderContents& contents) {
  if (parent.handle == kNoFolder) return {};
  // Inside a virtual file system no child is opened; each entry counts only what the parent
  // reports, never as unreadable.
  if (parent.virtualFileSystem) return OwnFigures(platform::StatEntry(parent.handle, name), false);
  OpenFailure failure = OpenFailure::None;
  const FolderHandle handle = OpenChildWaiting(parent.handle, name, failure);
  if (handle == kNoFolder) {
    // A vanished entry counts nothing; any other failure (a file, a link, a refusal) uses the
    // parent's status, and only Refused marks it unreadable.
    if (failure == OpenFailure::Gone) return {};
    return OwnFigures(platform::StatEntry(parent.handle, name), failure == OpenFailure::Refused);
  }
  const std::optional<FolderStatus> status = platform::StatFolder(handle);
  if (!status) {
    platform::CloseFolder(handle);
    return OwnFigures(platform::StatEntry(parent.handle, name), true);
  }
  // A virtual file system mounted on another volume is not entered.
  if (status->identity.volume != parent.status.identity.volume && platform::IsVirtualFileSystem(handle)) {
    // Not entered: counts nothing, but keeps its own time.
    platform::CloseFolder(handle);
    EntryRead read;
    read.figures.lastWrite = status->lastWrite;
    return read;
  }
  return ReadOpened(handle, *status, contents);
}

}  // namespace appdu
