/*
 * Runs a resumable wildcard search. A call with a path reads the whole folder into the handle and
 * keeps the pattern. Later calls with an empty path resume at handle.next, returning the next
 * entry that passes the filter and the pattern.
 */
#include "analysis/file_api/directory_search.h"

#include "analysis/file_api/wildcard.h"
#include "encoding/native_name.h"
#include "encoding/text.h"
#include "platform/path_separator.h"

namespace appdu {
namespace {

bool Accepts(EntryFilter filter, const platform::DirectoryEntry& entry) {
  // Files accepts every entry that is not a folder, links included.
  return entry.isFolder == (filter == EntryFilter::Folders);
}

}  // namespace

Text FindEntry(const Text& searchPath, EntryFilter filter, SearchHandle& handle) {
  if (!searchPath.empty()) {
    handle = SearchHandle{};
    const std::size_t separator = LastSeparator(searchPath);
    const Text folder = separator == Text::npos ? Text() : searchPath.substr(0, separator + 1);
    if (!platform::ReadDirectory(NativeFromText(folder), handle.entries)) return {};
    handle.pattern = separator == Text::npos ? searchPath : searchPath.substr(separator + 1);
    handle.open = true;
  } else if (!handle.open) {
    return {};
  }
  while (handle.next < handle.entries.size()) {
    const platform::DirectoryEntry& entry = handle.entries[handle.next++];
    if (!Accepts(filter, entry)) continue;
    Text name = TextFromNativeName(entry.name);
    if (WildcardMatch(handle.pattern, name)) return name;
  }
  // Once the entries are used up the handle is reset to closed, so a further empty call returns
  // the empty text.
  handle = SearchHandle{};
  return {};
}

}  // namespace appdu
