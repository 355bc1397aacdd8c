#pragma once

// The wildcard directory search of the file API: a folder read once, then
// its entries handed out one by one, those a filter and a pattern accept.

#include <cstddef>
#include <vector>

#include "encoding/text.h"
#include "platform/file_system.h"

namespace appdu {

// Which entries a directory search accepts.
enum class EntryFilter { Folders, Files };

// One open directory search. The directory is read whole when the search
// starts, so a search holds no descriptor while it is open.
struct SearchHandle {
  bool open = false;
  Text pattern;
  std::vector<platform::DirectoryEntry> entries;
  std::size_t next = 0;
};

// Starts a search when `searchPath` is not empty (folder/pattern), otherwise
// goes on with the open one. Returns the next accepted name, or the empty
// text when there is none (the search is then closed).
Text FindEntry(const Text& searchPath, EntryFilter filter, SearchHandle& handle);

}  // namespace appdu
