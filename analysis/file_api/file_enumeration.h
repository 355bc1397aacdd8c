#pragma once

// The file API of the enumeration: subfolders and files as lists of texts,
// sizes one file at a time. The listing does not use it (it lists through
// SubfolderPaths and measures with FolderMeasurer); it is kept whole, on the
// same walk and directory reads, for the programs and tests that take a
// folder apart file by file.

#include <cstdint>
#include <functional>
#include <optional>

#include "encoding/text.h"

namespace appdu {

// Appends the immediate subfolders of `folder` to `list`, in directory order;
// returns the number of entries in `list` afterwards.
int EnumerateSubfolders(const Text& folder, TextList& list, bool withPath = false);

// Lists the files of `folder` matching `patterns` ("|"-separated wildcard
// patterns), and with `recursive` every file below it at any depth,
// depth-first in pre-order. Empties `list` first unless `recursive`.
// Returns the number of entries in `list` afterwards.
int EnumerateFiles(const Text& folder, const Text& patterns, TextList& list, bool withPath = false,
                   bool recursive = false);

// Lets a program process its pending events during a long EnumerateFiles,
// which calls it after every file listed and every subfolder finished. Does
// nothing until a hook is set. (A listing serves its events through its
// session's pump instead.)
using PumpHook = std::function<void()>;
void SetPumpHook(PumpHook hook);
void PumpPendingMessages();

// The recorded size of one file; 0 when there is no entry at `path`.
std::int64_t QueryFileSize(const Text& path);

// The total of QueryFileSize over every file EnumerateFiles(folder, "*.*",
// list, true, true) would list, measured in one walk without building the
// list. `afterEach` runs after every file and after every subfolder, like the
// pump in EnumerateFiles; when it returns false the walk stops and nothing
// is returned.
std::optional<std::int64_t> MeasureFolder(const Text& folder, const std::function<bool()>& afterEach);

}  // namespace appdu
