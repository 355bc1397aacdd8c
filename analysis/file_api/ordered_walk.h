#pragma once

// The walk of a tree in directory order, depth first, on the calling thread:
// what the recursive file lists need. The folders it enters and the rules it
// follows are those of every walk (shared_walk.h).

#include <string_view>
#include <vector>

#include "platform/folder_access.h"
#include "platform/native_path.h"

namespace appdu {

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
  // or it was not entered under the walk's rules).
  virtual bool LeaveFolder() = 0;
};

// Walks the tree below the folder at `path` (a link at its end followed) on
// the calling thread, depth-first in pre-order: a folder's files, then each
// subfolder's subtree in directory order. Returns false when the visitor
// stopped it.
bool WalkInOrder(const platform::NativePath& path, OrderedTreeVisitor& visitor);

}  // namespace appdu
