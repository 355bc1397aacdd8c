#pragma once

// The entries of a sequence read ahead of their turn: a ring of results, one
// slot per entry, for entries up to kEntriesAhead beyond the one being handed
// over. Guarded by the measurer's mutex (folder_measurer.h); only Measure
// runs outside it.

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "analysis/entry_reading.h"
#include "analysis/folder_measurer.h"

namespace appdu {

// How many entries of a sequence may be read beyond the one being handed
// over; the helpers are woken again once half of that room is free.
inline constexpr std::size_t kEntriesAhead = 256;

// An entry read ahead of its turn. A folder with subfolders keeps what was
// read of it, its handle closed.
struct AheadResult {
  bool done = false;
  EntryRead read;
};

struct RowsAhead {
  RowsAhead(const OpenedFolder& parent, std::size_t count, const FolderMeasurer::EntryName& nameOf)
      : parent(parent), count(count), nameOf(nameOf) {}

  const OpenedFolder& parent;
  const std::size_t count;
  const FolderMeasurer::EntryName& nameOf;
  std::size_t handing = 0;   // the entry whose turn it is
  std::size_t nextFree = 0;  // entries before it are taken by some thread
  bool callerWaiting = false;
  // The first failure of a helper reading ahead; the calling thread throws it.
  std::exception_ptr failure;
  std::vector<AheadResult> results = std::vector<AheadResult>(kEntriesAhead);

  bool MayTakeNext() const { return !failure && nextFree < count && nextFree < handing + kEntriesAhead; }
  AheadResult& ResultOf(std::size_t index) { return results[index % kEntriesAhead]; }

  // Outside the lock: reads entry `index`; a folder with subfolders is not
  // walked, and its handle is closed.
  AheadResult Measure(std::size_t index, platform::FolderContents& contents, std::string& name) const;
};

}  // namespace appdu
