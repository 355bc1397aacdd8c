#pragma once

// What a window shows when the pointer rests on a row: the row's full path
// (the list elides long ones) and the figures behind its cells, made here
// once for every front end.

#include "analysis/listing.h"
#include "encoding/text.h"
#include "platform/clock.h"

namespace appdu {

// The row's details in Chinese, one fact a line, lines separated by "\n":
// the full path, the exact size in bytes, the space on disk, the newest
// change inside (local date and time, and how long before `now`), the number
// of files and folders below, and, when any, how many folders could not be
// read. A figure that is only a lower bound is marked "≥".
Text RowDetailsText(const FolderEntry& entry, platform::TimeValue now);

// A count with its thousands grouped by commas ("1,234,567"), which a long
// exact figure needs to be read at a glance.
Text GroupedDigits(std::uint64_t value);

}  // namespace appdu
