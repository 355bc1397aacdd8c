#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/event_pump.h"
#include "analysis/listing_controls.h"
#include "analysis/measurement.h"
#include "encoding/text.h"
#include "platform/clock.h"

namespace appdu {

// One measured subfolder.
struct FolderEntry {
  Text path;
  std::int64_t size = 0;
  // The subfolder's own last-write time, as the measuring read it; nothing
  // when it could not be read.
  std::optional<platform::TimeValue> modified;
  // What else the measuring found below it, for front ends that show more
  // than the cells.
  TreeFigures figures;
};

// What a listing reads and writes outside itself. The front end owns one for
// the life of its window.
struct ListingSession {
  ListingSession(ListingControls& controls, const platform::Clock& clock)
      : controls(controls), clock(clock) {}

  ListingControls& controls;
  const platform::Clock& clock;
  // The folder on show, spelled as it was passed to ListFolder; written only
  // by ListFolder.
  Text currentFolder;
  // Counts the listings started; a listing that finds a later one has
  // started (from inside its own pump) stops and writes nothing more. Its
  // measuring threads read it too.
  std::atomic<std::uint64_t> listingsStarted = 0;
  // Set by a front end that is closing: the running listing stops at once,
  // its measuring threads included.
  std::atomic<bool> stopRequested = false;
  // Serves the front end's events after every file and every subfolder
  // measured; the front end sets it with its own dispatch of events.
  EventPump pump;
  // Optional: told the exact figures behind each row as it is written, for a
  // front end that reports more than the cell texts.
  std::function<void(int row, const FolderEntry& entry, std::optional<platform::TimeValue> modified)>
      rowWritten;
};

// Makes `folder` the current folder, measures each of its immediate
// subfolders and fills the list with them, largest first.
void ListFolder(ListingSession& session, const Text& folder);

// Runs a listing (ListFolder, or a move that lists) for a window, which has
// no caller to hand a failure to: when memory or open files ran out before
// every subfolder was measured, the list stays empty (a listing writes its
// rows only once all are measured) and the reason is returned; empty when it
// ran through.
std::string ListingFailure(const std::function<void()>& listing);

// The two passes of a listing: measure every subfolder, then write the rows.
// Returns false when the listing was superseded or asked to stop.
bool ScanAndFill(ListingSession& session, const TextList& subfolders);

// Sets the progress position and the percent text from the stored values.
void UpdateProgress(ListingControls& controls, std::int32_t position);

// Orders entries by size. Entries of equal size end in the reverse of their
// input order (the order an insertion sort that puts each entry before the
// first of equal size gives).
void SortEntriesBySize(std::vector<FolderEntry>& entries, bool descending = false);

// The elapsed time between the two times as days, hours, minutes and seconds
// ("1天2时3分4秒"); parts that are 0 are left out. Nothing for an unknown
// modification time.
Text FormatAge(std::optional<platform::TimeValue> modified, platform::TimeValue now);

// "1023B", "1.13KB", "5120GB": two decimals at most, half away from zero.
Text FormatSize(std::int64_t size);

}  // namespace appdu
