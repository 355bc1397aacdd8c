#include "analysis/file_api/ordered_walk.h"

#include "analysis/entry_reading.h"
#include "analysis/shared_walk.h"

namespace appdu {
namespace {

// A walk on one thread needs the root's handle, the one being opened and
// one more while a folder is reopened; a few more save reopening.
constexpr std::size_t kOrderedWalkHandles = 32;

}  // namespace

bool WalkInOrder(const platform::NativePath& path, OrderedTreeVisitor& visitor) {
  const OpenedFolder root = OpenFolderForMeasuring(path);
  if (root.handle == platform::kNoFolder) return true;
  if (root.virtualFileSystem) {
    platform::CloseFolder(root.handle);
    return true;
  }
  SharedWalk walk(kOrderedWalkHandles, true, {});
  platform::FolderContents contents;
  platform::ReadFolder(root.handle, true, false, contents);
  if (!visitor.VisitFiles(contents.files)) {
    platform::CloseFolder(root.handle);
    return false;
  }
  if (walk.StartAt(root.handle, root.status, contents.subfolders, contents.fileCount) == nullptr) return true;

  // One thread alone takes the tasks in pre-order, so a task's parent is
  // always the deepest folder entered and not yet left, or one above it.
  std::uint32_t depth = 0;  // of the deepest folder entered and not left; the root's is 0
  WalkTally tally;
  WalkTask task;
  while (walk.Next(task, SharedWalk::kCallingThread)) {
    for (; depth > task.parent->depth; --depth) {
      if (!visitor.LeaveFolder()) return false;
    }
    if (!visitor.EnterFolder(task.name)) return false;
    const SharedWalk::Visit visit = walk.Process(task, contents, tally);
    if (visit.entered && !visitor.VisitFiles(contents.files)) return false;
    if (visit.node != nullptr) {
      depth = visit.node->depth;
    } else if (!visitor.LeaveFolder()) {
      return false;
    }
  }
  for (; depth > 0; --depth) {
    if (!visitor.LeaveFolder()) return false;
  }
  return true;
}

}  // namespace appdu
