/*
 * Builds the full paths of a folder's immediate subfolders. FolderWithSeparator gives each path
 * exactly one separator, and the folder is read once, keeping only the entries marked as folders.
 */
#include "analysis/enumeration.h"

#include <vector>

#include "encoding/native_name.h"
#include "platform/file_system.h"
#include "platform/path_separator.h"

namespace appdu {
namespace {

using platform::kPathSeparator;

}  // namespace

Text FolderWithSeparator(const Text& folder) {
  if (EndsWithSeparator(folder)) return folder;
  return folder + kPathSeparator;
}

TextList SubfolderPaths(const Text& folder) {
  const Text base = FolderWithSeparator(folder);
  TextList paths;
  std::vector<platform::DirectoryEntry> entries;
  // A folder that cannot be read gives the same empty list as one with no subfolders.
  if (!platform::ReadDirectory(NativeFromText(base), entries)) return paths;
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.isFolder) paths.push_back(base + TextFromNativeName(entry.name));
  }
  return paths;
}

}  // namespace appdu
