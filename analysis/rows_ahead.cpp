#include "analysis/rows_ahead.h"

namespace appdu {

AheadResult RowsAhead::Measure(std::size_t index, platform::FolderContents& contents,
                               std::string& name) const {
  nameOf(index, name);
  AheadResult result;
  result.read = ReadEntry(parent, name, contents);
  result.done = true;
  if (result.read.tree) {
    // Handles are not held for entries waiting their turn: the folder is
    // opened again then, and what was read of it is kept.
    platform::CloseFolder(result.read.handle);
    result.read.handle = platform::kNoFolder;
  }
  return result;
}

}  // namespace appdu
